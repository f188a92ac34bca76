#pragma once
// Control kinds, window kinds, standard actions and the numbered properties of windows and
// controls. Every property of the model is reachable by its number through Window::Get and
// Window::Set (the typed helpers of Window are shorthands for them).

#include <string>

namespace rt {

enum class ControlKind : int {
  Prompt = 1,   // a label; its "&" letter selects the control after it
  String,       // a display: a fixed text, or a bound value shown through a picture
  Entry,        // a one-line entry with a picture (password mask, caret and selection)
  Text,         // a multi-line entry
  Button,       // a push button (icon, tip, default)
  Check,        // a check box bound to a field: checked = its true value
  Option,       // a set of radios bound to one field
  Radio,        // one choice of an option; its value goes into the option's field
  Spin,         // an entry with up and down arrows over a range
  DropList,     // a closed list: the user picks one of its rows
  Combo,        // an entry with a list to pick from
  List,         // a list of rows and columns over a data source
  Sheet,        // a set of tabs; one page shows at a time
  Tab,          // one page of a sheet; its controls lie on it
  Group,        // a frame around other controls, with a caption
  Box,          // a rectangle (line width, colours)
  Line,         // a line from its top-left to its bottom-right corner
  Panel,        // a sunken or raised area
  Image,        // a picture file (BMP, GIF, JPEG), natural size or stretched
  Progress,     // a progress bar over a range
  Region,       // an invisible area that takes clicks
  Menu,         // a menu (of the menu bar, or a submenu); its items are its children
  Item,         // a menu item
  Toolbar,      // the window's toolbar; its buttons are its children
  Ellipse,      // an ellipse inside its rectangle (line width, colours), like a box
};

// True for the kinds whose contents the user edits (they take the accept-all pass).
bool TakesInput(ControlKind kind);
// True for the kinds that can hold the focus.
bool CanHaveFocus(ControlKind kind);
const char* KindName(ControlKind kind);

enum class WindowKind : int {
  Popup = 1,   // a dialog or form, owned by its caller's window, modal on the caller's thread
  Frame,       // the application frame, parent of the MDI children
  MdiChild,    // a list window inside the frame, on a thread of its own
  NoFrame,     // a window without caption or border (its region gives its shape)
};

// The runtime's own actions a button or menu item can carry; they need no code of the program.
enum class StdAction : int {
  None = 0,
  Close,          // close the window
  Help,           // the window's help topic
  HelpIndex,      // the help file's contents
  HelpSearch,
  HelpOnHelp,
  PrintSetup,
  Cut,
  Copy,
  Paste,
  TileWindow,
  CascadeWindow,
  ArrangeIcons,
};

// Geometry in dialog units (or pixels where the window says so).
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Font style weights.
enum FontWeight : int { FontNormal = 400, FontBold = 700 };

// Colour indexes of Prop::Color: a control's fill and text colours, and a list's colours of the
// selected row. A colour is 0xBBGGRR; ColorNone leaves the control's standard colour.
enum ColorIndex : int { ColorFill = 0, ColorText = 1, ColorSelectedText = 2, ColorSelectedFill = 3 };
constexpr int ColorNone = -1;

// The numbered properties. Properties of control 0 are those of the window. Reading a property a
// kind does not have gives its blank or zero value; writing one is ignored.
enum class Prop : int {
  // Every control.
  Kind = 1,        // ControlKind (read only)
  Parent,          // the control it lies on (a tab, group, option, menu, toolbar), 0 for none
  Text,            // caption, or the contents shown (entries, strings, combos, spins)
  Picture,         // "@s30", "@d17", "@n_3b", ...
  Tip,             // tooltip ("\r\n" separates its lines)
  Msg,             // status-bar message while it has the focus or is pointed at
  Icon,            // icon file of a button, menu item or window
  Xpos, Ypos, Width, Height,
  Hide,            // hidden by the program
  Disable,         // disabled by the program
  Visible,         // (read only) not hidden, on a shown tab, and all its parents shown
  Enabled,         // (read only) not disabled, and all its parents enabled
  Default,         // the window's default button (Enter presses it)
  Flat,            // a flat button that shows its outline when pointed at
  Skip,            // Tab passes over it
  Required,        // the required attribute, read by the form machinery
  Immediate,       // entries: new selection after each keystroke; lists: scroll events at the ends
  Password,        // entries show asterisks
  ReadOnly,
  AutoDisplay,     // 0: the automatic redisplay passes over it (window: over every control)
  Key,             // the shortcut of a menu item or button (key code)
  Std,             // StdAction
  FontName, FontSize, FontStyle, FontColor,
  Color,           // indexed by ColorIndex
  Use,             // (read only) the name of the bound field or variable
  UseValue,        // the bound field's value
  Value,           // a check's true value, a radio's value, a progress bar's position
  FalseValue,      // a check's false value
  Choice,          // selected row of a list, drop list or combo, tab of a sheet, radio of an option
  Items,           // (read only) rows of a list's data source, tabs of a sheet, radios of an option
  Child,           // (read only) indexed: the n-th tab of a sheet, the n-th control on a tab
  SelStart, SelEnd,// entries: the selection; SelStart alone is the caret position (from 1)
  RangeLow, RangeHigh, Step,
  Wizard,          // a sheet whose tabs are hidden: pages are stepped by the program
  LineWidth,       // boxes, ellipses and lines; their line takes the ColorText colour
  VScroll, HScroll,  // controls and the window: scroll bars
  Image,           // the picture file of an image control (stretched to the control's size; an
                   // image declared without a size shows the picture at its natural size)
  NaturalWidth, NaturalHeight,  // (read only) the picture's own size
  Heading,         // indexed by column: a list column's heading
  Handle,          // (read only) the native handle
  Thumb,           // a page-loaded list (immediate, with a vertical scroll bar): where its scroll
                   // thumb stands, 1 (top) to 100 (bottom); the program places it, the user's drag
                   // gives EventScrollDrag
  DragId,          // lists: the name of the rows the user drags out of it ("": none)
  DropId,          // lists: the name of the rows it takes when they are dropped on it ("": none)
  DropFrom,        // (read only) lists: the list the rows of the last drop came from
  DropRow,         // (read only) lists: the row under the mouse at the last drop, 0 where there
                   // was none (below the last row)
  // The window (control 0) only.
  Timer = 100,     // interval in hundredths of a second, 0 for none
  Iconize, Maximize,
  Pixels,          // 1: positions and sizes are read and written in pixels
  MinWidth, MinHeight,
  StatusText,      // indexed by zone, from 1
  StatusZones,     // (read only) the number of status-bar zones
  Help,            // help topic id
  ImmediateMoves,  // moved and sized events while the user is still moving (not only at the end)
  Opened,          // (read only) the window's opening has been delivered
  AcceptAll,       // (read only) the accept-all pass is running
  Active,          // (read only) it is its thread's active window
  Thread,          // (read only) the thread the window runs on
  FirstControl,    // the control that gets the focus when the window opens
  Focus,           // (read only) the control that has the focus
  MouseX, MouseY,  // (read only) where the mouse was at the window's last mouse input, in the
                   // window's measure from the top-left corner of its client area
};

std::string PropName(Prop p);

}  // namespace rt
