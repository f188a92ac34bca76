// The standard dialogs and services on the real desktop: message boxes with any set of buttons
// and a default, the colour and file dialogs, popup menus, the clipboard, starting programs and the
// help window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Secret.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ThreadTable.h"
#include "platform/ui/win32/Native.h"
#include "tests/support/win32/NativeDriver.h"

namespace {

using rt::test::NativeDriver;

// The top-level window of this process with a class and a caption, nullptr when none shows.
HWND FindShown(const wchar_t* cls, const std::string& caption) { return rt::test::ShownWindow(0, cls, rt::win32::Wide(caption)); }

// Presses a button of a system dialog as its user would, once the thread waits in it.
void PressDialogButton(HWND dialog, int id, int thread) {
  // The thread is reported as answered before the press, because SendMessageW comes back only once
  // the dialog's own thread has handled the command, and by then the dialog may be gone.
  rt::detail::DialogAnswered(thread);
  // The message has the form a real button sends its parent: the identifier in the low word,
  // BN_CLICKED in the high word, the button's handle as the last parameter.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// ---- message boxes ----

// A pixel of text, not of the light background behind it.
int IsInk(std::uint32_t p) { return ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 0x80 ? 1 : 0; }

// defaultButton may be 0 or a button missing from buttons. In both cases the test expects the box
// to fall back to the first button offered.
struct BoxCase {
  int buttons;
  int defaultButton;
  int press;
};

// Each case opens a box on a thread of its own, checks what the driver reports and what the native
// button shows, presses one button and compares the value rt::Message returned.
TEST(MessageBoxes, OffersAnySetOfButtonsWithItsDefaultAndGivesThePressedOne) {
  const BoxCase cases[] = {
      {rt::ButtonOk, 0, rt::ButtonOk},
      {rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel, rt::ButtonNo, rt::ButtonYes},
      {rt::ButtonOk | rt::ButtonRetry, rt::ButtonRetry, rt::ButtonRetry},  // no system box offers these two
      {rt::ButtonAbort | rt::ButtonRetry | rt::ButtonIgnore, rt::ButtonIgnore, rt::ButtonAbort},
      {rt::ButtonYes | rt::ButtonNo, rt::ButtonCancel, rt::ButtonNo},       // a default not offered: the first
  };
  NativeDriver ui;
  for (const BoxCase& c : cases) {
    // Written on the box's thread and read here, hence atomic. It starts at -1, which no case
    // presses, so a call that never returned a button cannot pass for an answer.
    std::atomic<int> answer{-1};
    int t = ui.Start([&] { answer = rt::Message("Save & close?|The file changed.", "Question", rt::MessageIcon::Question, c.buttons, c.defaultButton); });
    auto shown = ui.PendingMessage(t);
    ASSERT_TRUE(shown) << c.buttons;
    EXPECT_EQ(shown->caption, "Question");
    EXPECT_EQ(shown->text, "Save & close?\nThe file changed.");
    EXPECT_EQ(shown->buttons, c.buttons);
    // Buttons are bits, and x & -x keeps the lowest one set: a set of 6 (binary 110) gives 2. That
    // is the expected default when the asked one is 0 or not in the set.
    int expectedDefault = (c.defaultButton & c.buttons) ? c.defaultButton : (c.buttons & -c.buttons);
    EXPECT_EQ(shown->defaultButton, expectedDefault) << c.buttons;
    HWND box = ui.MessageWindow(t);
    // A button's identifier in the box is 1000 plus its bit. The kind of a button is a number in
    // the low bits of its style, not a flag, so the style is masked before comparing.
    EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(box, 1000 + expectedDefault), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_TRUE(ui.Answer(c.press, t));
    // The answer is compared only after the thread has ended, since rt::Message returns and stores
    // it some time after the press.
    EXPECT_TRUE(ui.WaitThreadEnded(t));
    EXPECT_EQ(answer, c.press);
  }
}

// The first box offers Yes and No only, so the cancel command must leave it standing until No is
// pressed. The second offers Cancel, and the same command must end it with that button.
TEST(MessageBoxes, EscapeGivesCancelWhenOfferedAndOtherwiseCannotCloseAChoice) {
  NativeDriver ui;
  std::atomic<int> answer{-1};
  int t = ui.Start([&] { answer = rt::Message("Delete?", "Confirm", rt::MessageIcon::None, rt::ButtonYes | rt::ButtonNo); });
  ASSERT_TRUE(ui.PendingMessage(t));
  HWND box = ui.MessageWindow(t);
  SendMessageW(box, WM_COMMAND, IDCANCEL, 0);  // Esc or the close box
  ui.Settle();
  EXPECT_TRUE(IsWindow(box));
  EXPECT_TRUE(ui.Answer(rt::ButtonNo, t));
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(answer, rt::ButtonNo);

  t = ui.Start([&] { answer = rt::Message("Go on?", "Confirm", rt::MessageIcon::None, rt::ButtonOk | rt::ButtonCancel); });
  ASSERT_TRUE(ui.PendingMessage(t));
  box = ui.MessageWindow(t);
  // This time the command does end the box, so the thread is reported as answered first. The box
  // above had to stay open and got no such call before its cancel command.
  rt::detail::DialogAnswered(t);
  SendMessageW(box, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(answer, rt::ButtonCancel);
}

// The pixels a text needs, drawn in the font on a background: the count of its dark pixels, each
// line of the text drawn whole, nothing broken and nothing cut.
int InkOfText(HFONT font, const std::wstring& text, COLORREF background) {
  // Draws into a memory bitmap 4000 pixels wide, so that no line of the tests is cut, and returns
  // the ink an uncut text must have. The test compares this with the ink found on the screen.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 4000;
  // A negative height makes the rows run from the top down. At 32 bits a pixel the rows have no
  // padding, so the whole bitmap can be read as one array of 4000 * 40 values.
  bi.bmiHeader.biHeight = -40;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  // The previous bitmap and font are kept and put back at the end, because a bitmap still selected
  // into a device context cannot be deleted.
  HGDIOBJ oldBitmap = SelectObject(dc, dib);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  int ink = 0;
  std::size_t start = 0;
  // The <= lets an empty text, or the empty line after a last line break, have its pass. For
  // "ab\ncd" (5 characters) the lines are 0 to 2 and 3 to 5; start then becomes 6 and the loop
  // ends.
  while (start <= text.size()) {
    std::size_t end = std::min(text.find(L'\n', start), text.size());
    std::wstring line = text.substr(start, end - start);
    RECT all{0, 0, 4000, 40};
    // The canvas is wiped for each line, or the ink of earlier lines would be counted again. It
    // takes the box's own background because smoothed glyph edges blend with it, and a different
    // one could move edge pixels across the IsInk limit.
    HBRUSH b = CreateSolidBrush(background);
    FillRect(dc, &all, b);
    DeleteObject(b);
    RECT at{4, 4, 4000, 40};
    // DT_NOPREFIX draws an ampersand as a character instead of underlining the next one.
    DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &at, DT_SINGLELINE | DT_NOPREFIX);
    // GDI may hold drawing back in a batch; it has to be flushed before the bitmap's memory is
    // read directly.
    GdiFlush();
    const auto* px = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < 4000 * 40; ++i) ink += IsInk(px[i]);
    start = end + 1;
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(dib);
  DeleteDC(dc);
  return ink;
}

struct TextCase {
  const char* name;
  const char* text;  // '|' ends a line
  const char* caption;
  rt::MessageIcon icon;
};

// The box is as large as its text as drawn, whatever the text: all of it shows, nothing is cut at
// the right or the bottom; the caption fits in the title bar.
TEST(MessageBoxes, ShowTheWholeTextAndCaption) {
  // Neither this word nor the path below has a space to break at. Both strings outlive the cases,
  // which keep only pointers into them.
  const std::string longWord(120, 'x');
  const std::string pathLike = "C:\\" + std::string(90, 'm') + "\\Accounts.tps";
  const TextCase cases[] = {
      {"one line", "Because you have selected a different image, you should enter a new password.", "Tip", rt::MessageIcon::None},
      {"one line, icon", "Because you have selected a different image, you should enter a new password.", "Tip",
       rt::MessageIcon::Exclamation},
      {"wrapped", "You have completed the basic set up wizard.  Close this tip, and press the log-on button (green checkmark) "
                  "to start using the program, and have a good time doing it, mmmm mmmm mmmm mmmm mmmm.", "Tip",
       rt::MessageIcon::None},
      {"lines", "The record was changed by another user.|Your changes were not saved.||Try again?", "Record Changed",
       rt::MessageIcon::Question},
      {"long word", longWord.c_str(), "Word", rt::MessageIcon::None},
      {"path", pathLike.c_str(), "File", rt::MessageIcon::Hand},
      {"wide caption", "Done.", "A caption much wider than the text it stands over, as some boxes have", rt::MessageIcon::None},
  };
  NativeDriver ui;
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    int t = ui.Start([&] { rt::Message(c.text, c.caption, c.icon); });
    ASSERT_TRUE(ui.PendingMessage(t));
    HWND box = ui.MessageWindow(t);
    HWND text = GetDlgItem(box, 900);
    ASSERT_TRUE(text);
    // The pixels are read from the screen, so the box and its controls are painted now rather than
    // whenever their next paint message comes.
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ui.Settle();
    RECT shown{};
    GetWindowRect(text, &shown);
    std::vector<std::uint32_t> pixels = rt::test::ScreenPixels(shown);
    ASSERT_FALSE(pixels.empty());
    int ink = 0;
    for (std::uint32_t p : pixels) ink += IsInk(p);
    auto font = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
    // The text is read back from the control, because c.text still has '|' where the box shows
    // line breaks.
    std::wstring wide = rt::win32::Wide(rt::win32::WindowText(text));
    // The top left pixel is taken as the background. Screen pixels have red in the high byte and a
    // COLORREF has it in the low one, so 0xC8D0D4 is passed on as 0xD4D0C8. A cut line or glyph
    // would make the counts differ.
    EXPECT_EQ(ink, InkOfText(font, wide, RGB(pixels[0] >> 16 & 0xFF, pixels[0] >> 8 & 0xFF, pixels[0] & 0xFF)));

    // The box stays on the screen, and its caption's text fits beside the close box.
    RECT outer{}, work{};
    GetWindowRect(box, &outer);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_GE(outer.left, work.left);
    EXPECT_LE(outer.right, work.right);
    NONCLIENTMETRICSW metrics{};
    // SystemParametersInfoW needs the structure's size filled in before the call.
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT captionFont = CreateFontIndirectW(&metrics.lfCaptionFont);
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, captionFont);
    std::wstring caption = rt::win32::Wide(c.caption);
    SIZE need{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &need);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    DeleteObject(captionFont);
    // The caption's width plus that of one title bar button must fit in the box. The "wide
    // caption" case tests this, as its text alone would need a far narrower box.
    EXPECT_LE(need.cx + GetSystemMetrics(SM_CXSIZE), outer.right - outer.left);

    rt::test::Shot("message-box-" + std::string(c.name) + ".png", box);
    EXPECT_TRUE(ui.Answer(rt::ButtonOk, t));
    EXPECT_TRUE(ui.WaitThreadEnded(t));
  }
}

