// BrowseOVGSD: the image-theme list.
#include "logon/BrowseOVGSD.h"

#include "data/Names.h"
#include "logon/ThemeListWindow.h"
#include "logon/UpdateOVGSD.h"
#include "platform/classlib/Requests.h"
#include "platform/ui/Decl.h"

namespace {

using namespace themelist;

const ThemeListControls Controls{.list = List, .sheet = Sheet, .descriptionTab = DescriptionTab,
                                 .closeButton = CloseButton, .helpButton = HelpButton};

// Description, image, basis, style, columns, rows and the hidden identifier, as the row holds them.
std::vector<ThemeColumn> Columns() {
  using rt::ListColumn;
  // The entries follow the field order of BrowseOVGSDRow. The number beside each is not its place
  // in the list: Description comes first with 2, the hidden GSD_ID last with 1.
  return {{ListColumn(83, "Description", "@s40"), 2, "GSD:Description"},
          {ListColumn(48, "Image", "@s255"), 5, "GSD:Image"},
          {ListColumn(36, "Basis", "@s8"), 6, "GSD:Basis"},
          {ListColumn(43, "Style", "@s20"), 7, "GSD:Style"},
          {ListColumn(32, "Columns", "@n1"), 3, "GSD:Columns"},
          {ListColumn(23, "Rows", "@n1"), 4, "GSD:Rows"},
          {ListColumn(40, "", "@n_10").hide(), 1, "GSD:GSD_ID"}};
}

// Select and View share the place {284, 22, 48, 14}, so only one of the two may be visible at a
// time.
rt::WindowDecl Layout() {
  return ThemeListLayout(rt::window("Image Themes", {0, 0, 340, 176}).mdi(), Controls, "Browsing themes", Columns(),
                         {// The list is never opened to pick a theme (the picker is SelectOVGSD).
                          rt::button(SelectButton, "&Select", {284, 22, 48, 14}).icon("ok.ico").hide().disable(),
                          rt::button(ViewButton, "&View", {284, 22, 48, 14}),
                          rt::button(NewButton, "&New", {284, 40, 48, 14}),
                          rt::button(ChangeButton, "&Change", {284, 58, 48, 14}).isDefault(),
                          rt::button(DeleteButton, "&Delete", {284, 76, 48, 14})},
                         rt::button(CloseButton, "Cl&ose", {236, 156, 48, 14}));
}

class BrowseOVGSDWindow : public ThemeListWindow {
 public:
  // queue_ is constructed after the base class, so the base constructor may keep a reference to it
  // but must not use the queue yet.
  BrowseOVGSDWindow() : ThemeListWindow(Layout(), procedure::BrowseOVGSD, Controls, Columns(), queue_) {}

 protected:
  void SetListButtons() override {
    browse_.SetButtons(NewButton, ChangeButton, DeleteButton, SelectButton);
    browse_.VIEWCONTROL = ViewButton;
    browse_.SetUpdateForm(1);
  }

  // One form serves every request, so the number is not looked at. UpdateOVGSD returns nothing;
  // its response has to be read from ActionResponse before another procedure replaces it.
  int RunListForm(int number, int request) override {
    (void)number;
    (void)request;  // RequestedAction holds it
    UpdateOVGSD();
    return ActionResponse;
  }

 private:
  rt::Queue<BrowseOVGSDRow> queue_;
};

}  // namespace

void BrowseOVGSD() {
  BrowseOVGSDWindow window;
  // Set after Run has ended, so the list's own response replaces whatever a theme form left there.
  ActionResponse = window.Run();
}

const rt::RecordLayout& BrowseOVGSDRow::Layout() {
  // Built on the first call and shared by later ones; a field added to the row has to be listed
  // here too.
  static const rt::RecordLayout layout(
      "GSDQ",
      {RT_FIELD(BrowseOVGSDRow, Description), RT_FIELD(BrowseOVGSDRow, Image), RT_FIELD(BrowseOVGSDRow, Basis),
       RT_FIELD(BrowseOVGSDRow, Style), RT_FIELD(BrowseOVGSDRow, Columns), RT_FIELD(BrowseOVGSDRow, Rows),
       RT_FIELD(BrowseOVGSDRow, GSD_ID)},
      sizeof(BrowseOVGSDRow));
  return layout;
}
