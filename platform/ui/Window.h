#pragma once
// The window model: one open window with its controls, properties, bindings and event queue.
//
// A window belongs to the runtime thread that opened it and is used only there (posting is the
// exception: Post may be called from any thread). The thread's newest open window is its active
// window: it receives the events posted to the thread, and a window opened on top of another one
// runs modally until it closes. The model holds every property and all of the logic; a backend
// only mirrors the properties into native controls and reports the user's input back through the
// Input* operations below.
//
// The event loop of a window procedure:
//
//   auto w = rt::Window::Open(Layout);
//   while (w->Accept()) {
//     if (w->Event() == rt::EventAccepted && w->Field() == OkButton) w->Close();
//   }

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Events.h"
#include "platform/ui/ListSource.h"
#include "platform/ui/Use.h"

namespace rt {

class Window;

// An object that takes part in a window's events (the desktop classes, the toolbar router, the
// resizer): its TakeEvent runs for every event before the window procedure sees it, in the order
// the handlers were added; LevelNotify consumes the event.
class WindowHandler {
 public:
  virtual ~WindowHandler() = default;
  virtual int TakeEvent(Window& window) = 0;
  // The user gave the window input (a key, a click, typing, a choice, scrolling, the wheel, a move
  // or size): called on the window's thread as the input arrives, before the events it gives are
  // handled. A window's gain of focus is not counted: the system gives it too.
  virtual void TookInput(Window& window) { (void)window; }
};

class Window {
 public:
  // Opens a window from its declaration on the calling runtime thread, on top of the thread's
  // other windows. Returns nullptr when the calling thread is no runtime thread.
  static std::unique_ptr<Window> Open(const WindowDecl& decl);
  // Closes the window if it is still open and gives the thread's focus back to the window under it.
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // ---- the event loop ----
  // Waits for the next event and makes it current; false once the window was closed. Before it
  // waits it shows the bound values again (automatic redisplay) unless that is switched off.
  bool Accept();
  int Event() const;
  // The control of the current event, 0 for a window event.
  Control Field() const;
  // Ends the event loop: the next Accept returns false.
  void Close();
  bool Closing() const;
  // Queues an event for this window (thread-safe, never blocks). A posted "accepted" reaches a
  // control even while it is disabled.
  void Post(int event, Control control = 0);
  // Starts the accept-all pass: every control that takes input gets "accepted" in field order,
  // then EventCompleted. Select() during the pass ends it.
  void AcceptAll();
  bool AcceptingAll() const;
  // Moves the focus to a control (EventSelected follows); ends an accept-all pass. A control on a
  // tab that is not shown brings its tab to the front.
  void Select(Control c);
  Control Focus() const;

  // ---- values ----
  // Shows the bound values again: one control, or every control (0). Controls whose bound value did
  // not change since they last showed it keep what they show, unless `force`.
  void Display(Control c = 0, bool force = false);
  // Takes the contents of one control (or every control, 0) into their bound fields.
  void Update(Control c = 0);
  // Binds a control at run time (a procedure's local variables).
  void Bind(Control c, Use use);

  // ---- properties ----
  Value Get(Control c, Prop p, int index = 0) const;
  void Set(Control c, Prop p, const Value& v, int index = 0);
  std::string Text(Control c = 0) const;
  void SetText(Control c, std::string_view text);
  void Hide(Control c) { Set(c, Prop::Hide, 1); }
  void Unhide(Control c) { Set(c, Prop::Hide, 0); }
  void Enable(Control c) { Set(c, Prop::Disable, 0); }
  void Disable(Control c) { Set(c, Prop::Disable, 1); }
  // Every existing control numbered from first to last (either order).
  void Hide(Control first, Control last);
  void Unhide(Control first, Control last);
  void Enable(Control first, Control last);
  void Disable(Control first, Control last);
  bool IsVisible(Control c) const { return Get(c, Prop::Visible).IsTrue(); }
  bool IsEnabled(Control c) const { return Get(c, Prop::Enabled).IsTrue(); }
  // Position and size in the window's measure (dialog units, or pixels while Prop::Pixels is set).
  Rect GetRect(Control c = 0) const;
  void SetRect(Control c, Rect r);
  // The same always in dialog units.
  Rect UnitsRect(Control c = 0) const;
  void SetUnitsRect(Control c, Rect r);
  int Choice(Control c) const { return static_cast<int>(Get(c, Prop::Choice).ToInteger()); }
  void SetChoice(Control c, int choice) { Set(c, Prop::Choice, choice); }
  void SetStatus(int zone, std::string_view text) { Set(0, Prop::StatusText, std::string(text), zone); }
  std::string Status(int zone) const { return Get(0, Prop::StatusText, zone).ToText(); }

