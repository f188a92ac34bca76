// The account list as real windows under Wine: an MDI child of a frame, sorted by a click on a
// column heading, exported to "XPort.CSV" from the kit's menu, printed through the print preview,
// scrolled by the wheel. Screenshots go to build/win64/screenshots.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "data/TableObjects.h"
#include "data/Tables.h"
#include "accounts/BrowseOVPAS.h"
#include "desktop/ListInstance.h"
#include "platform/core/Date.h"
#include "platform/kits/preview/Preview.h"
#include "platform/kits/preview/Printer.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"
#include "session/Globals.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/win32/NativeDriver.h"
#include "tests/support/win32/TestFiles.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;
using rt::test::TextFits;

HWND HeaderOf(HWND list) { return reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)); }

// Copies an icon of the program's sources into the current folder, or draws one of a colour when
// the sources are out of reach.
bool ProgramIcon(const std::string& file, unsigned colour) {
  return rt::test::CopyFromSources("app/icons", file) || rt::test::WriteIcon(file, colour);
}

class ListGui : public ::testing::Test {
 protected:
  static int Today() { return rt::DayNumber(2026, 3, 14); }

  void SetUp() override {
    folder_.emplace("orvlistgui");
    // The window's icon and the status icons the list shows: the program's own, as Orvalis.exe
    // carries them, when the sources are in reach (the test command sets ORVALIS_SOURCE_DIR).
    for (const auto& [file, colour] : {std::pair<const char*, unsigned>{"GLASSES.ICO", 0xC06000},
                                       {"GREEN.ICO", 0x00A000}, {"RED.ICO", 0x0000D0}, {"YELLOW.ICO", 0x00D0F0},
                                       {"winpyr.ico", 0x804000}})
      ASSERT_TRUE(ProgramIcon(file, colour)) << file;
    rt::preview::UsePrintTarget(&printer_);
    GM_RECORD.Set(MasterRecord{});
    LoggedOn = true;
    RequestedAction = 0;
    AddAccounts();
    frameThread_ = ui_.Start([] { rt::test::StandInFrame(560, 330); });
    ASSERT_EQ(frameThread_, 1);
    if (FrameHiddenFirst()) {
      // As the program starts with its frame hidden in the notification area: the frame comes
      // up, the notification area's icon hides it, and the list opens inside it unseen.
      HWND frame = ui_.ActiveWindow(frameThread_).Handle();
      ASSERT_TRUE(NativeDriver::WaitFor([frame] { return IsWindowVisible(frame) != 0; }));
      ShowWindow(frame, SW_HIDE);
    }
    listThread_ = ui_.Start(BrowseOVPAS, 50000);
    list_ = ui_.ActiveWindow(listThread_);
    ASSERT_TRUE(list_);
    if (FrameHiddenFirst()) {
      ASSERT_TRUE(NativeDriver::WaitFor([this] { return (GetWindowLongPtrW(list_.Handle(), GWL_STYLE) & WS_VISIBLE) != 0; }));
    } else {
      ASSERT_TRUE(NativeDriver::WaitFor([this] { return IsWindowVisible(list_.Handle()) != 0; }));
    }
    ui_.Settle();
  }

  void TearDown() override {
    // A test that stopped early may leave a message box open: the list cannot close under it.
    ui_.AnswerOpenMessages();
    EXPECT_TRUE(ui_.EndThread(listThread_));
    EXPECT_TRUE(ui_.EndThread(frameThread_));
    folder_.reset();
    rt::preview::UsePrintTarget(nullptr);
  }

  void AddAccounts() {
    const int t = Today();
    ASSERT_TRUE(rt::test::AddAccounts({
        {"Banking", "First National Savings", "jsmith", "correct horse", "https://bank.example", "", "", t - 2, 0},
        {"Banking", "Credit Card", "j.smith", "tr0ub4dor", "https://card.example", "", "", t + 3, 0},
        {"Personal", "Mail", "john", "hunter2", "https://mail.example", "", "", 0, 1},
        {"Work", "Timesheets", "smithj", "s3cret!", "https://intranet.example", "", "", t + 60, 0},
        {"Personal", "Forum", "jsmith77", "pa55word", "https://forum.example", "", "", 0, 0},
    }));
  }

  virtual bool FrameHiddenFirst() const { return false; }

  HWND ListView() const { return list_.ControlWindow(AccountList); }

