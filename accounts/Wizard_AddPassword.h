#pragma once
// Wizard:AddPassword: the new-account wizard, the window "Password" in pages. First the kind of
// account, then its description, password, URL or document, target window, what is sent and the
// custom fields; only the pages the kind needs are shown. It guesses what it can from the desktop:
// the user name, the first category, a web address on the clipboard or in a window's title (put
// into the URL entry as a suggestion, nothing is opened), and the window the user clicked before
// coming back to it as the target.
//
// Always an insert. The account list's Insert runs it modally on the list's thread over the record
// the list has primed; the frame's "Add New Password Account" starts it on a thread of its own,
// where the account record starts blank. Finish stores the account once and tells the frame
// (AccountsChangedEvent), which rebuilds its watch list.

#include "platform/ui/Events.h"

// The window procedure (no parameters): leaves ActionResponse 1 when the account was added, 2
// otherwise.
void Wizard_AddPassword();

// The controls, by number (the tests drive them).
namespace add_password {
enum Control : rt::Control {
  Sheet = 1,
  // Introduction: which kind of account
  IntroductionTab,
  IntroLine1,
  IntroLine2,
  IntroLine3,
  TypeOption,
  ManualSendRadio,      // "A": sent when the user asks
  AutomaticSendRadio,   // "B": sent when its window appears
  StoreOnlyRadio,       // "C": stored, never sent
  OtherInfoRadio,       // "D": other information
  // Description
  DescriptionTab,
  DescriptionLine1,
  DescriptionLine2,
  DescriptionLine3,
  CategoryPrompt,
  CategoryEntry,
  CategoryLookupButton,   // "...": numbered one above its entry, so F5 in the entry presses it
  DescriptionPrompt,
  DescriptionEntry,
  // Password
  PasswordTab,
  PasswordLine1,
  PasswordLine2,
  PasswordLine3,
  NamePrompt,
  NameEntry,
  PasswordPrompt,
  PasswordEntry,
  GenerateButton,
  // URL
  UrlTab,
  UrlLine1,
  UrlLine2,
  UrlLine3,
  UrlEntry,
  UrlLookupButton,
  StartUrlButton,
  // Target: what to do before Next
  TargetTab,
  TargetLine1,
  TargetLine2,
  TargetLine3,
  TargetLine4,
  TargetLine5,
  // Interaction: the target window's title and the text it must show
  InteractionTab,
  InteractionLine1,
  InteractionLine2,
  InteractionLine3,
  InteractionLine4,
  InteractionLine5,
  InteractionLine6,
  TargetPrompt,
  TargetCombo,
  TipPanel,
  TipText,
  RequiredTextPrompt,
  RequiredTextCombo,
  // Send
  SendTab,
  SendOption,
  PasswordSendRadio,          // "A": [password][enter]
  NameAndPasswordSendRadio,   // "B": [name][tab][password][enter]
  NameSendRadio,              // "C": [name][tab]
  OtherSendRadio,             // "D": typed by the user
  SendPrompt,
  SendEntry,
  KeyGroup,
  ModifierList,
  KeyList,
  AppendKeyButton,
  ValueGroup,
  ValueList,
  AppendValueButton,
  // Other
  OtherTab,
  OtherLine,
  Custom1Prompt,
  Custom1Entry,
  Custom2Prompt,
  Custom2Entry,
  Custom3Prompt,
  Custom3Entry,
  NotesPrompt,
  NotesText,
  // Beside and below the sheet
  Picture,
  BackButton,
  NextButton,
  FinishButton,
  CancelButton,
  HelpButton,
};

// The pages, numbered from 1 in the sheet's order.
enum Page : int { Introduction = 1, Description, Password, Url, Target, Interaction, Send, Other };
}  // namespace add_password
