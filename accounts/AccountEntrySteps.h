#pragma once
// Steps that the account form and the new-account wizard share on the account's entries: the
// record they edit, the master record's settings on them, the category that must exist in the
// category list, the type-ahead on it, the generator, the send text's "&Append" buttons, the
// target window's lists and the document chosen for the URL.
//
// Both windows derive from AccountEntryForm, name their controls in an AccountEntryControls and
// call its steps from their own overrides; what only one of them does stays in its own file.

#include <string>
#include <vector>

#include "desktop/AutoCompleteClass.h"
#include "desktop/FormWindow.h"
#include "platform/core/Fields.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/ListSource.h"

// A field of the thread's account record, for a control's binding.
rt::Use AccountField(const char* name);

// An entry bound to a field of the account record, with its tip (also its status-bar message).
rt::ControlDecl AccountFieldEntry(rt::Control c, const char* picture, rt::Rect r, const char* field, const char* tip);

// The choices of the send text's lists: a key with its modifier, and a value of the account.
struct SendTokenChoices {
  rt::String<20> modifier;
  rt::String<20> key;
  rt::String<20> value;
};

// The controls of the account's entries, as one window numbers them.
struct AccountEntryControls {
  rt::Control categoryEntry = 0;
  rt::Control categoryLookupButton = 0;   // "..."
  rt::Control nameEntry = 0;
  rt::Control passwordEntry = 0;
  rt::Control generateButton = 0;
  rt::Control urlEntry = 0;
  rt::Control urlLookupButton = 0;        // "..."
  rt::Control custom1Prompt = 0;
  rt::Control custom2Prompt = 0;
  rt::Control custom3Prompt = 0;
  rt::Control targetCombo = 0;
  rt::Control requiredTextCombo = 0;
  rt::Control sendEntry = 0;
  rt::Control appendKeyButton = 0;
  rt::Control appendValueButton = 0;
};

// The controls of a window whose enumeration of controls names them so (both account windows do).
template <typename Control>
constexpr AccountEntryControls AccountEntryControlsOf() {
  return {.categoryEntry = Control::CategoryEntry,
          .categoryLookupButton = Control::CategoryLookupButton,
          .nameEntry = Control::NameEntry,
          .passwordEntry = Control::PasswordEntry,
          .generateButton = Control::GenerateButton,
          .urlEntry = Control::UrlEntry,
          .urlLookupButton = Control::UrlLookupButton,
          .custom1Prompt = Control::Custom1Prompt,
          .custom2Prompt = Control::Custom2Prompt,
          .custom3Prompt = Control::Custom3Prompt,
          .targetCombo = Control::TargetCombo,
          .requiredTextCombo = Control::RequiredTextCombo,
          .sendEntry = Control::SendEntry,
          .appendKeyButton = Control::AppendKeyButton,
          .appendValueButton = Control::AppendValueButton};
}

// A form over the thread's account record (OVPAS), stored through its relations; the category
// list is its lookup 1.
class AccountEntryForm : public FormWindow {
 protected:
  // `history` is the window's own record for the history key; `documents` the file dialog's
  // filters for the URL's "...".
  AccountEntryForm(rt::WindowDecl decl, std::string procedure, const AccountEntryControls& controls,
                   void* history, std::vector<rt::FileFilter> documents);

  // ---- in SetupWindow
  // The password is masked unless the master record reveals passwords, and the custom fields are
  // named as the master record names them.
  void ShowMasterSettings();
  // The desktop classes, the category's "..." tip, its type-ahead from the category list, and the
  // target window's lists over this thread's window queues.
  void StartEntryClasses();

  // The category list, to pick a category.
  static constexpr int CategoryLookup = 1;
  void RunLookup(int number) override;

  // ---- in OnAccepted
  // Before the form machinery takes the entries: an Append button adds its token to the send text.
  void AppendChosenToken(const SendTokenChoices& choices);
  // After it: the category entry's check, the "..." of the category and of the URL, the generator.
  void TakeEntryButton();
  // The category entry's check has run: `picked` is false when the user closed the category list
  // without a pick.
  virtual void CategoryChecked(bool picked) { (void)picked; }

  // A gain of focus lists the windows open now.
  int OnWindowEvent() override;

  // The target combo lists the windows open now; the required-text combo the child windows of the
  // first one whose title matches the target pattern (wildcards allowed).
  void FillTargetWindowList();

 private:
  bool CheckCategory();
  void PickCategory();
  void GeneratePassword();
  void ChooseDocument();

  AccountEntryControls controls_;
  std::vector<rt::FileFilter> documents_;
  AutoCompleteClass complete_;
  rt::QueueRows windows_;
  rt::QueueRows childWindows_;
};
