/*
 * Colours the tabs of a window's sheets, and on request the controls on them, according to which
 * tab is in front. Init records the tabs and controls with their parents; Reset then compares each
 * with its sheet's current choice and paints it as selected or unselected. The colours follow a
 * change of tab only when Reset is called again.
 */
#include "desktop/TabColorClass.h"

void TabColorClass::Init(rt::Window& window, std::int32_t selTabCol, std::int32_t selTextCol,
                         std::int32_t unselTabCol, std::int32_t unselTextCol, std::int32_t boldSelected,
                         std::int32_t noWizard, std::int32_t inclChild) {
  TABQ.clear();
  CHILDQ.clear();
  SELTABCOL = selTabCol;
  SELTEXTCOL = selTextCol;
  UNSELTABCOL = unselTabCol;
  UNSELTEXTCOL = unselTextCol;
  BOLDSELECTED = boldSelected;
  NOWIZARD = noWizard;
  INCLCHILD = inclChild;
  window_ = &window;
  for (rt::Control c = window.NextControl(0); c != 0; c = window.NextControl(c)) {
    const rt::Control parent = window.ParentOf(c);
    if (parent == 0) continue;
    // For a tab the parent is the sheet; for a control on a tab the sheet is the grandparent, so
    // Reset takes the sheet from a different field for each list.
    if (window.KindOf(c) == rt::ControlKind::Tab) TABQ.push_back({c, parent, window.ParentOf(parent)});
    if (INCLCHILD != 0 && window.KindOf(parent) == rt::ControlKind::Tab)
      CHILDQ.push_back({c, parent, window.ParentOf(parent)});
  }
}

void TabColorClass::Kill() {
  TABQ.clear();
  CHILDQ.clear();
  window_ = nullptr;
}

bool TabColorClass::SkipsSheet(rt::Control sheet) const {
  return NOWIZARD != 0 && window_->Get(sheet, rt::Prop::Wizard).IsTrue();
}

bool TabColorClass::IsFront(rt::Control tab, rt::Control sheet) const {
  // Choice gives a position in the sheet, which TabOf turns into the control to compare.
  return window_->TabOf(sheet, window_->Choice(sheet)) == tab;
}

void TabColorClass::Reset() {
  if (!window_) return;
  rt::Window& w = *window_;
  for (const TabColorRow& row : TABQ) {
    if (SkipsSheet(row.PARENTFEQ)) continue;
    if (IsFront(row.FEQ, row.PARENTFEQ)) PaintSelected(row.FEQ);
    else PaintUnselected(row.FEQ);
    w.Display(row.FEQ);
  }
  if (INCLCHILD != 0 && !CHILDQ.empty()) {
    // The controls on the tabs take the tabs' colours but never their weight.
    const std::int32_t bold = BOLDSELECTED;
    // Paint reads this member, so it is set to 0 for the loop and restored afterwards.
    BOLDSELECTED = 0;
    for (const TabColorRow& row : CHILDQ) {
      if (SkipsSheet(row.GRANDPARENTFEQ)) continue;
      if (IsFront(row.PARENTFEQ, row.GRANDPARENTFEQ)) PaintSelected(row.FEQ);
      else PaintUnselected(row.FEQ);
    }
    BOLDSELECTED = bold;
  }
  w.Display();
}

void TabColorClass::PaintSelected(rt::Control c) { Paint(c, SELTABCOL, SELTEXTCOL, true); }
void TabColorClass::PaintUnselected(rt::Control c) { Paint(c, UNSELTABCOL, UNSELTEXTCOL, false); }

void TabColorClass::Paint(rt::Control c, std::int32_t fill, std::int32_t text, bool bold) {
  rt::Window& w = *window_;
  // A colour is set only when it changes: every change of a tab redraws its whole sheet.
  if (w.Get(c, rt::Prop::Color, rt::ColorFill).ToInteger() != fill) w.Set(c, rt::Prop::Color, fill, rt::ColorFill);
  if (w.Get(c, rt::Prop::FontColor).ToInteger() != text) w.Set(c, rt::Prop::FontColor, text);
  // With bolding off, the font style and text stay untouched.
  if (BOLDSELECTED == 0) return;
  const int style = static_cast<int>(w.Get(c, rt::Prop::FontStyle).ToInteger());
  // Only a style of exactly FontBold is reset on an unselected tab; other styles are kept.
  if (bold) w.Set(c, rt::Prop::FontStyle, rt::FontBold);
  else if (style == rt::FontBold) w.Set(c, rt::Prop::FontStyle, rt::FontNormal);
  // Setting the text again makes the control draw itself with its new weight.
  w.SetText(c, w.Text(c));
}
