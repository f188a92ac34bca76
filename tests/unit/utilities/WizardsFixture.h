#pragma once
// The generator, the file encryption wizards and the About window on the headless backend, over
// the program's tables in a scratch folder that is the current one while a test runs: the table
// objects and the error reporter as start-up leaves them, an INI store in memory, a fake clock, a
// fake desktop on which each window of the program is a fake window of its own (so window
// procedures put in front of a window's own are driven as the system would drive them), and a
// fatal message recorded instead of ending the process.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/ProgramMain.h"
#include "data/Settings.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/WindowRuntimeLink.h"
#include "logon/NewThemeCellMap.h"
#include "session/Globals.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/classlib/IniStore.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Date.h"
#include "platform/Runtime.h"
#include "platform/kits/upgrade/UpgradeKit.h"
#include "platform/os/File.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/fake/FakeDesktop.h"
#include "platform/store/Table.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"
#include "tests/support/TempDir.h"
#include "tests/support/UiDriver.h"

namespace wizardtest {

// The window runtime as the desktop classes see it, with every open window of the program standing
// in the fake desktop as a fake window of its own.
class FakeWindowsLink : public WindowRuntimeLink {
 public:
  explicit FakeWindowsLink(rt::os::FakeDesktop& desktop) : desktop_(desktop) {}

  void Post(int event, int thread) override { rt::Post(event, 0, thread); }

  rt::os::WindowHandle CurrentWindow() override {
    rt::Window* w = rt::ThisWindow();
    if (!w) return 0;
    std::lock_guard lock(mutex_);
    auto it = fakes_.find(w);
    if (it == fakes_.end())
      it = fakes_.emplace(w, desktop_.AddWindow({.caption = w->Text(0), .className = "OrvalisWindow", .own = true})).first;
    return it->second;
  }
  // The fake window of the calling thread's window, 0 before it asked for one.
  rt::os::WindowHandle FakeOf(const rt::Window* w) {
    std::lock_guard lock(mutex_);
    auto it = fakes_.find(const_cast<rt::Window*>(w));
    return it == fakes_.end() ? 0 : it->second;
  }

  int AddEventHandler(rt::os::WindowHandle, int, Handler) override { return 0; }
  void RemoveEventHandler(int) override {}
  void ImmediateMoveSize(rt::os::WindowHandle) override {}
  void YieldThreads() override { rt::YieldThread(); }

 private:
  rt::os::FakeDesktop& desktop_;
  std::mutex mutex_;
  std::map<rt::Window*, rt::os::WindowHandle> fakes_;
};

class WizardsTest : public ::testing::Test {
 protected:
  static int Today() { return rt::DayNumber(2026, 3, 14); }

  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    rt::SetKeyDerivationIterations(10);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    home_ = std::filesystem::current_path();
    dir_ = rt::test::UniqueTempPath("orvutil-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    // No word list beside the program unless a test puts one there.
    rt::os::UseProgramFolder((dir_ / "program" / "").string());
    UseSettingsFile("Orvalis.INI");
    ui_ = std::make_unique<rt::test::UiDriver>(Today());
    rt::os::UseDesktop(&desktop_);
    UseWindowRuntimeLink(&link_);
    rt::ErrorReporter::SetFatalHook([this](int id, const std::string& text) {
      std::lock_guard lock(fatalMutex_);
      fatal_.emplace_back(id, text);
    });
    GlobalErrorReporter.Init();
    GlobalIniStore.Init(std::make_unique<rt::MemoryIniEntries>());
    BuildFileOwnerKey();
    UseNewThemeCellMap(&NewThemeCellMap);
    InitTables();
    rt::ds_Reset();
    RegisterTablesWithUpgradeKit();
    FileEncryptionPassword.Set(Stamp("installation-stamp"));
    LastActivity = 0.0;
    RequestedAction = 0;
    ActionResponse = 0;
  }

  void TearDown() override {
    ui_.reset();
    rt::os::SimulateLostWrites(0, 0);
    rt::os::SimulateDamagedReads(0, 0);
    for (rt::TableFile* t : {static_cast<rt::TableFile*>(&OVEF), static_cast<rt::TableFile*>(&OVWRD),
                             static_cast<rt::TableFile*>(&OVPAS), static_cast<rt::TableFile*>(&ByteFile)}) {
      t->Users() = 0;
      if (t->Handle().IsOpen()) t->Handle().Close();
    }
    OVEF.SetName("OVEF");
    KillTables();
    GlobalIniStore.Kill();
    GlobalErrorReporter.Kill();
    rt::ds_Reset();
    rt::ErrorReporter::SetFatalHook(nullptr);
    UseWindowRuntimeLink(nullptr);
    rt::os::UseDesktop(nullptr);
    FileEncryptionPassword.Set(rt::String<128>{});
    rt::os::UseProgramFolder("");
    EXPECT_TRUE(fatal_.empty()) << fatal_.front().second;
    std::filesystem::current_path(home_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static rt::String<128> Stamp(const std::string& s) {
    rt::String<128> v;
    v = s;
    return v;
  }

  // The message boxes shown so far, as "caption: text".
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : ui_->Messages()) out.push_back(m.caption + ": " + m.text);
    return out;
  }

  // Answers the message boxes of a thread until it ends: each with the next of `answers`, then
  // with its default.
  void AnswerUntilEnded(int thread, std::vector<int> answers = {}) {
    for (int round = 0; round < 100 && rt::ThreadRunning(thread); ++round) {
      if (ui_->PendingMessage(thread)) {
        int button = rt::ButtonOk;
        if (!answers.empty()) {
          button = answers.front();
          answers.erase(answers.begin());
        }
        ASSERT_TRUE(ui_->Answer(button, thread));
      } else {
        ui_->Settle();
        if (!ui_->PendingMessage(thread) && rt::ThreadRunning(thread)) break;
      }
    }
  }

  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  // An empty word list in the current folder (the program never makes one).
  static void MakeWordList() {
    rt::TableDecl decl = OVWRD.CurrentDecl();
    decl.name = "OVWRD";
    decl.create = true;
    WordRecord r{};
    rt::Table list(decl);
    list.SetBuffer(&r);
    ASSERT_EQ(list.Open(), 0);
  }

  // Adds words to the word list, numbered 1, 2, 3 ... in the order given.
  static void AddWords(std::initializer_list<const char*> words) {
    if (!Exists("OVWRD.TPS")) MakeWordList();
    ASSERT_EQ(OVWRDRelations->Open(), 0);
    for (const char* word : words) {
      OVWRDAccess->PrimeRecord();
      WRD->Word = word;
      ASSERT_EQ(OVWRDAccess->Insert(), 0) << word;
    }
    OVWRDRelations->Close();
  }

  std::unique_ptr<rt::test::UiDriver> ui_;
  rt::os::FakeDesktop desktop_;
  FakeWindowsLink link_{desktop_};
  std::filesystem::path home_, dir_;
  std::mutex fatalMutex_;
  std::vector<std::pair<int, std::string>> fatal_;
};

}  // namespace wizardtest
