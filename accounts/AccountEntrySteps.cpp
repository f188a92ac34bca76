// Steps that the account form and the new-account wizard share on the account's entries.
#include "accounts/AccountEntrySteps.h"

#include <utility>

#include "accounts/BrowseOVCAT.h"
#include "accounts/SendChoices.h"
#include "accounts/Wizard_GeneratePassword.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/WindowList.h"
#include "session/Globals.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Text.h"
#include "platform/core/Wildcard.h"

rt::Use AccountField(const char* name) {
  return rt::UseField(PasswordLayout(), [] { return OVPAS.Buffer(); }, name);
}

rt::ControlDecl AccountFieldEntry(rt::Control c, const char* picture, rt::Rect r, const char* field, const char* tip) {
  return rt::entry(c, picture, r).use(AccountField(field)).tip(tip).msg(tip);
}

AccountEntryForm::AccountEntryForm(rt::WindowDecl decl, std::string procedure, const AccountEntryControls& controls,
                                   void* history, std::vector<rt::FileFilter> documents)
    : FormWindow(std::move(decl), std::move(procedure)),
      controls_(controls),
      documents_(std::move(documents)),
      windows_(*Q_WIN),
      childWindows_(*Q_CWIN) {
  SetTitles("New Password Account", "Change Password Account");
  SetTables(*OVPASAccess, *OVPASRelations, *OVCATRelations);
  SetHistory(PasswordLayout(), [] { return OVPAS.Buffer(); }, history);
  // A name or password is typed into other programs exactly as stored: blanks at its end
  // cannot be kept, so they are refused rather than dropped.
  SetExactTextControls({controls_.nameEntry, controls_.passwordEntry});
}

void AccountEntryForm::ShowMasterSettings() {
  rt::Window& w = W();
  const MasterRecord master = GM_RECORD.Get();
  if (master.RevealPasswords == 0) w.Set(controls_.passwordEntry, rt::Prop::Password, 1);
  w.SetText(controls_.custom1Prompt, master.Custom1.Clip());
  w.SetText(controls_.custom2Prompt, master.Custom2.Clip());
  w.SetText(controls_.custom3Prompt, master.Custom3.Clip());
}

void AccountEntryForm::StartEntryClasses() {
  rt::Window& w = W();
  StartDesktopClasses();
  for (rt::Prop p : {rt::Prop::Tip, rt::Prop::Msg}) {
    std::string text = "Select ";
    text += w.Get(controls_.categoryEntry, p).ToText();
    w.Set(controls_.categoryLookupButton, p, text);
  }
  complete_.Init(w, AccountField("Category"), controls_.categoryEntry,
                 rt::UseField(CategoryLayout(), [] { return OVCAT.Buffer(); }, "Category"), 0, *OVCATAccess,
                 CAT_K_Category);
  AutoComplete = &complete_;
  w.SetSource(controls_.targetCombo, &windows_, 1);
  w.SetSource(controls_.requiredTextCombo, &childWindows_, 1);
}

void AccountEntryForm::RunLookup(int number) {
  if (number == CategoryLookup) BrowseOVCAT();
}

// "&Append": a key with its modifier, "[CtrlAlt-DELETE]", or alone, "[ENTER]". "A&ppend": a value
// of the account, "[PASSWORD]". The lists are taken first; the send text is cut at the field's
// 255 characters and shown selected.
void AccountEntryForm::AppendChosenToken(const SendTokenChoices& choices) {
  std::string token;
  if (Field() == controls_.appendKeyButton) {
    W().Update();
    token = KeyToken(choices.modifier.Clip(), choices.key.Clip());
  } else if (Field() == controls_.appendValueButton) {
    W().Update();
    token = ValueToken(choices.value.Clip());
  } else {
    return;
  }
  std::string action = PAS->Action.Clip();
  action += token;
  PAS->Action = action;
  W().Display(controls_.sendEntry);
  W().Select(controls_.sendEntry);
}

void AccountEntryForm::TakeEntryButton() {
  const rt::Control field = Field();
  if (field == controls_.categoryEntry) CategoryChecked(CheckCategory());
  else if (field == controls_.categoryLookupButton) PickCategory();
  else if (field == controls_.generateButton) GeneratePassword();
  else if (field == controls_.urlLookupButton) ChooseDocument();
}

int AccountEntryForm::OnWindowEvent() {
  if (Event() == rt::EventGainFocus && Opened()) FillTargetWindowList();
  return FormWindow::OnWindowEvent();
}

// The typed category must exist: else the category list opens to pick one. Ends on the category
// entry when nothing was picked or the field check refuses it.
bool AccountEntryForm::CheckCategory() {
  rt::Window& w = W();
  CAT->Category = PAS->Category;
  if (OVCATAccess->TryFetch(CAT_K_Category) != 0) {
    if (RunForm(CategoryLookup, rt::RequestSelect) != rt::RequestCompleted) {
      w.Select(controls_.categoryEntry);
      return false;
    }
    PAS->Category = CAT->Category;
  }
  Reset(true);
  if (OVPASAccess->ValidateField(2) != 0) w.Select(controls_.categoryEntry);  // also ends OK's or Finish's pass
  return true;
}

// The category's "...": the category list, starting on the typed category.
void AccountEntryForm::PickCategory() {
  CAT->Category = PAS->Category;
  if (RunForm(CategoryLookup, rt::RequestSelect) == rt::RequestCompleted) PAS->Category = CAT->Category;
  Reset(true);
}

// The generator runs on this thread and, on its OK, leaves the new password in this thread's
// account buffer; the entries are taken first so that nothing typed is lost.
void AccountEntryForm::GeneratePassword() {
  W().Update();
  Wizard_GeneratePassword();
  Reset();
}

// The URL's "...": a document picked in the file dialog becomes the account's URL.
void AccountEntryForm::ChooseDocument() {
  rt::FileDialogRequest request;
  request.title = "Select document";
  request.filters = documents_;
  request.longNames = true;
  std::string path;
  if (!rt::FileDialog(request, path)) return;
  PAS->URL = path;
  W().Display(controls_.urlEntry);
}

void AccountEntryForm::FillTargetWindowList() {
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
  if (!Opened()) return;
  W().RowsChanged(controls_.targetCombo);
  W().RowsChanged(controls_.requiredTextCombo);
}
