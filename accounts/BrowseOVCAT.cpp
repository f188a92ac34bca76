// BrowseOVCAT: the category list.
#include "accounts/BrowseOVCAT.h"

#include "accounts/UpdateOVCAT.h"
#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/ListInstance.h"
#include "platform/classlib/Requests.h"
#include "platform/ui/Decl.h"

namespace {

using namespace categorylist;

// Started by the frame the list is a window of the frame; opened to pick a category it is a
// dialog over the form that asked, modal on that form's thread.
rt::WindowDecl Layout(bool selecting) {
  rt::WindowDecl decl = rt::window("Categories", {0, 0, 224, 176})
                            .help(procedure::BrowseOVCAT)
                            .icon("WINPYR.ICO")
                            .add(rt::list(List, {10, 22, 150, 118})
                                     .tip("Browsing categories")
                                     .vscroll()
                                     .columns({rt::ListColumn(80, "Category", "@s30")}))
                            .add(rt::button(ViewButton, "&View", {168, 22, 48, 14}))
                            .add(rt::button(NewButton, "&New", {168, 40, 48, 14}))
                            .add(rt::button(ChangeButton, "&Change", {168, 58, 48, 14}).isDefault())
                            .add(rt::button(DeleteButton, "&Delete", {168, 76, 48, 14}))
                            .add(rt::button(SelectButton, "&Select", {168, 100, 48, 14}).icon("ok.ico"))
                            .add(rt::sheet(Sheet, {4, 4, 216, 144}).add(rt::tab(CategoryTab, "Category")))
                            .add(rt::button(CloseButton, "Cl&ose", {120, 156, 48, 14}))
                            .add(rt::button(HelpButton, "Help", {172, 156, 48, 14}).action(rt::StdAction::Help));
  if (!selecting) decl.mdi().resizable();
  return decl;
}

class BrowseOVCATWindow : public ListWindow {
 public:
  explicit BrowseOVCATWindow(bool selecting)
      : ListWindow(Layout(selecting), procedure::BrowseOVCAT, List) {
    // A picker starts at the category its caller left in the record buffer.
    if (selecting) startCategory_ = CAT->Category.Clip();
    UseListObjects(browse_, kit_object_);
    // The kit's column orders are the list's own, never re-based on a tab's key.
    kit_object_.SetRebase(false);
  }

  int Init() override {
    if (int level = StartList(); level != rt::LevelBenign) return level;
    StartKit(queue_, CloseButton);
    if (int level = StartKeyedList(*OVCATRelations, *OVCATAccess, queue_, CAT_K_Category); level != rt::LevelBenign)
      return level;
    browse_.AddField(1, 1);
    StartPosition();
    browse_.SetButtons(NewButton, ChangeButton, DeleteButton, SelectButton);
    browse_.VIEWCONTROL = ViewButton;
    browse_.SetUpdateForm(1);
    browse_.SetSelecting(Request() == rt::RequestSelect);
    SetSortSheet(Sheet);
    StartToolbar(HelpButton);
    SetKeyAlerts();
    return rt::LevelBenign;
  }

 protected:
  void AddKitColumns() override { kit_object_.AddColumn(1, "CAT:Category", 1); }
  void CloseTables() override { OVCATRelations->Close(); }

  // The sheet, as wide as the window, would otherwise move as a whole towards one edge and leave
  // the list outside it: the sheet and the list grow with the window, the buttons follow the
  // sheet's right edge and the bottom row the window's.
  void SetResizeRules() override {
    using rt::PositionRule;
    using rt::SizeRule;
    for (rt::Control c : {rt::Control{Sheet}, rt::Control{List}})
      Resizer.SetStrategy(c, PositionRule::FixLeft, PositionRule::FixTop, SizeRule::Constant, SizeRule::Constant);
  }

  void BeforeEventLoop() override {
    if (startCategory_.empty()) return;
    browse_.ResetList();
    browse_.Locate(rt::Value(startCategory_));
  }

  int RunListForm(int number, int request) override {
    (void)number;
    (void)request;  // RequestedAction holds it
    UpdateOVCAT();
    return ActionResponse;
  }

 private:
  rt::Queue<BrowseOVCATRow> queue_;
  std::string startCategory_;
  ListBrowse browse_;
  ListKit kit_object_;
};

}  // namespace

void BrowseOVCAT() {
  BrowseOVCATWindow window(RequestedAction == rt::RequestSelect);
  ActionResponse = window.Run();
}

const rt::RecordLayout& BrowseOVCATRow::Layout() {
  static const rt::RecordLayout layout("CATQ", {RT_FIELD(BrowseOVCATRow, Category)}, sizeof(BrowseOVCATRow));
  return layout;
}