// ---- the colour and file dialogs ----

TEST(CommonDialogs, TheColourDialogStartsFromTheColourAndGivesTheChoice) {
  NativeDriver ui;
  // The three bytes differ, so a result with red and blue swapped would come back as 0x563412 and
  // fail.
  std::atomic<int> colour{0x123456};
  std::atomic<bool> chosen{false};
  int t = ui.Start([&] {
    // The dialog works on a plain int of its own thread; the result reaches the shared atomic only
    // after the dialog has closed.
    int c = colour;
    chosen = rt::ColorDialog("Grid Colour", c);
    colour = c;
  });
  HWND dialog = nullptr;
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return (dialog = FindShown(L"#32770", "Grid Colour")) != nullptr; }));
  PressDialogButton(dialog, IDOK, t);
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_TRUE(chosen);
  EXPECT_EQ(colour, 0x123456);

  // chosen is still true from the first dialog, so finding it false below shows that this call
  // stored its own result.
  t = ui.Start([&] {
    int c = 0x00FF00;
    chosen = rt::ColorDialog("Grid Colour", c);
  });
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return (dialog = FindShown(L"#32770", "Grid Colour")) != nullptr; }));
  PressDialogButton(dialog, IDCANCEL, t);
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_FALSE(chosen);
}

TEST(CommonDialogs, TheFileDialogGivesTheFullNameOfTheChosenFile) {
  // The unnamed stream is closed at the end of the statement, so the file exists on disk before
  // the dialog looks for it.
  std::ofstream("chosen.tps") << "x";
  NativeDriver ui;
  // A plain string shared with the dialog's thread: it is read only after that thread has ended.
  // Like request, it is captured by reference and has to outlive the thread.
  std::string path;
  std::atomic<bool> chosen{false};
  rt::FileDialogRequest request;
  request.title = "Open Data File";
  request.filters = {{"Data files", "*.tps"}, {"All files", "*.*"}};
  int t = ui.Start([&] { chosen = rt::FileDialog(request, path); });
  HWND dialog = nullptr;
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return (dialog = FindShown(L"#32770", "Open Data File")) != nullptr; }));
  // The name box of the explorer-style dialog.
  HWND name = GetDlgItem(dialog, 0x47C);
  // The second identifier is tried when the dialog has no control with the first.
  if (!name) name = GetDlgItem(dialog, 0x480);
  ASSERT_NE(name, nullptr);
  SetWindowTextW(name, L"chosen.tps");
  PressDialogButton(dialog, IDOK, t);
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_TRUE(chosen);
  // Only the bare name was typed, so a longer result that still ends in it shows that a folder was
  // put in front.
  EXPECT_GT(path.size(), std::string("chosen.tps").size());
  EXPECT_EQ(path.substr(path.size() - 10), "chosen.tps");
}