  // A click with the left button on the heading of a list-view column (from 0).
  void ClickHeading(int item) {
    HWND header = HeaderOf(ListView());
    ASSERT_NE(header, nullptr);
    RECT r{};
    ASSERT_TRUE(SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The heading of the column the list is sorted by shows which way.
    const std::string before = list_.Raw()->Get(AccountList, rt::Prop::Heading, item + 1).ToText();
    PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(header, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(ui_.WaitSettled([&] { return list_.Raw()->Get(AccountList, rt::Prop::Heading, item + 1).ToText() != before; }))
        << "the click on heading " << item << " sorted nothing";
  }

  // Opens the kit's menu with Alt+M and chooses an item by its letter.
  void KitMenu(wchar_t letter) {
    ASSERT_TRUE(list_.Focus(AccountList));
    std::thread key([this] { list_.Key(rt::AltKey | 'M'); });
    HWND menu = nullptr;
    ASSERT_TRUE(NativeDriver::WaitFor([&] { return (menu = rt::test::ShownMenu()) != nullptr; }));
    PostMessageW(menu, WM_CHAR, letter, 0);
    key.join();
    ui_.Settle();
  }

  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    const rt::ListSource* s = list_.Raw()->Source(AccountList);
    for (int r = 1; s && r <= s->Rows(); ++r) out.push_back(list_.Cell(AccountList, r, column));
    return out;
  }

  std::optional<rt::test::ProgramFolder> folder_;
  NativeDriver ui_{rt::DayNumber(2026, 3, 14)};
  rt::preview::RecordingPrintTarget printer_;
  int frameThread_ = 0, listThread_ = 0;
  NativeProbe list_;
};

TEST_F(ListGui, TheAccountListSortedByAClickOnAHeading) {
  EXPECT_EQ(Column(3), (std::vector<std::string>{"Credit Card", "First National Savings", "Forum", "Mail", "Timesheets"}));
  // Icons by expiry: expired red, soon yellow, watched glasses, the rest green.
  const rt::ListSource* rows = list_.Raw()->Source(AccountList);
  std::vector<int> icons;
  for (int r = 1; r <= rows->Rows(); ++r) icons.push_back(rows->CellIcon(r, 1));
  EXPECT_EQ(icons, (std::vector<int>{IconExpiring, IconExpired, IconNormal, IconWatched, IconNormal}));

  ClickHeading(3);  // "Name": the list view's fourth column
  EXPECT_EQ(Column(4), (std::vector<std::string>{"j.smith", "john", "jsmith", "jsmith77", "smithj"}));
  EXPECT_EQ(list_.Raw()->Get(AccountList, rt::Prop::Heading, 4).ToText(), "Name \xE2\x96\xB2");
  EXPECT_TRUE(list_.Choose(AccountList, 3));
  ui_.Settle();
  EXPECT_TRUE(rt::test::Shot("account-list-sorted.png"));
}

TEST_F(ListGui, TheTabsBehindTheFrontTabAreDrawnGrey) {
  EXPECT_TRUE(list_.Choose(SortSheet, 3));  // "Name" in front
  ui_.Settle();
  HWND tabs = list_.ControlWindow(SortSheet);
  ASSERT_NE(tabs, nullptr);
  EXPECT_TRUE(rt::test::WaitDrawn(tabs));
  EXPECT_NE(GetWindowLongPtrW(tabs, GWL_STYLE) & TCS_OWNERDRAWFIXED, 0) << "the sheet draws its tabs itself";
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);
  RedrawWindow(tabs, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // A point inside each tab, left of its caption: grey behind, the standard face in front.
  HDC dc = GetDC(tabs);
  for (int item = 0; item < 6; ++item) {
    RECT r{};
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)));
    const COLORREF seen = GetPixel(dc, r.left + 4, (r.top + r.bottom) / 2);
    const COLORREF expected = item == 2 ? GetSysColor(COLOR_BTNFACE) : RGB(0xA3, 0xA3, 0xA3);
    EXPECT_EQ(seen, expected) << "tab " << item + 1;
  }
  ReleaseDC(tabs, dc);
  EXPECT_TRUE(rt::test::Shot("account-list-tabs.png"));
}

TEST_F(ListGui, EveryTabsLocatorShowsAWholeLineOfItsFont) {
  const rt::Control locators[] = {CategoryLocator, DescriptionLocator, NameLocator,
                                  UrlLocator,      LastChangedLocator, ExpiryLocator};
  for (int tab = 1; tab <= 6; ++tab) {
    EXPECT_TRUE(list_.Choose(SortSheet, tab));
    ui_.Settle();
    HWND entry = list_.ControlWindow(locators[tab - 1]);
    ASSERT_NE(entry, nullptr) << "tab " << tab;
    EXPECT_TRUE(TextFits(entry, true)) << "tab " << tab << ": letters below the line are cut";
  }
}

