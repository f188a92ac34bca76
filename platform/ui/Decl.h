#pragma once
// Window declarations: a window procedure declares its window once, as data, and opens it with
// Window::Open. Positions and sizes are in dialog units.
//
//   enum : rt::Control { CategoryPrompt = 1, CategoryEntry, OkButton, CancelButton };
//   static const rt::WindowDecl Layout = rt::window("Category", {0, 0, 160, 60}).help("UpdateOVCAT")
//     .add(rt::prompt(CategoryPrompt, "&Category:", {4, 8}))
//     .add(rt::entry(CategoryEntry, "@s30", {50, 8, 100, 10}).use(CategoryUse).required())
//     .add(rt::button(OkButton, "&OK", {50, 40, 45, 14}).isDefault())
//     .add(rt::button(CancelButton, "Cancel", {100, 40, 45, 14}));
//
// Controls nest: radios in an option, tabs in a sheet and controls on a tab, items in a menu,
// buttons in a toolbar, controls in a group. The order of declaration is the field order.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/Use.h"

namespace rt {

// One column of a list.
struct ListColumn {
  int width = 40;              // dialog units
  std::string heading;
  std::string picture = "@s20";
  bool rightBorder = true;
  bool resizable = true;
  bool icon = false;           // the cell shows an icon (ListSource::CellIcon) before its text
  bool colors = false;         // the cell carries its own colours (ListSource::Colors)
  bool secondLine = false;     // shown under the column before it: rows of two lines
  bool hidden = false;         // a column of the source that is not shown (a record id)
  char align = 'L';            // 'L', 'R' or 'C'

  ListColumn() = default;
  ListColumn(int w, std::string head, std::string pic) : width(w), heading(std::move(head)), picture(std::move(pic)) {}
  ListColumn& withIcon() { icon = true; return *this; }
  ListColumn& withColors() { colors = true; return *this; }
  ListColumn& onSecondLine() { secondLine = true; return *this; }
  ListColumn& hide() { hidden = true; return *this; }
  ListColumn& noRightBorder() { rightBorder = false; return *this; }
  ListColumn& fixed() { resizable = false; return *this; }
  ListColumn& alignRight() { align = 'R'; return *this; }
};

class ControlDecl {
 public:
  ControlDecl(ControlKind kind, Control number) : kind(kind), number(number) {}

  ControlDecl& at(Rect r) { rect = r; return *this; }
  ControlDecl& setText(std::string t) { text = std::move(t); return *this; }
  ControlDecl& pic(std::string p) { picture = std::move(p); return *this; }
  ControlDecl& use(Use u) { binding = std::move(u); return *this; }
  ControlDecl& tip(std::string t) { tipText = std::move(t); return *this; }
  ControlDecl& msg(std::string m) { msgText = std::move(m); return *this; }
  ControlDecl& icon(std::string file) { iconFile = std::move(file); return *this; }
  ControlDecl& isDefault() { isDefaultButton = true; return *this; }
  ControlDecl& required() { isRequired = true; return *this; }
  ControlDecl& immediate() { isImmediate = true; return *this; }
  ControlDecl& password() { isPassword = true; return *this; }
  ControlDecl& readOnly() { isReadOnly = true; return *this; }
  ControlDecl& hide() { hidden = true; return *this; }
  ControlDecl& disable() { disabled = true; return *this; }
  ControlDecl& skip() { skipped = true; return *this; }
  ControlDecl& flat() { isFlat = true; return *this; }
  ControlDecl& key(int code) { keyCode = code; return *this; }
  ControlDecl& action(StdAction a) { stdAction = a; return *this; }
  ControlDecl& alert(int code) { alerts.push_back(code); return *this; }
  ControlDecl& font(std::string name, int size, int style = FontNormal) {
    fontName = std::move(name); fontSize = size; fontStyle = style; return *this;
  }
  ControlDecl& color(int fill, int textColor = ColorNone) { fillColor = fill; this->textColor = textColor; return *this; }
  ControlDecl& range(int low, int high) { rangeLow = low; rangeHigh = high; return *this; }
  ControlDecl& step(int s) { stepSize = s; return *this; }
  ControlDecl& value(std::string v) { trueValue = std::move(v); return *this; }
  ControlDecl& values(std::string on, std::string off) { trueValue = std::move(on); falseValue = std::move(off); return *this; }
  ControlDecl& from(std::string items) { fromItems = std::move(items); return *this; }
  ControlDecl& columns(std::vector<ListColumn> c) { listColumns = std::move(c); return *this; }
  ControlDecl& icons(std::vector<std::string> files) { iconFiles = std::move(files); return *this; }
  ControlDecl& wizard() { isWizard = true; return *this; }
  ControlDecl& lineWidth(int w) { lineWidthValue = w; return *this; }
  ControlDecl& vscroll() { vScroll = true; return *this; }
  ControlDecl& hscroll() { hScroll = true; return *this; }
  ControlDecl& file(std::string f) { imageFile = std::move(f); return *this; }
  // Lists: the user drags rows out of it under this name, and drops on it the rows of that name.
  ControlDecl& dragId(std::string name) { dragName = std::move(name); return *this; }
  ControlDecl& dropId(std::string name) { dropName = std::move(name); return *this; }
  ControlDecl& add(ControlDecl child) { children.push_back(std::move(child)); return *this; }

