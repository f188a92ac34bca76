#pragma once
// WindowResizer: moves and sizes a window's controls when the window is sized. Each control keeps
// a rule for its horizontal and vertical position and for its width and height; controls without
// a rule of their own follow the resizer's default strategy. Reset takes the present geometry as
// the one the rules are measured from; Resize applies them (it runs on every sized event).
// It measures in the window's measure at Reset: a window that counts in pixels is resized to the
// pixel, so a panel framing a picture stays flush with it.

#include <map>

#include "platform/classlib/WindowController.h"

namespace rt {

enum class ResizeStrategy : int {
  Spread = 0,   // every control keeps its size and its distance to the nearer edge
  Resize,       // controls keep their distances to the edges they are nearer to, and stretch with the window
  Surface,      // positions and sizes grow in proportion to the window
};

enum class PositionRule : int { Default = 0, FixLeft, FixRight, FixCentre, FixNearest, FixTop = FixLeft, FixBottom = FixRight };
enum class SizeRule : int { Default = 0, Lock, Constant, Proportional };  // Constant: keep the distance to the far edge

class WindowResizer : public WindowComponent {
 public:
  WindowResizer() = default;
  ~WindowResizer() override;

  // `minWidth`, `minHeight`: the window's smallest size (dialog units, 0 for none).
  void Init(WindowController& controller, ResizeStrategy strategy = ResizeStrategy::Spread, int minWidth = 0,
            int minHeight = 0);
  void Kill();
  // A rule for one control (Default parts follow the strategy).
  void SetStrategy(Control c, PositionRule horizontal, PositionRule vertical, SizeRule width, SizeRule height);
  // Leaves a control alone.
  void Exclude(Control c);
  // Takes the window's present geometry (and every control's) as the starting point.
  using WindowComponent::Reset;
  void Reset();
  // Applies the rules to the window's present size.
  virtual void Resize();
  virtual void ResizeControls();

  int TakeEvent(Window& window) override;

 protected:
  Window* window_ = nullptr;

 private:
  struct Rule {
    PositionRule h = PositionRule::Default, v = PositionRule::Default;
    SizeRule w = SizeRule::Default, hgt = SizeRule::Default;
    bool excluded = false;
  };
  struct Origin {
    Rect rect;
  };
  class MeasureScope;
  void ApplyTo(Control c, const Rect& from);

  WindowController* controller_ = nullptr;
  ResizeStrategy strategy_ = ResizeStrategy::Spread;
  std::map<Control, Rule> rules_;
  std::map<Control, Rect> origins_;
  Rect windowOrigin_;
  bool pixels_ = false;
};

}  // namespace rt
