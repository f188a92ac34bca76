// The picture log-ons as real windows under Wine: the image grid and the click positions over a
// JPEG, a GIF and a BMP picture, clicked with the mouse at screen positions computed from the
// picture's place, logging on; a wrong sequence refused with "Access Denied"; a picture larger
// than the screen scrolled. Screenshots go to build/win64/screenshots.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/TableObjects.h"
#include "data/Tables.h"
#include "session/Globals.h"
#include "logon/ImageGrid.h"
#include "logon/MasterPassword.h"
#include "logon/PositionCode.h"
#include "platform/ui/Run.h"
#include "tests/support/Gallery.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/win32/NativeDriver.h"

namespace {

using rt::test::Centre;
using rt::test::Click;
using rt::test::NativeDriver;
using rt::test::NativeProbe;
using rt::test::ScreenPixel;

// The controls both dialogs share.
enum : rt::Control { OkButton = 1, CancelButton = 2 };
// Logon:Image
enum : rt::Control { GridEntryText = 3 };
// Logon:ImageByLocation
enum : rt::Control { LocationEntryText = 4, ClickRegion = 5 };

// The sizes must match the files themselves: at "Actual Size" the picture's rectangle on the
// screen is compared with them, and the click points are derived from them.
struct Picture {
  const char* file;
  int width, height;
};
// SetUp copies each of these from tests/gui/logon/pictures, and the tests that loop over them run
// the whole dialog once for each, with the file's name as the trace.
const Picture Pictures[] = {{"hills.jpg", 256, 192}, {"shapes.gif", 240, 180}, {"tiles.bmp", 200, 150}};

// Each coordinate becomes one character, 33 added to it: (0, 0) would give "!!" and (127, 127)
// gives two characters of code 160. That is beyond ASCII, so the cast keeps the byte whether or
// not char is signed.
std::string Code(int cx, int cy) { return {static_cast<char>(33 + cx), static_cast<char>(33 + cy)}; }

// "large.bmp": 1700 by 1400 pixels, larger than the 1280 by 1024 screen.
void WriteLargePicture() {
  // The last test writes these two numbers out again as the scale of its expected code, so they
  // change together.
  const int W = 1700, H = 1400;
  rt::test::WriteBitmap("large.bmp", W, H, [](int x, int y) {
    // Squares of 100 pixels take turns: at (150, 50) the sum is 1 + 0, odd, which gives 200; at
    // (150, 150) it is 2, which gives 0.
    const std::uint32_t red = static_cast<std::uint32_t>(((x / 100 + y / 100) % 2) * 200);
    // The lower two bytes grow with y and x, from 0 to 254, so the colour also tells in a
    // screenshot which part of the picture is in view.
    return red << 16 | static_cast<std::uint32_t>(y * 255 / H) << 8 | static_cast<std::uint32_t>(x * 255 / W);
  });
}

// A test sets up a theme with UseTheme, opens the dialog on a second thread with StartCheck or
// StartEntry and works it from its own thread. The dialog's thread writes result_ or entry_
// without a lock, so they are read only after WaitThreadEnded. The test then sets thread_ to 0,
// which leaves TearDown no finished thread to end.
class PictureGui : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made before the pictures are copied and before a test opens a table; TearDown gives it up
    // last, once the dialog's thread has been ended.
    folder_.emplace("orvpicgui");
    for (const Picture& p : Pictures)
      ASSERT_TRUE(rt::test::CopyFromSources("tests/gui/logon/pictures", p.file)) << "the test command gives the sources' folder";
    // Clears what the UseTheme of an earlier test left in the global record.
    GM_RECORD.Set(MasterRecord{});
  }

  void TearDown() override {
    // A test that stopped halfway can leave a message open, and the dialog's thread waits in it,
    // so messages are answered before the thread is ended.
    ui_.AnswerOpenMessages();
    EXPECT_TRUE(ui_.EndThread(thread_));
    folder_.reset();
  }

  // The theme with identifier 1 and the master record in memory asking for it.
  void UseTheme(const std::string& image, const std::string& basis, const std::string& style,
                const std::string& masterPassword) {
    ASSERT_EQ(OVGSDRelations->Open(), 0);
    // The fetch looks the row up by this key, so it has to be in the record first.
    GSD->GSD_ID = 1;
    // Tests that loop over the pictures call this several times in one folder. A result of 0 means
    // the row of the round before is there, and it must go before a new one with the same
    // identifier is inserted.
    if (OVGSDAccess->TryFetch(GSD_K_GSD_ID) == 0) {
      ASSERT_EQ(OVGSDAccess->DeleteRecord(), 0);
    }
    // Priming starts a new record, so the key is set again after it, and the other fields are
    // filled only then.
    OVGSDAccess->PrimeRecord();
    GSD->GSD_ID = 1;
    GSD->Description = "Test theme";
    // Three by three is what the tests count on when they expect nine cells and take index 8 as
    // the bottom right one.
    GSD->Columns = 3;
    GSD->Rows = 3;
    GSD->Image = image;
    GSD->Basis = basis;
    GSD->Style = style;
    GSD->ShowGrid = 1;
    GSD->ShowHint = 1;
    // The low byte is red, as in a COLORREF, so this is the RGB(255, 255, 0) that the ring test
    // looks for on the screen.
    GSD->GridColor = 0x00FFFF;   // yellow
    // Cell n stands for character n + 1 of this text, so a click on the ninth cell alone is
    // expected as "J". Changing the text changes the passwords the grid tests use.
    GSD->Password = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789AB";
    ASSERT_EQ(OVGSDAccess->Insert(), 0);
    OVGSDRelations->Close();
    MasterRecord m{};
    m.MAS_ID = 1;
    // For a "Grid" theme this holds characters of the cell map, for a "Location" theme the
    // position codes of the places, two characters for each.
    m.Password = masterPassword;
    m.UseMasterPasswordImage = 1;
    m.GSD_ID = 1;
    GM_RECORD.Set(m);
  }

  // The master-password check of the frame's log-on on a thread of its own; its dialog.
  NativeProbe StartCheck() {
    // Loops start several checks in one test, so the result of the round before is wiped and
    // cannot pass for this one.
    result_ = -1;
    thread_ = ui_.Start([this] { result_ = CheckMasterPassword(); });
    NativeProbe w = ui_.Shown(thread_);
    EXPECT_TRUE(w);
    return w;
  }

  // GetMasterPassword with a prompt (a new password: it never closes by itself).
  NativeProbe StartEntry(const std::string& prompt, const std::string& stored) {
    entry_.clear();
    // Read here, on the test's thread, from the record UseTheme filled, so UseTheme has to be
    // called first.
    const std::string basis(rt::Clip(GSD->Basis.Raw()));
    // The strings are captured by value because this function returns while the dialog is still
    // running; references to them would dangle.
    thread_ = ui_.Start([this, prompt, stored, basis] { entry_ = GetMasterPassword(1, stored, basis, prompt); });
    NativeProbe w = ui_.Shown(thread_);
    EXPECT_TRUE(w);
    return w;
  }

  // Clicks a control's middle and waits until the entry under the picture shows `shows`.
  void ClickAndSee(NativeProbe& w, rt::Control c, rt::Control entryText, const std::string& shows) {
    ASSERT_TRUE(Click(Centre(w.ScreenRect(c))));
    // The dialog changes its text on its own thread, so it is polled. The text holds both the
    // stars and the count, so a click that is lost or counted twice shows up here.
    EXPECT_TRUE(NativeDriver::WaitFor([&] { return w.NativeText(entryText) == shows; })) << w.NativeText(entryText);
    ui_.Settle();
  }

  // Clicks the picture at a point from its top-left corner.
  void ClickPicture(NativeProbe& w, int dx, int dy, const std::string& shows) {
    const auto images = w.Made(rt::ControlKind::Image);
    ASSERT_EQ(images.size(), 1u);
    // Asked for again at every click because scrolling moves the picture. Its left or top may then
    // be negative, and adding the offset still gives the right point on the screen.
    const RECT picture = w.ScreenRect(images[0]);
    ASSERT_TRUE(Click(POINT{picture.left + dx, picture.top + dy}));
    EXPECT_TRUE(NativeDriver::WaitFor([&] { return w.NativeText(LocationEntryText) == shows; }))
        << w.NativeText(LocationEntryText);
    ui_.Settle();
  }

  // The window as the screen shows it; nullptr: the whole screen.
  static void Shot(const NativeProbe& w, const std::string& name, bool wholeScreen = false) {
    // The extension is added to whatever name comes in, so "grid-" with hills.jpg is saved as
    // "grid-hills.jpg.png".
    rt::test::Shot(name + ".png", wholeScreen ? nullptr : w.Handle());
  }

  // The check is held up by this message until OK is answered, so a test calls this before it
  // waits for the thread to end.
  void ExpectAccessDenied() {
    auto message = ui_.PendingMessage(thread_);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->caption, "Access Denied");
    EXPECT_EQ(message->text, "The password you have entered is incorrect.");
    ASSERT_TRUE(ui_.Answer(rt::ButtonOk, thread_));
  }

  std::optional<rt::test::ProgramFolder> folder_;
  NativeDriver ui_;
  int thread_ = 0;
  int result_ = -1;
  std::string entry_;
};

