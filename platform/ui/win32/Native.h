#pragma once
// Inside the Win32 backend: the native side of one open window and its controls, and the
// operations the backend's files share. The window model holds every property; the native side
// only mirrors them and turns the user's input into the model's Input* operations.
//
// Threads: a NativeWindow belongs to the runtime thread of its model window and is used only there
// (its handles too). The few things other threads read (the frame's handles, a window's handle for
// the test helpers) go through the locked registry in Registry.cpp.

#include "platform/ui/win32/Win32.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Backend.h"
#include "platform/ui/Window.h"

namespace rt::win32 {

// Private window messages of the backend.
enum : UINT {
  MsgFrameKey = WM_APP + 0x100,   // wParam: a key code the frame's shortcuts may take (posted to the frame)
  MsgStatusText = WM_APP + 0x101, // lParam: a heap std::wstring* for the frame's first status zone
                                  // (nullptr: show the frame's own text again)
  MsgHelpTopic = WM_APP + 0x102,  // the help window: show a topic (lParam: heap HelpRequest*)
  MsgFixFocus = WM_APP + 0x103,   // the focused control was hidden or disabled: move the focus on
  MsgRebuildSheet = WM_APP + 0x104,  // wParam: a sheet whose tabs changed
  MsgDialogShown = WM_APP + 0x105,   // a dialog of the MDI child's thread runs: only the child waits
  MsgWithdraw = WM_APP + 0x106,      // the thread was withdrawn: end its dialogs (posted to one of its windows)
  MsgRedrawTree = WM_APP + 0x107,    // a frame came on the screen: draw it again with everything inside it
  MsgFrameMenu = WM_APP + 0x108,     // wParam: the letter pressed with Alt in an MDI child of another
                                     // thread, 0 for the menu bar itself (Alt alone, F10) (posted to the frame)
};

struct NativeControl {
  Control number = 0;
  ControlKind kind = ControlKind::String;
  HWND hwnd = nullptr;          // nullptr for tabs, menus, items and toolbar buttons
  HWND buddy = nullptr;         // the up-down arrows of a spin
  int id = 0;                   // child-window id, or command id of a menu item or toolbar button
  bool background = false;      // lies under the other controls (sheet, group, option, panel, image)
  bool shown = false;           // as last applied
  bool enabled = true;
  HFONT font = nullptr;         // a font of its own (FontName, FontSize, FontStyle), else the window's
  HBRUSH brush = nullptr;       // its fill colour for WM_CTLCOLOR*
  HICON icon = nullptr;         // a button's icon
  bool hot = false;             // a flat button under the mouse
  bool tipAdded = false;

  // Lists: the model column of each list-view column, the model column shown under it (0: none).
  bool ownerDraw = false;
  std::vector<int> columns;
  std::vector<int> underneath;
  HIMAGELIST images = nullptr;   // the list's icons, 16 by 16
  HIMAGELIST spacer = nullptr;   // sets the height of two-line rows
  std::vector<int> iconIndex;    // image of each icon number (from 1), -1 when its file was missing
  std::wstring cellText;        // the text handed out for the last LVN_GETDISPINFO
  int lineHeight = 0;

  // Sheets: the tab of each tab-control item; the sheet as the tab control paints it (its page in
  // the theme's colour or texture), made when first asked for at the sheet's size, and a pattern
  // brush of it for what lies on the page.
  std::vector<Control> tabItems;
  HBITMAP pageBitmap = nullptr;
  HBRUSH pageBrush = nullptr;
  SIZE pageSize{};

  // Images: the picture decoded at the size it is shown (32-bit, premultiplied alpha).
  std::string imageFile;
  HBITMAP bitmap = nullptr;
  SIZE natural{};
  SIZE bitmapSize{};
  bool hasAlpha = false;

