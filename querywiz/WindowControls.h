#pragma once
// The control numbers of the library's windows, for the windows themselves and for whoever drives
// them (the tests).

#include "platform/ui/Events.h"

namespace tamsel {

// The query wizard (KQ_QWIZARD).
namespace wizard {
enum : rt::Control {
  WizardTitle = 1,
  PictureOne,
  PictureTwo,
  PictureText,
  Pages,
  FieldPage,
  FieldHeader,
  FieldHint,
  FieldList,
  OperationPage,
  OperationHeader,
  OperationHint,
  OperationList,
  ValuePage,
  ValueHeader,
  ValueHint,
  ValueHeading,
  CompareTo,
  ConstantRadio,
  OtherFieldRadio,
  ExpressionRadio,
  ValueEntry,
  LookupButton,
  ValueList,
  ValueCheck,
  MatchCheck,
  MatchSecondLine,
  ConditionPage,
  ConditionHint1,
  ConditionHint2,
  ConditionList,
  AndButton,
  OrButton,
  ChangeButton,
  DeleteButton,
  ManualPage5,
  ManualHeader,
  ManualText,
  ManualFieldPrompt,
  ManualFieldList,
  ManualButton,
  BackButton,
  NextButton,
  FinishButton,
  CancelButton,
};
}  // namespace wizard

// The saved-query list (BrowseQBE2).
namespace browse {
enum : rt::Control {
  QueryList = 1,
  SelectButton,
  AndJoinButton,
  OrJoinButton,
  NewButton,
  ChangeButton,
  DeleteButton,
  CloseButton,
};
}  // namespace browse

// The description form (FormQBE).
namespace form {
enum : rt::Control { PromptLine = 1, DescriptionPrompt, DescriptionEntry, OkButton, CancelButton };
}  // namespace form

// The choice dialogs ("Query Options", "Combine Queries"): three buttons, top to bottom.
namespace choice {
enum : rt::Control { ChoiceLine = 1, FirstButton, SecondButton, ThirdButton };
}  // namespace choice

// The progress window of a search (KQ_QWNAVIGATE).
namespace navigation {
enum : rt::Control { ProgressBar = 1, CancelNavigation };
}  // namespace navigation

}  // namespace tamsel
