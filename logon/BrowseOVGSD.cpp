// BrowseOVGSD: the image-theme list.
#include "logon/BrowseOVGSD.h"

#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/ListInstance.h"
#include "logon/UpdateOVGSD.h"
#include "platform/classlib/Requests.h"
#include "platform/ui/Decl.h"

namespace {

using namespace themelist;

rt::WindowDecl Layout() {
  using rt::ListColumn;
  return rt::window("Image Themes", {0, 0, 340, 176})
      .help(procedure::BrowseOVGSD)
      .icon("WINPYR.ICO")
      .mdi()
      .resizable()
      .add(rt::list(List, {10, 22, 266, 118})
               .tip("Browsing themes")
               .vscroll()
               .columns({ListColumn(83, "Description", "@s40"), ListColumn(48, "Image", "@s255"),
                         ListColumn(36, "Basis", "@s8"), ListColumn(43, "Style", "@s20"),
                         ListColumn(32, "Columns", "@n1"), ListColumn(23, "Rows", "@n1"),
                         ListColumn(40, "", "@n_10").hide()}))
      // The list is never opened to pick a theme (the picker is SelectOVGSD).
      .add(rt::button(SelectButton, "&Select", {284, 22, 48, 14}).icon("ok.ico").hide().disable())
      .add(rt::button(ViewButton, "&View", {284, 22, 48, 14}))
      .add(rt::button(NewButton, "&New", {284, 40, 48, 14}))
      .add(rt::button(ChangeButton, "&Change", {284, 58, 48, 14}).isDefault())
      .add(rt::button(DeleteButton, "&Delete", {284, 76, 48, 14}))
      .add(rt::sheet(Sheet, {4, 4, 332, 144}).add(rt::tab(DescriptionTab, "Theme description")))
      .add(rt::button(CloseButton, "Cl&ose", {236, 156, 48, 14}))
      .add(rt::button(HelpButton, "Help", {288, 156, 48, 14}).action(rt::StdAction::Help));
}

class BrowseOVGSDWindow : public ListWindow {
 public:
  BrowseOVGSDWindow() : ListWindow(Layout(), procedure::BrowseOVGSD, List) {
    UseListObjects(browse_, kit_object_);
    // The kit's column orders are the list's own, never re-based on a tab's key.
    kit_object_.SetRebase(false);
  }

  int Init() override {
    if (int level = StartList(); level != rt::LevelBenign) return level;
    StartKit(queue_, CloseButton);
    if (int level = StartKeyedList(*OVGSDRelations, *OVGSDAccess, queue_, GSD_K_Description); level != rt::LevelBenign)
      return level;
    // Record fields into the row: description, image, basis, style, columns, rows, identifier.
    const int fields[][2] = {{2, 1}, {5, 2}, {6, 3}, {7, 4}, {3, 5}, {4, 6}, {1, 7}};
    for (const auto& f : fields) browse_.AddField(f[0], f[1]);
    StartPosition();
    browse_.SetButtons(NewButton, ChangeButton, DeleteButton, SelectButton);
    browse_.VIEWCONTROL = ViewButton;
    browse_.SetUpdateForm(1);
    SetSortSheet(Sheet);
    StartToolbar(HelpButton);
    SetKeyAlerts();
    return rt::LevelBenign;
  }

 protected:
  void AddKitColumns() override {
    static const char* const fields[] = {"GSD:Description", "GSD:Image",   "GSD:Basis", "GSD:Style",
                                         "GSD:Columns",     "GSD:Rows",    "GSD:GSD_ID"};
    for (int c = 1; c <= 7; ++c) kit_object_.AddColumn(c, fields[c - 1], c);
  }

  void CloseTables() override { OVGSDRelations->Close(); }

  void SetResizeRules() override {
    using rt::PositionRule;
    using rt::SizeRule;
    for (rt::Control c : {rt::Control{Sheet}, rt::Control{List}})
      Resizer.SetStrategy(c, PositionRule::FixLeft, PositionRule::FixTop, SizeRule::Constant, SizeRule::Constant);
  }

  int RunListForm(int number, int request) override {
    (void)number;
    (void)request;  // RequestedAction holds it
    UpdateOVGSD();
    return ActionResponse;
  }

 private:
  rt::Queue<BrowseOVGSDRow> queue_;
  ListBrowse browse_;
  ListKit kit_object_;
};

}  // namespace

void BrowseOVGSD() {
  BrowseOVGSDWindow window;
  ActionResponse = window.Run();
}

const rt::RecordLayout& BrowseOVGSDRow::Layout() {
  static const rt::RecordLayout layout(
      "GSDQ",
      {RT_FIELD(BrowseOVGSDRow, Description), RT_FIELD(BrowseOVGSDRow, Image), RT_FIELD(BrowseOVGSDRow, Basis),
       RT_FIELD(BrowseOVGSDRow, Style), RT_FIELD(BrowseOVGSDRow, Columns), RT_FIELD(BrowseOVGSDRow, Rows),
       RT_FIELD(BrowseOVGSDRow, GSD_ID)},
      sizeof(BrowseOVGSDRow));
  return layout;
}
