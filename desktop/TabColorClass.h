#pragma once
// TabColorClass: one colour scheme for the tab in front of each sheet of a window and another for
// the tabs behind, optionally also for the controls lying on the tabs. A window makes one object
// when it starts (Init), calls Reset whenever the front tab may have changed (after opening, after
// a sheet's new selection) and releases it when it closes (Kill).
//
//   TabColorClass tabs;
//   tabs.Init(window, -1, -1, 0xA3A3A3, -1, 0, 1, 0);   // tabs behind in grey, wizards untouched
//   ... tabs.Reset();                                   // the sheet's tab changed
//   tabs.Kill();
//
// Colours are 0xBBGGRR; -1 (rt::ColorNone) is the control's standard colour. Painting sets the
// control's fill (Prop::Color, ColorFill) and text colour (Prop::FontColor) in the window model;
// the backend draws a sheet whose tabs carry colours itself, so no window-wide switch is needed.
// The lists are filled once: tabs or controls created after Init are not coloured.

#include <cstdint>
#include <vector>

#include "platform/ui/Window.h"

struct TabColorRow {
  rt::Control FEQ = 0;             // the tab, or the control on a tab
  rt::Control PARENTFEQ = 0;       // a tab's sheet; a control's tab
  rt::Control GRANDPARENTFEQ = 0;  // the sheet's parent; a control's sheet
};

class TabColorClass {
 public:
  std::vector<TabColorRow> TABQ;     // the tabs of the window, in control order
  std::vector<TabColorRow> CHILDQ;   // the controls lying directly on a tab (INCLCHILD only)
  std::int32_t SELTABCOL = rt::ColorNone;     // fill of the tab in front
  std::int32_t SELTEXTCOL = rt::ColorNone;    // text of the tab in front
  std::int32_t UNSELTABCOL = rt::ColorNone;   // fill of the tabs behind
  std::int32_t UNSELTEXTCOL = rt::ColorNone;  // text of the tabs behind
  std::int32_t BOLDSELECTED = 0;              // non-zero: the tab in front is bold
  std::int32_t NOWIZARD = 0;                  // non-zero: sheets in wizard mode are left alone
  std::int32_t INCLCHILD = 0;                 // non-zero: controls on a tab take its colours

  // Stores the settings and collects the window's tabs (and, with inclChild, the controls on them).
  void Init(rt::Window& window, std::int32_t selTabCol, std::int32_t selTextCol, std::int32_t unselTabCol,
            std::int32_t unselTextCol, std::int32_t boldSelected, std::int32_t noWizard, std::int32_t inclChild);
  // Paints every tab (and control) as in front or behind and redisplays the window. Does nothing
  // before Init or after Kill.
  void Reset();
  // Releases both lists; the window is not touched again. Safe when Init never ran.
  void Kill();

 private:
  void PaintSelected(rt::Control c);
  void PaintUnselected(rt::Control c);
  void Paint(rt::Control c, std::int32_t fill, std::int32_t text, bool bold);
  bool SkipsSheet(rt::Control sheet) const;
  bool IsFront(rt::Control tab, rt::Control sheet) const;

  rt::Window* window_ = nullptr;
};
