// The picture log-ons as real windows under Wine: the image grid and the click positions over a
// JPEG, a GIF and a BMP picture, clicked with the mouse at screen positions computed from the
// picture's place, logging on; a wrong sequence refused with "Access Denied"; a picture larger
// than the screen scrolled. Screenshots go to build/win64/screenshots.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/ProgramObjects.h"
#include "data/Settings.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "logon/NewThemeCellMap.h"
#include "session/Globals.h"
#include "logon/ImageGrid.h"
#include "logon/MasterPassword.h"
#include "logon/PositionCode.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/Runtime.h"
#include "platform/ui/Run.h"
#include "tests/gui/ui/NativeDriver.h"
#include "tests/support/TempDir.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;

// The controls both dialogs share.
enum : rt::Control { OkButton = 1, CancelButton = 2 };
// Logon:Image
enum : rt::Control { GridEntryText = 3 };
// Logon:ImageByLocation
enum : rt::Control { LocationEntryText = 4, ClickRegion = 5 };

struct Picture {
  const char* file;
  int width, height;
};
const Picture Pictures[] = {{"hills.jpg", 256, 192}, {"shapes.gif", 240, 180}, {"tiles.bmp", 200, 150}};

std::string Code(int cx, int cy) { return {static_cast<char>(33 + cx), static_cast<char>(33 + cy)}; }

// A click of the left button at a point of the screen, as the user's mouse gives it.
void ClickScreen(POINT at) {
  SetCursorPos(at.x, at.y);
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof(INPUT));
}

// "large.bmp": 1700 by 1400 pixels, larger than the 1280 by 1024 screen.
void WriteLargePicture() {
  const int W = 1700, H = 1400, stride = W * 3;
  std::vector<unsigned char> b(54 + static_cast<std::size_t>(stride) * H, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, W);
  put32(22, H);
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      unsigned char* px = &b[54 + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3];
      px[0] = static_cast<unsigned char>(x * 255 / W);
      px[1] = static_cast<unsigned char>(y * 255 / H);
      px[2] = static_cast<unsigned char>(((x / 100 + y / 100) % 2) * 200);
    }
  std::ofstream("large.bmp", std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

COLORREF ScreenPixel(POINT at) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return c;
}

class PictureGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    rt::SetKeyDerivationIterations(10);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    home_ = std::filesystem::current_path();
    dir_ = rt::test::UniqueTempPath("orvpicgui-" + std::string(info->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    const char* sources = std::getenv("ORVALIS_SOURCE_DIR");
    ASSERT_NE(sources, nullptr) << "the test command gives the sources' folder";
    for (const Picture& p : Pictures)
      std::filesystem::copy_file(std::filesystem::path(sources) / "tests/gui/logon/pictures" / p.file, p.file);
    UseSettingsFile("Orvalis.INI");
    rt::ErrorReporter::SetFatalHook([](int, const std::string&) {});
    GlobalErrorReporter.Init();
    GlobalIniStore.Init("Orvalis.INI");
    BuildFileOwnerKey();
    UseNewThemeCellMap(&NewThemeCellMap);
    InitTables();
    GM_RECORD.Set(MasterRecord{});
  }

  void TearDown() override {
    for (int i = 0; i < 5; ++i) {
      auto open = ui_.PendingMessage();
      if (!open || !ui_.Answer(rt::ButtonOk)) break;
    }
    if (thread_ != 0) {
      auto w = ui_.ActiveWindow(thread_);
      if (w.Exists()) w.Close();
      EXPECT_TRUE(ui_.WaitThreadEnded(thread_));
    }
    KillTables();
    GlobalIniStore.Kill();
    GlobalErrorReporter.Kill();
    rt::ErrorReporter::SetFatalHook(nullptr);
    std::filesystem::current_path(home_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The theme with identifier 1 and the master record in memory asking for it.
  void UseTheme(const std::string& image, const std::string& basis, const std::string& style,
                const std::string& masterPassword) {
    ASSERT_EQ(OVGSDRelations->Open(), 0);
    GSD->GSD_ID = 1;
    if (OVGSDAccess->TryFetch(GSD_K_GSD_ID) == 0) {
      ASSERT_EQ(OVGSDAccess->DeleteRecord(), 0);
    }
    OVGSDAccess->PrimeRecord();
    GSD->GSD_ID = 1;
    GSD->Description = "Test theme";
    GSD->Columns = 3;
    GSD->Rows = 3;
    GSD->Image = image;
    GSD->Basis = basis;
    GSD->Style = style;
    GSD->ShowGrid = 1;
    GSD->ShowHint = 1;
    GSD->GridColor = 0x00FFFF;   // yellow
    GSD->Password = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789AB";
    ASSERT_EQ(OVGSDAccess->Insert(), 0);
    OVGSDRelations->Close();
    MasterRecord m{};
    m.MAS_ID = 1;
    m.Password = masterPassword;
    m.UseMasterPasswordImage = 1;
    m.GSD_ID = 1;
    GM_RECORD.Set(m);
  }

  // The master-password check of the frame's log-on on a thread of its own; its dialog.
  NativeProbe StartCheck() {
    result_ = -1;
    thread_ = ui_.Start([this] { result_ = CheckMasterPassword(); });
    NativeProbe w = ui_.ActiveWindow(thread_);
    EXPECT_TRUE(w);
    EXPECT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(w.Handle()) != 0; }));
    ui_.Settle();
    return w;
  }

  // GetMasterPassword with a prompt (a new password: it never closes by itself).
  NativeProbe StartEntry(const std::string& prompt, const std::string& stored) {
    entry_.clear();
    const std::string basis(rt::Clip(GSD->Basis.Raw()));
    thread_ = ui_.Start([this, prompt, stored, basis] { entry_ = GetMasterPassword(1, stored, basis, prompt); });
    NativeProbe w = ui_.ActiveWindow(thread_);
    EXPECT_TRUE(w);
    EXPECT_TRUE(NativeDriver::WaitFor([&] { return IsWindowVisible(w.Handle()) != 0; }));
    ui_.Settle();
    return w;
  }

  // The controls the dialog made at run time of a kind, in the order it made them.
  static std::vector<rt::Control> Made(const NativeProbe& w, rt::ControlKind kind) {
    std::vector<rt::Control> out;
    rt::Control declared = 0;
    for (const rt::ControlDecl& d : w.Raw()->Declaration().controls) declared = std::max(declared, d.number);
    for (rt::Control c : w.Raw()->Controls())
      if (c > declared && w.Raw()->KindOf(c) == kind) out.push_back(c);
    return out;
  }

  static RECT ScreenRect(const NativeProbe& w, rt::Control c) {
    RECT r{};
    GetWindowRect(w.ControlWindow(c), &r);
    return r;
  }

  static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  // Clicks a control's middle and waits until the entry under the picture shows `shows`.
  void ClickAndSee(NativeProbe& w, rt::Control c, rt::Control entryText, const std::string& shows) {
    ClickScreen(Centre(ScreenRect(w, c)));
    EXPECT_TRUE(NativeDriver::WaitFor([&] { return w.NativeText(entryText) == shows; })) << w.NativeText(entryText);
    ui_.Settle();
  }

  // Clicks the picture at a point from its top-left corner.
  void ClickPicture(NativeProbe& w, int dx, int dy, const std::string& shows) {
    const auto images = Made(w, rt::ControlKind::Image);
    ASSERT_EQ(images.size(), 1u);
    const RECT picture = ScreenRect(w, images[0]);
    ClickScreen(POINT{picture.left + dx, picture.top + dy});
    EXPECT_TRUE(NativeDriver::WaitFor([&] { return w.NativeText(LocationEntryText) == shows; }))
        << w.NativeText(LocationEntryText);
    ui_.Settle();
  }

  // The window as the screen shows it; nullptr: the whole screen.
  void Shot(const NativeProbe& w, const std::string& name, bool wholeScreen = false) {
    rt::test::SaveScreenshot(wholeScreen ? nullptr : w.Handle(), rt::test::ScreenshotFolder() + "\\" + name + ".png");
  }

  void ExpectAccessDenied() {
    auto message = ui_.PendingMessage(thread_);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->caption, "Access Denied");
    EXPECT_EQ(message->text, "The password you have entered is incorrect.");
    ASSERT_TRUE(ui_.Answer(rt::ButtonOk, thread_));
  }

  std::filesystem::path home_, dir_;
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
    const auto cells = Made(w, rt::ControlKind::Button);
    ASSERT_EQ(cells.size(), 9u);
    const auto images = Made(w, rt::ControlKind::Image);
    ASSERT_EQ(images.size(), 1u);
    // The picture at its own size, the cells over it.
    const RECT picture = ScreenRect(w, images[0]);
    EXPECT_EQ(picture.right - picture.left, p.width);
    EXPECT_EQ(picture.bottom - picture.top, p.height);
    const RECT last = ScreenRect(w, cells[8]);
    EXPECT_NEAR(last.right, picture.right, 2);
    EXPECT_NEAR(last.bottom, picture.bottom, 2);

    ClickAndSee(w, cells[0], GridEntryText, "Password:  * (1)");
    ClickAndSee(w, cells[4], GridEntryText, "Password:  ** (2)");
    Shot(w, std::string("grid-") + p.file);
    ClickScreen(Centre(ScreenRect(w, cells[8])));
    ASSERT_TRUE(ui_.WaitThreadEnded(thread_)) << "the last click logs on";
    thread_ = 0;
    EXPECT_EQ(result_, LogonAllowed);
  }
}

