// The account list as a real window under Wine while an import on a thread of its own adds
// accounts: the list shows them at once, untouched and not reopened, and its tab headers and rows
// are drawn whole. Screenshots go to build/win64/screenshots.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "accounts/BrowseOVPAS.h"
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
#include "tests/support/ProgramFolder.h"
#include "tests/support/win32/NativeDriver.h"
#include "tests/support/win32/RealWindows.h"
#include "tests/support/win32/TestFiles.h"
#include "utilities/ImportPasswords.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;

constexpr int Imported = 40;

// An export line of an account (18 fields).
std::string AccountLine(int id, const char* category, const std::string& description) {
  return std::to_string(id) + ",\"" + category + "\",\"" + description +
         "\",\"jsmith\",\"s3cret\",\"https://example.com\",\"\",\"\",\"\",80000,0,0,\"\",\"\",\"[name]\",0,2,\"\"\r\n";
}

class ImportIntoOpenList : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_.emplace("orvimportgui-" + std::string(info->name()));
    for (const auto& [file, colour] : {std::pair<const char*, unsigned>{"GLASSES.ICO", 0xC06000},
                                       {"GREEN.ICO", 0x00A000}, {"RED.ICO", 0x0000D0}, {"YELLOW.ICO", 0x00D0F0},
                                       {"winpyr.ico", 0x804000}})
      ASSERT_TRUE(rt::test::WriteIcon(file, colour)) << file;
    GM_RECORD.Set(MasterRecord{});
    LoggedOn = true;
    RequestedAction = 0;
    ASSERT_EQ(OVCATRelations->Open(), 0);
    OVCATAccess->PrimeRecord();
    CAT->Category = "Banking";
    ASSERT_EQ(OVCATAccess->Insert(), 0);
    OVCATRelations->Close();
    ASSERT_TRUE(rt::test::AddAccounts({{"Personal", "Savings"}, {"Personal", "Mail"}, {"Personal", "Forum"}}));
    ASSERT_TRUE(rt::test::StartListInFrame(ui_, 560, 330, BrowseOVPAS, frameThread_, listThread_, list_));
    ui_.Settle();
  }

  void TearDown() override {
    ui_.AnswerOpenMessages();
    EXPECT_TRUE(ui_.EndThread(listThread_));
    EXPECT_TRUE(ui_.EndThread(frameThread_));
    rt::RecordProcessor::SetSliceRecords(rt::RecordProcessor::DefaultSliceRecords);
    folder_.reset();
  }

  // Lets every window of the list's thread finish the drawing it has to do (nothing is drawn
  // again that was not waiting to be drawn), then the screen inside a rectangle of the window.
  std::vector<std::uint32_t> AsDrawn(const RECT& r) {
    ui_.Settle();
    RedrawWindow(list_.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return rt::test::ScreenPixels(r);
  }

  // The row of tab headers on the screen.
  RECT TabRow() {
    HWND tabs = list_.ControlWindow(SortSheet);
    RECT row{};
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      RECT item{};
      SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      UnionRect(&row, &row, &item);
    }
    MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&row), 2);
    return row;
  }

  std::optional<rt::test::ProgramFolder> folder_;
  NativeDriver ui_{rt::DayNumber(2026, 3, 14)};
  int frameThread_ = 0, listThread_ = 0;
  NativeProbe list_;
};

TEST_F(ImportIntoOpenList, AnImportOnAnotherThreadShowsInTheOpenListWithItsTabsWhole) {
  const rt::ListSource* rows = list_.Raw()->Source(AccountList);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->Rows(), 3);
  const RECT tabRow = TabRow();
  ASSERT_GT(tabRow.right - tabRow.left, 100);
  const std::vector<std::uint32_t> tabsBefore = AsDrawn(tabRow);
  EXPECT_TRUE(rt::test::SaveScreenshot(list_.Handle(), rt::test::ScreenshotFolder() + "\\import-list-before.png", false));

  std::string file;
  for (int i = 1; i <= Imported; ++i) file += AccountLine(i, "Banking", "Imported " + std::to_string(100 + i));
  std::ofstream("ExPas.BAS", std::ios::binary) << file;
  rt::RecordProcessor::SetSliceRecords(10);
  const int import = ui_.Start(ImportPasswords, 25000);
  ASSERT_NE(import, 0);
  for (int i = 0; i < 200 && rt::ThreadRunning(import); ++i) {
    ASSERT_FALSE(ui_.PendingMessage(import)) << ui_.PendingMessage(import)->text;
    ui_.Advance(10);
  }
  ASSERT_TRUE(ui_.WaitThreadEnded(import));

  // The list, not touched, shows every account, the newest selected, in the order of its tab (the
  // import told it before its thread ended; the settle lets the list's thread take that in).
  ui_.Settle();
  ASSERT_EQ(rows->Rows(), 3 + Imported);
  EXPECT_EQ(list_.Cell(AccountList, 1, 3), "Imported 101");
  EXPECT_EQ(list_.Cell(AccountList, Imported, 3), "Imported " + std::to_string(100 + Imported));
  EXPECT_EQ(list_.Cell(AccountList, Imported + 1, 3), "Forum");
  EXPECT_EQ(list_.Choice(AccountList), Imported);
  HWND view = list_.ControlWindow(AccountList);
  EXPECT_EQ(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0), 3 + Imported) << "the list view has every row";

  // The tab headers look as they did before the import, and the window as shown is the window as
  // it draws itself from scratch.
  const std::vector<std::uint32_t> tabsAfter = AsDrawn(tabRow);
  EXPECT_TRUE(rt::test::SaveScreenshot(list_.Handle(), rt::test::ScreenshotFolder() + "\\import-list-after.png", false));
  EXPECT_EQ(rt::test::Differing(tabsBefore, tabsAfter), 0u) << "the tab headers are not drawn as before";
  RECT window{};
  ASSERT_TRUE(GetWindowRect(list_.Handle(), &window));
  const std::vector<std::uint32_t> shown = AsDrawn(window);
  RedrawWindow(list_.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  const std::vector<std::uint32_t> redrawn = AsDrawn(window);
  // A caret may blink in between; a tab row or rows not drawn are hundreds of pixels.
  EXPECT_LT(rt::test::Differing(shown, redrawn), 100u) << "parts of the list were not drawn";
}

}  // namespace
