#pragma once
// WizardClass: turns a window's tab sheet into a wizard. One page shows at a time, without tab
// headers; Back and Next step through the pages, pages that are hidden at the moment are skipped,
// and OK (Finish) takes over from Next on the last page.
//
// A wizard derives a class, supplies the four hooks, makes one object per window, calls Init once
// the window has opened, and passes its Back and Next presses (after taking the entries into the
// record) to OnAccepted:
//
//   class SetupWizard : public WizardClass {
//     void Reset() override { SetButtonStates(); }
//     void OnBack() override {}
//     void OnNext() override {}
//     int ValidateTab() override { return CURTABNUM == 2 && IsBlank(name) ? 1 : 0; }
//   };
//   wizard.Init(W(), Sheet, BackButton, NextButton, OkButton, CancelButton, 1, 1, 0, 1);
//   ... in OnAccepted: if (Field() == BackButton || Field() == NextButton) wizard.OnAccepted(Field());
//
// Pages are numbered from 1 in the sheet's order. A page that the window hides or shows while the
// wizard runs takes effect at the next step, when the limits are found again. SetButtonStates
// posts the sheet's new selection (so the window can recolour its tabs): a window must not pass
// that event back into OnAccepted, or the two would call each other for ever.

#include <cstdint>

#include "platform/ui/Window.h"

class WizardClass {
 public:
  WizardClass() = default;
  virtual ~WizardClass() = default;
  WizardClass(const WizardClass&) = delete;
  WizardClass& operator=(const WizardClass&) = delete;

  rt::Control BACKFEQ = 0;           // the Back button
  rt::Control NEXTFEQ = 0;           // the Next button
  rt::Control OKFEQ = 0;             // the OK (Finish) button
  rt::Control CANCELFEQ = 0;         // the Cancel button
  rt::Control SHEETFEQ = 0;          // the tab sheet
  std::int32_t MAXTAB = 0;           // the last page that may be shown
  std::int32_t MINTAB = 0;           // the first page that may be shown
  std::int32_t CURTABNUM = 0;        // the current page
  std::uint8_t SKIPHIDDEN = 0;       // non-zero: hidden pages are skipped and count neither as first nor last
  std::uint8_t COEXISTOKNEXT = 0;    // non-zero: OK sits at Next's place; only one of them shows at a time
  std::uint8_t VALIDATEONNEXT = 0;   // non-zero: Next leaves a page only when ValidateTab gives 0
  std::uint8_t WIZARDACTIVE = 0;     // 1: the sheet works as a wizard; 0: an ordinary tab sheet

  // Stores the controls and flags and shows the first page. The wizard is active only when
  // `active` is exactly 1; an inactive one leaves the tab headers, hides Back and Next and shows
  // OK. Called once, after the window has opened.
  void Init(rt::Window& window, rt::Control sheet, rt::Control back, rt::Control next, rt::Control ok,
            rt::Control cancel, int skipHidden, int okBesideNext, int validateOnNext, int active);

  // One step forward (refused while ValidateTab fails, with VALIDATEONNEXT) or back; the page
  // number only: Reset shows it.
  void GoNext();
  void GoBack();
  // Which buttons are shown, enabled and default for the current page, and the page itself.
  // Nothing while the wizard is inactive.
  void SetButtonStates();
  // OK on the last page or while the wizard is inactive, else Next.
  rt::Control GetForwardButton();
  // Finds MINTAB and MAXTAB from the pages shown now.
  void FindPageLimits();

  // ---- virtual operations, in slot order ----
  // An accepted Back or Next button (or a tab, or the sheet): steps, then the hook, then Reset.
  virtual void OnAccepted(rt::Control accepted);
  // Refreshes the buttons and the page shown; every wizard calls SetButtonStates here.
  virtual void Reset() = 0;
  // After a step back, and after a step forward.
  virtual void OnBack() = 0;
  virtual void OnNext() = 0;
  // 0 when the current page may be left forward, non-zero otherwise.
  virtual int ValidateTab() = 0;

 protected:
  rt::Window& W() { return *window_; }
  bool PageHidden(int page) const;
  int PageCount() const;

 private:
  void Clamp();

  rt::Window* window_ = nullptr;
};
