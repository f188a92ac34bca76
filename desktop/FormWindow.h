#pragma once
// FormWindow: the machinery every form and wizard of the program shares, on the class library's
// FormController. A form edits one record of a table for a request: insert (1), change (2),
// delete (3, carried out with "Confirm Delete" before any window opens) or view (a change shown
// read-only: RequestedAction 4, or a list's View button raising ViewOnlyDepth).
//
// A form derives from it, gives its values in its constructor and adds its own steps:
//
//   class UpdateOVCATForm : public FormWindow {
//    public:
//     UpdateOVCATForm() : FormWindow(Layout(), procedure::UpdateOVCAT) {
//       SetTitles("Add Category", "Change Category");
//       SetButtons(OkButton, CancelButton, HelpButton);
//       SetTables(*OVCATAccess, *OVCATRelations, *OVCATRelations);
//       SetHistory(CategoryLayout(), [] { return OVCAT.Buffer(); }, &history);
//       AddHistoryField(CategoryEntry, 1);
//       SetViewModeControls({CategoryEntry});
//     }
//    protected:
//     void SetupWindow() override {                   // after the window has opened
//       StartDesktopClasses();                        // required fields, F5, tab colours, wheel
//       RequiredFields.SetField(CategoryEntry, 1, "CAT:Category", "Category", "Category", "Category");
//     }
//   };
//   void UpdateOVCAT() { UpdateOVCATForm form; ActionResponse = form.Run(); }
//
// What the machinery does (the overrides call the base first or last as noted):
// - Start (Init): view and delete mode from the request; the procedure becomes the error
//   reporter's current one; RequestedAction and ActionResponse go back to 0 so that windows the
//   form opens start clean; the history and Cancel are registered (in view mode closing never
//   asks); the tables open through the opening relations object; the record is prepared for the
//   request (a delete ends here); the window opens, the form's SetupWindow runs, then the
//   resizer, the stored position and the toolbar's Help button.
// - Title (Ask): the insert or change title; in view mode "View" and the title from its first
//   blank on. View mode strips the prompts' "&", disables the data controls, hides OK and turns
//   Cancel into "Cl&ose", after every reset.
// - Every accepted control stores LastActivity first; OK runs the required-field check first and
//   stops there when a field is missing; the class library then takes the entries, checks and
//   stores the record (errors keep the form open) and closes with "completed".
// - Cancel or the close box on a changed record asks "Save Record"; the comparison starts from
//   the record as the opened form shows it.
// - A gain of focus refreshes the thread's window list; a move or size keeps the window on the
//   screen and stores its place under the procedure's name.
// - Kill releases everything in its order and stores the window's place.

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/AutoCompleteClass.h"
#include "desktop/LookupKeyClass.h"
#include "desktop/MouseWheelClass.h"
#include "desktop/RequiredFieldsClass.h"
#include "desktop/TabColorClass.h"
#include "platform/classlib/FormController.h"
#include "platform/classlib/TableAccess.h"
#include "platform/classlib/TableFormRecord.h"
#include "platform/classlib/TableRelations.h"
#include "platform/classlib/ToolbarRouter.h"
#include "platform/classlib/WindowResizer.h"
#include "platform/core/Fields.h"

// The history key of every form: Ctrl and the apostrophe key (virtual key DEh).
inline constexpr int FormHistoryKey = 0x200 + 0xDE;

class FormWindow : public rt::FormController {
 public:
  FormWindow(rt::WindowDecl decl, std::string procedure);
  ~FormWindow() override;

  const std::string& ProcedureName() const { return procedure_; }
  bool ViewMode() const { return viewMode_; }
  bool DeleteMode() const { return deleteMode_; }
  bool TablesOpened() const { return tablesOpened_; }
  // The title the form shows (40 characters; empty for a delete).
  const rt::String<40>& WindowTitle() const { return windowTitle_; }

  // ---- overrides of the form controller, in the order the runtime calls them
  void Ask() override;
  int Init() override;
  int Kill() override;
  void Reset(bool force = false) override;
  int RunForm(int number, int request) override;
  int OnAccepted() override;
  int OnEvent() override;
  int OnFieldEvent() override;
  int OnNewSelection() override;
  int OnWindowEvent() override;

 protected:
  // ---- the form's values, given in its constructor
  void SetTitles(std::string insertTitle, std::string changeTitle);
  // OK, Cancel and Help (0 when the form has none).
  void SetButtons(rt::Control ok, rt::Control cancel, rt::Control help);
  // The table the form stores into, the relations object whose rules the update and delete
  // follow, and the one that opens and closes the tables.
  void SetTables(rt::TableAccess& updated, rt::TableRelations& primary, rt::TableRelations& opener);
  // The data controls view mode disables.
  void SetViewModeControls(std::initializer_list<rt::Control> controls);
  // Entries whose text must be stored exactly as typed: a text that ends in blanks (which the
  // record's blank-padded field cannot keep) is refused on OK, and the form stays open.
  void SetExactTextControls(std::initializer_list<rt::Control> controls);
  // A window that keeps no place in the INI store (restored at the start, stored when moved and
  // at the end): on by default.
  void SetKeepsPosition(bool keep) { keepsPosition_ = keep; }

  // ---- hooks of the start
  // Opens the tables through the opening relations object; false ends the start.
  virtual bool OpenTables();
  // After the tables are open and before the record is prepared (a form may choose its request
  // from what the table holds).
  virtual void BeforePrepare() {}
  // After the window has opened: the form's own set-up. The default starts the desktop classes.
  virtual void SetupWindow();
  // A lookup (RunForm): the procedure run on this thread for `number`, with RequestedAction set.
  virtual void RunLookup(int number) { (void)number; }

  // Required fields ("Missing Information", "@PROMPT must be entered."), the lookup key F5, the
  // tab colours (tabs behind in grey) and wheel scrolling.
  void StartDesktopClasses();
  // The view mode's changes to the window (called after every reset in view mode).
  virtual void ApplyViewMode();
  // The prompt of a control as a message names it (the last prompt before it, without "&" and
  // ":"); "" when there is none.
  std::string PromptOf(rt::Control c) const;

  // ---- the objects every form has
  RequiredFieldsClass RequiredFields;
  LookupKeyClass LookupKeys;
  TabColorClass TabColors;
  MouseWheelClass MouseWheel;
  rt::WindowResizer Resizer;
  rt::ToolbarRouter Toolbar;
  // Type-ahead completion, for a form that has it (set it up in SetupWindow).
  AutoCompleteClass* AutoComplete = nullptr;

 private:
  bool CheckExactText(rt::Control c);
  void ShowTyped(rt::Control c);

  std::string procedure_;
  std::string insertTitle_, changeTitle_;
  rt::Control help_ = 0;
  rt::TableAccess* updated_ = nullptr;
  rt::TableRelations* primary_ = nullptr;
  rt::TableRelations* opener_ = nullptr;
  std::unique_ptr<rt::TableFormRecord> tableRecord_;
  std::vector<rt::Control> viewModeControls_;
  std::vector<rt::Control> exactTextControls_;
  std::map<rt::Control, std::string> typedWithBlanks_;  // shown as typed, stored without the blanks
  rt::String<40> windowTitle_;
  bool viewMode_ = false;
  bool deleteMode_ = false;
  bool tablesOpened_ = false;
  bool pushed_ = false;
  bool promptsStripped_ = false;
  bool killed_ = false;
  bool keepsPosition_ = true;
};
