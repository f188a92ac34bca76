// The repair window's progress window and the export's "Processing Records" window as real
// windows under Wine, in the middle of their runs. Screenshots go to build/win64/screenshots.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "data/TableObjects.h"
#include "data/Tables.h"
#include "session/Globals.h"
#include "platform/classlib/RecordProcessor.h"
#include "platform/core/Date.h"
#include "platform/ui/Run.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/win32/NativeDriver.h"
#include "utilities/ExportThemes.h"
#include "utilities/Repair.h"
#include "utilities/TransferWindow.h"

namespace {

using rt::test::NativeDriver;

// A window that keeps the run of the repair waiting: it closes only when accepted.
void StubbornWindow() {
  auto w = rt::Window::Open(rt::window("Form", {300, 200, 120, 50}));
  while (w->Accept())
    if (w->Event() == rt::EventAccepted) w->Close();
}

class UtilitiesGui : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("orvutilgui");
    for (const char* icon : {"CHECK.ICO", "winpyr.ico"}) rt::test::CopyFromSources("app/icons", icon);
    GM_RECORD.Set(MasterRecord{});
    LoggedOn = true;
    frameThread_ = ui_.Start([] { rt::test::StandInFrame(560, 330); });
    // The frame has to be the first thread started on this driver.
    ASSERT_EQ(frameThread_, 1);
  }

  void TearDown() override {
    // A test that stopped halfway can leave a message open, and its thread could not end before
    // the answer.
    ui_.AnswerOpenMessages();
    EXPECT_TRUE(ui_.EndThread(frameThread_));
    // The slice size is static and would otherwise carry over into later tests.
    rt::RecordProcessor::SetSliceRecords(rt::RecordProcessor::DefaultSliceRecords);
    folder_.reset();
  }

  NativeDriver ui_{rt::DayNumber(2026, 3, 14)};
  // Optional, so that SetUp can make the folder and TearDown can remove it after the frame's
  // thread has ended.
  std::optional<rt::test::ProgramFolder> folder_;
  int frameThread_ = 0;
};

TEST_F(UtilitiesGui, TheRepairRunWaitsForTheOtherWindowsAndCancelEndsIt) {
  // Started before the repair, so that there is a window for the run to wait for.
  const int form = ui_.Start(StubbornWindow);
  const int repair = ui_.Start(Repair, 25000);
  auto list = ui_.ActiveWindow(repair);
  ASSERT_TRUE(list);
  ASSERT_TRUE(list.Press(repair::TagAllButton));
  ASSERT_TRUE(list.Press(repair::BuildButton));
  ui_.Advance(300);
  // Asked for again, because the progress window now lies over the list on the same thread.
  auto progress = ui_.ActiveWindow(repair);
  ASSERT_EQ(progress.Title(), "Progress...");
  EXPECT_EQ(progress.NativeText(repair::TableLabel), "Closing the other windows");
  EXPECT_EQ(progress.NativeText(repair::ActionName), "Build");
  EXPECT_EQ(progress.NativeText(repair::FilesLeft), "7");
  EXPECT_TRUE(rt::test::Shot("repair-progress.png"));
  // Cancel is pressed while the form is still open, so the wait itself must be open to it.
  ASSERT_TRUE(progress.Press(repair::CancelButton));
  EXPECT_EQ(ui_.ActiveWindow(repair).Title(), "Repair");
  // Only this event closes the form; without it the thread would not end.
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
  // The test gives up its own hold on the table before the export's thread starts.
  OVGSDRelations->Close();
  // One record a slice makes each of the four themes a step of 25%. A larger slice could finish
  // them all before the window is looked at.
  rt::RecordProcessor::SetSliceRecords(1);
  const int t = ui_.Start(ExportThemes, 25000);
  auto w = ui_.ActiveWindow(t);
  ASSERT_EQ(w.Title(), "Processing Records");
  // Enough for one slice: 1 of 4 themes is the 25% expected below.
  ui_.Advance(10);
  EXPECT_EQ(w.NativeText(transfer::PercentText), "25% Completed");
  EXPECT_EQ(w.NativeText(transfer::ProcessText), "Exporting themes");
  EXPECT_TRUE(rt::test::Shot("processing-records.png", w.Handle()));
  // Three themes remain, so ten more steps leave room to spare. The limit makes an export that
  // never reports fail at the assertion below instead of hanging.
  for (int i = 0; i < 10 && !ui_.PendingMessage(t); ++i) ui_.Advance(10);
  auto done = ui_.PendingMessage(t);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->caption, "Complete");
  EXPECT_EQ(done->text, "4 image themes have been exported to ExGSD.BAS.");
  EXPECT_TRUE(rt::test::Shot("export-themes-complete.png", ui_.MessageWindow(t)));
  // The export's thread waits for this answer before it can end.
  ASSERT_TRUE(ui_.Answer(rt::ButtonOk, t));
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
}

}  // namespace
