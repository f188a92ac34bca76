// The repair window's progress window and the export's "Processing Records" window as real
// windows under Wine, in the middle of their runs. Screenshots go to build/win64/screenshots.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "data/ProgramObjects.h"
#include "data/Settings.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "logon/NewThemeCellMap.h"
#include "session/Globals.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/classlib/RecordProcessor.h"
#include "platform/core/Date.h"
#include "platform/Runtime.h"
#include "platform/ui/Run.h"
#include "tests/gui/ui/NativeDriver.h"
#include "tests/support/TempDir.h"
#include "utilities/ExportThemes.h"
#include "utilities/Repair.h"
#include "utilities/TransferWindow.h"

namespace {

using rt::test::NativeDriver;

void FrameWindow() {
  auto w = rt::Window::Open(rt::window("Qel Orvalis", {0, 0, 560, 330}).frame());
  while (w->Accept())
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
}

// A window that keeps the run of the repair waiting: it closes only when accepted.
void StubbornWindow() {
  auto w = rt::Window::Open(rt::window("Form", {300, 200, 120, 50}));
  while (w->Accept())
    if (w->Event() == rt::EventAccepted) w->Close();
}

class UtilitiesGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    rt::SetKeyDerivationIterations(10);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    home_ = std::filesystem::current_path();
    dir_ = rt::test::UniqueTempPath("orvutilgui-" + std::string(info->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    if (const char* sources = std::getenv("ORVALIS_SOURCE_DIR")) {
      std::error_code ec;
      for (const char* icon : {"CHECK.ICO", "winpyr.ico"})
        std::filesystem::copy_file(std::filesystem::path(sources) / "app/icons" / icon, icon, ec);
    }
    UseSettingsFile("Orvalis.INI");
    rt::ErrorReporter::SetFatalHook([](int, const std::string&) {});
    GlobalErrorReporter.Init();
    GlobalIniStore.Init("Orvalis.INI");
    BuildFileOwnerKey();
    UseNewThemeCellMap(&NewThemeCellMap);
    InitTables();
    GM_RECORD.Set(MasterRecord{});
    LoggedOn = true;
    frameThread_ = ui_.Start(FrameWindow);
    ASSERT_EQ(frameThread_, 1);
  }

  void TearDown() override {
    for (int i = 0; i < 5; ++i) {
      auto open = ui_.PendingMessage();
      if (!open || !ui_.Answer(open->defaultButton != 0 ? open->defaultButton : rt::ButtonOk)) break;
    }
    auto frame = ui_.ActiveWindow(frameThread_);
    if (frame.Exists()) frame.Close();
    EXPECT_TRUE(ui_.WaitThreadEnded(frameThread_));
    rt::RecordProcessor::SetSliceRecords(rt::RecordProcessor::DefaultSliceRecords);
    KillTables();
    GlobalIniStore.Kill();
    GlobalErrorReporter.Kill();
    rt::ErrorReporter::SetFatalHook(nullptr);
    std::filesystem::current_path(home_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  NativeDriver ui_{rt::DayNumber(2026, 3, 14)};
  std::filesystem::path home_, dir_;
  int frameThread_ = 0;
};

TEST_F(UtilitiesGui, TheRepairRunWaitsForTheOtherWindowsAndCancelEndsIt) {
  const int form = ui_.Start(StubbornWindow);
  const int repair = ui_.Start(Repair, 25000);
  auto list = ui_.ActiveWindow(repair);
  ASSERT_TRUE(list);
  ASSERT_TRUE(list.Press(repair::TagAllButton));
  ASSERT_TRUE(list.Press(repair::BuildButton));
  ui_.Advance(300);
  auto progress = ui_.ActiveWindow(repair);
  ASSERT_EQ(progress.Title(), "Progress...");
  EXPECT_EQ(progress.NativeText(repair::TableLabel), "Closing the other windows");
  EXPECT_EQ(progress.NativeText(repair::ActionName), "Build");
  EXPECT_EQ(progress.NativeText(repair::FilesLeft), "7");
  EXPECT_TRUE(rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\repair-progress.png"));
  ASSERT_TRUE(progress.Press(repair::CancelButton));
  EXPECT_EQ(ui_.ActiveWindow(repair).Title(), "Repair");
  rt::Post(rt::EventAccepted, 0, form);
  EXPECT_TRUE(ui_.WaitThreadEnded(form));
  ASSERT_TRUE(ui_.ActiveWindow(repair).Press(repair::CloseButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(repair));
}

TEST_F(UtilitiesGui, AnExportShowsItsProgressAndCountsTheThemes) {
  ASSERT_EQ(OVGSDRelations->Open(), 0);
  for (const char* name : {"Autumn", "Beach", "Castle", "Dunes"}) {
    OVGSDAccess->PrimeRecord();
    GSD->Description = name;
    ASSERT_EQ(OVGSDAccess->Insert(), 0);
  }
  OVGSDRelations->Close();
  rt::RecordProcessor::SetSliceRecords(1);
  const int t = ui_.Start(ExportThemes, 25000);
  auto w = ui_.ActiveWindow(t);
  ASSERT_EQ(w.Title(), "Processing Records");
  ui_.Advance(10);
  EXPECT_EQ(w.NativeText(transfer::PercentText), "25% Completed");
  EXPECT_EQ(w.NativeText(transfer::ProcessText), "Exporting themes");
  EXPECT_TRUE(rt::test::SaveScreenshot(w.Handle(), rt::test::ScreenshotFolder() + "\\processing-records.png"));
  for (int i = 0; i < 10 && !ui_.PendingMessage(t); ++i) ui_.Advance(10);
  auto done = ui_.PendingMessage(t);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->caption, "Complete");
  EXPECT_EQ(done->text, "4 image themes have been exported to ExGSD.BAS.");
  EXPECT_TRUE(rt::test::SaveScreenshot(ui_.MessageWindow(t), rt::test::ScreenshotFolder() + "\\export-themes-complete.png"));
  ASSERT_TRUE(ui_.Answer(rt::ButtonOk, t));
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
}

}  // namespace
