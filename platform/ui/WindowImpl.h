#pragma once
// Inside the window model: the state of one window and its controls. Only the model, the thread
// table and the backends' own files include this.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Bindings.h"
#include "platform/ui/Backend.h"
#include "platform/ui/ThreadTable.h"
#include "platform/ui/Window.h"

namespace rt {

struct ControlState {
  Control number = 0;
  ControlKind kind = ControlKind::String;
  Control parent = 0;
  std::string text, picture, tip, msg, icon, image, fontName;
  double x = 0, y = 0, w = 0, h = 0;  // dialog units
  bool hide = false, disable = false, isDefault = false, flat = false, skip = false, required = false,
       immediate = false, password = false, readOnly = false, autoDisplay = true, wizard = false,
       vscroll = false, hscroll = false;
  int key = 0;
  StdAction std = StdAction::None;
  int fontSize = 0, fontStyle = 0, fontColor = ColorNone;
  int colors[4] = {ColorNone, ColorNone, ColorNone, ColorNone};
  Use use;
  bool shown = false;       // the bound value has been shown once
  std::string lastShown;    // the bound value as last shown
  bool modified = false;    // the user changed the contents since they were shown or taken
  std::string trueValue = "1", falseValue = "0";
  Value own;                // the value of an unbound check, option or progress bar
  int choice = 0;
  int selStart = 1, selEnd = 0;
  int rangeLow = 0, rangeHigh = 100, step = 1;
  int lineWidth = 1;
  std::vector<int> alerts;
  ListSource* source = nullptr;
  int sourceColumn = 1;
  std::unique_ptr<TextRows> ownRows;  // the rows of a "from" list
  std::vector<ListColumn> columns;
  std::vector<std::string> iconFiles;
  int thumb = 1;            // a page-loaded list's scroll thumb, 1 to 100
  std::string dragId, dropId;
  Control dropFrom = 0;     // the last drop on the list: where its rows came from, the row under
  int dropRow = 0;          // the mouse
};

struct Window::Impl {
  WindowDecl decl{std::string(), Rect{}};
  int thread = 0;
  detail::ThreadSlot* slot = nullptr;
  Window* self = nullptr;

  // The window's own properties.
  std::string title, icon, help;
  double x = 0, y = 0, w = 0, h = 0;
  bool hidden = false, iconized = false, maximized = false, pixels = false, autoDisplay = true,
       immediateMoves = false, hasRegion = false, vscroll = false, hscroll = false;
  int timer = 0, minW = 0, minH = 0;
  double mouseX = 0, mouseY = 0;  // the mouse at the last mouse input, dialog units of the client area
  std::vector<std::string> status;
  Control firstControl = 0;
  Rect region;
  BaseUnits units;
  // The names the window's procedure binds for filter expressions: they vanish when it closes.
  std::unique_ptr<BindScope> names;

  // Controls in field order, and by number.
  std::vector<std::unique_ptr<ControlState>> controls;
  std::map<Control, ControlState*> byNumber;
  Control nextFree = 1;
  std::vector<int> alerts;
  std::vector<WindowHandler*> handlers;

  // The event loop.
  std::deque<detail::QueuedItem> posted;      // from any thread, under slot->mutex
  std::deque<detail::QueuedItem> immediate;   // made on this thread by input and the model
  std::deque<detail::QueuedItem> acceptAll;   // the accept-all pass
  bool acceptingAll = false;
  int event = 0;
  Control field = 0;
  bool delivered = false;    // an event has been handed out and not yet followed up
  bool opened = false;       // EventOpenWindow has been handed out
  bool focusSet = false;     // something chose the focus since the window opened
  bool closing = false, closed = false;
  Control focus = 0;
  std::int64_t lastTimer = 0;

  ControlState* Find(Control c) {
    auto it = byNumber.find(c);
    return it == byNumber.end() ? nullptr : it->second;
  }
  const ControlState* Find(Control c) const {
    auto it = byNumber.find(c);
    return it == byNumber.end() ? nullptr : it->second;
  }
};

// An entry or spin box reached from the keyboard (Tab, Shift+Tab, Alt and its prompt's letter) has
// its whole text selected, as in any dialog, so that what the user types replaces it.
void SelectWholeEntry(Window& w, Control c);

}  // namespace rt
