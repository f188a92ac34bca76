#pragma once
// Wizard:Setup: the settings window of the program. It makes the master record the first time the
// program runs and changes it afterwards: passwords shown or hidden, the master password typed or
// clicked on an image theme, the inactivity log-off, the labels of the accounts' custom fields. It
// asks for a new master password whenever the way of entering it changes, and keeps GM:RECORD and
// FileEncryptionPassword in step with the stored record.
//
// The frame starts it on a thread of its own (StartSettings): at start-up when there is no master
// record, from "&Preferences" (F10) and from "Change Settings...". One runs at a time: a second
// start brings the running one to the front. Closing a first setup before its record was stored
// ends the program. ActionResponse: 1 when the record was stored, 2 when cancelled.

#include "platform/ui/Events.h"

namespace setup_wizard {

enum : rt::Control {
  Sheet = 1,
  WelcomeTab,
  WelcomeLine1,
  WelcomeLine2,
  WelcomeLine3,
  WelcomeLine4,
  WelcomeLine5,
  WelcomeLine6,
  WelcomeLine7,
  WelcomeLine8,
  WelcomeLine9,
  BasicTab,
  RevealLine1,
  RevealLine2,
  PasswordsGroup,
  RevealCheck,
  ImageLine1,
  ImageLine2,
  ImageLine3,
  ImageCheck,
  SelectThemeButton,
  ThemeDescription,
  ThemeLinkEntry,
  InactivityTab,
  InactivityLine1,
  InactivityLine2,
  InactivityGroup,
  MonitorCheck,
  IdlePrompt,
  TimeoutSpin,
  MinutesText,
  CustomTab,
  CustomLine1,
  CustomLine2,
  Custom1Prompt,
  Custom1Entry,
  Custom2Prompt,
  Custom2Entry,
  Custom3Prompt,
  Custom3Entry,
  CustomLine3,
  CustomLine4,
  Picture,
  BackButton,
  NextButton,
  OkButton,
  CancelButton,
  HelpButton,
};

// The pages in the sheet's order.
enum : int { WelcomePage = 1, BasicPage, InactivityPage, CustomPage };

}  // namespace setup_wizard

void Wizard_Setup();
