#pragma once
// Wizard:ChangeMasterPassword: replaces the master password stored in the master record. One page
// explains the steps; "C&ontinue" asks for the current password (only while logged off with a
// password set), then for the new one twice, in the dialog that the master record's image setting
// selects, and stores it. The frame runs it on its own thread from "Change Master Password".
// ActionResponse: 1 when the record was stored, 2 when cancelled.

#include "platform/ui/Events.h"

namespace change_master {

enum : rt::Control {
  Sheet = 1,
  BasicTab,
  Line1,
  Line2 = 4,   // "You will be asked for your current master password, if it has already"
  Line3 = 5,   // "been set."
  Line4 = 6,   // "You will then be asked to enter your new master password twice."
  Line5,
  Line6,
  Line7,
  ImageLine = 10,  // "An encrypted recording of mouse-clicks on a selected image."
  Picture,
  TextLine = 12,   // "Standard encrypted text."
  Line10,
  ContinueButton = 14,
  CancelButton = 15,
  HelpButton = 16,
};

}  // namespace change_master

void Wizard_ChangeMasterPassword();
