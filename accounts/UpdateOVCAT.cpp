// UpdateOVCAT: the category form.
#include "accounts/UpdateOVCAT.h"

#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/FormWindow.h"
#include "platform/classlib/Requests.h"
#include "platform/ui/Decl.h"

namespace {

using namespace categoryform;

// The entry reaches its field through a function that fetches OVCAT's buffer when it is called, so
// the layout itself holds no pointer to a record.
rt::WindowDecl Layout() {
  return rt::window("Category", {0, 0, 190, 76})
      .help(procedure::UpdateOVCAT)
      .add(rt::sheet(Sheet, {4, 4, 182, 46})
               .add(rt::tab(BasicTab, "Basic")
                        .add(rt::prompt(CategoryPrompt, "Category:", {12, 26, 40, 10}))
                        .add(rt::entry(CategoryEntry, "@s30", {54, 25, 124, 11})
                                 .use(rt::UseField(CategoryLayout(), [] { return OVCAT.Buffer(); }, "Category"))
                                 .tip("Category")
                                 .msg("Category"))))
      .add(rt::button(OkButton, "&OK", {56, 56, 40, 14}).isDefault())
      .add(rt::button(CancelButton, "Cancel", {100, 56, 40, 14}))
      .add(rt::button(HelpButton, "Help", {144, 56, 40, 14}).action(rt::StdAction::Help));
}

// The category of the last OK through this form, for the history key; one for the process.
CategoryRecord& History() {
  // Created on first use and kept after the form is gone; the form passes its address to
  // SetHistory, so it can't be a member or a local.
  static CategoryRecord history;
  return history;
}

// Supplies only the layout, tables and field rules; Run and the handling of requests come from
// FormWindow. The constructor makes all its settings before Run is called.
class UpdateOVCATForm : public FormWindow {
 public:
  UpdateOVCATForm() : FormWindow(Layout(), procedure::UpdateOVCAT) {
    SetTitles("Add Category", "Change Category");
    SetButtons(OkButton, CancelButton, HelpButton);
    SetTables(*OVCATAccess, *OVCATRelations, *OVCATRelations);
    SetHistory(CategoryLayout(), [] { return OVCAT.Buffer(); }, &History());
    // The number refers to a field of the layout given to SetHistory, not to a control, so it has
    // to follow that record if its fields are reordered.
    AddHistoryField(CategoryEntry, 1);
    SetViewModeControls({CategoryEntry});
  }

 protected:
  void SetupWindow() override {
    StartDesktopClasses();
    // An empty category is refused: "Category" must be entered.
    RequiredFields.SetField(CategoryEntry, 1, "CAT:Category", "Category", "Category", "Category");
  }
};

}  // namespace

void UpdateOVCAT() {
  // The form lives just for this call, and the caller reads the outcome from ActionResponse
  // afterwards.
  UpdateOVCATForm form;
  ActionResponse = form.Run();
}