// ---- popup menus ----

TEST(PopupMenu, ChoosingAnItemGivesItsPosition) {
  NativeDriver ui;
  std::atomic<int> chosen{-1};
  // The four entries are an ordinary one, a separator, a disabled one and one whose icon file does
  // not exist, which must still be offered and chosen.
  std::vector<rt::PopupItem> items(4);
  items[0].text = "&One";
  items[1].text = "-";
  items[2].text = "Two";
  items[2].enabled = false;
  items[3].text = "Three";
  items[3].icon = "missing.ico";
  int t = ui.Start([&] { chosen = rt::PopupAtCursor(items); });
  HWND menu = nullptr;
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return (menu = FindShown(L"#32768", "")) != nullptr; }));
  rt::detail::DialogAnswered(t);
  // Posting needs the Windows thread identifier, while t is the driver's own number. The arrow
  // keys pass over the separator but stop on disabled items: One, Two, Three. Return then gives 4,
  // as positions count from 1 and include the separator.
  DWORD thread = GetWindowThreadProcessId(menu, nullptr);
  // Taken by the menu's loop in the order they were posted.
  for (WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) PostThreadMessageW(thread, WM_KEYDOWN, key, 0);
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(chosen, 4);
}

// ---- clipboard, programs ----

TEST(Services, TheClipboardHoldsUnicodeText) {
  NativeDriver ui;
  rt::SetClipboard("Grüße, € 5");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(h, nullptr);
  // The text is copied while the memory is locked. The handle belongs to the clipboard, so it is
  // unlocked but not freed.
  std::wstring native(static_cast<const wchar_t*>(GlobalLock(h)));
  GlobalUnlock(h);
  CloseClipboard();
  EXPECT_EQ(native, L"Grüße, € 5");
  EXPECT_EQ(rt::Clipboard(), "Grüße, € 5");
}