TEST_F(PictureGui, TheGridLogsOnOverEachKindOfPicture) {
  for (const Picture& p : Pictures) {
    SCOPED_TRACE(p.file);
    // Cells 1, 5 and 9 of a 3 x 3 grid: characters 2, 6 and 10 of the cell map.
    UseTheme(p.file, "Grid", "Actual Size", "BFJ");
    NativeProbe w = StartCheck();
    ASSERT_EQ(w.Title(), "Enter Master Password");
    // The cells come in reading order: index 0 is the first, 4 the middle and 8 the last, whose
    // corner is compared with the picture's below.
    const auto cells = w.Made(rt::ControlKind::Button);
    ASSERT_EQ(cells.size(), 9u);
    const auto images = w.Made(rt::ControlKind::Image);
    ASSERT_EQ(images.size(), 1u);
    // The picture at its own size, the cells over it.
    const RECT picture = w.ScreenRect(images[0]);
    EXPECT_EQ(picture.right - picture.left, p.width);
    EXPECT_EQ(picture.bottom - picture.top, p.height);
    const RECT last = w.ScreenRect(cells[8]);
    // A third of a side need not be whole: 200 / 3 cut to 66 makes 198 for three cells, two short
    // of the picture.
    EXPECT_NEAR(last.right, picture.right, 2);
    EXPECT_NEAR(last.bottom, picture.bottom, 2);

    ClickAndSee(w, cells[0], GridEntryText, "Password:  * (1)");
    ClickAndSee(w, cells[4], GridEntryText, "Password:  ** (2)");
    Shot(w, std::string("grid-") + p.file);
    // A plain click, not ClickAndSee: the password is complete with this one and the dialog
    // closes, so there is no text left to wait for.
    ASSERT_TRUE(Click(Centre(w.ScreenRect(cells[8]))));
    ASSERT_TRUE(ui_.WaitThreadEnded(thread_)) << "the last click logs on";
    thread_ = 0;
    EXPECT_EQ(result_, LogonAllowed);
  }
}

