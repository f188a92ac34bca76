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
#include "tests/gui/ui/NativeDriver.h"
#include "tests/gui/ui/TestFiles.h"
#include "tests/support/TempDir.h"
#include "utilities/ImportPasswords.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;

constexpr int Imported = 40;

void FrameWindow() {
  auto w = rt::Window::Open(rt::window("Qel Orvalis", {0, 0, 560, 330}).frame());
  while (w->Accept()) {
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) {
      for (int t = 2; t <= rt::MaxThreads; ++t) rt::Post(rt::EventCloseWindow, 0, t);
      w->Close();
    }
  }
}

// An export line of an account (18 fields).
std::string AccountLine(int id, const char* category, const std::string& description) {
  return std::to_string(id) + ",\"" + category + "\",\"" + description +
         "\",\"jsmith\",\"s3cret\",\"https://example.com\",\"\",\"\",\"\",80000,0,0,\"\",\"\",\"[name]\",0,2,\"\"\r\n";
}

// How many pixels of two pictures of one rectangle differ.
std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

class ImportIntoOpenList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    rt::SetKeyDerivationIterations(10);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    home_ = std::filesystem::current_path();
    dir_ = rt::test::UniqueTempPath("orvimportgui-" + std::string(info->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    UseSettingsFile("Orvalis.INI");
    for (const auto& [file, colour] : {std::pair<const char*, unsigned>{"GLASSES.ICO", 0xC06000},
                                       {"GREEN.ICO", 0x00A000}, {"RED.ICO", 0x0000D0}, {"YELLOW.ICO", 0x00D0F0},
                                       {"winpyr.ico", 0x804000}})
      ASSERT_TRUE(guitest::WriteIcon(file, colour)) << file;
    rt::ErrorReporter::SetFatalHook([](int, const std::string&) {});
    GlobalErrorReporter.Init();
    GlobalIniStore.Init("Orvalis.INI");
    BuildFileOwnerKey();
    UseNewThemeCellMap(&NewThemeCellMap);
    InitTables();
    GM_RECORD.Set(MasterRecord{});
    LoggedOn = true;
    RequestedAction = 0;
    ASSERT_EQ(OVCATRelations->Open(), 0);
    for (const char* category : {"Banking", "Personal"}) {
      OVCATAccess->PrimeRecord();
      CAT->Category = category;
      ASSERT_EQ(OVCATAccess->Insert(), 0);
    }
    for (const char* description : {"Savings", "Mail", "Forum"}) {
      OVPASAccess->PrimeRecord();
      PAS->Category = "Personal";
      PAS->Description = description;
      ASSERT_EQ(OVPASAccess->Insert(), 0);
    }
    OVCATRelations->Close();
    frameThread_ = ui_.Start(FrameWindow);
    ASSERT_EQ(frameThread_, 1);
    listThread_ = ui_.Start(BrowseOVPAS, 50000);
    list_ = ui_.ActiveWindow(listThread_);
    ASSERT_TRUE(list_);
    ASSERT_TRUE(NativeDriver::WaitFor([this] { return IsWindowVisible(list_.Handle()) != 0; }));
    ui_.Settle();
  }

  void TearDown() override {
    for (int i = 0; i < 5; ++i) {
      auto open = ui_.PendingMessage();
      if (!open || !ui_.Answer(open->defaultButton != 0 ? open->defaultButton : rt::ButtonOk)) break;
    }
    if (list_.Exists()) list_.Close();
    EXPECT_TRUE(ui_.WaitThreadEnded(listThread_));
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

  std::filesystem::path home_, dir_;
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
  EXPECT_EQ(Differing(tabsBefore, tabsAfter), 0u) << "the tab headers are not drawn as before";
  RECT window{};
  ASSERT_TRUE(GetWindowRect(list_.Handle(), &window));
  const std::vector<std::uint32_t> shown = AsDrawn(window);
  RedrawWindow(list_.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  const std::vector<std::uint32_t> redrawn = AsDrawn(window);
  // A caret may blink in between; a tab row or rows not drawn are hundreds of pixels.
  EXPECT_LT(Differing(shown, redrawn), 100u) << "parts of the list were not drawn";
}

}  // namespace
