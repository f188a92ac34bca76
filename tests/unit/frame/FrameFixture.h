#pragma once
// The program as the frame runs it, headless: the tables in a scratch folder that is the current
// one, the table objects and the error reporter as start-up leaves them, an INI store in memory,
// the key sender, a fake clock with the headless window runtime (UiDriver), and a fake desktop on
// which the frame's own window is a fake window of the program ("Qel Orvalis"), so that its hot
// keys, tray icon and subclass procedures are driven as the system would drive them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "data/ProgramObjects.h"
#include "data/Settings.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/DesktopEvents.h"
#include "desktop/SendKeys.h"
#include "logon/NewThemeCellMap.h"
#include "session/Globals.h"
#include "frame/Main.h"
#include "frame/Watch.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/classlib/IniStore.h"
#include "platform/classlib/ToolbarRouter.h"
#include "platform/core/Date.h"
#include "platform/Runtime.h"
#include "platform/kits/upgrade/UpgradeKit.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/fake/FakeDesktop.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"
#include "tests/support/UiDriver.h"
#include "tests/unit/frame/FakeFrameLink.h"
#include "tests/support/TempDir.h"

namespace frametest {

struct AccountSpec {
  std::string description = "Bank";
  std::string name = "jsmith";
  std::string password = "s3cret";
  std::string pattern;
  std::string requiredText;
  std::string action = "[NAME][TAB][PASSWORD][ENTER]";
  int watch = 0;
  int wait = 0;
  std::string notes;
};

class FrameTest : public ::testing::Test {
 protected:
  // Saturday 2026-03-14 at noon.
  FrameTest() : ui_(rt::DayNumber(2026, 3, 14), 12 * 360000) {}

  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    rt::SetKeyDerivationIterations(10);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    home_ = std::filesystem::current_path();
    dir_ = rt::test::UniqueTempPath("orvframe-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    // Nothing beside the program (the shipped word list opens with the full key derivation)
    // unless a test puts it there.
    rt::os::UseProgramFolder((dir_ / "program" / "").string());
    UseSettingsFile("Orvalis.INI");

    rt::os::UseDesktop(&desktop_);
    link_.frame = desktop_.AddWindow({.caption = "Qel Orvalis", .className = "OrvalisFrame", .own = true});
    UseWindowRuntimeLink(&link_);
    rt::ErrorReporter::SetFatalHook([this](int id, const std::string& text) { fatal_.emplace_back(id, text); });

    GlobalErrorReporter.Init();
    GlobalIniStore.Init(std::make_unique<rt::MemoryIniEntries>());
    BuildFileOwnerKey();
    UseNewThemeCellMap(&NewThemeCellMap);
    InitTables();
    rt::ds_Reset();
    GlobalSendKeys.Init("[]");
    ResetGlobals();
  }

  void TearDown() override {
    EndThreads();
    KillTables();
    GlobalIniStore.Kill();
    GlobalErrorReporter.Kill();
    rt::ds_Reset();
    rt::ErrorReporter::SetFatalHook(nullptr);
    UseWindowRuntimeLink(nullptr);
    rt::os::UseDesktop(nullptr);
    ResetGlobals();
    EXPECT_TRUE(fatal_.empty());
    rt::os::UseProgramFolder("");
    std::filesystem::current_path(home_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static void ResetGlobals() {
    LoggedOn = false;
    LastActivity = 0.0;
    LastForegroundWindow = 0;
    FrameWindowHandle = 0;
    DesktopWindowHandle = 0;
    InactivityLogoffControl = 0;
    AccountListThread = 0;
    AccountListSendControl = 0;
    AccountListUrlControl = 0;
    GM_RECORD.Set(MasterRecord{});
    FileEncryptionPassword.Set(rt::String<128>{});
    QW.Free();
    QD.clear();
  }

  // Ends every runtime thread the test left running: dialogs answered, windows over the frame
  // closed, the frame through Exit, other threads by close-down.
  void EndThreads() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(rt::test::WaitLimitMs);
    while (std::chrono::steady_clock::now() < deadline) {
      ui_.Backend().AnswerAllWithDefaults();
      for (int t = 2; t <= rt::MaxThreads; ++t) {
        if (rt::ThreadRunning(t)) rt::Post(rt::EventCloseDown, 0, t);
      }
      if (rt::ThreadRunning(1)) {
        auto top = ui_.ActiveWindow(1);
        if (top && top.Title() != "Qel Orvalis") {
          top.Close();
        } else {
          rt::Post(rt::EventAccepted, FrameExitItem, 1);
        }
      }
      ui_.Settle();
      bool running = false;
      for (int t = 1; t <= rt::MaxThreads; ++t) running = running || rt::ThreadRunning(t);
      if (!running) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "runtime threads still running";
  }

  // ---- the data, written before the frame starts (on the test's own thread)

  void AddMaster(std::string_view password, int monitor = 0, int timeout = 0, int id = 1,
                 std::string_view encPassword = "") {
    ASSERT_EQ(OVMASAccess->Open(), 0);
    OVMASAccess->PrimeRecord();
    MAS->MAS_ID = id;
    MAS->Password = password;
    MAS->EncPassword = encPassword;
    MAS->MonitorInactivity = static_cast<std::uint8_t>(monitor);
    MAS->InactivityTimeout = timeout;
    ASSERT_EQ(OVMASAccess->Insert(), 0);
    OVMASAccess->Close();
  }

  // Adds an account (and its category); its identifier.
  int AddAccount(const AccountSpec& a) {
    OVCATRelations->Open();
    CAT->Category = "Web";
    if (OVCATAccess->TryFetch(CAT_K_Category) != 0) {
      OVCATAccess->PrimeRecord();
      CAT->Category = "Web";
      EXPECT_EQ(OVCATAccess->Insert(), 0);
    }
    OVPASAccess->PrimeRecord();
    PAS->Category = "Web";
    PAS->Description = a.description;
    PAS->Name = a.name;
    PAS->Password = a.password;
    PAS->TargetWindow = a.pattern;
    PAS->TargetWindowText = a.requiredText;
    PAS->Action = a.action;
    PAS->Watch = static_cast<std::uint8_t>(a.watch);
    PAS->Wait = static_cast<std::uint8_t>(a.wait);
    PAS->Notes = a.notes;
    EXPECT_EQ(OVPASAccess->Insert(), 0) << a.description;
    const int id = PAS->PAS_ID;
    OVCATRelations->Close();
    return id;
  }

  // ---- the frame

  // Starts Main on thread 1.
  void StartFrame() {
    ASSERT_EQ(ui_.Start([] { Main(); }), 1);
  }
  rt::test::WindowProbe Frame() { return ui_.ActiveWindow(1); }
  bool FrameShown() { return desktop_.IsVisible(link_.frame); }
  // Lets the frame's timer tick once.
  void Tick() { ui_.Advance(1000); }

  // The message boxes shown so far, as "caption: text".
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : ui_.Messages()) out.push_back(m.caption + ": " + m.text);
    return out;
  }

  // A window of another program.
  rt::os::WindowHandle AddProgramWindow(std::string caption, rt::os::WindowHandle parent = 0) {
    return desktop_.AddWindow({.caption = std::move(caption), .parent = parent});
  }

  // The desktop and the link outlive the driver, which ends the threads that use them.
  rt::os::FakeDesktop desktop_;
  FakeFrameLink link_;
  rt::test::UiDriver ui_;
  std::filesystem::path home_, dir_;
  std::vector<std::pair<int, std::string>> fatal_;
};

}  // namespace frametest