// The clicks spell "BCD", as long as the stored "BFJ" but different. The dialog therefore stays
// open after the third click, and only OK brings the refusal, which also ends the check.
TEST_F(PictureGui, TheGridRefusesAWrongSequence) {
  UseTheme("shapes.gif", "Grid", "Best Fit", "BFJ");
  NativeProbe w = StartCheck();
  const auto cells = w.Made(rt::ControlKind::Button);
  ASSERT_EQ(cells.size(), 9u);
  ClickAndSee(w, cells[0], GridEntryText, "Password:  * (1)");
  ClickAndSee(w, cells[1], GridEntryText, "Password:  ** (2)");
  ClickAndSee(w, cells[2], GridEntryText, "Password:  *** (3)");
  ASSERT_TRUE(Click(Centre(w.ScreenRect(OkButton))));
  ExpectAccessDenied();
  ASSERT_TRUE(ui_.WaitThreadEnded(thread_));
  thread_ = 0;
  EXPECT_EQ(result_, LogonRefused);
}

TEST_F(PictureGui, AFittedGridFollowsTheWindowsSize) {
  UseTheme("hills.jpg", "Grid", "Resizable", "BFJ");
  NativeProbe w = StartEntry("Enter new password", "");
  const auto images = w.Made(rt::ControlKind::Image);
  ASSERT_EQ(images.size(), 1u);
  const RECT before = w.ScreenRect(images[0]);
  // The user drags the window bigger.
  RECT outer;
  GetWindowRect(w.Handle(), &outer);
  // The frame keeps its thickness, so the inside grows by the same 120 and 90. That is the 4:3
  // shape of the picture itself, 256 by 192, so it can grow by exactly as much both ways.
  SetWindowPos(w.Handle(), nullptr, 0, 0, outer.right - outer.left + 120, outer.bottom - outer.top + 90,
               SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(NativeDriver::WaitFor([&] {
    const RECT now = w.ScreenRect(images[0]);
    return now.right - now.left == before.right - before.left + 120;
  })) << "the picture is fitted again";
  ui_.Settle();
  const RECT picture = w.ScreenRect(images[0]);
  EXPECT_EQ(picture.bottom - picture.top, before.bottom - before.top + 90);
  // Fetched only now, because the grid is built again on resizing and cells taken earlier would
  // belong to the old one.
  const auto cells = w.Made(rt::ControlKind::Button);
  ASSERT_EQ(cells.size(), 9u);
  const RECT last = w.ScreenRect(cells[8]);
  EXPECT_NEAR(last.right, picture.right, 2) << "the grid is built again over it";
  EXPECT_NEAR(last.bottom, picture.bottom, 2);
  Shot(w, "grid-resized");
  ClickAndSee(w, cells[8], GridEntryText, "Password:  * (1)");
  ASSERT_TRUE(Click(Centre(w.ScreenRect(OkButton))));
  ASSERT_TRUE(ui_.WaitThreadEnded(thread_));
  thread_ = 0;
  EXPECT_EQ(entry_, "J");
}

TEST_F(PictureGui, ClickPositionsAreCodedToThePixelClicked) {
  for (const Picture& p : Pictures) {
    SCOPED_TRACE(p.file);
    UseTheme(p.file, "Location", "Actual Size", "zz");
    NativeProbe w = StartEntry("Enter new password", "");
    const auto images = w.Made(rt::ControlKind::Image);
    ASSERT_EQ(images.size(), 1u);
    const RECT picture = w.ScreenRect(images[0]);
    EXPECT_EQ(picture.right - picture.left, p.width);
    EXPECT_EQ(picture.bottom - picture.top, p.height);
    // The middle click's ring: its line in the hint colour, the picture inside it unchanged.
    const int T = ClickTolerance(rt::Rect{0, 0, p.width, p.height});
    const POINT middle{picture.left + p.width / 2, picture.top + p.height / 3};
    // Taken before the first click, to be compared once the ring is drawn around this point.
    const COLORREF inside = ScreenPixel(middle);
    ClickPicture(w, 0, 0, "Password:  * (1)");
    ClickPicture(w, p.width / 2, p.height / 3, "Password:  ** (2)");
    ClickPicture(w, p.width - 1, p.height - 1, "Password:  *** (3)");
    EXPECT_EQ(w.Made(rt::ControlKind::Ellipse).size(), 3u) << "a ring for every click";
    // The ring is drawn on the dialog's thread, so its left edge is waited for; the other pixels
    // are read once that one is there.
    EXPECT_TRUE(NativeDriver::WaitFor([&] { return ScreenPixel(POINT{middle.x - T, middle.y}) == RGB(255, 255, 0); }))
        << std::hex << ScreenPixel(POINT{middle.x - T, middle.y});
    // The ring is 2T pixels wide, from middle - T to middle + T - 1, so its right edge lies one
    // pixel nearer than its left.
    EXPECT_EQ(ScreenPixel(POINT{middle.x + T - 1, middle.y}), RGB(255, 255, 0));
    EXPECT_EQ(ScreenPixel(middle), inside);
    Shot(w, std::string("location-") + p.file);
    ASSERT_TRUE(Click(Centre(w.ScreenRect(OkButton))));
    ASSERT_TRUE(ui_.WaitThreadEnded(thread_));
    thread_ = 0;
    const rt::Rect scale{0, 0, p.width, p.height};
    // The corners are written out, not computed: the first pixel is coded 0, 0 and the last one
    // 127, 127, whatever the picture's size.
    EXPECT_EQ(entry_, "!!" + PointToPositionCode({p.width / 2, p.height / 3}, scale) + Code(127, 127));
  }
}

TEST_F(PictureGui, ClickPositionsLogOnNearTheStoredPlacesAndRefuseOthers) {
  for (const Picture& p : Pictures) {
    SCOPED_TRACE(p.file);
    const rt::Rect scale{0, 0, p.width, p.height};
    // For hills.jpg the second place is (206, 152). The click that logs on goes to (203, 155),
    // three pixels off each way, and the first click is two pixels off.
    const std::string master = PointToPositionCode({40, 30}, scale) + PointToPositionCode({p.width - 50, p.height - 40}, scale);
    UseTheme(p.file, "Location", "Actual Size", master);
    {
      NativeProbe w = StartCheck();
      ClickPicture(w, 42, 28, "Password:  * (1)");
      const auto images = w.Made(rt::ControlKind::Image);
      const RECT picture = w.ScreenRect(images[0]);
      // This click closes the dialog, so it is made directly; ClickPicture would wait for a text
      // that never comes.
      ASSERT_TRUE(Click(POINT{picture.left + p.width - 53, picture.top + p.height - 37}));
      ASSERT_TRUE(ui_.WaitThreadEnded(thread_)) << "the second click, off by a few pixels, logs on";
      thread_ = 0;
      EXPECT_EQ(result_, LogonAllowed);
    }
    {
      NativeProbe w = StartCheck();
      ClickPicture(w, 42, 28, "Password:  * (1)");
      // The first click is right again, so the refusal rests on this one, which is at least 50
      // pixels from the second stored place in each picture.
      ClickPicture(w, 100, 20, "Password:  ** (2)");
      ASSERT_TRUE(Click(Centre(w.ScreenRect(OkButton))));
      ExpectAccessDenied();
      ASSERT_TRUE(ui_.WaitThreadEnded(thread_));
      thread_ = 0;
      EXPECT_EQ(result_, LogonRefused);
    }
  }
}

TEST_F(PictureGui, APictureLargerThanTheScreenScrolls) {
  WriteLargePicture();
  UseTheme("large.bmp", "Grid", "Actual Size", "BFJ");
  NativeProbe w = StartEntry("Enter new password", "");
  const HWND h = w.Handle();
  RECT outer;
  GetWindowRect(h, &outer);
  EXPECT_LE(outer.right - outer.left, GetSystemMetrics(SM_CXSCREEN) + 16) << "the system keeps the window on the screen";
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
  // nMax is the last position, counted from 0, so the content's height is nMax + 1, and nPage is
  // the part of it in view.
  EXPECT_GT(si.nMax + 1, static_cast<int>(si.nPage)) << "the content is taller than the window";
  EXPECT_NE(GetWindowLongPtrW(h, GWL_STYLE) & WS_VSCROLL, 0);
  Shot(w, "grid-large-top", true);
  // The OK button lies below the window's bottom edge until the window is scrolled down.
  RECT client;
  GetClientRect(h, &client);
  // A RECT is passed as two points. On the screen's coordinates it can be compared with
  // ScreenRect, and it stays right after scrolling, which moves the content and not the window.
  MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_GT(w.ScreenRect(OkButton).top, client.bottom);
  SendMessageW(h, WM_VSCROLL, SB_BOTTOM, 0);
  // SB_BOTTOM and SB_RIGHT have the same value, so this goes to the far right.
  SendMessageW(h, WM_HSCROLL, SB_BOTTOM, 0);
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return w.ScreenRect(OkButton).bottom <= client.bottom; }));
  Shot(w, "grid-large-bottom", true);
  // A click on a cell still counts where it lies now.
  const auto cells = w.Made(rt::ControlKind::Button);
  ASSERT_EQ(cells.size(), 9u);
  // The middle of the ninth cell is near (1416, 1166) in the picture, beyond a 1280 by 1024
  // screen, so the mouse reaches it only after scrolling.
  ClickAndSee(w, cells[8], GridEntryText, "Password:  * (1)");
  ASSERT_TRUE(Click(Centre(w.ScreenRect(OkButton))));
  ASSERT_TRUE(ui_.WaitThreadEnded(thread_));
  thread_ = 0;
  EXPECT_EQ(entry_, "J");
}