  ControlKind kind;
  Control number;
  Rect rect;
  std::string text, picture, tipText, msgText, iconFile, imageFile, fromItems, dragName, dropName;
  std::string trueValue = "1", falseValue = "0";
  Use binding;
  bool isDefaultButton = false, isRequired = false, isImmediate = false, isPassword = false,
       isReadOnly = false, hidden = false, disabled = false, skipped = false, isFlat = false,
       isWizard = false, vScroll = false, hScroll = false;
  int keyCode = 0;
  StdAction stdAction = StdAction::None;
  std::vector<int> alerts;
  std::string fontName;
  int fontSize = 0, fontStyle = 0;
  int fillColor = ColorNone, textColor = ColorNone;
  int rangeLow = 0, rangeHigh = 100, stepSize = 1;
  int lineWidthValue = 1;
  std::vector<ListColumn> listColumns;
  std::vector<std::string> iconFiles;
  std::vector<ControlDecl> children;
};

// The controls. Captions may carry "&" before the letter that Alt selects.
ControlDecl prompt(Control c, std::string text, Rect r);
ControlDecl string(Control c, std::string textOrPicture, Rect r);  // a text, or "@..." to show a bound value
ControlDecl entry(Control c, std::string picture, Rect r);
ControlDecl text(Control c, Rect r);                                 // multi-line
ControlDecl button(Control c, std::string text, Rect r);
ControlDecl check(Control c, std::string text, Rect r);
ControlDecl option(Control c, std::string text, Rect r);
ControlDecl radio(Control c, std::string text, Rect r);
ControlDecl spin(Control c, std::string picture, Rect r);
ControlDecl droplist(Control c, Rect r);
ControlDecl combo(Control c, std::string picture, Rect r);
ControlDecl list(Control c, Rect r);
ControlDecl sheet(Control c, Rect r);
ControlDecl tab(Control c, std::string text);
ControlDecl group(Control c, std::string text, Rect r);
ControlDecl box(Control c, Rect r);
ControlDecl ellipse(Control c, Rect r);
ControlDecl line(Control c, Rect r);
ControlDecl panel(Control c, Rect r);
ControlDecl image(Control c, std::string file, Rect r);
ControlDecl progress(Control c, Rect r);
ControlDecl region(Control c, Rect r);
ControlDecl menu(Control c, std::string text);
ControlDecl item(Control c, std::string text);
ControlDecl separator();
ControlDecl toolbar(Control c);

class WindowDecl {
 public:
  WindowDecl(std::string title, Rect r) : title(std::move(title)), rect(r) {}

  WindowDecl& help(std::string id) { helpId = std::move(id); return *this; }
  WindowDecl& icon(std::string file) { iconFile = std::move(file); return *this; }
  WindowDecl& kind(WindowKind k) { windowKind = k; return *this; }
  WindowDecl& mdi() { windowKind = WindowKind::MdiChild; return *this; }
  WindowDecl& frame() { windowKind = WindowKind::Frame; return *this; }
  WindowDecl& noFrame() { windowKind = WindowKind::NoFrame; return *this; }
  WindowDecl& timer(int hundredths) { timerInterval = hundredths; return *this; }
  // Widths of the status-bar zones in dialog units; -1 takes what is left.
  WindowDecl& status(std::vector<int> zoneWidths) { statusZones = std::move(zoneWidths); return *this; }
  WindowDecl& font(std::string name, int size) { fontName = std::move(name); fontSize = size; return *this; }
  WindowDecl& resizable() { isResizable = true; return *this; }
  WindowDecl& maximizeBox() { hasMaximizeBox = true; return *this; }
  WindowDecl& centered() { isCentered = true; return *this; }
  WindowDecl& hide() { hidden = true; return *this; }
  WindowDecl& alert(int code) { alerts.push_back(code); return *this; }
  WindowDecl& add(ControlDecl c) { controls.push_back(std::move(c)); return *this; }

  std::string title;
  Rect rect;
  std::string helpId, iconFile, fontName = "MS Sans Serif";
  int fontSize = 8;
  WindowKind windowKind = WindowKind::Popup;
  int timerInterval = 0;
  std::vector<int> statusZones;
  bool isResizable = false, hasMaximizeBox = false, isCentered = false, hidden = false;
  std::vector<int> alerts;
  std::vector<ControlDecl> controls;
};

WindowDecl window(std::string title, Rect r);

}  // namespace rt
