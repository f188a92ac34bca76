#pragma once
// The account list and the other list windows on the headless backend, over the program's
// tables in a scratch folder of their own (the current folder while the test runs). Thread 1
// runs a small frame that keeps the program events posted to it, as the real frame's thread
// would receive them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "data/ProgramObjects.h"
#include "data/Settings.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "accounts/BrowseOVPAS.h"
#include "desktop/ListInstance.h"
#include "logon/NewThemeCellMap.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/core/Date.h"
#include "platform/Runtime.h"
#include "platform/kits/preview/Printer.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/fake/FakeDesktop.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"
#include "tests/support/UiDriver.h"
#include "tests/support/TempDir.h"

namespace listtest {

// The frame's thread: a window that keeps every program event posted to it.
class FrameEvents {
 public:
  void Add(int event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  int Count(int event) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (int e : events_) n += e == event ? 1 : 0;
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int> events_;
};

inline FrameEvents& Frame() {
  static FrameEvents events;
  return events;
}

inline void FrameProcedure() {
  auto w = rt::Window::Open(rt::window("Frame", {0, 0, 200, 100}).frame());
  while (w->Accept()) {
    if (w->Event() >= rt::EventUser) Frame().Add(w->Event());
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
  }
}

struct Account {
  const char* category;
  const char* description;
  const char* name = "";
  const char* password = "";
  int expires = 0;   // day number, 0 none
  int watch = 0;
  const char* url = "";
  const char* target = "";   // the target-window pattern
  const char* custom1 = "";
  const char* custom2 = "";
  const char* custom3 = "";
};

class ListTest : public ::testing::Test {
 protected:
  static int Today() { return rt::DayNumber(2026, 3, 14); }

  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    rt::SetKeyDerivationIterations(10);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    home_ = std::filesystem::current_path();
    dir_ = rt::test::UniqueTempPath("orvlist-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    // Nothing beside the program (the shipped word list opens with the full key derivation)
    // unless a test puts it there.
    rt::os::UseProgramFolder((dir_ / "program" / "").string());
    UseSettingsFile("Orvalis.INI");
    ui_ = std::make_unique<rt::test::UiDriver>(Today());
    rt::os::UseDesktop(&desktop_);
    rt::preview::UsePrintTarget(&printer_);
    rt::ErrorReporter::SetFatalHook([](int, const std::string&) {});
    GlobalErrorReporter.Init();
    GlobalIniStore.Init("Orvalis.INI");
    BuildFileOwnerKey();
    UseNewThemeCellMap(&NewThemeCellMap);
    InitTables();
    MasterRecord master{};
    GM_RECORD.Set(master);
    LoggedOn = true;
    RequestedAction = 0;
    SetAccountFormProcedure(nullptr);
    Frame().Clear();
    frameThread_ = ui_->Start(FrameProcedure);
    ASSERT_EQ(frameThread_, 1);
  }

  void TearDown() override {
    ui_.reset();
    SetAccountFormProcedure(nullptr);
    for (rt::TableFile* t : {static_cast<rt::TableFile*>(&OVPAS), static_cast<rt::TableFile*>(&OVCAT)}) {
      t->Users() = 0;
      if (t->Handle().IsOpen()) t->Handle().Close();
    }
    KillTables();
    GlobalIniStore.Kill();
    GlobalErrorReporter.Kill();
    rt::ErrorReporter::SetFatalHook(nullptr);
    rt::preview::UsePrintTarget(nullptr);
    rt::os::UseDesktop(nullptr);
    rt::os::UseProgramFolder("");
    std::filesystem::current_path(home_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Adds the accounts (and their categories) through the table objects, on the test's thread.
  void AddAccounts(std::initializer_list<Account> accounts) {
    ASSERT_EQ(OVCATRelations->Open(), 0);
    for (const Account& a : accounts) {
      CAT->Category = a.category;
      if (OVCATAccess->TryFetch(CAT_K_Category) != 0) {
        OVCATAccess->PrimeRecord();
        CAT->Category = a.category;
        ASSERT_EQ(OVCATAccess->Insert(), 0);
      }
      OVPASAccess->PrimeRecord();
      PAS->Category = a.category;
      PAS->Description = a.description;
      PAS->Name = a.name;
      PAS->Password = a.password;
      PAS->Expires = a.expires;
      PAS->Watch = static_cast<std::uint8_t>(a.watch);
      PAS->URL = a.url;
      PAS->TargetWindow = a.target;
      PAS->Custom1 = a.custom1;
      PAS->Custom2 = a.custom2;
      PAS->Custom3 = a.custom3;
      ASSERT_EQ(OVPASAccess->Insert(), 0) << a.description;
    }
    OVCATRelations->Close();
  }

  // Starts the account list (with a request) and returns its window.
  rt::test::WindowProbe StartList(int request = 0) {
    RequestedAction = request;
    listThread_ = ui_->Start(BrowseOVPAS, 50000);
    return ui_->ActiveWindow(listThread_);
  }

  // The texts of one column of the list, top row first.
  static std::vector<std::string> ColumnTexts(const rt::test::WindowProbe& w, int column) {
    std::vector<std::string> out;
    const rt::ListSource* rows = w.Raw()->Source(AccountList);
    for (int r = 1; rows && r <= rows->Rows(); ++r) out.push_back(w.Cell(AccountList, r, column));
    return out;
  }

  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path home_, dir_;
  std::unique_ptr<rt::test::UiDriver> ui_;
  rt::os::FakeDesktop desktop_;
  rt::preview::RecordingPrintTarget printer_;
  int frameThread_ = 0;
  int listThread_ = 0;
};

}  // namespace listtest
