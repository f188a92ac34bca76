#pragma once
// The control numbers of the library's windows and of the report controls its layout makes, for
// the windows themselves and for the programs that drive them (tests, the test caller).

#include "platform/ui/Events.h"

// URBROWSE: the custom reports list.
namespace urbrowse {
enum : rt::Control {
  ReportList = 1,
  NewButton,
  CopyButton,
  ModifyButton,
  RenameButton,
  DeleteButton,
  SelectButton,
  CloseButton,
  ColumnsGroup,
  ColumnsPrompt,
  ColumnsText,
  SortGroup,
  SortPrompt,
  SortText,
};
}  // namespace urbrowse

// REPORTWIZARD: the report wizard.
namespace reportwizard {
enum : rt::Control {
  WizardPicture = 1,
  WizardText,
  WizardSheet,
  // Layout
  LayoutTab,
  LayoutHeading,
  AvailablePrompt,
  AvailableList,
  AddButton,
  RemoveButton,
  ColumnsPrompt,
  ColumnList,
  MoveUpButton,
  MoveDownButton,
  AverageCheck,
  TotalCheck,
  // Sort Order
  SortTab,
  SortHeading,
  SortOptionGroup,
  SortOption,
  DefaultRadio,
  PredefinedRadio,
  CustomRadio,
  PredefinedPrompt,
  PredefinedList,
  DefineSortButton,
  SortText,
  // Grouping
  GroupTab,
  GroupHeading,
  SuppressCheck,
  FirstLevelGroup,
  FirstLevelField,
  FirstHeadCheck,
  FirstFootCheck,
  FirstTotalCheck,
  FirstPageCheck,
  SecondLevelGroup,
  SecondLevelField,
  SecondHeadCheck,
  SecondFootCheck,
  SecondTotalCheck,
  SecondPageCheck,
  // Buttons
  OkButton,
  CancelButton,
  SaveButton,
  SaveAsButton,
  BackButton,
  NextButton,
};
}  // namespace reportwizard

// ReportNameForm: a definition's name.
namespace nameform {
enum : rt::Control { PromptLine = 1, ReportPrompt, DescriptionEntry, OkButton, CancelButton };
}  // namespace nameform

// SortDesigner: a sort order field by field.
namespace sortdesigner {
enum : rt::Control {
  FieldPrompt1 = 1, FieldList1, Direction1,
  FieldPrompt2, FieldList2, Direction2,
  FieldPrompt3, FieldList3, Direction3,
  FieldPrompt4, FieldList4, Direction4,
  IgnoreCaseCheck, OkButton, CancelButton, ClearAllButton,
};
}  // namespace sortdesigner

// The report controls of the run-time layout.
namespace rtlayout {
enum : rt::Control {
  FirstBreak = 500,
  FirstHeader = 501,
  FirstFooter = 502,
  SecondBreak = 503,
  SecondHeader = 504,
  SecondFooter = 505,
  DetailBand = 506,
  GrandTotalBand = 507,
  FirstHeadId = 601,
  FirstFootId = 602,
  FirstFootIdHeading = 603,
  SecondHeadId = 604,
  SecondFootId = 605,
  SecondFootIdHeading = 606,
  FirstIdInSecondHead = 704,
  FirstIdInSecondFoot = 705,
  FirstIdInSecondFootHeading = 706,
};
// A column's controls: its detail control N (Count + DetailBase, or its model's number when the
// detail rows are suppressed) and N plus these.
constexpr int DetailBase = 1000, HeadingOffset = 2000, FirstTotalOffset = 3000, SecondTotalOffset = 4000,
              GrandTotalOffset = 5000;
// A total's rule line is numbered ten times the total.
constexpr int RuleFactor = 10;
}  // namespace rtlayout
