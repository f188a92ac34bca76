#pragma once
// Event numbers and result levels of the window runtime.
//
// An event is a number and a control: control 0 is the window itself, a positive number one of its
// controls, a negative number a menu item (or a toolbar button numbered like one). Events below
// 0x100 concern a control ("field events"), events from 0x100 to 0x3FF the window, and the program
// defines its own events from EventUser (0x400) on.

namespace rt {

// A window or control number. Windows declare their controls with numbers of their own; controls
// created at run time get numbers from the window.
using Control = int;

enum EventCode : int {
  EventNone = 0,
  // Control events.
  EventAccepted = 0x01,      // the user completed a control (or someone posted "accepted" to it)
  EventNewSelection = 0x02,  // a list row, tab or choice changed; in immediate mode every keystroke
  EventScrollUp = 0x03,      // a page-loaded list asks for the rows before its first one
  EventScrollDown = 0x04,    // ... and after its last one
  EventScrollDrag = 0x05,    // the user dragged the scroll thumb of a page-loaded list (Prop::Thumb)
  EventDrop = 0x06,          // rows dragged from another list were dropped on the list
                             // (Prop::DropFrom, Prop::DropRow)
  EventAlertKey = 0x0F,      // an alerted key was pressed (KeyCode() tells which)
  EventPreAlertKey = 0x10,   // before the alerted key's own handling; clearing the key code drops it
  EventSelected = 0x101,     // a control received the focus
  // Window events.
  EventCloseWindow = 0x201,
  EventCloseDown = 0x202,
  EventOpenWindow = 0x203,
  EventLoseFocus = 0x205,
  EventGainFocus = 0x206,
  EventTimer = 0x20B,
  EventRestore = 0x222,
  EventIconize = 0x224,
  EventCompleted = 0x229,    // the accept-all pass went through every control
  EventMoved = 0x230,
  EventSized = 0x231,
  EventIconized = 0x234,
  // The first event number free for the program's own events.
  EventUser = 0x400,
};

// True for events that concern a control rather than the window.
constexpr bool IsFieldEvent(int event) { return event > 0 && event < 0x100; }

// Results of the window objects' operations. LevelNotify from a window-event handler consumes the
// event; from Init, any non-zero level means the window does not run.
enum Level : int {
  LevelBenign = 0,
  LevelUser = 1,
  LevelProgram = 2,
  LevelFatal = 3,
  LevelCancel = 4,
  LevelNotify = 5,
};

}  // namespace rt