  // Lines: from bottom-left to top-right (else top-left to bottom-right).
  bool lineRising = false;
};

// A row of a list being dragged by the mouse (ListDrag.cpp).
struct RowDrag {
  Control source = 0;           // the list it comes from, 0 while no row is dragged
  int row = 0;                  // the row, from 1
  POINT start{};                // where the press was, in the list's client area
  HIMAGELIST image = nullptr;   // its picture, which follows the mouse
};

struct NativeWindow {
  Window* model = nullptr;      // nullptr once the model closed the window (its handle then waits
                                // for the thread's next wait to be destroyed)
  int thread = 0;
  WindowKind kind = WindowKind::Popup;
  HWND hwnd = nullptr;
  HWND mdiClient = nullptr;     // a frame's
  HWND toolbar = nullptr;
  HWND status = nullptr;
  HWND tooltip = nullptr;
  HMENU menuBar = nullptr;
  HMENU windowMenu = nullptr;   // the menu the MDI client lists its children in
  std::map<Control, std::pair<HMENU, UINT>> menuPlaces;  // menu and position of each menu and item
  HIMAGELIST toolbarImages = nullptr;
  std::wstring tipText;         // the text handed out for the last tooltip
  HFONT font = nullptr;
  int dpi = 96;
  BaseUnits units;              // of the window font at the current dpi
  BaseUnits modelUnits;         // the units the model was given when it opened

  std::map<Control, NativeControl> controls;
  std::map<int, Control> byId;  // child ids and command ids -> control
  int nextId = 100;

