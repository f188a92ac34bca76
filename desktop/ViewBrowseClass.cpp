/*
 * Extends the list controller with opening the selected record read-only. OnKey does not open
 * anything itself: it posts an accepted event for a button, and OnEvent turns the one for
 * VIEWCONTROL into a view request before the base class sees the event.
 */
#include "desktop/ViewBrowseClass.h"

#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"

namespace {
// The request that opens a form read-only.
constexpr int ViewRequest = 4;
constexpr int ViewKey = rt::ShiftKey | rt::EnterKey;
}  // namespace

void ViewBrowseClass::SetKeyAlerts() {
  rt::ListController::SetKeyAlerts();
  if (VIEWCONTROL == 0 || !WINDOW || !WINDOW->Opened()) return;
  W().Alert(LISTCONTROL, ViewKey);
  POPUP.AppendItemForControl("&View", VIEWCONTROL);
}

void ViewBrowseClass::OnEvent() {
  if (WINDOW && WINDOW->Opened() && VIEWCONTROL != 0 && W().Event() == rt::EventAccepted &&
      W().Field() == VIEWCONTROL && Rows() > 0) {
    WINDOW->Update();
    AskRequest(ViewRequest);
  }
  rt::ListController::OnEvent();
}

int ViewBrowseClass::OnKey() {
  if (Rows() > 0) {
    const int key = rt::KeyCode();
    if (key == rt::EnterKey || key == rt::MouseLeft2) {
      // The first default button in this order wins; Select takes part only while SELECTING is
      // set. Controls numbered 0 are passed over.
      for (rt::Control c : {SELECTING ? SELECTCONTROL : rt::Control{0}, VIEWCONTROL, CHANGECONTROL}) {
        if (c == 0 || !W().Get(c, rt::Prop::Default).IsTrue()) continue;
        W().Post(rt::EventAccepted, c);
        CopyBackRow();
        SetButtonStates();
        SelectCurrentRow();
        // The key ends here; without a default button among the three it falls through to the base
        // class.
        return 1;
      }
    } else if (key == ViewKey && VIEWCONTROL != 0 && Usable(VIEWCONTROL)) {
      // Shift+Enter needs View to be usable, not to be the default button, and the base class
      // still gets the key afterwards.
      W().Post(rt::EventAccepted, VIEWCONTROL);
      CopyBackRow();
    }
  }
  return rt::ListController::OnKey();
}

void ViewBrowseClass::SetButtonStates() {
  rt::ListController::SetButtonStates();
  if (!WINDOW || !WINDOW->Opened()) return;
  const bool rows = Rows() > 0;
  for (rt::Control c : {VIEWCONTROL, COPYCONTROL})
    if (c != 0) W().Set(c, rt::Prop::Disable, rows ? 0 : 1);
  POPUP.SetItemEnabled("View", rows && VIEWCONTROL != 0);
}
