// Texts shown whole, looked at on the screen: a control's tooltip and a radio's long text each
// show as much ink, from their first letter to their last, as the same text drawn alone with the
// same font. Under Wine a text is drawn a few pixels wider than the font's measure says; windows
// sized by that measure cut the last letters ("Description of password entr").
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "tests/support/win32/NativeDriver.h"

namespace {

using rt::Control;
using rt::test::NativeDriver;
using rt::test::NativeProbe;

enum : Control { Entry = 1, Choice, LongRadio, ShortRadio };

constexpr char TipText[] = "Description of password entry";
constexpr char RadioText[] = "Store password information that will be sent when you ask it to be";

// The columns, from the first to the last, that hold dark pixels in a part of the screen.
int InkSpan(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  const std::vector<std::uint32_t> px = rt::test::ScreenPixels(r);
  if (px.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return -1;
  int first = w, last = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      if (((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3 < 100) first = std::min(first, x), last = std::max(last, x);
    }
  return last < 0 ? 0 : last - first + 1;
}

// The same for a text drawn alone in black on white with a font.
int DrawnSpan(HFONT font, const std::wstring& text) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  const int w = 2000, h = 60;
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), -1, &all, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
  int first = w, last = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if ((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 < 100) first = std::min(first, x), last = std::max(last, x);
    }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return last < 0 ? 0 : last - first + 1;
}

RECT Inside(HWND h, int margin) {
  RECT r{};
  GetWindowRect(h, &r);
  InflateRect(&r, -margin, -margin);
  return r;
}

// A visible tooltip window of this process, nullptr when none shows.
HWND ShownTooltip() {
  struct Search {
    HWND found = nullptr;
  } s;
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(h, name, 64);
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid == GetCurrentProcessId() && lstrcmpiW(name, TOOLTIPS_CLASSW) == 0 && IsWindowVisible(h)) {
          reinterpret_cast<Search*>(p)->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

rt::WindowDecl Layout() {
  // The radio as the new-account wizard declares it: about the width the font's measure gives.
  return rt::window("Whole texts", {0, 0, 320, 90})
      .add(rt::entry(Entry, "@s60", {10, 10, 120, 11}).tip(TipText))
      .add(rt::option(Choice, "", {6, 30, 308, 40})
               .add(rt::radio(LongRadio, RadioText, {10, 36, 280, 10}))
               .add(rt::radio(ShortRadio, "Just store information", {10, 50, 120, 10})));
}

class WholeTexts : public ::testing::Test {
 protected:
  NativeProbe Open() {
    thread_ = ui_.Start([] {
      auto w = rt::Window::Open(Layout());
      if (!w) return;
      while (w->Accept()) {
        if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
      }
    });
    NativeProbe w;
    EXPECT_TRUE(NativeDriver::WaitFor([&] {
      w = ui_.ActiveWindow(thread_);
      return w && IsWindowVisible(w.Handle());
    }));
    ui_.Settle();
    return w;
  }
  NativeDriver ui_;
  int thread_ = 0;
};

TEST_F(WholeTexts, ATooltipShowsItsLastLetter) {
  NativeProbe w = Open();
  HWND entry = w.ControlWindow(Entry);
  ASSERT_NE(entry, nullptr);
  RECT r{};
  GetWindowRect(entry, &r);
  SetCursorPos(r.left + 5, r.top + 5);
  SetCursorPos(r.left + 8, r.top + 6);
  HWND tip = nullptr;
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return (tip = ShownTooltip()) != nullptr; }, 10000)) << "no tooltip shows";
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return InkSpan(Inside(tip, 2)) > 0; }));
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(tip, WM_GETFONT, 0, 0));
  EXPECT_GE(InkSpan(Inside(tip, 2)), DrawnSpan(font, L"Description of password entry"))
      << "the tooltip cuts its text";
  rt::test::SaveScreenshot(nullptr, rt::test::ScreenshotFolder() + "\\whole-tooltip.png", false);
}

// The columns of a part of the screen that hold dark pixels.
std::vector<bool> InkedColumns(const RECT& r, std::vector<std::uint32_t>* pixels = nullptr) {
  const int width = r.right - r.left, height = r.bottom - r.top;
  const std::vector<std::uint32_t> px = rt::test::ScreenPixels(r);
  std::vector<bool> inked(static_cast<std::size_t>(std::max(width, 0)));
  if (px.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return inked;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
      if (((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3 < 100) inked[static_cast<std::size_t>(x)] = true;
    }
  if (pixels) *pixels = px;
  return inked;
}

// The radio's text: whole, and its focus rectangle drawn around it, not across its last letter.
TEST_F(WholeTexts, ARadioShowsItsWholeTextInsideItsFocusRectangle) {
  NativeProbe w = Open();
  HWND radio = w.ControlWindow(LongRadio);
  ASSERT_NE(radio, nullptr);
  RECT r{};
  GetWindowRect(radio, &r);
  const int width = r.right - r.left;
  std::vector<std::uint32_t> before, after;
  const std::vector<bool> inked = InkedColumns(r, &before);
  ASSERT_EQ(static_cast<int>(inked.size()), width);
  // The text, right of the round box (drawn in greys lighter than the text).
  int textLeft = GetSystemMetrics(SM_CXMENUCHECK);
  while (textLeft < width && !inked[static_cast<std::size_t>(textLeft)]) ++textLeft;
  int textRight = width - 1;
  while (textRight > textLeft && !inked[static_cast<std::size_t>(textRight)]) --textRight;
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(radio, WM_GETFONT, 0, 0));
  EXPECT_GE(textRight - textLeft + 1, DrawnSpan(font, L"Store password information that will be sent when you ask it to be"))
      << "the radio cuts its text";

  // Focused: the rightmost column that changed is the focus rectangle's right side.
  ASSERT_TRUE(w.Focus(LongRadio));
  ui_.Settle();
  RedrawWindow(radio, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  InkedColumns(r, &after);
  ASSERT_EQ(after.size(), before.size());
  int focusRight = -1;
  for (std::size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) focusRight = std::max(focusRight, static_cast<int>(i % static_cast<std::size_t>(width)));
  EXPECT_GT(focusRight, textRight) << "the focus rectangle crosses the last letter";
  rt::test::SaveScreenshot(w.Handle(), rt::test::ScreenshotFolder() + "\\whole-radio.png");
}

}  // namespace