  HWND owner = nullptr;
  std::vector<HWND> disabled;   // the thread's windows this one disabled while it runs modally
  bool pendingShow = false;     // show at the thread's next wait
  bool everShown = false;
  bool nativeActive = false;    // the last activation message said active
  bool skipGain = false;        // the next activation comes from a closing modal window
  bool inSizeMove = false;
  int echo = 0;                 // > 0 while the backend itself writes the model
  bool regionSet = false;
  bool autoPlaced = false;      // the backend chose the place (centred): a new size before the
                                // window first shows centres it again
  POINT scroll{0, 0};           // how far a window with scroll bars is scrolled, in pixels
  RowDrag drag;                 // a row of one of its lists that the user drags
};

// ---- registry (Registry.cpp) ----
NativeWindow* NativeOf(const Window& w);
NativeWindow* NativeOfHandle(HWND hwnd);     // the window itself, on its own thread
NativeWindow* OwnerOf(HWND anyChild);         // the NativeWindow a control (or the window) belongs to
void Register(std::unique_ptr<NativeWindow> nw);
std::unique_ptr<NativeWindow> Unregister(NativeWindow* nw);
HWND HandleOf(const Window& w);               // any thread
HWND ControlHandleOf(const Window& w, Control c);  // any thread
// Each native control carries its number as a window property (readable from any thread).
const wchar_t* ControlPropName();
void MarkControl(HWND hwnd, Control c);
Control ControlNumberOf(HWND hwnd);   // 0 when the window is no control of ours
void SetFrame(HWND frame, HWND mdiClient);
HWND FrameHandle();
HWND MdiClientHandle();
// The shortcut keys of the frame's menu, for windows of other threads (any thread).
void SetFrameShortcuts(std::vector<int> codes);
bool FrameHasShortcut(int code);
const wchar_t* PropName();

// The windows open on the calling thread, oldest first.
std::vector<NativeWindow*>& ThreadWindows();
// Windows whose model closed, destroyed at the thread's next wait.
void Bury(std::unique_ptr<NativeWindow> nw);
void DestroyBuried();
// Releases the calling thread's data (its windows are gone): the end of a runtime thread.
void ReleaseThreadData();
int& ThreadBusy();
// The system's thread id of a runtime thread (0 when it has none), and back.
void NoteOsThread(int thread);
unsigned long OsThreadOf(int thread);
int RuntimeThreadOf(unsigned long osThread);

// While > 0 the backend is changing native controls itself: their notifications are not input.
int& Applying();
struct ApplyingScope {
  ApplyingScope() { ++Applying(); }
  ~ApplyingScope() { --Applying(); }
  ApplyingScope(const ApplyingScope&) = delete;
  ApplyingScope& operator=(const ApplyingScope&) = delete;
};
struct EchoScope {
  explicit EchoScope(NativeWindow& nw) : nw_(nw) { ++nw_.echo; }
  ~EchoScope() { --nw_.echo; }
  EchoScope(const EchoScope&) = delete;
  EchoScope& operator=(const EchoScope&) = delete;
  NativeWindow& nw_;
};

// ---- windows (Windows.cpp) ----
void OpenNative(Window& w);
void CloseNative(Window& w);
void ApplyWindowProp(NativeWindow& nw, Prop p, int index);
void ShowPending();                 // every window of the thread waiting to be shown
void ShowIfPending(NativeWindow& nw);
void LayoutClient(NativeWindow& nw);
// Pixels of dialog units in the window's font, and back.
int PxX(const NativeWindow& nw, double du);
int PxY(const NativeWindow& nw, double du);
double DuX(const NativeWindow& nw, int px);
double DuY(const NativeWindow& nw, int px);
// Where the window is, in the model's units (dialog units, or pixels when the window counts in
// them): its top-left corner on the screen, or in its parent's client area for a child.
POINT ModelPlace(const NativeWindow& nw);
// A control's rectangle in pixels of the window's client area.
RECT ControlRect(const NativeWindow& nw, Control c);
// The origin of the controls in the client area (below a toolbar, moved by the scroll bars).
POINT ClientOrigin(const NativeWindow& nw);
// A window whose model asks for scroll bars scrolls its controls: the bars show while the
// controls reach beyond the client area. Called when the window or its controls may have changed.
void UpdateScrollBars(NativeWindow& nw);
// A scroll bar of the window was moved (WM_VSCROLL, WM_HSCROLL).
void OnWindowScroll(NativeWindow& nw, int bar, int request);
BaseUnits MeasureUnits(const std::string& fontName, int fontSize, int dpi);
HFONT MakeFont(const std::string& name, int pointSize, int weight, int dpi);
int DpiOf(HWND hwnd);
// The number of dialog units the model reads in pixel mode.
double ModelToDu(const NativeWindow& nw, const Value& v, bool horizontal);

// ---- window procedure (WindowProc.cpp) ----
LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
const wchar_t* FrameClass();
const wchar_t* ChildClass();
const wchar_t* PopupClass();
void RegisterClasses();
// The window being created on this thread (taken in WM_NCCREATE).
NativeWindow*& Creating();
// Activates the window (and its focus control) as the user would find it.
void ActivateNative(NativeWindow& nw);

// ---- controls (Controls.cpp) ----
void CreateNativeControl(NativeWindow& nw, Control c);
void DestroyNativeControl(NativeWindow& nw, Control c);
void ApplyControlProp(NativeWindow& nw, NativeControl& nc, Prop p, int index);
void ApplyAllControlProps(NativeWindow& nw, NativeControl& nc);
void RefreshStates(NativeWindow& nw);   // visibility and enabled state of every control
void PlaceControl(NativeWindow& nw, NativeControl& nc);
void SetNativeFocus(NativeWindow& nw, Control c);
// Before a window first shows, as a dialog does: it becomes the thread's active window with the
// keyboard in its model's focused control, so that keys typed the moment it is on the screen
// reach that control whole (not the window under it, nor the window itself).
void FocusBeforeShowing(NativeWindow& nw);
bool OnCommand(NativeWindow& nw, int id, int code, HWND from);
bool OnNotify(NativeWindow& nw, NMHDR* hdr, LRESULT& result);
bool OnDrawItem(NativeWindow& nw, DRAWITEMSTRUCT* di);
HBRUSH OnControlColour(NativeWindow& nw, HWND control, HDC dc);
// Paints a check box or radio (its WM_PAINT): the text and its focus rectangle as wide as the
// text is drawn (Drawn.cpp).
void PaintBox(NativeWindow& nw, NativeControl& nc, HDC dc);
void RelayoutAll(NativeWindow& nw);   // after a change of dpi
NativeControl* ControlOfHandle(NativeWindow& nw, HWND hwnd);
void HandleFixFocus(NativeWindow& nw);
HFONT FontOf(const NativeWindow& nw, const NativeControl& nc);
// The key a control of the window takes as its own (editing keys in entries and lists).
bool IsEditable(ControlKind kind);

// ---- lists (ListView.cpp) ----
HWND CreateList(NativeWindow& nw, NativeControl& nc, DWORD style);
void ListRowsChanged(NativeWindow& nw, NativeControl& nc);
void ListApply(NativeWindow& nw, NativeControl& nc, Prop p, int index);
bool ListNotify(NativeWindow& nw, NativeControl& nc, NMHDR* hdr, LRESULT& result);
void ListDrawItem(NativeWindow& nw, NativeControl& nc, DRAWITEMSTRUCT* di);
void ListRelease(NativeControl& nc);
void ComboRowsChanged(NativeWindow& nw, NativeControl& nc);
// A list shown a page at a time (immediate, with a vertical scroll bar) has a scroll bar of the
// model's beside its rows (the control's `buddy`): its thumb is the model's Prop::Thumb. Made or
// taken away as the list's properties ask.
void ListScrollBar(NativeWindow& nw, NativeControl& nc);
// The model's scroll bar of a list was worked (WM_VSCROLL from `bar`); false when `bar` is none.
bool ListBarScrolled(NativeWindow& nw, HWND bar, int request, int position);

// ---- rows dragged between lists (ListDrag.cpp) ----
// The list view says the user drags `row` (from 1), pressed at `inList` (its client area).
void BeginRowDrag(NativeWindow& nw, NativeControl& list, int row, POINT inList);
// The window's mouse messages while a row is dragged; true when taken.
bool RowDragMessage(NativeWindow& nw, UINT msg, WPARAM wp, LPARAM lp);
// Esc: the drag ends without a drop; false when no row is dragged.
bool CancelRowDrag(NativeWindow& nw);

// ---- sheets (TabSheet.cpp) ----
void SheetRebuild(NativeWindow& nw, NativeControl& sheet);
void SheetApply(NativeWindow& nw, NativeControl& sheet, Prop p);
bool SheetNotify(NativeWindow& nw, NativeControl& sheet, NMHDR* hdr, LRESULT& result);
void SheetDrawItem(NativeWindow& nw, NativeControl& sheet, DRAWITEMSTRUCT* di);
NativeControl* SheetOfTab(NativeWindow& nw, Control tab);
// The brush that paints a sheet as the tab control does, with its pattern's origin at the sheet's
// top-left corner; nullptr when the sheet has no size.
HBRUSH SheetPageBrush(NativeWindow& nw, NativeControl& sheet);
// Forgets the painted sheet (its tabs, size or the theme changed); it is painted again when asked for.
void SheetRelease(NativeControl& sheet);
// The shown sheet whose area holds the whole rectangle (pixels of the window's client area), the
// sheet that lies on the others when several do; nullptr when none.
NativeControl* SheetUnder(NativeWindow& nw, const RECT& r);

// ---- drawn controls (Drawn.cpp): labels, regions, boxes, lines, panels, images ----
const wchar_t* LabelClass();
const wchar_t* ShapeClass();
const wchar_t* ImageClass();
const wchar_t* RegionClass();
void RegisterDrawnClasses();
void PaintBackdrop(HWND self, HDC dc);
// Places a pattern brush's picture (of the given size) with its top-left corner at x, y of dc.
void AlignPattern(HDC dc, int x, int y, SIZE pattern);
void DrawFlatButton(NativeWindow& nw, NativeControl& nc, DRAWITEMSTRUCT* di);
void ShapeRegion(NativeWindow& nw, NativeControl& nc);
void ImageReload(NativeWindow& nw, NativeControl& nc);
COLORREF ColourOf(int modelColour, COLORREF fallback);

// ---- pictures (Pictures.cpp) ----
// Decodes a BMP, GIF, JPEG (or PNG) file into a 32-bit premultiplied bitmap, scaled to `target`
// unless that is empty; nullptr when it cannot. `natural` receives the picture's own size,
// `hasAlpha` whether any pixel is not opaque.
HBITMAP LoadPicture(const std::string& file, SIZE& natural, SIZE target, bool& hasAlpha);
// An icon file (or an icon resource of the program by the same name) at a size; nullptr when none.
HICON LoadIconFile(const std::string& file, int size);
// A picture drawn into dc, stretched to the rectangle.
void DrawPicture(HDC dc, HBITMAP bitmap, SIZE size, const RECT& to);
// Full path of a file named relative to the working directory or to the program's folder; "" none.
std::wstring FindFile(const std::string& file);

// ---- measures (TextWidth.cpp) ----
// How one line of text is drawn where its drawn width counts (the message box's lines).
inline constexpr UINT LineFormat = DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP;
// The width one line of text takes when drawn with the font selected into the DC (no "&"
// prefixes): its measure, or as far as its last drawn pixel reaches when that is further.
int DrawnWidth(HDC dc, const std::wstring& line);
// The same, the text stripped of the "&" that marks a control's letter ("&&" draws one "&").
std::wstring WithoutAmpersands(const std::string& text);

// ---- menus (Menus.cpp); toolbar, status bar and tooltips (Bars.cpp) ----
void BuildMenuBar(NativeWindow& nw);
void MenuApply(NativeWindow& nw, Control c, Prop p);
void MenuSelect(NativeWindow& nw, UINT item, UINT flags, HMENU menu);
void MenuClosed(NativeWindow& nw);
// The frame's menu loop for a menu key pressed in an MDI child of another thread (MsgFrameMenu).
void OpenMenuByKey(NativeWindow& frame, wchar_t letter);
int RunPopupMenu(const std::vector<PopupItem>& items);
std::wstring KeyName(int keyCode);
void BuildToolbar(NativeWindow& nw);
void ToolbarApply(NativeWindow& nw, Control c, Prop p);
void BuildStatusBar(NativeWindow& nw);
void StatusApply(NativeWindow& nw, int zone);
void LayoutStatusBar(NativeWindow& nw);
void ShowStatusMessage(NativeWindow& nw, const std::string& text);
void CreateTooltips(NativeWindow& nw);
void AddTip(NativeWindow& nw, NativeControl& nc);
void RemoveTip(NativeWindow& nw, NativeControl& nc);
bool TipNotify(NativeWindow& nw, NMHDR* hdr);

// ---- the thread's loop (Loop.cpp) ----
void WaitForWork(int thread, int milliseconds);
void Wake(int thread);
// The model's keys: true when the key went to the model (and must not reach the native control).
bool TranslateKey(const MSG& msg);
// The same for a key code (with ShiftKey, CtrlKey, AltKey) pressed in a native window.
bool TranslateKeyCode(HWND target, int code);
int KeyCodeOf(UINT vk);
// True while a WM_MOUSEWHEEL the loop redirected to a window is passed on to its control.
HWND& WheelSource();
// True from a press of Alt until another key or a mouse button: Alt alone, when released, opens
// the menu bar.
bool& AltAlone();

// ---- withdrawal (Withdraw.cpp) ----
// Hides a runtime thread's windows and dialogs and makes it end its dialogs (any thread).
void WithdrawThread(int thread);
// On the thread itself: ends the popup menu and the dialogs it runs, as declined.
void EndThreadDialogs();

// ---- dialogs and services ----
int RunMessageBox(const MessageRequest& request);
// True for a message box of ours (any thread).
bool IsMessageBox(HWND h);
bool RunFileBox(const FileDialogRequest& request, std::string& path);
bool RunColourBox(const std::string& title, int& colour);
void SetClipboardText(const std::string& text);
std::string ClipboardText();
bool StartProgram(const std::string& commandLine);
void SetBusyCursor(bool busy);
void OpenHelp(const std::string& file, const std::string& topic, HelpCommand command);
bool PerformStdAction(Window& w, StdAction action);
// The window dialogs of the calling thread belong to (its active window), nullptr when none.
HWND DialogOwner();
// While it lives the calling thread waits for the user in a dialog.
// A dialog owned by an MDI child belongs to the frame (the system takes the top-level window), and
// the dialog would disable the whole frame: the frame and the other threads' children stay usable,
// and only the child waits. (A popup menu disables nothing: `ownerWaits` false.)
class InDialog {
 public:
  explicit InDialog(bool ownerWaits = true);
  ~InDialog();
  InDialog(const InDialog&) = delete;
  InDialog& operator=(const InDialog&) = delete;

 private:
  HWND child_ = nullptr;
};

}  // namespace rt::win32
