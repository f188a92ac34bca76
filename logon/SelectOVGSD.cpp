// SelectOVGSD: the theme picker.
#include "logon/SelectOVGSD.h"

#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "logon/ThemeListWindow.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Text.h"
#include "platform/ui/Decl.h"

namespace {

using namespace themepicker;

const ThemeListControls Controls{.list = List, .sheet = Sheet, .descriptionTab = DescriptionTab,
                                 .closeButton = CancelButton, .helpButton = HelpButton};

// Description, image, columns, rows, style and the hidden identifier, as the row holds them.
std::vector<ThemeColumn> Columns() {
  using rt::ListColumn;
  return {{ListColumn(101, "Description", "@s40"), 2, "GSD:Description"},
          {ListColumn(59, "Image", "@s255"), 5, "GSD:Image"},
          {ListColumn(32, "Columns", "@n1"), 3, "GSD:Columns"},
          {ListColumn(23, "Rows", "@n1"), 4, "GSD:Rows"},
          {ListColumn(80, "Style", "@s20"), 7, "GSD:Style"},
          {ListColumn(40, "", "@n_10").hide(), 1, "GSD:GSD_ID"}};
}

// A dialog over the window that asked, modal on its thread.
rt::WindowDecl Layout() {
  return ThemeListLayout(rt::window("Select Theme", {0, 0, 340, 176}), Controls, "Browsing Records", Columns(),
                         {rt::button(SelectButton, "&Select", {284, 22, 48, 14}).icon("ok.ico")},
                         rt::button(CancelButton, "Cancel", {236, 156, 48, 14}).icon("cancel.ico"));
}

class SelectOVGSDWindow : public ThemeListWindow {
 public:
  SelectOVGSDWindow() : ThemeListWindow(Layout(), procedure::SelectOVGSD, Controls, Columns(), queue_) {
    // The list starts at the theme its caller left in the record buffer.
    startDescription_ = GSD->Description.Clip();
  }

 protected:
  // Only the select button: there is no form to open.
  void SetListButtons() override {
    browse_.SetButtons(0, 0, 0, SelectButton);
    browse_.SetSelecting(Request() == rt::RequestSelect);
  }

  void BeforeEventLoop() override {
    if (startDescription_.empty()) return;
    browse_.ResetList();
    browse_.Locate(rt::Value(startDescription_));
  }

 private:
  rt::Queue<SelectOVGSDRow> queue_;
  std::string startDescription_;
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
