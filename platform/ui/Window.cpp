/*
 * Keeps a window's controls as plain state, hands the window procedure its events and tells the
 * backend what changed. Open copies the declaration into that state and queues EventOpenWindow;
 * the procedure then calls Accept in a loop, and each call first finishes the previous event and
 * then takes the next from the queues. Display carries values from fields to controls and Update
 * carries them back, while Get and Set reach the state by property. Of the window's queues, only
 * the posted one is guarded by the thread slot's mutex; the others are used without a lock, on the
 * window's own thread.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/core/Threads.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageSize.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Run.h"
#include "platform/ui/WindowImpl.h"

namespace rt {

using detail::QueuedItem;

namespace {

Backend& B() { return CurrentBackend(); }

bool IsEntryLike(ControlKind k) {
  return k == ControlKind::Entry || k == ControlKind::Text || k == ControlKind::Spin || k == ControlKind::Combo;
}

// String and Prompt show a bound value but are not written back: Update goes by IsEntryLike.
bool ShowsBoundText(ControlKind k) {
  return IsEntryLike(k) || k == ControlKind::String || k == ControlKind::Prompt;
}

int Rows(const ControlState& c) { return c.source ? c.source->Rows() : 0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening and closing

namespace {

// Adds a control and then its children, so d.controls holds a parent ahead of what lies on it, in
// declaration order. That order decides where the focus goes, what NextControl gives and how tabs
// and radios are numbered.
void AddControl(Window::Impl& d, const ControlDecl& cd, Control parent) {
  auto cs = std::make_unique<ControlState>();
  cs->number = cd.number;
  cs->kind = cd.kind;
  cs->parent = parent;
  cs->text = cd.text;
  cs->picture = cd.picture;
  cs->tip = cd.tipText;
  cs->msg = cd.msgText;
  cs->icon = cd.iconFile;
  cs->image = cd.imageFile;
  cs->x = cd.rect.x;
  cs->y = cd.rect.y;
  cs->w = cd.rect.width;
  cs->h = cd.rect.height;
  cs->hide = cd.hidden;
  cs->disable = cd.disabled;
  cs->isDefault = cd.isDefaultButton;
  cs->flat = cd.isFlat;
  cs->skip = cd.skipped;
  cs->required = cd.isRequired;
  cs->immediate = cd.isImmediate;
  cs->password = cd.isPassword;
  cs->readOnly = cd.isReadOnly;
  cs->wizard = cd.isWizard;
  cs->vscroll = cd.vScroll;
  cs->hscroll = cd.hScroll;
  cs->key = cd.keyCode;
  cs->std = cd.stdAction;
  cs->fontName = cd.fontName;
  cs->fontSize = cd.fontSize;
  cs->fontStyle = cd.fontStyle;
  cs->colors[ColorFill] = cd.fillColor;
  cs->colors[ColorText] = cd.textColor;
  cs->use = cd.binding;
  cs->trueValue = cd.trueValue;
  cs->falseValue = cd.falseValue;
  cs->rangeLow = cd.rangeLow;
  cs->rangeHigh = cd.rangeHigh;
  cs->step = cd.stepSize;
  cs->lineWidth = cd.lineWidthValue;
  cs->alerts = cd.alerts;
  cs->columns = cd.listColumns;
  cs->iconFiles = cd.iconFiles;
  cs->dragId = cd.dragName;
  cs->dropId = cd.dropName;
  if (cd.kind == ControlKind::Radio && cd.trueValue == "1") cs->trueValue = cd.text;  // a radio's value is its text
  // A value of "1" is taken as none given, and the caption serves instead, without its accelerator
  // marks. An ampersand is kept only when another follows it: "&Red" gives "Red" and "R&&D" gives
  // "R&D".
  if (cd.kind == ControlKind::Radio) {
    std::string v;
    for (std::size_t i = 0; i < cs->trueValue.size(); ++i)
      if (cs->trueValue[i] != '&' || (i + 1 < cs->trueValue.size() && cs->trueValue[i + 1] == '&')) v += cs->trueValue[i];
    if (cd.trueValue == "1") cs->trueValue = v;
  }
  // These rows belong to the control and source points at them, so the two must change together,
  // as they do in SetSource.
  if (!cd.fromItems.empty()) {
    cs->ownRows = std::make_unique<TextRows>(cd.fromItems);
    cs->source = cs->ownRows.get();
  }
  if (cd.kind == ControlKind::Sheet) cs->choice = 1;
  // Without a binding a check keeps its state in own, which starts at the false value.
  if (cd.kind == ControlKind::Check) cs->own = Value(cd.falseValue);
  if (cd.kind == ControlKind::Entry || cd.kind == ControlKind::Text || cd.kind == ControlKind::Combo ||
      cd.kind == ControlKind::Spin) {
    // The declared text of an entry is its picture.
    if (cs->picture.empty() && !cs->text.empty() && cs->text[0] == '@') cs->picture = cs->text;
    // Cleared even when it was no picture: an entry's text comes from its field or from Set.
    cs->text.clear();
  }
  if (cd.kind == ControlKind::String && !cs->text.empty() && cs->text[0] == '@') {
    cs->picture = cs->text;
    cs->text.clear();
  }
  ControlState* raw = cs.get();
  // The first control declared with a number keeps it; a control with number 0 is in the list but
  // not entered here.
  if (raw->number != 0 && d.byNumber.count(raw->number) == 0) d.byNumber[raw->number] = raw;
  d.controls.push_back(std::move(cs));
  for (const ControlDecl& child : cd.children) AddControl(d, child, cd.number);
}

}  // namespace

Window::Window(std::unique_ptr<Impl> d) : d_(std::move(d)) { d_->self = this; }

// Builds the window in steps: controls, their values, the entry in the thread's table, the
// backend. Gives nullptr outside a runtime thread, since events arrive through that thread's slot.
std::unique_ptr<Window> Window::Open(const WindowDecl& decl) {
  const int thread = ThisThread();
  if (thread < 1 || thread > MaxThreads) return nullptr;
  auto d = std::make_unique<Impl>();
  d->decl = decl;
  d->thread = thread;
  d->slot = &detail::Slot(thread);
  d->title = decl.title;
  d->icon = decl.iconFile;
  d->help = decl.helpId;
  d->x = decl.rect.x;
  d->y = decl.rect.y;
  d->w = decl.rect.width;
  d->h = decl.rect.height;
  d->hidden = decl.hidden;
  d->timer = decl.timerInterval;
  d->status.assign(decl.statusZones.size(), std::string());
  d->alerts = decl.alerts;
  for (const ControlDecl& cd : decl.controls) AddControl(*d, cd, 0);
  // Numbers for Create start above the declared ones: with 3, 7 and 12 declared, the first free
  // one is 13.
  Control highest = 0;
  for (auto& [n, c] : d->byNumber) highest = std::max(highest, n);
  d->nextFree = highest + 1;
  d->lastTimer = CurrentClock().Ticks();

  std::unique_ptr<Window> w(new Window(std::move(d)));
  Impl& i = *w->d_;
  i.units = B().UnitsOf(*w);
  // Forced, because nothing has been shown yet. It runs before WindowOpened, so the backend can
  // hear of property changes in a window it has not been told is open.
  w->Display(0, true);
  for (auto& c : i.controls) c->modified = false;

  // The window joins its thread's windows: from now on the thread's posts reach it.
  {
    std::lock_guard lock(i.slot->mutex);
    i.slot->windows.push_back(w.get());
  }
  i.names = std::make_unique<BindScope>();
  B().WindowOpened(*w);
  // Accept empties the immediate queue before the posted one, so the procedure sees the opening
  // ahead of anything other threads have posted since the window joined the table.
  i.immediate.push_back(QueuedItem{EventOpenWindow, 0, {}});
  return w;
}

// Undoes Open: the backend hears of it first, while the window is still whole, and then the window
// leaves its thread's list, after which PostToWindow refuses events for it.
Window::~Window() {
  Impl& d = *d_;
  B().WindowClosing(*this);
  Window* below = nullptr;
  {
    std::lock_guard lock(d.slot->mutex);
    auto& ws = d.slot->windows;
    ws.erase(std::remove(ws.begin(), ws.end(), this), ws.end());
    if (!ws.empty()) {
      // The event is queued by hand because PostToWindow would lock this same mutex again, and a
      // std::mutex is not recursive.
      below = ws.back();
      // The window under it takes its thread's focus again.
      below->d_->posted.push_back(QueuedItem{EventGainFocus, 0, {}});
      d.slot->wakePending = true;
      detail::Touch();
    }
  }
  // Clears the program's active window if it is still this one, so that no pointer to it stays
  // behind; a window below then becomes the active one.
  detail::WindowGone(this);
  if (below) detail::SetActiveWindow(d.thread, below);
  d.names.reset();
}

// ---------------------------------------------------------------------------------------------
// The event loop

namespace {

// What follows an event once the procedure (or an object) has handled it.
void FollowUp(Window& w, Window::Impl& d) {
  // Accept tests this flag on entry. Clearing it here gives an event one follow-up, whether a
  // handler consumed it or the procedure saw it.
  d.delivered = false;
  if (d.event == EventOpenWindow) {
    // The window has opened: the focus goes to the first control unless a handler chose one.
    if (!d.focusSet) {
      // Prop::FirstControl wins when that control exists. Otherwise it is the first in declaration
      // order that can hold the focus, is visible and enabled, and is not marked skip.
      Control first = d.firstControl;
      if (first == 0 || !w.Exists(first)) {
        for (auto& c : d.controls) {
          if (CanHaveFocus(c->kind) && w.IsVisible(c->number) && w.IsEnabled(c->number) && !c->skip) {
            first = c->number;
            break;
          }
        }
      }
      if (first != 0) {
        w.Select(first);
        SelectWholeEntry(w, w.Focus());  // as a dialog does with its first entry
        // Select set the flag, but this choice was the runtime's and not a handler's.
        d.focusSet = false;
      }
    }
    // It becomes the program's active window; the one before loses the focus.
    int previousThread = detail::ActiveThreadNumber();
    // No lock is held between finding this window and posting to it; PostToWindow checks again
    // that it is open. Another window of this same thread gets no EventLoseFocus.
    Window* previous = previousThread ? detail::ActiveWindowOf(previousThread) : nullptr;
    detail::SetActiveWindow(d.thread, &w);
    if (previous && previous != &w && previousThread != d.thread)
      detail::PostToWindow(previousThread, previous, QueuedItem{EventLoseFocus, 0, {}});
    // Queued behind the EventSelected from Select above, so the procedure sees the opening, the
    // selection and the focus in that order.
    d.immediate.push_back(QueuedItem{EventGainFocus, 0, {}});
  }
  if (d.event == EventGainFocus) {
    // A frame gives way to an active window of another thread; other kinds of window take over
    // outright.
    if (d.decl.windowKind == WindowKind::Frame) detail::FrameGainedFocus(d.thread, &w);
    else detail::SetActiveWindow(d.thread, &w);
  }
  // Comes after the handlers, so that changes they made to fields appear. Unforced, it passes over
  // controls whose value is the same as before.
  if (d.autoDisplay) w.Display(0, false);
}

}  // namespace

// Delivers one event and returns true, or returns false once the window closes. The follow-up of
// an event (focus, redisplay) waits for the next call, because only then has the procedure
// finished with it. The queues are served in a fixed order: immediate, accept-all, posted, and the
// timer when all three are empty.
bool Window::Accept() {
  Impl& d = *d_;
  if (d.closed) return false;
  if (d.delivered) FollowUp(*this, d);
  for (;;) {
    // Tested before the queues, so events still waiting when Close was called are not delivered.
    // The closed flag makes later calls return false at once.
    if (d.closing) {
      d.closed = true;
      d.event = 0;
      d.field = 0;
      return false;
    }
    QueuedItem item;
    int timeout = -1;
    bool got = false;
    bool tick = false;
    {
      std::lock_guard lock(d.slot->mutex);
      // Cleared under the lock just before looking: an earlier post is found in the queue, and a
      // later one sets the flag again.
      d.slot->wakePending = false;
      std::deque<QueuedItem>* from = !d.immediate.empty() ? &d.immediate
                                     : !d.acceptAll.empty() ? &d.acceptAll
                                     : !d.posted.empty()    ? &d.posted
                                                            : nullptr;
      if (from) {
        item = std::move(from->front());
        from->pop_front();
        // Taking the final EventCompleted ends the accept-all, so AcceptingAll is already false
        // when the procedure sees that event.
        if (from == &d.acceptAll && d.acceptAll.empty()) d.acceptingAll = d.acceptingAll && item.event != EventCompleted;
        got = true;
      } else if (d.timer > 0) {
        const std::int64_t now = CurrentClock().Ticks();
        // The interval counts hundredths of a second and the ticks milliseconds: an interval of 50
        // that last fired at 2000 is due at 2500, and at 2100 the thread has 400 to wait.
        const std::int64_t due = d.lastTimer + std::int64_t{d.timer} * 10;
        if (now >= due) {
          // Counts on from now and not from the due time, so a late tick is not followed by a
          // burst of missed ones: due at 2500 but taken at 4000, an interval of 50 is next due at
          // 4500.
          d.lastTimer = now;
          item = QueuedItem{EventTimer, 0, {}};
          got = true;
          tick = true;
        } else {
          // Capped at a second, after which the loop looks at the clock again.
          timeout = static_cast<int>(std::min<std::int64_t>(due - now, 1000));
        }
      }
      // Set under the lock that covered taking the item, so the test driver cannot find an empty
      // queue and a waiting thread while an event is in hand. A look that finds nothing and leaves
      // the activity as it was is not recorded as a change, or idle threads would keep
      // AllThreadsIdle from settling.
      const detail::Activity now = got ? detail::Activity::Running : detail::Activity::Waiting;
      if (d.slot->activity != now || got) detail::Touch();
      d.slot->activity = now;
    }
    if (!got) {
      B().WaitForWork(d.thread, timeout);
      continue;
    }
    // Work done on the timer can take longer than its interval (a record processor's slices), so
    // that the next tick is due at once and the thread never waits: the backend gets its turn
    // before each tick, to draw the window and take the user's input (a Cancel button).
    if (tick) B().WaitForWork(d.thread, 0);
    // An input action runs here, on the window's thread, and is no event itself. What it queues is
    // taken on the next turn, after closing has been tested again.
    if (item.action) {
      item.action();
      continue;
    }
    if (item.event == EventCompleted && item.control == 0) d.acceptingAll = false;
    // Done before the handlers run, so that they find the new contents in the field.
    if (item.takeContents) Update(item.control);
    d.event = item.event;
    d.field = item.control;
    if (d.event == EventOpenWindow) d.opened = true;
    d.delivered = true;
    bool consumed = false;
    // A copy, because handlers may add or remove handlers while they run. One removed meanwhile is
    // skipped by the test against the live list, as its object may be gone; one added meanwhile
    // gets its first event next time.
    std::vector<WindowHandler*> handlers = d.handlers;
    for (WindowHandler* h : handlers) {
      if (std::find(d.handlers.begin(), d.handlers.end(), h) == d.handlers.end()) continue;
      if (h->TakeEvent(*this) == LevelNotify) {
        consumed = true;
        break;
      }
    }
    if (!consumed) return true;
    // Consumed by an object: follow up as if the procedure had seen it, and take the next one.
    FollowUp(*this, d);
  }
}

int Window::Event() const { return d_->event; }
Control Window::Field() const { return d_->field; }
// Only marks the window: the loop ends at the next turn of Accept, and the object lives on until
// its owner destroys it.
void Window::Close() { d_->closing = true; }
bool Window::Closing() const { return d_->closing || d_->closed; }

// Joins the posted queue, so the event comes after anything immediate and after a running
// accept-all.
void Window::Post(int event, Control control) {
  detail::PostToWindow(d_->thread, this, QueuedItem{event, control, {}});
}

// Queues an EventAccepted for each input control in declaration order and then EventCompleted,
// which comes even when no control qualifies. No handler runs here: Accept delivers the items one
// by one and writes each control's contents to its field first. A second call starts over.
void Window::AcceptAll() {
  Impl& d = *d_;
  d.acceptAll.clear();
  d.acceptingAll = true;
  for (auto& c : d.controls) {
    if (!TakesInput(c->kind) || c->number == 0) continue;
    bool hidden = false, disabled = false;
    // Only the hide and disable flags up the chain count, not which tab is in front, so entries on
    // a tab at the back are accepted too.
    for (const ControlState* p = c.get(); p; p = p->parent ? d.Find(p->parent) : nullptr) {
      hidden = hidden || p->hide;
      disabled = disabled || p->disable;
    }
    if (hidden || disabled) continue;
    d.acceptAll.push_back(QueuedItem{EventAccepted, c->number, {}, true});
  }
  d.acceptAll.push_back(QueuedItem{EventCompleted, 0, {}});
}

bool Window::AcceptingAll() const { return d_->acceptingAll; }

// Moves the focus and stops a running accept-all: when a handler rejects a value and selects its
// control, the remaining EventAccepted items and the EventCompleted are dropped. The accept-all
// stops even if the control does not exist or already has the focus.
void Window::Select(Control c) {
  Impl& d = *d_;
  if (d.acceptingAll) {
    d.acceptAll.clear();
    d.acceptingAll = false;
  }
  ControlState* cs = d.Find(c);
  if (!cs) return;
  if (!CanHaveFocus(cs->kind)) {
    // A prompt (or any control that cannot hold the focus) passes it to the next one that can.
    auto it = std::find_if(d.controls.begin(), d.controls.end(), [cs](auto& x) { return x.get() == cs; });
    cs = nullptr;
    // Starts behind the control itself and does not wrap round; when none is found, the focus
    // stays where it is.
    for (++it; it != d.controls.end(); ++it)
      if (CanHaveFocus((*it)->kind) && !(*it)->hide && !(*it)->disable && (*it)->number != 0) {
        cs = it->get();
        break;
      }
    if (!cs) return;
    c = cs->number;
  }
  // Tells the follow-up of EventOpenWindow that the focus has been chosen, even if it does not
  // move below.
  d.focusSet = true;
  // A control on a tab that is not shown brings its tab to the front.
  for (ControlState* p = cs; p && p->parent; p = d.Find(p->parent)) {
    ControlState* parent = d.Find(p->parent);
    if (!parent || p->kind != ControlKind::Tab || parent->kind != ControlKind::Sheet) continue;
    // A tab's number is its place among the tabs of its sheet, from 1. Selecting a control on the
    // third tab while the first is in front changes the choice from 1 to 3. The walk goes on
    // upwards, so a sheet inside another has both brought round.
    int index = 0, n = 0;
    for (auto& x : d.controls)
      if (x->parent == parent->number && x->kind == ControlKind::Tab) {
        ++n;
        if (x.get() == p) index = n;
      }
    if (index != 0 && parent->choice != index) {
      parent->choice = index;
      B().PropertyChanged(*this, parent->number, Prop::Choice, 0);
      d.immediate.push_back(QueuedItem{EventNewSelection, parent->number, {}});
    }
  }
  // EventSelected follows any EventNewSelection queued above. Selecting the control that already
  // has the focus queues no EventSelected.
  if (d.focus != c) {
    d.focus = c;
    B().FocusChanged(*this, c);
    d.immediate.push_back(QueuedItem{EventSelected, c, {}});
  }
}

Control Window::Focus() const { return d_->focus; }

// ---------------------------------------------------------------------------------------------
// Values

namespace {

// Gives the first matching row, or 0. It reads the rows one at a time, so a long source makes each
// redisplay of a changed value slower.
int RowOfText(const ControlState& c, const std::string& text) {
  if (!c.source) return 0;
  for (int r = 1; r <= c.source->Rows(); ++r)
    if (SameText(c.source->Cell(r, c.sourceColumn).ToText(), text)) return r;
  return 0;
}

}  // namespace

// Each control remembers the text of the value it last showed. Without force an equal value is
// passed over, so text being typed is not overwritten while its field stays the same. Naming a
// control shows it even when its own AutoDisplay is off.
void Window::Display(Control which, bool force) {
  Impl& d = *d_;
  for (auto& cp : d.controls) {
    ControlState& c = *cp;
    if (which != 0 && c.number != which) continue;
    if (!c.use) continue;
    if (which == 0 && !c.autoDisplay && !force) continue;
    Value v = c.use->Get();
    std::string key = v.ToText();
    if (!force && c.shown && key == c.lastShown) continue;
    c.shown = true;
    c.lastShown = key;
    c.modified = false;
    switch (c.kind) {
      case ControlKind::Check:
        break;  // its state is read from the field itself
      // The choice is the place of the first radio whose value matches: with Red, Green and Blue,
      // a field holding Green gives 2, and a value that none of them has gives 0.
      case ControlKind::Option: {
        int n = 0, index = 0;
        for (auto& x : d.controls)
          if (x->parent == c.number && x->kind == ControlKind::Radio) {
            ++n;
            if (index == 0 && SameText(x->trueValue, key)) index = n;
          }
        c.choice = index;
        B().PropertyChanged(*this, c.number, Prop::Choice, 0);
        break;
      }
      case ControlKind::DropList:
        // The text is shown even when no row matches; the choice is then 0, and Update leaves the
        // field alone.
        c.choice = RowOfText(c, std::string(Clip(key)));
        c.text = std::string(Clip(key));
        B().PropertyChanged(*this, c.number, Prop::Choice, 0);
        break;
      case ControlKind::Sheet:
        c.choice = static_cast<int>(v.ToInteger());
        B().PropertyChanged(*this, c.number, Prop::Choice, 0);
        break;
      case ControlKind::Progress:
        B().PropertyChanged(*this, c.number, Prop::Value, 0);
        break;
      default:
        if (ShowsBoundText(c.kind)) {
          c.text = FormatPicture(v, c.picture);
          int len = static_cast<int>(c.text.size());
          // The start may stand one behind the last character: for a text of 5 it is at most 6,
          // and the end at most 5.
          if (c.selStart > len + 1) c.selStart = len + 1;
          if (c.selEnd > len) c.selEnd = len;
          B().PropertyChanged(*this, c.number, Prop::Text, 0);
        }
        break;
    }
  }
}

// Writes back the entry kinds, through their picture in reverse, and the drop lists; 0 means every
// such control. Other kinds are passed over.
void Window::Update(Control which) {
  Impl& d = *d_;
  for (auto& cp : d.controls) {
    ControlState& c = *cp;
    if (which != 0 && c.number != which) continue;
    if (!c.use) continue;
    if (IsEntryLike(c.kind)) {
      c.use->Set(DeformatPicture(c.text, c.picture, c.use->Type()));
      c.shown = false;  // the next display shows the value through its picture again
      c.modified = false;
    } else if (c.kind == ControlKind::DropList) {
      // With no row chosen the field keeps its value, so one that is missing from the list is not
      // lost.
      if (c.choice > 0 && c.source) c.use->Set(c.source->Cell(c.choice, c.sourceColumn));
    }
  }
}

// Shows the new value at once, whatever was shown before. An empty binding leaves the present text
// standing.
void Window::Bind(Control c, Use use) {
  ControlState* cs = d_->Find(c);
  if (!cs) return;
  cs->use = std::move(use);
  cs->shown = false;
  Display(c, true);
}

// ---------------------------------------------------------------------------------------------
// Properties

namespace {

// The flags of the ancestors count as well, so unhiding a control does not show it while its
// parent is hidden.
bool HiddenChain(const Window::Impl& d, const ControlState* c) {
  for (; c; c = c->parent ? d.Find(c->parent) : nullptr)
    if (c->hide) return true;
  return false;
}

bool DisabledChain(const Window::Impl& d, const ControlState* c) {
  for (; c; c = c->parent ? d.Find(c->parent) : nullptr)
    if (c->disable) return true;
  return false;
}

// Counts from 1, to be compared with the sheet's choice.
int TabIndex(const Window::Impl& d, const ControlState& tab) {
  int n = 0;
  for (auto& x : d.controls)
    if (x->parent == tab.parent && x->kind == ControlKind::Tab) {
      ++n;
      if (x.get() == &tab) return n;
    }
  return 0;
}

// A tab that is not in front hides what lies on it. The tab asked about is itself exempt (p != c),
// so one at the back still counts as visible.
bool VisibleChain(const Window::Impl& d, const ControlState* c) {
  if (HiddenChain(d, c)) return false;
  for (const ControlState* p = c; p && p->parent; p = d.Find(p->parent)) {
    const ControlState* parent = d.Find(p->parent);
    if (parent && p->kind == ControlKind::Tab && parent->kind == ControlKind::Sheet && p != c &&
        parent->choice != TabIndex(d, *p))
      return false;
  }
  return true;
}

Value CheckState(const ControlState& c) {
  return c.use ? c.use->Get() : c.own;
}

}  // namespace

// Control 0 is the window itself. An unknown control or property gives a default Value and no
// error. Positions and sizes are kept in dialog units and converted here while Pixels is on.
Value Window::Get(Control c, Prop p, int index) const {
  const Impl& d = *d_;
  // Four horizontal units make units.x pixels, and eight vertical ones make units.y: with units.x
  // at 6, a width of 40 reads as 60 pixels. The result is rounded to a whole number in either
  // unit.
  auto du = [&](double v, bool horizontal) -> Value {
    if (!d.pixels) return Value(static_cast<std::int64_t>(std::lround(v)));
    double px = v * (horizontal ? d.units.x : d.units.y) / (horizontal ? 4.0 : 8.0);
    return Value(static_cast<std::int64_t>(std::lround(px)));
  };
  if (c == 0) {
    switch (p) {
      case Prop::Text: return Value(d.title);
      case Prop::Icon: return Value(d.icon);
      case Prop::Help: return Value(d.help);
      case Prop::Xpos: return du(d.x, true);
      case Prop::Ypos: return du(d.y, false);
      case Prop::Width: return du(d.w, true);
      case Prop::Height: return du(d.h, false);
      case Prop::Hide: return Value(d.hidden ? 1 : 0);
      case Prop::Visible: return Value(d.hidden || d.iconized ? 0 : 1);
      case Prop::Enabled: return Value(1);
      case Prop::Iconize: return Value(d.iconized ? 1 : 0);
      case Prop::Maximize: return Value(d.maximized ? 1 : 0);
      case Prop::Pixels: return Value(d.pixels ? 1 : 0);
      case Prop::Timer: return Value(d.timer);
      case Prop::MinWidth: return du(d.minW, true);
      case Prop::MinHeight: return du(d.minH, false);
      case Prop::StatusText:
        return index >= 1 && index <= static_cast<int>(d.status.size()) ? Value(d.status[static_cast<std::size_t>(index - 1)]) : Value("");
      case Prop::StatusZones: return Value(static_cast<int>(d.status.size()));
      case Prop::AutoDisplay: return Value(d.autoDisplay ? 1 : 0);
      case Prop::ImmediateMoves: return Value(d.immediateMoves ? 1 : 0);
      case Prop::Opened: return Value(d.opened ? 1 : 0);
      case Prop::AcceptAll: return Value(d.acceptingAll ? 1 : 0);
      case Prop::Active: return Value(IsActive() ? 1 : 0);
      case Prop::Thread: return Value(d.thread);
      case Prop::FirstControl: return Value(d.firstControl);
      case Prop::Focus: return Value(d.focus);
      case Prop::MouseX: return du(d.mouseX, true);
      case Prop::MouseY: return du(d.mouseY, false);
      case Prop::Handle: return Value(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(NativeHandle())));
      case Prop::FontName: return Value(d.decl.fontName);
      case Prop::FontSize: return Value(d.decl.fontSize);
      case Prop::VScroll: return Value(d.vscroll ? 1 : 0);
      case Prop::HScroll: return Value(d.hscroll ? 1 : 0);
      default: return Value();
    }
  }
  const ControlState* cs = d.Find(c);
  if (!cs) return Value();
  switch (p) {
    case Prop::Kind: return Value(static_cast<int>(cs->kind));
    case Prop::Parent: return Value(cs->parent);
    case Prop::Text: return Value(cs->text);
    case Prop::Picture: return Value(cs->picture);
    case Prop::Tip: return Value(cs->tip);
    case Prop::Msg: return Value(cs->msg);
    case Prop::Icon: return Value(cs->icon);
    case Prop::Xpos: return du(cs->x, true);
    case Prop::Ypos: return du(cs->y, false);
    case Prop::Width:
    case Prop::Height: {
      const bool horizontal = p == Prop::Width;
      const double size = horizontal ? cs->w : cs->h;
      if (cs->kind == ControlKind::Image && size <= 0) {
        // An image without a size of its own shows the picture at its natural size (pixels).
        ImageSize natural = ReadImageSize(cs->image);
        const int px = horizontal ? natural.width : natural.height;
        if (d.pixels) return Value(px);
        // The picture's size is in pixels, so the conversion runs the other way here: 90 pixels
        // with units.x at 6 give 60 units.
        return Value(static_cast<std::int64_t>(std::lround(px * (horizontal ? 4.0 : 8.0) / (horizontal ? d.units.x : d.units.y))));
      }
      return du(size, horizontal);
    }
    // Hide and Disable give the control's own flag; Visible and Enabled take its ancestors into
    // account.
    case Prop::Hide: return Value(cs->hide ? 1 : 0);
    case Prop::Disable: return Value(cs->disable ? 1 : 0);
    case Prop::Visible: return Value(VisibleChain(d, cs) ? 1 : 0);
    case Prop::Enabled: return Value(DisabledChain(d, cs) ? 0 : 1);
    case Prop::Default: return Value(cs->isDefault ? 1 : 0);
    case Prop::Flat: return Value(cs->flat ? 1 : 0);
    case Prop::Skip: return Value(cs->skip ? 1 : 0);
    case Prop::Required: return Value(cs->required ? 1 : 0);
    case Prop::Immediate: return Value(cs->immediate ? 1 : 0);
    case Prop::Password: return Value(cs->password ? 1 : 0);
    case Prop::ReadOnly: return Value(cs->readOnly ? 1 : 0);
    case Prop::AutoDisplay: return Value(cs->autoDisplay ? 1 : 0);
    case Prop::Key: return Value(cs->key);
    case Prop::Std: return Value(static_cast<int>(cs->std));
    case Prop::FontName: return Value(cs->fontName);
    case Prop::FontSize: return Value(cs->fontSize);
    case Prop::FontStyle: return Value(cs->fontStyle);
    case Prop::FontColor: return Value(cs->fontColor);
    case Prop::Color: return index >= 0 && index < 4 ? Value(cs->colors[index]) : Value(ColorNone);
    case Prop::Use: return Value(cs->use ? cs->use->Name() : std::string());
    case Prop::UseValue:
      if (cs->use) return cs->use->Get();
      if (cs->kind == ControlKind::Check || cs->kind == ControlKind::Progress) return cs->own;
      if (cs->kind == ControlKind::Option) return cs->own;
      return Value(cs->text);
    // A check answers 1 or 0 by comparing its state with its true value: with Y and N as its
    // values, a field holding Y reads as 1 here and as Y through UseValue.
    case Prop::Value:
      if (cs->kind == ControlKind::Progress) return cs->use ? cs->use->Get() : cs->own;
      if (cs->kind == ControlKind::Check) return Value(SameText(CheckState(*cs).ToText(), cs->trueValue) ? 1 : 0);
      return Value(cs->trueValue);
    case Prop::FalseValue: return Value(cs->falseValue);
    case Prop::Choice: return Value(cs->choice);
    case Prop::Items: {
      if (cs->kind == ControlKind::List || cs->kind == ControlKind::DropList || cs->kind == ControlKind::Combo)
        return Value(Rows(*cs));
      // A sheet counts its tabs; any other kind that is no list counts the radios in it.
      int n = 0;
      ControlKind childKind = cs->kind == ControlKind::Sheet ? ControlKind::Tab : ControlKind::Radio;
      for (auto& x : d.controls) n += (x->parent == c && x->kind == childKind);
      return Value(n);
    }
    // The index counts from 1 in declaration order, and past the last child the answer is 0, which
    // can end a loop over them. For a sheet only the tabs count.
    case Prop::Child: {
      int n = 0;
      for (auto& x : d.controls) {
        if (x->parent != c) continue;
        if (cs->kind == ControlKind::Sheet && x->kind != ControlKind::Tab) continue;
        if (++n == index) return Value(x->number);
      }
      return Value(0);
    }
    case Prop::SelStart: return Value(cs->selStart);
    case Prop::SelEnd: return Value(cs->selEnd);
    case Prop::RangeLow: return Value(cs->rangeLow);
    case Prop::RangeHigh: return Value(cs->rangeHigh);
    case Prop::Step: return Value(cs->step);
    case Prop::Wizard: return Value(cs->wizard ? 1 : 0);
    case Prop::LineWidth: return Value(cs->lineWidth);
    case Prop::VScroll: return Value(cs->vscroll ? 1 : 0);
    case Prop::HScroll: return Value(cs->hscroll ? 1 : 0);
    case Prop::Image: return Value(cs->image);
    case Prop::NaturalWidth:
    case Prop::NaturalHeight: {
      ImageSize size = ReadImageSize(cs->image);
      return Value(p == Prop::NaturalWidth ? size.width : size.height);
    }
    case Prop::Heading:
      return index >= 1 && index <= static_cast<int>(cs->columns.size())
                 ? Value(cs->columns[static_cast<std::size_t>(index - 1)].heading)
                 : Value("");
    case Prop::Handle: return Value(0);
    case Prop::Thumb: return Value(cs->thumb);
    case Prop::DragId: return Value(cs->dragId);
    case Prop::DropId: return Value(cs->dropId);
    case Prop::DropFrom: return Value(cs->dropFrom);
    case Prop::DropRow: return Value(cs->dropRow);
    default: return Value();
  }
}

// Changes the state and then reports it to the backend. An unknown property or an index out of
// range returns before that, so the backend hears nothing. Set queues no event for the procedure
// itself.
void Window::Set(Control c, Prop p, const Value& v, int index) {
  Impl& d = *d_;
  // The reverse of the conversion in Get, with no rounding here: with units.x at 6, 60 pixels
  // become 40 units.
  auto toDu = [&](const Value& x, bool horizontal) -> double {
    double n = x.ToReal();
    if (!d.pixels) return n;
    return n * (horizontal ? 4.0 : 8.0) / (horizontal ? d.units.x : d.units.y);
  };
  // The text "0" switches a flag off, as the number does.
  auto flag = [&](bool& field) { field = v.IsTrue() && v.ToText() != "0"; };
  if (c == 0) {
    switch (p) {
      case Prop::Text: d.title = v.ToText(); break;
      case Prop::Icon: d.icon = v.ToText(); break;
      case Prop::Help: d.help = v.ToText(); break;
      case Prop::Xpos: d.x = toDu(v, true); break;
      case Prop::Ypos: d.y = toDu(v, false); break;
      case Prop::Width: d.w = toDu(v, true); break;
      case Prop::Height: d.h = toDu(v, false); break;
      case Prop::Hide: flag(d.hidden); break;
      case Prop::Iconize: flag(d.iconized); break;
      case Prop::Maximize: flag(d.maximized); break;
      case Prop::Pixels: flag(d.pixels); break;
      case Prop::Timer:
        // Setting the timer starts a full interval from now, even if the value is unchanged. Zero
        // or less switches it off.
        d.timer = static_cast<int>(std::max<std::int64_t>(0, v.ToInteger()));
        d.lastTimer = CurrentClock().Ticks();
        break;
      case Prop::MinWidth: d.minW = static_cast<int>(std::lround(toDu(v, true))); break;
      case Prop::MinHeight: d.minH = static_cast<int>(std::lround(toDu(v, false))); break;
      case Prop::StatusText:
        if (index < 1) return;
        // A zone past the last is added together with those before it: setting zone 4 of a window
        // with 2 leaves it with 4, the third one empty.
        if (static_cast<std::size_t>(index) > d.status.size()) d.status.resize(static_cast<std::size_t>(index));
        d.status[static_cast<std::size_t>(index - 1)] = v.ToText();
        break;
      case Prop::AutoDisplay: flag(d.autoDisplay); break;
      case Prop::ImmediateMoves: flag(d.immediateMoves); break;
      case Prop::VScroll: flag(d.vscroll); break;
      case Prop::HScroll: flag(d.hscroll); break;
      case Prop::FirstControl: d.firstControl = static_cast<Control>(v.ToInteger()); break;
      default: return;
    }
    B().PropertyChanged(*this, 0, p, index);
    return;
  }
  ControlState* cs = d.Find(c);
  if (!cs) return;
  switch (p) {
    case Prop::Text:
      cs->text = v.ToText();
      if (IsEntryLike(cs->kind)) {
        // Counts as an edit and does not reach the bound field, which is written by Update.
        cs->modified = true;
        int len = static_cast<int>(cs->text.size());
        cs->selStart = std::min(cs->selStart, len + 1);
        cs->selEnd = std::min(cs->selEnd, len);
      }
      break;
    // The old text stands until the next Display; clearing shown makes that one format the value
    // again although it has not changed.
    case Prop::Picture: cs->picture = v.ToText(); cs->shown = false; break;
    case Prop::Tip: cs->tip = v.ToText(); break;
    case Prop::Msg: cs->msg = v.ToText(); break;
    case Prop::Icon: cs->icon = v.ToText(); break;
    case Prop::Xpos: cs->x = toDu(v, true); break;
    case Prop::Ypos: cs->y = toDu(v, false); break;
    case Prop::Width: cs->w = toDu(v, true); break;
    case Prop::Height: cs->h = toDu(v, false); break;
    case Prop::Hide: flag(cs->hide); break;
    case Prop::Disable: flag(cs->disable); break;
    case Prop::Default:
      flag(cs->isDefault);
      // The backend hears of a button losing the mark before it hears of the one that gained it.
      if (cs->isDefault)  // one default button per window
        for (auto& x : d.controls)
          if (x.get() != cs && x->isDefault) {
            x->isDefault = false;
            B().PropertyChanged(*this, x->number, Prop::Default, 0);
          }
      break;
    case Prop::Flat: flag(cs->flat); break;
    case Prop::Skip: flag(cs->skip); break;
    case Prop::Required: flag(cs->required); break;
    case Prop::Immediate: flag(cs->immediate); break;
    case Prop::Password: flag(cs->password); break;
    case Prop::ReadOnly: flag(cs->readOnly); break;
    case Prop::AutoDisplay: flag(cs->autoDisplay); break;
    case Prop::Key: cs->key = static_cast<int>(v.ToInteger()); break;
    case Prop::Std: cs->std = static_cast<StdAction>(v.ToInteger()); break;
    case Prop::FontName: cs->fontName = v.ToText(); break;
    case Prop::FontSize: cs->fontSize = static_cast<int>(v.ToInteger()); break;
    case Prop::FontStyle: cs->fontStyle = static_cast<int>(v.ToInteger()); break;
    case Prop::FontColor: cs->fontColor = static_cast<int>(v.ToInteger()); break;
    case Prop::Color:
      if (index < 0 || index > 3) return;
      cs->colors[index] = static_cast<int>(v.ToInteger());
      break;
    case Prop::UseValue:
      if (cs->use) {
        // The field is written first and then read back, so an entry shows what the field kept of
        // the value.
        cs->use->Set(v);
        Display(c, true);
        return;
      }
      if (cs->kind == ControlKind::Check || cs->kind == ControlKind::Progress || cs->kind == ControlKind::Option) {
        cs->own = v;
        // The backend is to hear of the property that changed, Value here and Text below, and not
        // of UseValue.
        p = Prop::Value;
      } else {
        cs->text = v.ToText();
        p = Prop::Text;
      }
      break;
    case Prop::Value:
      if (cs->kind == ControlKind::Progress) {
        if (cs->use) cs->use->Set(v);
        else cs->own = v;
      } else if (cs->kind == ControlKind::Check) {
        // What is stored is the control's true or false value and not 1 or 0, since Get compares
        // the state with the true value.
        Value state(v.IsTrue() && v.ToText() != "0" ? cs->trueValue : cs->falseValue);
        if (cs->use) cs->use->Set(state);
        else cs->own = state;
      } else {
        cs->trueValue = v.ToText();
      }
      break;
    case Prop::FalseValue: cs->falseValue = v.ToText(); break;
    case Prop::Choice: {
      int n = static_cast<int>(v.ToInteger());
      // A negative number becomes 0, no choice. The text of a drop list follows only for a row
      // that exists, and the bound field waits for Update.
      cs->choice = std::max(0, n);
      if (cs->kind == ControlKind::DropList && cs->source && n >= 1 && n <= cs->source->Rows())
        cs->text = cs->source->Cell(n, cs->sourceColumn).ToText();
      break;
    }
    // Characters count from 1 and both ends are included, so a start of 1 with an end of 0 selects
    // nothing.
    case Prop::SelStart: cs->selStart = std::max(1, static_cast<int>(v.ToInteger())); break;
    case Prop::SelEnd: cs->selEnd = std::max(0, static_cast<int>(v.ToInteger())); break;
    case Prop::RangeLow: cs->rangeLow = static_cast<int>(v.ToInteger()); break;
    case Prop::RangeHigh: cs->rangeHigh = static_cast<int>(v.ToInteger()); break;
    case Prop::Step: cs->step = static_cast<int>(v.ToInteger()); break;
    case Prop::Wizard: flag(cs->wizard); break;
    case Prop::LineWidth: cs->lineWidth = static_cast<int>(v.ToInteger()); break;
    case Prop::VScroll: flag(cs->vscroll); break;
    case Prop::HScroll: flag(cs->hscroll); break;
    case Prop::Image: cs->image = v.ToText(); break;
    case Prop::Heading:
      if (index < 1 || index > static_cast<int>(cs->columns.size())) return;
      cs->columns[static_cast<std::size_t>(index - 1)].heading = v.ToText();
      break;
    case Prop::Thumb: cs->thumb = static_cast<int>(std::clamp<std::int64_t>(v.ToInteger(), 1, 100)); break;
    case Prop::DragId: cs->dragId = v.ToText(); break;
    case Prop::DropId: cs->dropId = v.ToText(); break;
    default: return;
  }
  B().PropertyChanged(*this, c, p, index);
}

std::string Window::Text(Control c) const { return Get(c, Prop::Text).ToText(); }
void Window::SetText(Control c, std::string_view text) { Set(c, Prop::Text, std::string(text)); }

namespace {
// The bounds may come in either order, and numbers without a control are passed over. The numbers
// are gathered first, so f does not run inside a loop over byNumber.
template <typename F>
void ForRange(const Window::Impl& d, Control first, Control last, F f) {
  if (first > last) std::swap(first, last);
  std::vector<Control> numbers;
  for (auto& [n, c] : d.byNumber)
    if (n >= first && n <= last) numbers.push_back(n);
  for (Control n : numbers) f(n);
}
}  // namespace

void Window::Hide(Control first, Control last) { ForRange(*d_, first, last, [&](Control n) { Hide(n); }); }
void Window::Unhide(Control first, Control last) { ForRange(*d_, first, last, [&](Control n) { Unhide(n); }); }
void Window::Enable(Control first, Control last) { ForRange(*d_, first, last, [&](Control n) { Enable(n); }); }
void Window::Disable(Control first, Control last) { ForRange(*d_, first, last, [&](Control n) { Disable(n); }); }

// Reads through Get, so the unit follows the window's Pixels setting and 0 gives the window's own
// rectangle.
Rect Window::GetRect(Control c) const {
  return Rect{static_cast<int>(Get(c, Prop::Xpos).ToInteger()), static_cast<int>(Get(c, Prop::Ypos).ToInteger()),
              static_cast<int>(Get(c, Prop::Width).ToInteger()), static_cast<int>(Get(c, Prop::Height).ToInteger())};
}

// Makes four separate changes, so the backend hears of the new position while the size is still
// the old one.
void Window::SetRect(Control c, Rect r) {
  Set(c, Prop::Xpos, r.x);
  Set(c, Prop::Ypos, r.y);
  Set(c, Prop::Width, r.width);
  Set(c, Prop::Height, r.height);
}

// Answers in dialog units whatever Pixels says, and gives sizes as they are kept: an image without
// one does not get its natural size here as it does from Get.
Rect Window::UnitsRect(Control c) const {
  const Impl& d = *d_;
  auto r = [](double v) { return static_cast<int>(std::lround(v)); };
  if (c == 0) return Rect{r(d.x), r(d.y), r(d.w), r(d.h)};
  const ControlState* cs = d.Find(c);
  return cs ? Rect{r(cs->x), r(cs->y), r(cs->w), r(cs->h)} : Rect{};
}

void Window::SetUnitsRect(Control c, Rect r) {
  const bool pixels = d_->pixels;
  // Switched directly and not through Set, so the backend is not told of a change that lasts only
  // for this call.
  d_->pixels = false;
  SetRect(c, r);
  d_->pixels = pixels;
}

// ---------------------------------------------------------------------------------------------
// Lists

void Window::SetSource(Control c, ListSource* source, int column) {
  ControlState* cs = d_->Find(c);
  if (!cs) return;
  // Frees the rows that came with the declaration, so a pointer to them that Source gave earlier
  // is dead from here on. The new source is kept as a plain pointer: its owner must keep it alive
  // while the control uses it, or detach it with nullptr.
  cs->ownRows.reset();
  cs->source = source;
  cs->sourceColumn = std::max(1, column);
  RowsChanged(c);
}

ListSource* Window::Source(Control c) const {
  const ControlState* cs = d_->Find(c);
  return cs ? cs->source : nullptr;
}

// Must be called when the rows of a source change, as nothing here watches them. The choice of a
// list is kept within its rows: 5 becomes 3 when three are left, 0 becomes 1 once there are rows,
// and an empty list has 0.
void Window::RowsChanged(Control c) {
  ControlState* cs = d_->Find(c);
  if (!cs) return;
  int rows = Rows(*cs);
  if (cs->kind == ControlKind::List) {
    if (cs->choice > rows) cs->choice = rows;
    if (cs->choice == 0 && rows > 0) cs->choice = 1;
  } else if (cs->kind == ControlKind::DropList && cs->use) {
    // Looks the field's value up again, because its row number may have changed.
    cs->shown = false;
    Display(c, true);
  }
  B().RowsChanged(*this, c);
}

// A declared column puts the cell through its picture; any other column number gives the clipped
// text. A row outside the source gives an empty text.
std::string Window::CellText(Control list, int row, int column) const {
  const ControlState* cs = d_->Find(list);
  if (!cs || !cs->source || row < 1 || row > cs->source->Rows()) return {};
  Value v = cs->source->Cell(row, column);
  if (column >= 1 && column <= static_cast<int>(cs->columns.size()))
    return FormatPicture(v, cs->columns[static_cast<std::size_t>(column - 1)].picture);
  return std::string(Clip(v.ToText()));
}

const std::vector<ListColumn>& Window::Columns(Control list) const {
  // Shared by the calls for an unknown control, so that the reference returned stays valid. The
  // reference for a known one ends with the control.
  static const std::vector<ListColumn> none;
  const ControlState* cs = d_->Find(list);
  return cs ? cs->columns : none;
}

// ---------------------------------------------------------------------------------------------
// Controls

bool Window::Exists(Control c) const { return c == 0 || d_->Find(c) != nullptr; }

// An unknown number answers String too, so ask Exists first where that matters.
ControlKind Window::KindOf(Control c) const {
  const ControlState* cs = d_->Find(c);
  return cs ? cs->kind : ControlKind::String;
}

// Returns 0 when the parent does not exist or the number is taken. Number 0 asks for the next free
// one, and a higher number moves the count along: after 20 comes 21. The control starts hidden, so
// it can be placed and filled before Unhide shows it.
Control Window::Create(ControlKind kind, Control parent, Control number) {
  Impl& d = *d_;
  if (parent != 0 && !d.Find(parent)) return 0;
  if (number == 0) number = d.nextFree++;
  if (d.Find(number)) return 0;
  if (number >= d.nextFree) d.nextFree = number + 1;
  ControlDecl decl(kind, number);
  decl.hidden = true;
  if (kind == ControlKind::Radio) decl.trueValue = "";
  AddControl(d, decl, parent);
  B().ControlCreated(*this, number);
  return number;
}

// Removes a control together with what lies on it. The children's numbers are gathered first,
// because each nested call erases from d.controls.
void Window::Destroy(Control c) {
  Impl& d = *d_;
  if (!d.Find(c)) return;
  // Children first, newest first.
  std::vector<Control> children;
  for (auto& x : d.controls)
    if (x->parent == c && x->number != 0) children.push_back(x->number);
  for (auto it = children.rbegin(); it != children.rend(); ++it) Destroy(*it);
  // Told while the state still exists, so the backend can look the control up one last time.
  B().ControlDestroyed(*this, c);
  // The plain pointer in byNumber goes before the state it points to is freed.
  d.byNumber.erase(c);
  d.controls.erase(std::remove_if(d.controls.begin(), d.controls.end(),
                                  [c](const std::unique_ptr<ControlState>& x) { return x->number == c; }),
                   d.controls.end());
  // The focus is not passed on to another control; that takes a Select.
  if (d.focus == c) d.focus = 0;
  // Drops waiting events that would name a control that is gone. Input actions stay queued.
  for (auto* q : {&d.immediate, &d.acceptAll})
    q->erase(std::remove_if(q->begin(), q->end(), [c](const QueuedItem& i) { return !i.action && i.control == c && i.event != EventCompleted; }),
             q->end());
}

// 0 asks for the first control; the last one and an unknown number give 0. A loop that destroys
// controls must fetch the next number before the current control goes.
Control Window::NextControl(Control c) const {
  const Impl& d = *d_;
  bool take = (c == 0);
  for (auto& x : d.controls) {
    if (x->number == 0) continue;
    if (take) return x->number;
    if (x->number == c) take = true;
  }
  return 0;
}

std::vector<Control> Window::Controls() const {
  std::vector<Control> all;
  for (auto& x : d_->controls)
    if (x->number != 0) all.push_back(x->number);
  return all;
}

// ---------------------------------------------------------------------------------------------
// Keys, objects, the window

void Window::Alert(int keyCode) {
  // A key is listed once, so one Unalert removes it however often it was alerted.
  if (std::find(d_->alerts.begin(), d_->alerts.end(), keyCode) == d_->alerts.end()) d_->alerts.push_back(keyCode);
}
void Window::Alert(Control c, int keyCode) {
  if (c == 0) return Alert(keyCode);
  ControlState* cs = d_->Find(c);
  if (cs && std::find(cs->alerts.begin(), cs->alerts.end(), keyCode) == cs->alerts.end()) cs->alerts.push_back(keyCode);
}
void Window::Unalert(int keyCode) {
  d_->alerts.erase(std::remove(d_->alerts.begin(), d_->alerts.end(), keyCode), d_->alerts.end());
}
void Window::Unalert(Control c, int keyCode) {
  if (c == 0) return Unalert(keyCode);
  if (ControlState* cs = d_->Find(c)) cs->alerts.erase(std::remove(cs->alerts.begin(), cs->alerts.end(), keyCode), cs->alerts.end());
}
// Looks in one list, the control's or, for 0, the window's. A key alerted on the window is not
// found by asking about a control.
bool Window::IsAlerted(Control c, int keyCode) const {
  const std::vector<int>* list = &d_->alerts;
  if (c != 0) {
    const ControlState* cs = d_->Find(c);
    if (!cs) return false;
    list = &cs->alerts;
  }
  return std::find(list->begin(), list->end(), keyCode) != list->end();
}

// Handlers are offered events in the order they were added, and adding one twice has no effect.
// The window keeps a plain pointer, so a handler must be removed before its object ends.
void Window::AddHandler(WindowHandler* handler) {
  if (std::find(d_->handlers.begin(), d_->handlers.end(), handler) == d_->handlers.end()) d_->handlers.push_back(handler);
}
void Window::RemoveHandler(WindowHandler* handler) {
  d_->handlers.erase(std::remove(d_->handlers.begin(), d_->handlers.end(), handler), d_->handlers.end());
}

int Window::ThreadNumber() const { return d_->thread; }
const WindowDecl& Window::Declaration() const { return d_->decl; }
// Means the top window of its own thread, which need not be the one the user works in.
bool Window::IsActive() const { return detail::ActiveWindowOf(d_->thread) == this; }
void* Window::NativeHandle() const { return B().NativeHandle(*const_cast<Window*>(this)); }

// The rectangle is kept in pixels as given, whatever Pixels says. The backend hears of it as a
// change of Handle with index 1.
void Window::SetEllipticRegion(Rect pixels) {
  d_->hasRegion = true;
  d_->region = pixels;
  B().PropertyChanged(*this, 0, Prop::Handle, 1);
}
bool Window::HasRegion() const { return d_->hasRegion; }
Rect Window::Region() const { return d_->region; }

}  // namespace rt
