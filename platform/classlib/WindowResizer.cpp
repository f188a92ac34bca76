/*
 * Moves and sizes a window's controls by always starting from the geometry recorded at the last
 * Reset, never from where the previous resize left them. Init joins the controller's components
 * and records that geometry; from then on a sized event arrives in TakeEvent and runs through
 * Resize and ResizeControls to ApplyTo, which works out one control's rectangle. Since every pass
 * begins at the same origins, rounding does not build up and returning to the recorded size
 * restores the recorded layout. Code that moves controls itself must call Reset afterwards, or the
 * next sized event undoes the move.
 */
#include "platform/classlib/WindowResizer.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// Controls that fill an area: under the Resize strategy they stretch with the window.
bool FillsArea(ControlKind k) {
  switch (k) {
    case ControlKind::List:
    case ControlKind::Sheet:
    case ControlKind::Text:
    case ControlKind::Panel:
    case ControlKind::Group:
    case ControlKind::Box:
    case ControlKind::Image: return true;
    default: return false;
  }
}

// Controls that have no place of their own in the client area.
bool Placed(ControlKind k) {
  return k != ControlKind::Menu && k != ControlKind::Item && k != ControlKind::Toolbar && k != ControlKind::Tab;
}

// Works on one axis, so the same code serves x with widths and y with heights. FixNearest compares
// the control's middle with the window's: with a window going from 300 to 400, a control at 200 of
// size 50 has its middle at 225, past 150, so it moves to 300, while one at 20 stays.
int Position(PositionRule rule, int origin, int size, int windowFrom, int windowTo) {
  switch (rule) {
    case PositionRule::FixRight: return origin + (windowTo - windowFrom);
    case PositionRule::FixCentre:
      return windowFrom > 0 ? static_cast<int>(std::lround(static_cast<double>(origin) * windowTo / windowFrom)) : origin;
    case PositionRule::FixNearest:
      return origin + size / 2 < windowFrom / 2 ? origin : origin + (windowTo - windowFrom);
    default: return origin;
  }
}

// For a window going from 300 to 400, a size of 100 becomes 200 under Constant and 133 under
// Proportional. Constant stops at 0 because a window that shrinks by more than the control's size
// would give a negative one.
int Size(SizeRule rule, int origin, int windowFrom, int windowTo) {
  switch (rule) {
    case SizeRule::Constant: return std::max(0, origin + (windowTo - windowFrom));
    case SizeRule::Proportional:
      return windowFrom > 0 ? static_cast<int>(std::lround(static_cast<double>(origin) * windowTo / windowFrom)) : origin;
    default: return origin;
  }
}

}  // namespace

// Reads or writes in the measure the window had at Reset, whatever measure it counts in now.
class WindowResizer::MeasureScope {
 public:
  MeasureScope(Window& w, bool pixels) : w_(w), was_(w.Get(0, Prop::Pixels).IsTrue()) {
    if (was_ != pixels) w_.Set(0, Prop::Pixels, pixels ? 1 : 0);
    changed_ = was_ != pixels;
  }
  // Restores the window's measure on every way out of the scope, and only if the constructor
  // switched it.
  ~MeasureScope() {
    if (changed_) w_.Set(0, Prop::Pixels, was_ ? 1 : 0);
  }
  MeasureScope(const MeasureScope&) = delete;
  MeasureScope& operator=(const MeasureScope&) = delete;

 private:
  Window& w_;
  bool was_;
  bool changed_ = false;
};

WindowResizer::~WindowResizer() { Kill(); }

void WindowResizer::Init(WindowController& controller, ResizeStrategy strategy, int minWidth, int minHeight) {
  controller_ = &controller;
  strategy_ = strategy;
  window_ = controller.WindowPtr();
  controller.AddItem(this);
  if (window_) {
    if (minWidth > 0) window_->Set(0, Prop::MinWidth, minWidth);
    if (minHeight > 0) window_->Set(0, Prop::MinHeight, minHeight);
  }
  Reset();
}

