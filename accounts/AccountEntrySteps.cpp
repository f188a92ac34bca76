// Steps that the account form and the new-account wizard share on the account's entries.
#include "accounts/AccountEntrySteps.h"

#include <utility>

#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/FormWindow.h"
#include "desktop/WindowList.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Text.h"
#include "platform/core/Wildcard.h"

void AppendSendToken(FormWindow& form, rt::Control sendEntry, const std::string& token) {
  std::string action = PAS->Action.Clip();
  action += token;
  PAS->Action = action;  // cut at the field's 255 characters
  form.W().Display(sendEntry);
  form.W().Select(sendEntry);
}

bool CheckAccountCategory(FormWindow& form, int lookup, rt::Control categoryEntry) {
  rt::Window& w = form.W();
  CAT->Category = PAS->Category;
  if (OVCATAccess->TryFetch(CAT_K_Category) != 0) {
    if (form.RunForm(lookup, rt::RequestSelect) != rt::RequestCompleted) {
      w.Select(categoryEntry);
      return false;
    }
    PAS->Category = CAT->Category;
  }
  form.Reset(true);
  if (OVPASAccess->ValidateField(2) != 0) w.Select(categoryEntry);  // also ends OK's or Finish's pass
  return true;
}

void PickAccountCategory(FormWindow& form, int lookup) {
  CAT->Category = PAS->Category;
  if (form.RunForm(lookup, rt::RequestSelect) == rt::RequestCompleted) PAS->Category = CAT->Category;
  form.Reset(true);
}

void FillTargetWindowList(FormWindow& form, rt::Control targetCombo, rt::Control requiredTextCombo) {
  FillWindowQueue();
  WindowQueue& q = *Q_WIN;
  const std::string pattern = PAS->TargetWindow.Clip();
  bool found = false;
  for (int i = 1; i <= q.Records() && !found; ++i) {
    q.Get(i);
    if (rt::WildMatch(rt::Clip(q.Buffer().TITLE.View()), pattern, true)) found = true;
  }
  if (found) FillChildWindowQueue();
  else Q_CWIN->Free();
  if (!form.Opened()) return;
  form.W().RowsChanged(targetCombo);
  form.W().RowsChanged(requiredTextCombo);
}

void ChooseAccountDocument(FormWindow& form, rt::Control urlEntry, std::vector<rt::FileFilter> filters) {
  rt::FileDialogRequest request;
  request.title = "Select document";
  request.filters = std::move(filters);
  request.longNames = true;
  std::string path;
  if (!rt::FileDialog(request, path)) return;
  PAS->URL = path;
  form.W().Display(urlEntry);
}
