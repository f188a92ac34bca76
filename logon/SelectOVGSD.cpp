// SelectOVGSD: the theme picker.
#include "logon/SelectOVGSD.h"

#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/ListInstance.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Text.h"
#include "platform/ui/Decl.h"

namespace {

using namespace themepicker;

// A dialog over the window that asked, modal on its thread.
rt::WindowDecl Layout() {
  using rt::ListColumn;
  return rt::window("Select Theme", {0, 0, 340, 176})
      .help(procedure::BrowseOVGSD)
      .icon("WINPYR.ICO")
      .resizable()
      .add(rt::list(List, {10, 22, 266, 118})
               .tip("Browsing Records")
               .vscroll()
               .columns({ListColumn(101, "Description", "@s40"), ListColumn(59, "Image", "@s255"),
                         ListColumn(32, "Columns", "@n1"), ListColumn(23, "Rows", "@n1"),
                         ListColumn(80, "Style", "@s20"), ListColumn(40, "", "@n_10").hide()}))
      .add(rt::button(SelectButton, "&Select", {284, 22, 48, 14}).icon("ok.ico"))
      .add(rt::sheet(Sheet, {4, 4, 332, 144}).add(rt::tab(DescriptionTab, "Theme description")))
      .add(rt::button(CancelButton, "Cancel", {236, 156, 48, 14}).icon("cancel.ico"))
      .add(rt::button(HelpButton, "Help", {288, 156, 48, 14}).action(rt::StdAction::Help));
}

class SelectOVGSDWindow : public ListWindow {
 public:
  SelectOVGSDWindow() : ListWindow(Layout(), procedure::SelectOVGSD, List) {
    // The list starts at the theme its caller left in the record buffer.
    startDescription_ = GSD->Description.Clip();
    UseListObjects(browse_, kit_object_);
    // Ordering by a column keeps the orders registered for the columns.
    kit_object_.SetRebase(false);
  }

  int Init() override {
    if (int level = StartList(); level != rt::LevelBenign) return level;
    StartKit(queue_, CancelButton);
    if (int level = StartKeyedList(*OVGSDRelations, *OVGSDAccess, queue_, GSD_K_Description); level != rt::LevelBenign)
      return level;
    // Record fields into the row: description, image, columns, rows, style, identifier.
    const int fields[][2] = {{2, 1}, {5, 2}, {3, 3}, {4, 4}, {7, 5}, {1, 6}};
    for (const auto& f : fields) browse_.AddField(f[0], f[1]);
    StartPosition();
    // Only the select button: there is no form to open.
    browse_.SetButtons(0, 0, 0, SelectButton);
    browse_.SetSelecting(Request() == rt::RequestSelect);
    SetSortSheet(Sheet);
    StartToolbar(HelpButton);
    SetKeyAlerts();
    return rt::LevelBenign;
  }

 protected:
  void AddKitColumns() override {
    static const char* const fields[] = {"GSD:Description", "GSD:Image", "GSD:Columns",
                                         "GSD:Rows",        "GSD:Style", "GSD:GSD_ID"};
    for (int c = 1; c <= 6; ++c) kit_object_.AddColumn(c, fields[c - 1], c);
  }

  void CloseTables() override { OVGSDRelations->Close(); }

  void SetResizeRules() override {
    using rt::PositionRule;
    using rt::SizeRule;
    for (rt::Control c : {rt::Control{Sheet}, rt::Control{List}})
      Resizer.SetStrategy(c, PositionRule::FixLeft, PositionRule::FixTop, SizeRule::Constant, SizeRule::Constant);
  }

  void BeforeEventLoop() override {
    if (startDescription_.empty()) return;
    browse_.ResetList();
    browse_.Locate(rt::Value(startDescription_));
  }

 private:
  rt::Queue<SelectOVGSDRow> queue_;
  std::string startDescription_;
  ListBrowse browse_;
  ListKit kit_object_;
};

}  // namespace

void SelectOVGSD() {
  SelectOVGSDWindow window;
  ActionResponse = window.Run();
}

const rt::RecordLayout& SelectOVGSDRow::Layout() {
  static const rt::RecordLayout layout(
      "GSDSQ",
      {RT_FIELD(SelectOVGSDRow, Description), RT_FIELD(SelectOVGSDRow, Image), RT_FIELD(SelectOVGSDRow, Columns),
       RT_FIELD(SelectOVGSDRow, Rows), RT_FIELD(SelectOVGSDRow, Style), RT_FIELD(SelectOVGSDRow, GSD_ID)},
      sizeof(SelectOVGSDRow));
  return layout;
}