TEST_F(PictureGui, ClicksOnAScrolledPictureAreCodedWhereTheyLieOnIt) {
  WriteLargePicture();
  UseTheme("large.bmp", "Location", "Actual Size", "zz");
  NativeProbe w = StartEntry("Enter new password", "");
  const HWND h = w.Handle();
  SendMessageW(h, WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageW(h, WM_HSCROLL, SB_BOTTOM, 0);
  const auto images = w.Made(rt::ControlKind::Image);
  ASSERT_EQ(images.size(), 1u);
  // A negative left edge shows that the scrolling has taken effect; ClickPicture works from the
  // edge as it is at that moment.
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return w.ScreenRect(images[0]).left < 0; })) << "scrolled to the right";
  ui_.Settle();
  // A place near the picture's bottom-right corner, on the screen only once scrolled.
  ClickPicture(w, 1650, 1350, "Password:  * (1)");
  Shot(w, "location-large-scrolled", true);
  ASSERT_TRUE(Click(Centre(w.ScreenRect(OkButton))));
  ASSERT_TRUE(ui_.WaitThreadEnded(thread_));
  thread_ = 0;
  // The scale is the whole picture, not the part in view, so scrolling must leave the code
  // unchanged.
  EXPECT_EQ(entry_, PointToPositionCode({1650, 1350}, rt::Rect{0, 0, 1700, 1400}));
}

}  // namespace
