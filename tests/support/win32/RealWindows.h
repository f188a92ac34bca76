#pragma once
// What every test of real windows (tests/gui, tests/e2e: Wine under Xvfb) does with the desktop:
// waiting for a window or a state, clicking and typing as a user does, reading another window's
// controls, and taking and comparing pictures of the screen.
//
// Every wait returns as soon as what it waits for holds; its limit is only a safety net, long
// enough for a machine whose cores are all busy. Nothing here waits for a span of time.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/win32/Utf16.h"
#include "tests/support/WaitLimit.h"

namespace rt::test {

using rt::win32::Utf8;
using rt::win32::Wide;

// ---- waiting

// Pumps this thread's messages until done() holds; done()'s last answer (false: the limit passed).
bool PumpUntil(const std::function<bool()>& done, int limitMs = WaitLimitMs);

// Waits until the thread of a window (of any process) has come back to wait for messages: a
// message sent to it is answered only there, once the thread has done all it had queued for
// itself (a window it just opened has taken its first events). Input sent before may still wait.
bool ThreadIdle(HWND window);

// Presses and releases a key that no window of the tests or the program uses (F24) after the
// input sent so far, and pumps until `window` of this process (which has the keyboard) has
// received it: the input sent before it has been handled. False when it never arrived (the
// keyboard is elsewhere).
bool InputHandled(HWND window);

// Types a mark ("#") into the window in front, waits until the edit `edit` (of any process) shows
// it, and gives what the edit showed before it, the mark taken out again: whatever was typed
// into the edit before the mark has arrived by then, so "nothing more arrived" is seen at once.
std::string TextBeforeMark(HWND edit);

// ---- the mouse and the keyboard, as a user's

// Moves the pointer to a point of the screen and waits until it is there.
bool MovePointer(POINT at);
// A click (or a double click) of the left button at a point of the screen.
bool Click(POINT at, int clicks = 1);
// A click of the given buttons' down and up flags (MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP...).
bool ClickWith(POINT at, DWORD down, DWORD up);
// The left button pressed or released where the pointer is.
void LeftButton(bool down);
// Presses the keys in order and releases them in reverse order, with their scan codes, as a
// user's keyboard would (real input: it goes to the window that has the focus).
void PressKeys(const std::vector<WORD>& keys);
// Types the text as characters (real input).
void TypeText(const std::wstring& text);

// ---- windows

// A visible top-level window of our own with the given procedure (DefWindowProcW if none). A
// popup without a caption, which Wine does not hand to a window manager: destroying a managed
// window waits two seconds for a window manager that Xvfb does not have.
HWND MakeWindow(const wchar_t* title, WNDPROC proc = nullptr, int x = 100, int y = 100, int w = 300, int h = 200);
// Waits until the window is on the screen, brings it to the front and waits until it is there.
bool ToFront(HWND hwnd);
// Waits until the window is on the screen and the one in front.
bool WaitInFront(HWND hwnd);
// Waits until the window is in front, the keyboard focus is on its thread and the thread has
// taken all it had queued (ThreadIdle): keys typed now reach the window as it stands.
bool WaitReady(HWND hwnd);
// The GUITHREADINFO flags of the thread of a window, of any process (GUI_INMENUMODE,
// GUI_INMOVESIZE...); 0 when it has none.
DWORD ThreadFlags(HWND window);
// The window with the keyboard focus on the thread of a window, of any process.
HWND FocusOnThreadOf(HWND window);
// Waits until the window with the keyboard focus on the thread of `window` is one that `is` takes
// (a key that moves the focus is handled once the focus has moved).
bool WaitFocus(HWND window, const std::function<bool(HWND focus)>& is);
// Waits until the focus on the thread of `window` is in a control that shows this text.
bool WaitFocusShowing(HWND window, const std::string& text);
// The entry (an edit field, also one inside a combo box) shown nearest below the prompt of a window
// with this title: the entry the prompt names. nullptr when none shows.
HWND EntryBelow(HWND window, const std::wstring& prompt);
// Waits until the focus on the thread of `window` is in the entry below the prompt.
bool WaitFocusBelow(HWND window, const std::wstring& prompt);
// Waits until a child of the window with this title is on the screen (a page of a wizard shown).
bool WaitChildShown(HWND window, const std::wstring& title);
// A window's place on the screen, and its middle.
RECT ScreenRect(HWND hwnd);
POINT Centre(const RECT& r);
// A top-level window of a process with this title (any process when 0), visible or not; nullptr
// when none.
HWND TopWindow(DWORD process, const std::wstring& title);
// What a failed wait says of a process's top-level windows: each one's title, whether it is shown,
// and which is in front ("[Repair: shown, in front] [Progress...: hidden]").
std::string DescribeTopWindows(DWORD process);
// A visible top-level window of a process (0: this one) of a window class and, when one is given,
// with this title; nullptr when none shows.
HWND ShownWindow(DWORD process, const wchar_t* cls, const std::wstring& title = {});
// A child window of a window by its title (any depth), nullptr when none.
HWND ChildWithTitle(HWND parent, const std::wstring& title);
// The text of the first child of a window whose text starts with `start` ("" when none).
std::wstring ChildTextStartingWith(HWND parent, const std::wstring& start);
// The first descendant of a window with this class (only a visible one when asked), nullptr
// when none.
HWND ChildOfClass(HWND parent, const wchar_t* cls, bool visibleOnly = false);
// The menu windows shown (popup menus, a menu of a bar), the newest last.
std::vector<HWND> MenuWindows();
// The newest menu window shown, nullptr when none.
HWND ShownMenu();

// ---- reading controls, also of another process

// The text of a window (WM_GETTEXT), UTF-8.
std::string TextOf(HWND hwnd);
// The text of a cell (row and column from 0) of a list view, and its rows (-1: no list).
std::string ListCell(HWND list, int row, int column);
int ListRows(HWND list);
// The texts of a status bar's parts, also of another process.
std::vector<std::string> StatusTexts(HWND statusBar);
// The rectangle of a toolbar's button (by its index), in screen coordinates; empty when none.
RECT ToolbarButtonRect(HWND toolbar, int index);
// True while the notification area holds the owner's icon (only an existing icon can be modified).
bool TrayIconShown(HWND owner, UINT id = 101);
// Whether a control's text, drawn in the control's own font and wrapped at its width, fits the
// control's height; for an entry (`oneLine`), whether one line of its font does.
bool TextFits(HWND control, bool oneLine);

// ---- the screen

// The pixels the screen shows in a rectangle (0xAARRGGBB, rows top down), nothing painted first.
std::vector<std::uint32_t> ScreenPixels(const RECT& r);
// The colour the screen shows at a point, and at a point of a window's client area.
COLORREF ScreenPixel(POINT at);
COLORREF ScreenPixel(HWND window, int x, int y);
// Whether two colours are alike in each of red, green and blue (within a tolerance).
bool Near(COLORREF a, COLORREF b, int tolerance = 24);
// How many pixels of two pictures of one rectangle differ.
std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);
// Waits until what the screen shows in a rectangle has come to rest: the same picture on four
// looks in a row (but for a caret blinking). False when it never came to rest.
bool WaitStill(const RECT& r);
// The window (every window on the screen for nullptr) paints what it shows now, on its own
// thread, of this process or another; then WaitStill on its place. False when the picture never
// came to rest.
bool WaitDrawn(HWND window = nullptr);
// The folder for screenshots: build/<kind>/screenshots under the test's binary folder.
std::string ScreenshotFolder();
// Saves what the screen shows of a window (the whole screen for nullptr) as a PNG file; false
// when it could not. With `repaint`, once every window has drawn itself again and the picture
// has come to rest (WaitDrawn); without, the screen is taken as it is.
bool SaveScreenshot(HWND window, const std::string& path, bool repaint = true);
// SaveScreenshot into the screenshot folder under a file name of its own ("list.png").
bool Shot(const std::string& file, HWND window = nullptr);

