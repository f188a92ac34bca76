// What the image-theme list and the theme picker share.
#include "logon/ThemeListWindow.h"

#include <utility>

#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"

// Builds the window both theme lists open with, then starts the live list inside it. One table of
// columns drives both: its looks go into the declaration here, and its record fields and kit names
// are bound later by Init and AddKitColumns. A column's place in that table is therefore also its
// place in each queue row.
rt::WindowDecl ThemeListLayout(rt::WindowDecl window, const ThemeListControls& controls, const char* tip,
                               const std::vector<ThemeColumn>& columns, std::vector<rt::ControlDecl> buttons,
                               rt::ControlDecl closeButton) {
  std::vector<rt::ListColumn> looks;
  // The looks are copied, so the caller's table stays whole for the constructor.
  for (const ThemeColumn& c : columns) looks.push_back(c.look);
  window.help(procedure::BrowseOVGSD)
      .icon("WINPYR.ICO")
      .resizable()
      .add(rt::list(controls.list, {10, 22, 266, 118}).tip(tip).vscroll().columns(std::move(looks)));
  for (rt::ControlDecl& b : buttons) window.add(std::move(b));
  window.add(rt::sheet(controls.sheet, {4, 4, 332, 144}).add(rt::tab(controls.descriptionTab, "Theme description")))
      .add(std::move(closeButton))
      .add(rt::button(controls.helpButton, "Help", {288, 156, 48, 14}).action(rt::StdAction::Help));
  return window;
}

// The queue is only bound here, not read: if it is a member of the derived window, it is
// constructed after this base.
ThemeListWindow::ThemeListWindow(rt::WindowDecl decl, std::string procedure, const ThemeListControls& controls,
                                 std::vector<ThemeColumn> columns, rt::QueueBase& queue)
    : ListWindow(std::move(decl), std::move(procedure), controls.list),
      controls_(controls),
      columns_(std::move(columns)),
      queue_(queue) {
  UseListObjects(browse_, kit_object_);
  // The kit's column orders are the list's own, never re-based on a tab's key.
  kit_object_.SetRebase(false);
}

int ThemeListWindow::Init() {
  if (int level = StartList(); level != rt::LevelBenign) return level;
  StartKit(queue_, controls_.closeButton);
  if (int level = StartKeyedList(*OVGSDRelations, *OVGSDAccess, queue_, GSD_K_Description); level != rt::LevelBenign)
    return level;
  // Queue fields count from 1: a column at index 1 showing record field 5 fills queue field 2.
  for (std::size_t c = 0; c < columns_.size(); ++c) browse_.AddField(columns_[c].recordField, static_cast<int>(c) + 1);
  StartPosition();
  SetListButtons();
  SetSortSheet(controls_.sheet);
  StartToolbar(controls_.helpButton);
  SetKeyAlerts();
  return rt::LevelBenign;
}

void ThemeListWindow::AddKitColumns() {
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const int column = static_cast<int>(c) + 1;
    kit_object_.AddColumn(column, columns_[c].kitField, column);
  }
}

void ThemeListWindow::CloseTables() { OVGSDRelations->Close(); }

void ThemeListWindow::SetResizeRules() {
  using rt::PositionRule;
  using rt::SizeRule;
  // One rule for both keeps the list (10,22 to 276,140) inside the sheet (4,4 to 336,148) at any
  // window size.
  for (rt::Control c : {controls_.sheet, controls_.list})
    Resizer.SetStrategy(c, PositionRule::FixLeft, PositionRule::FixTop, SizeRule::Constant, SizeRule::Constant);
}