TEST_F(PictureGui, TheGridRefusesAWrongSequence) {
  UseTheme("shapes.gif", "Grid", "Best Fit", "BFJ");
  NativeProbe w = StartCheck();
  const auto cells = Made(w, rt::ControlKind::Button);
  ASSERT_EQ(cells.size(), 9u);
  ClickAndSee(w, cells[0], GridEntryText, "Password:  * (1)");
  ClickAndSee(w, cells[1], GridEntryText, "Password:  ** (2)");
  ClickAndSee(w, cells[2], GridEntryText, "Password:  *** (3)");
  ClickScreen(Centre(ScreenRect(w, OkButton)));
  ExpectAccessDenied();
  ASSERT_TRUE(ui_.WaitThreadEnded(thread_));
  thread_ = 0;
  EXPECT_EQ(result_, LogonRefused);
}

TEST_F(PictureGui, AFittedGridFollowsTheWindowsSize) {
  UseTheme("hills.jpg", "Grid", "Resizable", "BFJ");
  NativeProbe w = StartEntry("Enter new password", "");
  const auto images = Made(w, rt::ControlKind::Image);
  ASSERT_EQ(images.size(), 1u);
  const RECT before = ScreenRect(w, images[0]);
  // The user drags the window bigger.
  RECT outer;
  GetWindowRect(w.Handle(), &outer);
  SetWindowPos(w.Handle(), nullptr, 0, 0, outer.right - outer.left + 120, outer.bottom - outer.top + 90,
               SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(NativeDriver::WaitFor([&] {
    const RECT now = ScreenRect(w, images[0]);
    return now.right - now.left == before.right - before.left + 120;
  })) << "the picture is fitted again";
  ui_.Settle();
  const RECT picture = ScreenRect(w, images[0]);
  EXPECT_EQ(picture.bottom - picture.top, before.bottom - before.top + 90);
  const auto cells = Made(w, rt::ControlKind::Button);
  ASSERT_EQ(cells.size(), 9u);
  const RECT last = ScreenRect(w, cells[8]);
  EXPECT_NEAR(last.right, picture.right, 2) << "the grid is built again over it";
  EXPECT_NEAR(last.bottom, picture.bottom, 2);
  Shot(w, "grid-resized");
  ClickAndSee(w, cells[8], GridEntryText, "Password:  * (1)");
  ClickScreen(Centre(ScreenRect(w, OkButton)));
  ASSERT_TRUE(ui_.WaitThreadEnded(thread_));
  thread_ = 0;
  EXPECT_EQ(entry_, "J");
}

TEST_F(PictureGui, ClickPositionsAreCodedToThePixelClicked) {
  for (const Picture& p : Pictures) {
    SCOPED_TRACE(p.file);
    UseTheme(p.file, "Location", "Actual Size", "zz");
    NativeProbe w = StartEntry("Enter new password", "");
    const auto images = Made(w, rt::ControlKind::Image);
    ASSERT_EQ(images.size(), 1u);
    const RECT picture = ScreenRect(w, images[0]);
    EXPECT_EQ(picture.right - picture.left, p.width);
    EXPECT_EQ(picture.bottom - picture.top, p.height);
    // The middle click's ring: its line in the hint colour, the picture inside it unchanged.
    const int T = ClickTolerance(rt::Rect{0, 0, p.width, p.height});
    const POINT middle{picture.left + p.width / 2, picture.top + p.height / 3};
    const COLORREF inside = ScreenPixel(middle);
    ClickPicture(w, 0, 0, "Password:  * (1)");
    ClickPicture(w, p.width / 2, p.height / 3, "Password:  ** (2)");
    ClickPicture(w, p.width - 1, p.height - 1, "Password:  *** (3)");
    EXPECT_EQ(Made(w, rt::ControlKind::Ellipse).size(), 3u) << "a ring for every click";
    EXPECT_TRUE(NativeDriver::WaitFor([&] { return ScreenPixel(POINT{middle.x - T, middle.y}) == RGB(255, 255, 0); }))
        << std::hex << ScreenPixel(POINT{middle.x - T, middle.y});
    EXPECT_EQ(ScreenPixel(POINT{middle.x + T - 1, middle.y}), RGB(255, 255, 0));
    EXPECT_EQ(ScreenPixel(middle), inside);
    Shot(w, std::string("location-") + p.file);
    ClickScreen(Centre(ScreenRect(w, OkButton)));
    ASSERT_TRUE(ui_.WaitThreadEnded(thread_));
    thread_ = 0;
    const rt::Rect scale{0, 0, p.width, p.height};
    EXPECT_EQ(entry_, "!!" + PointToPositionCode({p.width / 2, p.height / 3}, scale) + Code(127, 127));
  }
}

TEST_F(PictureGui, ClickPositionsLogOnNearTheStoredPlacesAndRefuseOthers) {
  for (const Picture& p : Pictures) {
    SCOPED_TRACE(p.file);
    const rt::Rect scale{0, 0, p.width, p.height};
    const std::string master = PointToPositionCode({40, 30}, scale) + PointToPositionCode({p.width - 50, p.height - 40}, scale);
    UseTheme(p.file, "Location", "Actual Size", master);
    {
      NativeProbe w = StartCheck();
      ClickPicture(w, 42, 28, "Password:  * (1)");
      const auto images = Made(w, rt::ControlKind::Image);
      const RECT picture = ScreenRect(w, images[0]);
      ClickScreen(POINT{picture.left + p.width - 53, picture.top + p.height - 37});
      ASSERT_TRUE(ui_.WaitThreadEnded(thread_)) << "the second click, off by a few pixels, logs on";
      thread_ = 0;
      EXPECT_EQ(result_, LogonAllowed);
    }
    {
      NativeProbe w = StartCheck();
      ClickPicture(w, 42, 28, "Password:  * (1)");
      ClickPicture(w, 100, 20, "Password:  ** (2)");
      ClickScreen(Centre(ScreenRect(w, OkButton)));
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
  EXPECT_GT(si.nMax + 1, static_cast<int>(si.nPage)) << "the content is taller than the window";
  EXPECT_NE(GetWindowLongPtrW(h, GWL_STYLE) & WS_VSCROLL, 0);
  Shot(w, "grid-large-top", true);
  // The OK button lies below the window's bottom edge until the window is scrolled down.
  RECT client;
  GetClientRect(h, &client);
  MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_GT(ScreenRect(w, OkButton).top, client.bottom);
  SendMessageW(h, WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageW(h, WM_HSCROLL, SB_BOTTOM, 0);
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return ScreenRect(w, OkButton).bottom <= client.bottom; }));
  Shot(w, "grid-large-bottom", true);
  // A click on a cell still counts where it lies now.
  const auto cells = Made(w, rt::ControlKind::Button);
  ASSERT_EQ(cells.size(), 9u);
  ClickAndSee(w, cells[8], GridEntryText, "Password:  * (1)");
  ClickScreen(Centre(ScreenRect(w, OkButton)));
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
  const auto images = Made(w, rt::ControlKind::Image);
  ASSERT_EQ(images.size(), 1u);
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return ScreenRect(w, images[0]).left < 0; })) << "scrolled to the right";
  ui_.Settle();
  // A place near the picture's bottom-right corner, on the screen only once scrolled.
  ClickPicture(w, 1650, 1350, "Password:  * (1)");
  Shot(w, "location-large-scrolled", true);
  ClickScreen(Centre(ScreenRect(w, OkButton)));
  ASSERT_TRUE(ui_.WaitThreadEnded(thread_));
  thread_ = 0;
  EXPECT_EQ(entry_, PointToPositionCode({1650, 1350}, rt::Rect{0, 0, 1700, 1400}));
}

}  // namespace
