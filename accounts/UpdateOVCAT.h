#pragma once
// UpdateOVCAT: the category form, the window "Category". The category list runs it modally on
// its own thread to add, change, show or delete one category (the OVCAT record buffer that the
// list has loaded; primed for an insert). A renamed category is renamed in its accounts; a
// category that still has accounts is not deleted.

#include "platform/ui/Events.h"

// The window procedure (no parameters): reads RequestedAction and ViewOnlyDepth, leaves
// ActionResponse 1 (completed) or 2 (cancelled).
void UpdateOVCAT();

// The controls, by number (the tests drive them).
namespace categoryform {
enum Control : rt::Control { Sheet = 1, BasicTab, CategoryPrompt, CategoryEntry, OkButton, CancelButton, HelpButton };
}  // namespace categoryform
