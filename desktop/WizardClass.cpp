/*
 * Runs a sheet as a wizard, one tab per page, and keeps its Back, Next and OK buttons in step with
 * the page. Init must come first, as it stores the window and controls the rest works on.
 * OnAccepted then moves CURTABNUM through GoNext or GoBack, calls the matching hook and ends with
 * Reset. Pages may be hidden or shown at run time, so MINTAB and MAXTAB are found again before
 * each step.
 */
#include "desktop/WizardClass.h"

#include <algorithm>

int WizardClass::PageCount() const {
  return window_ ? static_cast<int>(window_->Get(SHEETFEQ, rt::Prop::Items).ToInteger()) : 0;
}

bool WizardClass::PageHidden(int page) const {
  rt::Control tab = window_->TabOf(SHEETFEQ, page);
  // A page number without a tab counts as hidden, so no step stops on it.
  return tab == 0 || window_->Get(tab, rt::Prop::Hide).IsTrue();
}

// The first and last pages that may be shown. With every page hidden the limits stay the whole
// sheet, so the wizard still has somewhere to stand.
void WizardClass::FindPageLimits() {
  const int pages = PageCount();
  MINTAB = 1;
  MAXTAB = pages;
  if (!SKIPHIDDEN) return;
  // With five pages, of which 1 and 5 are hidden, the two loops give the limits 2 and 4.
  for (int page = 1; page <= pages; ++page) {
    if (!PageHidden(page)) {
      MINTAB = page;
      break;
    }
  }
  for (int page = pages; page >= 1; --page) {
    if (!PageHidden(page)) {
      MAXTAB = page;
      break;
    }
  }
}

void WizardClass::Clamp() {
  // std::clamp requires ordered limits. A sheet without tabs gives 1 and 0, and CURTABNUM then
  // stays as it is.
  if (MINTAB <= MAXTAB) CURTABNUM = std::clamp(CURTABNUM, MINTAB, MAXTAB);
}

void WizardClass::Init(rt::Window& window, rt::Control sheet, rt::Control back, rt::Control next, rt::Control ok,
                       rt::Control cancel, int skipHidden, int okBesideNext, int validateOnNext, int active) {
  window_ = &window;
  SHEETFEQ = sheet;
  BACKFEQ = back;
  NEXTFEQ = next;
  OKFEQ = ok;
  CANCELFEQ = cancel;
  SKIPHIDDEN = skipHidden != 0;
  COEXISTOKNEXT = okBesideNext != 0;
  VALIDATEONNEXT = validateOnNext != 0;
  FindPageLimits();
  CURTABNUM = MINTAB;
  WIZARDACTIVE = active == 1;
  if (WIZARDACTIVE) {
    window.Set(SHEETFEQ, rt::Prop::Wizard, 1);
    if (COEXISTOKNEXT) {
      // OK takes the place of Next, since only one of the two is visible at a time in this mode.
      window.Set(OKFEQ, rt::Prop::Xpos, window.Get(NEXTFEQ, rt::Prop::Xpos));
      window.Hide(OKFEQ);
      window.Unhide(NEXTFEQ);
    }
  } else {
    window.Set(SHEETFEQ, rt::Prop::Wizard, 0);
    window.Unhide(OKFEQ);
    window.Hide(BACKFEQ);
    window.Hide(NEXTFEQ);
  }
  Reset();
}

void WizardClass::GoNext() {
  if (!window_) return;
  if (VALIDATEONNEXT && ValidateTab() != 0) return;
  FindPageLimits();
  if (SKIPHIDDEN) {
    // From page 2 with page 3 hidden, the loop passes 3 and stops on 4. From the last page, say 5,
    // it steps to 6 and Clamp brings it back to 5.
    do {
      ++CURTABNUM;
    } while (CURTABNUM < MAXTAB && PageHidden(CURTABNUM));
  } else {
    ++CURTABNUM;
  }
  Clamp();
}

void WizardClass::GoBack() {
  if (!window_) return;
  FindPageLimits();
  if (SKIPHIDDEN) {
    do {
      // The same in the other direction: from 1 the step gives 0, which Clamp raises to MINTAB.
      --CURTABNUM;
    } while (CURTABNUM > MINTAB && PageHidden(CURTABNUM));
  } else {
    --CURTABNUM;
  }
  Clamp();
}

// The limits are found again here too, so a page hidden or shown since the last step already
// decides which page is last (and so whether OK or Next is the way forward).
void WizardClass::SetButtonStates() {
  if (!window_ || !WIZARDACTIVE) return;
  rt::Window& w = *window_;
  FindPageLimits();
  Clamp();

  // The buttons are first set as for a page in the middle, then corrected for the first and the
  // last page. On a sheet with a single page both corrections apply, leaving Back and Next
  // disabled and OK the default.
  w.Set(NEXTFEQ, rt::Prop::Default, 1);
  w.Set(OKFEQ, rt::Prop::Default, 0);
  if (COEXISTOKNEXT) {
    w.Hide(OKFEQ);
    w.Unhide(NEXTFEQ);
  }
  w.Enable(BACKFEQ);
  w.Enable(NEXTFEQ);
  if (CURTABNUM == MINTAB) w.Disable(BACKFEQ);
  if (CURTABNUM == MAXTAB) {
    if (COEXISTOKNEXT) {
      w.Unhide(OKFEQ);
      w.Hide(NEXTFEQ);
    }
    w.Set(NEXTFEQ, rt::Prop::Default, 0);
    w.Set(OKFEQ, rt::Prop::Default, 1);
    w.Disable(NEXTFEQ);
  }
  w.SetChoice(SHEETFEQ, CURTABNUM);
  w.Post(rt::EventNewSelection, SHEETFEQ);
  w.Display();
}

rt::Control WizardClass::GetForwardButton() {
  if (!window_ || !WIZARDACTIVE) return OKFEQ;
  FindPageLimits();
  // OK is the way forward from the last page on, and also whenever the wizard is not active.
  return CURTABNUM >= MAXTAB ? OKFEQ : NEXTFEQ;
}

void WizardClass::OnAccepted(rt::Control accepted) {
  if (!window_ || accepted == 0) return;
  if (accepted == BACKFEQ) {
    GoBack();
    OnBack();
    Reset();
  } else if (accepted == NEXTFEQ) {
    GoNext();
    OnNext();
    Reset();
    // Asks ValidateTab again, now for the page arrived at: a non-zero answer disables whichever
    // button leads on from it.
    if (VALIDATEONNEXT && ValidateTab() != 0) window_->Disable(GetForwardButton());
  } else if (accepted == SHEETFEQ ||
             (window_->KindOf(accepted) == rt::ControlKind::Tab && window_->ParentOf(accepted) == SHEETFEQ)) {
    Reset();
  }
}
