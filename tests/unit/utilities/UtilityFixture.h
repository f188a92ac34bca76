#pragma once
// The repair and the export and import runs on the headless backend, over the program's tables in
// a scratch folder of their own (the current folder while the test runs). Thread 1 runs a small
// frame that keeps the program events posted to it and can keep tables open, as the real frame
// does for its whole run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "app/ProgramMain.h"
#include "data/Settings.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "logon/NewThemeCellMap.h"
#include "session/Globals.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/classlib/RecordProcessor.h"
#include "platform/core/Date.h"
#include "platform/Runtime.h"
#include "platform/kits/upgrade/UpgradeKit.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/fake/FakeDesktop.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"
#include "tests/support/TempDir.h"
#include "tests/support/UiDriver.h"

namespace utiltest {

// What the frame's thread was told, and what it is asked to do while it runs.
struct FrameState {
  std::mutex mutex;
  std::vector<int> events;
  std::function<void()> atStart;  // runs on the frame's thread before its loop
  std::function<void()> atEnd;

  int Count(int event) {
    std::lock_guard lock(mutex);
    int n = 0;
    for (int e : events) n += e == event ? 1 : 0;
    return n;
  }
};

inline FrameState& Frame() {
  static FrameState state;
  return state;
}

inline void FrameProcedure() {
  if (Frame().atStart) Frame().atStart();
  auto w = rt::Window::Open(rt::window("Frame", {0, 0, 200, 100}).frame());
  while (w->Accept()) {
    if (w->Event() >= rt::EventUser) {
      std::lock_guard lock(Frame().mutex);
      Frame().events.push_back(w->Event());
    }
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
  }
  if (Frame().atEnd) Frame().atEnd();
}

struct Account {
  std::string category = "Web";
  std::string description = "Bank";
  std::string name = "jsmith";
  std::string password = "s3cret";
  std::string url;
  std::string notes;
  int watch = 0;
};

struct Theme {
  std::string description;
  int columns = 3;
  int rows = 3;
};

class UtilityTest : public ::testing::Test {
 protected:
  static int Today() { return rt::DayNumber(2026, 3, 14); }

  void SetUp() override { Start({}); }