// The Windows clipboard: a secret the program placed there is taken off by the wipe at log-off
// and at the end, unless another copy (another program's, or the program's own ordinary one)
// replaced it since.
TEST(Services, TheWipeTakesTheProgramsSecretOffTheWindowsClipboardOnly) {
  NativeDriver ui;
  // Stands in for another program: emptying a clipboard opened without a window leaves it with no
  // owner window.
  auto copyElsewhere = [](const wchar_t* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The terminating zero is counted too: "their text" has 10 characters and takes 22 bytes.
    const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    // The clipboard takes the memory over, which is why it is not freed here. It accepts only
    // movable memory.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
  };
  struct Case {
    const char* name;
    std::function<void()> before;
    std::string left;
  } cases[] = {
      {"the program's secret", [] { rt::PlaceSecretOnClipboard("Pw7xQz3kLm9Yd"); }, ""},
      {"another program copied since",
       [&] {
         rt::PlaceSecretOnClipboard("Pw7xQz3kLm9Yd");
         copyElsewhere(L"their text");
       },
       "their text"},
      {"an ordinary copy", [] { rt::SetClipboard("a url"); }, "a url"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty text copied from elsewhere, so nothing left by the case
    // before can decide the result.
    copyElsewhere(L"");
    c.before();
    rt::WipeKeptSecrets();
    EXPECT_EQ(rt::Clipboard(), c.left);
  }
  // Emptied, not merely overwritten: nothing of the program's is offered to a paste.
  rt::PlaceSecretOnClipboard("Pw7xQz3kLm9Yd");
  rt::WipeKeptSecrets();
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  CloseClipboard();
}

TEST(Services, AProgramStartsByItsFullPathWithoutWaiting) {
  NativeDriver ui;
  // The command ends with code 3 and the call must still give true: the result tells whether the
  // program started, not how it ended.
  EXPECT_TRUE(rt::RunProgram("cmd.exe /c exit 3"));
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  // The path is quoted so that a space in the system folder's name would not split it.
  EXPECT_TRUE(rt::RunProgram("\"" + rt::win32::Utf8(system) + "\\cmd.exe\" /c exit"));
  EXPECT_FALSE(rt::RunProgram("no-such-program-here.exe"));
  EXPECT_EQ(rt::ErrorCode(), rt::FileNotFound);
  EXPECT_FALSE(rt::RunProgram("   "));
}

// ---- help ----

std::string HelpText() {
  // Before the window or its edit control exists this gives an empty text, so it can be polled
  // while the help is still opening.
  HWND help = FindShown(L"OrvalisHelp", "");
  HWND text = help ? FindWindowExW(help, nullptr, L"Edit", nullptr) : nullptr;
  return text ? rt::win32::WindowText(text) : std::string();
}

TEST(Help, TheHelpWindowShowsTheTopicOfTheProgramsOwnHelpFile) {
  std::ofstream("test.hlp") << "[Main]\nThe main window.\n[BrowseOVPAS]\nThe list of passwords.\nTwo lines.\n";
  NativeDriver ui;
  // The topic is asked for in lower case while the file has "BrowseOVPAS", so the search must
  // ignore case. The expected text ends its lines with \r\n, as a Windows edit control needs,
  // where the file has \n.
  rt::ShowHelp("browseovpas", "test.hlp");
  EXPECT_TRUE(NativeDriver::WaitFor([] { return HelpText() == "The list of passwords.\r\nTwo lines.\r\n"; })) << HelpText() << " window " << FindShown(L"OrvalisHelp", "");
  HWND help = FindShown(L"OrvalisHelp", "");
  ASSERT_NE(help, nullptr);
  // One entry in the list for each of the two topics in the file.
  EXPECT_EQ(SendMessageW(FindWindowExW(help, nullptr, L"ListBox", nullptr), LB_GETCOUNT, 0, 0), 2);
  rt::test::Shot("help.png", help);

  // An unknown topic and a missing file are both answered with a message in the window's text.
  rt::ShowHelp("Nowhere", "test.hlp");
  EXPECT_TRUE(NativeDriver::WaitFor([] { return HelpText() == "There is no help on \"Nowhere\"."; })) << HelpText();
  rt::ShowHelp("Main", "missing.hlp");
  EXPECT_TRUE(NativeDriver::WaitFor([] { return HelpText() == "The help file \"missing.hlp\" was not found."; })) << HelpText();
  SendMessageW(help, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(help));
}

}  // namespace