// ---- files

// What a file holds ("" when it cannot be read).
std::string ReadWholeFile(const std::wstring& path);

// ---- programs

// Starts a program of the X server's side (a Unix command line such as
// L"Z:\\usr\\bin\\xdotool mousemove 10 10"), which Wine runs as it runs any Unix program. Its
// process cannot be waited on from inside Wine: the caller waits for what it does. False when it
// could not be started.
bool StartUnixProgram(const std::wstring& commandLine);

// Runs xdotool with the commands given: the X server's own pointer and keys, as a person's hand
// moves them, so that Wine hands the input to the window the X server shows there. The caller
// waits for what the commands do.
bool Xdotool(const std::string& commands);
// The xdotool command that moves the pointer to a point of the screen (" mousemove x y").
std::string XdotoolAt(POINT p);
// Moves the X server's pointer and waits until it is there.
bool XMovePointer(POINT p);
// A left click of the X server's pointer at a point, once it is there.
bool XClick(POINT p);

// Wine's notepad, started for a test and ended with it.
class Notepad {
 public:
  Notepad();
  ~Notepad();
  Notepad(const Notepad&) = delete;
  Notepad& operator=(const Notepad&) = delete;

  HWND window = nullptr;
  HWND edit = nullptr;

 private:
  PROCESS_INFORMATION pi_{};
};

}  // namespace rt::test