  // ---- lists, drop lists and combos ----
  // The rows to show; `column` is the source column a combo or drop list shows and takes. The
  // source must outlive its use by the window (or be replaced first).
  void SetSource(Control c, ListSource* source, int column = 1);
  ListSource* Source(Control c) const;
  // The source's rows changed: the list shows them again (and keeps its choice in range).
  void RowsChanged(Control c);
  // The text a list shows in a cell (through the column's picture).
  std::string CellText(Control list, int row, int column) const;
  const std::vector<ListColumn>& Columns(Control list) const;

  // ---- controls ----
  bool Exists(Control c) const;
  ControlKind KindOf(Control c) const;
  Control ParentOf(Control c) const { return static_cast<Control>(Get(c, Prop::Parent).ToInteger()); }
  // Creates a control at run time (hidden until unhidden); `number` 0 takes a free number above
  // every declared one. Returns the number, 0 when the number is taken or the parent is unknown.
  Control Create(ControlKind kind, Control parent = 0, Control number = 0);
  // Destroys a control and every control on it.
  void Destroy(Control c);
  // Field order: the control after `c` (0 starts before the first); 0 after the last.
  Control NextControl(Control c) const;
  std::vector<Control> Controls() const;
  // The n-th tab of a sheet (from 1), 0 when there is none.
  Control TabOf(Control sheet, int n) const { return static_cast<Control>(Get(sheet, Prop::Child, n).ToInteger()); }

  // ---- keys ----
  void Alert(int keyCode);              // on the window: the key gives EventAlertKey wherever the focus is
  void Alert(Control c, int keyCode);   // on a control
  void Unalert(int keyCode);
  void Unalert(Control c, int keyCode);
  bool IsAlerted(Control c, int keyCode) const;

  // ---- objects taking part in the events ----
  void AddHandler(WindowHandler* handler);
  void RemoveHandler(WindowHandler* handler);

  // ---- the window ----
  int ThreadNumber() const;
  const WindowDecl& Declaration() const;
  bool IsActive() const;
  // The native window (a HWND under the Win32 backend), nullptr headless.
  void* NativeHandle() const;
  // An elliptic region in pixels: the window shows and takes clicks only inside it.
  void SetEllipticRegion(Rect pixels);
  bool HasRegion() const;
  Rect Region() const;

  // ---- input, as the user gives it (call on the window's thread: backends and the test driver) ----
  // Each queues the events the input gives; false when the input cannot happen (a hidden or
  // disabled control, a row that does not exist).
  // A key with its character (0 for keys without one). Alerted keys give their events; other keys
  // get the runtime's handling: Tab, Enter (the default button), Esc, shortcuts, Alt+letter,
  // arrows in lists and spins, and characters typed into the focused entry.
  bool InputKey(int keyCode, char32_t character = 0);
  // The user replaces a control's contents (as typed, without accepting).
  bool InputText(Control c, std::string_view text);
  // The user completes a control (Tab out of an entry): its contents go to its field, then EventAccepted.
  bool InputAccept(Control c);
  // A click on a button, menu item, toolbar button, region, check box (toggles) or radio.
  bool InputPress(Control c);
  // Where the mouse is, in dialog units from the top-left corner of the client area (fractions
  // kept): what Prop::MouseX and Prop::MouseY report until the next mouse input. A backend gives
  // it before the click it belongs to; it queues no event.
  void InputMouse(double x, double y);
  // A row of a list, drop list or combo; a tab of a sheet; a radio (by its position) of an option.
  bool InputChoose(Control c, int choice);
  bool InputFocus(Control c);
  bool InputScroll(Control list, int direction);  // -1 up beyond the first row, +1 down beyond the last
  // The user dragged the scroll thumb of a page-loaded list (immediate, with a vertical scroll
  // bar) to a place from 1 (top) to 100 (bottom): Prop::Thumb takes it and the list gets
  // EventScrollDrag. Places that come faster than the window takes its events give one event, and
  // the list reads the last place; the place the thumb already has gives none.
  bool InputThumb(Control list, int position);
  // The user dragged row `row` of list `from` and dropped it on list `to` of this window, over its
  // row `dropRow` (0: below its last row). The press that began the drag focused `from` and chose
  // the row there; then `to` gets EventDrop, with Prop::DropFrom and Prop::DropRow. False when `to`
  // does not take the rows of `from` (TakesDrop), either list is hidden or disabled, or the row
  // does not exist.
  bool InputDrop(Control from, int row, Control to, int dropRow);
  // Whether the rows dragged out of list `from` may be dropped on list `to`: another list whose
  // DropId names the DragId of `from`.
  bool TakesDrop(Control from, Control to) const;
  bool InputClose();
  void InputMoved(int x, int y);
  void InputSized(int width, int height);
  void InputIconize();
  void InputMaximize();
  void InputRestore();
  void InputGainFocus();
  // The user worked in the window in a way the model has no event for (a control's scroll bar or
  // the wheel moved what it shows): only the handlers hear of it (WindowHandler::TookInput).
  void InputNoted();

  struct Impl;
  Impl& Internals() { return *d_; }

 private:
  explicit Window(std::unique_ptr<Impl> d);
  std::unique_ptr<Impl> d_;
};

}  // namespace rt