  // The fixture with a frame that does `atStart` on its thread before its loop (and `atEnd`
  // after it).
  void Start(std::function<void()> atStart, std::function<void()> atEnd = {}) {
    ASSERT_TRUE(rt::StartRuntime());
    rt::SetKeyDerivationIterations(10);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    home_ = std::filesystem::current_path();
    dir_ = rt::test::UniqueTempPath("orvutil-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    // No word list beside the program unless a test puts one there: the repair would work on it.
    rt::os::UseProgramFolder((dir_ / "program" / "").string());
    UseSettingsFile("Orvalis.INI");
    ui_ = std::make_unique<rt::test::UiDriver>(Today());
    rt::os::UseDesktop(&desktop_);
    rt::ErrorReporter::SetFatalHook([this](int id, const std::string& text) {
      std::lock_guard lock(fatalMutex_);
      fatal_.push_back(std::to_string(id) + " " + text);
    });
    GlobalErrorReporter.Init();
    GlobalIniStore.Init("Orvalis.INI");
    BuildFileOwnerKey();
    UseNewThemeCellMap(&NewThemeCellMap);
    InitTables();
    rt::ds_Reset();
    RegisterTablesWithUpgradeKit();
    MasterRecord master{};
    GM_RECORD.Set(master);
    LoggedOn = true;
    {
      std::lock_guard lock(Frame().mutex);
      Frame().events.clear();
    }
    Frame().atStart = std::move(atStart);
    Frame().atEnd = std::move(atEnd);
    frameThread_ = ui_->Start(FrameProcedure);
    ASSERT_EQ(frameThread_, 1);
  }

  void TearDown() override {
    ui_.reset();
    Frame().atStart = nullptr;
    Frame().atEnd = nullptr;
    CloseAll();
    rt::RecordProcessor::SetSliceRecords(rt::RecordProcessor::DefaultSliceRecords);
    KillTables();
    GlobalIniStore.Kill();
    GlobalErrorReporter.Kill();
    rt::ds_Reset();
    rt::ErrorReporter::SetFatalHook(nullptr);
    rt::os::UseDesktop(nullptr);
    rt::os::UseProgramFolder("");
    std::filesystem::current_path(home_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    EXPECT_TRUE(fatal_.empty()) << fatal_.front();
  }

  // Gives up every user of the test thread's tables and closes their handles.
  static void CloseAll() {
    for (rt::TableFile* t : {static_cast<rt::TableFile*>(&OVPAS), static_cast<rt::TableFile*>(&OVCAT),
                             static_cast<rt::TableFile*>(&OVMAS), static_cast<rt::TableFile*>(&OVGSD),
                             static_cast<rt::TableFile*>(&OVWRD), static_cast<rt::TableFile*>(&ExPAS),
                             static_cast<rt::TableFile*>(&ExGSD)}) {
      t->Users() = 0;
      if (t->Handle().IsOpen()) t->Handle().Close();
    }
  }

  // ---- data, through the table objects on the test's thread (closed again afterwards)
 public:

  static void AddCategories(std::initializer_list<const char*> names) {
    ASSERT_EQ(OVCATRelations->Open(), 0);
    for (const char* n : names) {
      OVCATAccess->PrimeRecord();
      CAT->Category = n;
      ASSERT_EQ(OVCATAccess->Insert(), 0) << n;
    }
    OVCATRelations->Close();
  }

  static void AddAccounts(const std::vector<Account>& accounts) {
    ASSERT_EQ(OVPASRelations->Open(), 0);
    for (const Account& a : accounts) {
      OVPASAccess->PrimeRecord();
      PAS->Category = a.category;
      PAS->Description = a.description;
      PAS->Name = a.name;
      PAS->Password = a.password;
      PAS->URL = a.url;
      PAS->Notes = a.notes;
      PAS->Watch = static_cast<std::uint8_t>(a.watch);
      ASSERT_EQ(OVPASAccess->Insert(), 0) << a.description;
    }
    OVPASRelations->Close();
  }

  static void AddThemes(const std::vector<Theme>& themes) {
    ASSERT_EQ(OVGSDRelations->Open(), 0);
    for (const Theme& t : themes) {
      OVGSDAccess->PrimeRecord();
      GSD->Description = t.description;
      GSD->Columns = static_cast<std::uint8_t>(t.columns);
      GSD->Rows = static_cast<std::uint8_t>(t.rows);
      GSD->Image = "C:\\Pictures\\" + t.description + ".jpg";
      ASSERT_EQ(OVGSDAccess->Insert(), 0) << t.description;
    }
    OVGSDRelations->Close();
  }

  // Every record of a table, in the order of a key (file order: 0), read on the test's thread
  // with a handle of its own (on the file of that name, when one is given).
  template <class Record>
  static std::vector<Record> Records(rt::TableFile& file, int key = 0, const std::string& name = {}) {
    if (&file == &OVPAS || &file == &OVCAT || &file == &OVMAS || &file == &OVGSD) BuildFileOwnerKey();
    rt::TableDecl decl = file.CurrentDecl();
    decl.create = false;
    if (!name.empty()) decl.name = name;
    Record r{};
    rt::Table t(decl);
    t.SetBuffer(&r);
    std::vector<Record> out;
    if (t.Open(rt::ReadOnlyDenyNone) != 0 && rt::ErrorCode() != rt::KeysNeedRebuild) return out;
    key == 0 ? t.SetFileOrder() : t.SetKeyOrder(key);
    while (t.Next() == 0) out.push_back(r);
    return out;
  }

 protected:
  // ---- running a procedure to its end

  // Moves the clock on (timers tick) and answers the message boxes that come, with OK, until
  // the thread has ended. The message boxes shown meanwhile, as "caption: text".
  std::vector<std::string> RunToEnd(int thread, int maxSteps = 200) {
    std::vector<std::string> shown;
    for (int i = 0; i < maxSteps && rt::ThreadRunning(thread); ++i) {
      if (auto m = ui_->PendingMessage(thread)) {
        shown.push_back(m->caption + ": " + m->text);
        ui_->Answer(m->defaultButton ? m->defaultButton : rt::ButtonOk, thread);
        continue;
      }
      ui_->Advance(10);
    }
    EXPECT_TRUE(ui_->WaitThreadEnded(thread));
    return shown;
  }

  // The message boxes waiting on a thread answered with OK, as "caption: text".
  std::vector<std::string> AnswerMessages(int thread) {
    std::vector<std::string> shown;
    while (auto m = ui_->PendingMessage(thread)) {
      shown.push_back(m->caption + ": " + m->text);
      ui_->Answer(m->defaultButton ? m->defaultButton : rt::ButtonOk, thread);
    }
    return shown;
  }

 public:
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

 protected:
  std::filesystem::path home_, dir_;
  std::unique_ptr<rt::test::UiDriver> ui_;
  rt::os::FakeDesktop desktop_;
  int frameThread_ = 0;
  std::mutex fatalMutex_;
  std::vector<std::string> fatal_;
};

}  // namespace utiltest