// The controller holds a plain pointer to this object, so it has to be removed before the object
// goes. The controller must still exist at that moment; a second call finds no controller and only
// clears empty state.
void WindowResizer::Kill() {
  if (controller_) controller_->RemoveItem(this);
  controller_ = nullptr;
  window_ = nullptr;
  rules_.clear();
  origins_.clear();
}

void WindowResizer::SetStrategy(Control c, PositionRule horizontal, PositionRule vertical, SizeRule width,
                                SizeRule height) {
  Rule& r = rules_[c];
  r.h = horizontal;
  r.v = vertical;
  r.w = width;
  r.hgt = height;
}

void WindowResizer::Exclude(Control c) { rules_[c].excluded = true; }

void WindowResizer::Reset() {
  // Init may run before the window is open; a later Reset then picks the window up from the
  // controller.
  if (!window_ && controller_) window_ = controller_->WindowPtr();
  if (!window_) return;
  pixels_ = window_->Get(0, Prop::Pixels).IsTrue();
  windowOrigin_ = window_->GetRect(0);
  origins_.clear();
  for (Control c : window_->Controls()) origins_[c] = window_->GetRect(c);
}

void WindowResizer::Resize() { ResizeControls(); }

void WindowResizer::ResizeControls() {
  if (!window_) return;
  MeasureScope measure(*window_, pixels_);
  for (const auto& [c, from] : origins_) {
    if (!window_->Exists(c) || !Placed(window_->KindOf(c))) continue;
    auto rule = rules_.find(c);
    if (rule != rules_.end() && rule->second.excluded) continue;
    ApplyTo(c, from);
  }
}

void WindowResizer::ApplyTo(Control c, const Rect& from) {
  Rule r = rules_.count(c) ? rules_[c] : Rule{};
  const bool fills = FillsArea(window_->KindOf(c));
  if (r.h == PositionRule::Default || r.v == PositionRule::Default || r.w == SizeRule::Default ||
      r.hgt == SizeRule::Default) {
    // One default serves both axes, since FixTop and FixBottom are the same values as FixLeft and
    // FixRight. Only the parts left at Default take it, so a control can fix its width and still
    // follow the strategy for the rest.
    PositionRule p = PositionRule::FixNearest;
    SizeRule s = SizeRule::Lock;
    switch (strategy_) {
      case ResizeStrategy::Spread: break;
      case ResizeStrategy::Resize:
        if (fills) {
          p = PositionRule::FixLeft;
          s = SizeRule::Constant;
        }
        break;
      case ResizeStrategy::Surface:
        p = PositionRule::FixCentre;
        s = SizeRule::Proportional;
        break;
    }
    if (r.h == PositionRule::Default) r.h = p;
    if (r.v == PositionRule::Default) r.v = p;
    if (r.w == SizeRule::Default) r.w = s;
    if (r.hgt == SizeRule::Default) r.hgt = s;
  }
  Rect now = window_->GetRect(0);
  const int minW = static_cast<int>(window_->Get(0, Prop::MinWidth).ToInteger());
  const int minH = static_cast<int>(window_->Get(0, Prop::MinHeight).ToInteger());
  // Below the minimum size the controls are laid out as if the window still had it, so they stop
  // closing up on each other.
  const int W = std::max(now.width, minW), H = std::max(now.height, minH);
  Rect to;
  to.width = Size(r.w, from.width, windowOrigin_.width, W);
  to.height = Size(r.hgt, from.height, windowOrigin_.height, H);
  to.x = Position(r.h, from.x, from.width, windowOrigin_.width, W);
  to.y = Position(r.v, from.y, from.height, windowOrigin_.height, H);
  window_->SetRect(c, to);
}

int WindowResizer::TakeEvent(Window& window) {
  // Field 0 is the window itself. The result stays LevelBenign so that the other components and
  // the controller see the event too.
  if (window.Event() == EventSized && window.Field() == 0) {
    if (window_ == nullptr) window_ = &window;
    Resize();
  }
  return LevelBenign;
}

}  // namespace rt