TEST_F(ListGui, TheKitExportsXPortCsv) {
  KitMenu(L'c');
  // The list writes the file once the menu has closed, then says so.
  ASSERT_TRUE(NativeDriver::WaitFor([this] { return ui_.MessageWindow(listThread_) != nullptr; }));
  auto message = ui_.PendingMessage(listThread_);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->caption, "Export");
  EXPECT_TRUE(ui_.Answer(rt::ButtonOk, listThread_));
  std::ifstream in("XPort.CSV", std::ios::binary);
  const std::string csv((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "Category,Description,Name,URL,Password,Last Change,Expires,Custom 1,Custom 2,Custom 3,Expiry Interval,"
            "Target Window,Required text,Action,Watch,Wait,Notes");
  EXPECT_NE(csv.find("\r\nBanking,Credit Card,j.smith,https://card.example,*********,"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("tr0ub4dor"), std::string::npos) << "the password goes out masked";
  std::size_t lines = 0;
  for (char c : csv) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 6u);
}

TEST_F(ListGui, ThePrintPreviewShowsAPageWithTheRows) {
  KitMenu(L'a');
  // The pages are drawn first, then the preview opens on the list's thread.
  ASSERT_TRUE(NativeDriver::WaitFor([this] { return ui_.ActiveWindow(listThread_).Title() == "Print Preview"; }));
  ui_.Settle();
  NativeProbe preview = ui_.ActiveWindow(listThread_);
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(preview.Handle()) != 0; }));
  EXPECT_EQ(preview.Text(rt::preview::PageString), "Page 1 of 1");
  EXPECT_TRUE(rt::test::Shot("print-preview.png"));
  EXPECT_TRUE(preview.Press(rt::preview::ZoomInButton));
  EXPECT_TRUE(preview.Press(rt::preview::ZoomInButton));
  EXPECT_TRUE(rt::test::Shot("print-preview-zoomed.png"));
  EXPECT_TRUE(preview.Press(rt::preview::PrintButton));
  ui_.Settle();
  const auto jobs = printer_.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].pages.size(), 1u);
  EXPECT_EQ(ui_.ActiveWindow(listThread_).Title(), "Passwords");
}

TEST_F(ListGui, TheWheelOverTheListMovesItsSelectionAndIsActivity) {
  EXPECT_TRUE(list_.Choose(AccountList, 1));
  LastActivity = 0.0;
  HWND header = HeaderOf(ListView());
  RECT r{};
  GetWindowRect(ListView(), &r);
  // Two notches towards the user, arriving at the list's heading (a child of the list).
  PostMessageW(header, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), MAKELPARAM(r.left + 20, r.top + 40));
  EXPECT_TRUE(ui_.WaitSettled([this] { return list_.Choice(AccountList) == 3; })) << list_.Choice(AccountList);
  EXPECT_EQ(LastActivity.load(), ActivityMoment()) << "the wheel is the user's activity";
}

class HiddenStartListGui : public ListGui {
 protected:
  bool FrameHiddenFirst() const override { return true; }
};

TEST_F(HiddenStartListGui, TheListIsDrawnWhenTheFrameComesOnTheScreen) {
  HWND frame = ui_.ActiveWindow(frameThread_).Handle();
  ASSERT_FALSE(IsWindowVisible(frame));
  // The user brings the frame forward from the notification area.
  ShowWindow(frame, SW_SHOW);
  SetForegroundWindow(frame);
  ASSERT_TRUE(NativeDriver::WaitFor([this] { return IsWindowVisible(list_.Handle()) != 0; }));
  // Everything the list does on coming on the screen done, and on the screen.
  ui_.Settle();
  RECT r{};
  ASSERT_TRUE(GetWindowRect(list_.Handle(), &r));
  EXPECT_TRUE(rt::test::WaitStill(r));
  // The screen as it is, nothing drawn again first...
  const std::vector<std::uint32_t> shown = rt::test::ScreenPixels(r);
  EXPECT_TRUE(rt::test::SaveScreenshot(list_.Handle(), rt::test::ScreenshotFolder() + "\\account-list-hidden-start.png",
                                       false));
  // ... and once everything in the list has drawn itself again: the same.
  EXPECT_TRUE(rt::test::WaitDrawn(list_.Handle()));
  const std::vector<std::uint32_t> redrawn = rt::test::ScreenPixels(r);
  // A caret may blink in between; a tab row or a frame not drawn is hundreds of pixels.
  EXPECT_LT(rt::test::Differing(shown, redrawn), 100u) << "parts of the list were not drawn";
}

}  // namespace
