#pragma once
// UpdateOVPAS: the account form, the window "Password". The account list runs it modally on its
// own thread to change, show (View) or delete the account in the thread's OVPAS record buffer
// (new accounts are made with the new-account wizard, Wizard_AddPassword). Four tabs: the account itself
// (category with type-ahead and the category picker, description, name, password, URL or
// document), the custom fields and notes, what is sent to which target window, and the expiry.

#include "platform/ui/Events.h"

// The window procedure (no parameters): reads RequestedAction, ViewOnlyDepth, GM:RECORD and
// LastForegroundWindow; leaves ActionResponse 1 (completed) or 2 (cancelled).
void UpdateOVPAS();

// The controls, by number (the tests drive them).
namespace accountform {
enum Control : rt::Control {
  AccountSheet = 1,
  // Basic
  BasicTab,
  CategoryPrompt,
  CategoryEntry,
  CategoryLookupButton,   // "...": numbered one above its entry, so F5 in the entry presses it
  DescriptionPrompt,
  DescriptionEntry,
  NamePrompt,
  NameEntry,
  PasswordPrompt,
  PasswordEntry,
  GenerateButton,
  UrlPrompt,
  UrlEntry,
  UrlLookupButton,
  // Notes/Custom
  NotesTab,
  Custom1Prompt,
  Custom1Entry,
  Custom2Prompt,
  Custom2Entry,
  Custom3Prompt,
  Custom3Entry,
  NotesPrompt,
  NotesText,
  // Interaction
  InteractionTab,
  TargetPrompt,
  TargetCombo,
  RequiredTextPrompt,
  RequiredTextCombo,
  SendPrompt,
  SendEntry,
  ActionGroup,
  KeyCodeGroup,
  ModifierList,
  KeyList,
  AppendKeyButton,
  ValueGroup,
  ValueList,
  AppendValueButton,
  WatchCheck,
  WaitPrompt,
  WaitSpin,
  // Expiry
  ExpiryTab,
  LastChangedPrompt,
  LastChangedDisplay,
  ExpiresPrompt,
  ExpiresEntry,
  ExpiresLookupButton,
  IntervalPrompt,
  IntervalSpin,
  DaysText,
  // Below the sheet
  AccountOkButton,
  AccountCancelButton,
  AccountHelpButton,
};
}  // namespace accountform
