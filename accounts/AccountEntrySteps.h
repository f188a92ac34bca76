#pragma once
// Steps that the account form and the new-account wizard share on the account's entries: the
// send text's "&Append" buttons, the category that must exist in the category list, the target
// window's lists and the document chosen for the URL.

#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"

class FormWindow;

// Adds a send token ("[ENTER]", "[PASSWORD]") to the account's send text (cut at the field's
// width) and shows it selected in `sendEntry`.
void AppendSendToken(FormWindow& form, rt::Control sendEntry, const std::string& token);

// The typed category must exist: else the category list (the form's lookup `lookup`) opens to
// pick one. Ends on the category entry when nothing was picked or the field check refuses it.
// False when the user closed the category list without a pick.
bool CheckAccountCategory(FormWindow& form, int lookup, rt::Control categoryEntry);

// The "..." button beside the category: the category list, starting on the typed category.
void PickAccountCategory(FormWindow& form, int lookup);

// Lists the open windows for the target combo and, when one of them matches the account's target
// title (wildcards allowed), that window's descendants for the required-text combo.
void FillTargetWindowList(FormWindow& form, rt::Control targetCombo, rt::Control requiredTextCombo);

// The "..." button beside the URL: a document picked in the file dialog becomes the account's URL.
void ChooseAccountDocument(FormWindow& form, rt::Control urlEntry, std::vector<rt::FileFilter> filters);
