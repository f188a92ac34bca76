// REPORTWIZARD: the three-page dialog in which a user lays out a custom report over the caller's
// fields: its columns (Layout), its sort order (Sort Order) and its group breaks (Grouping).
#include <string>

#include "platform/classlib/Requests.h"
#include "platform/classlib/WindowController.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"
#include "platform/ui/ListSource.h"
#include "reportwiz/Boundary.h"
#include "reportwiz/ReportControls.h"
#include "reportwiz/Columns.h"
#include "reportwiz/Dorvik.h"
#include "reportwiz/ReportFile.h"
#include "reportwiz/ReportGlobals.h"
#include "reportwiz/SortDesigner.h"

namespace {

using namespace reportwizard;


// The names of the rows dragged between the two lists of the Layout page.
constexpr const char* AvailableRows = "AvailableFields";
constexpr const char* ColumnRows = "ReportColumns";

// Recompute shows this in place of the order's text when there are no sort items.
constexpr const char* EmptyOrderText = "Click the \"Define Sort Order\" button to create your custom sort order.";

// The variables behind the wizard's own controls. The two ticks describe only the selected column;
// ColumnButtons sets them again from that column's TOTAL.
struct WizardData {
  rt::Byte average, total;
  rt::String<1> option;               // "U", "S", "D"; blank until the Sort Order page is first prepared
  // BuildFormat also uses these to find the break fields by description, so they must match DESC
  // without the "<" and ">" of a descending item.
  rt::String<40> level1, level2;      // the break-level fields' descriptions
  std::string sortText;
};

// One break level's box on the Grouping page; i is the index into BRKGRP, 0 for the first level.
// The checks are bound to the caller's break group itself, so there is no copy to carry back on
// OK.
rt::ControlDecl BreakLevel(rt::Control group, const char* caption, int y, rt::Control field, rt::String<40>& desc,
                           rt::Control head, rt::Control foot, rt::Control total, rt::Control page, BRKGRP& b, int i) {
  return rt::group(group, caption, {84, y, 276, 50})
      .add(rt::string(field, "@s40", {92, y + 10, 260, 10}).use(rt::Use(desc, "BreakField")))
      .add(rt::check(head, "Group Identifier in Heading", {92, y + 22, 130, 10}).use(rt::Use(b.GHEAD[i], "GHEAD")))
      .add(rt::check(foot, "Group Identifier in Footing", {92, y + 34, 130, 10}).use(rt::Use(b.GFOOT[i], "GFOOT")))
      .add(rt::check(total, "Group Totals", {228, y + 22, 120, 10}).use(rt::Use(b.GTOTAL[i], "GTOTAL")))
      .add(rt::check(page, "New Page After Group", {228, y + 34, 120, 10}).use(rt::Use(b.GPAGE[i], "GPAGE")));
}

// All three pages lie in one sheet, and Next and Back change pages with SetChoice. The drag name
// of each list is the drop name of the other, so a row can be dragged only across, not within its
// own list.
rt::WindowDecl Layout(WizardData& d, BRKGRP& b) {
  return rt::window("Define Report Format", {0, 0, 372, 196})
      .centered()
      .add(rt::image(WizardPicture, "REPORT.GIF", {6, 6, 66, 160}))
      .add(rt::string(WizardText, "Custom Report Wizard", {80, 4, 284, 12}).font("MS Sans Serif", 10, rt::FontBold))
      .add(rt::sheet(WizardSheet, {78, 16, 288, 156})
               .wizard()
               .add(rt::tab(LayoutTab, "Layout")
                        .add(rt::string(LayoutHeading, "Define the Report Column Layout", {84, 22, 276, 10}))
                        .add(rt::prompt(AvailablePrompt, "Available fields:", {84, 36, 90, 10}))
                        .add(rt::list(AvailableList, {84, 46, 90, 104})
                                 .columns({rt::ListColumn(86, "", "@s30")})
                                 .vscroll()
                                 .dragId(AvailableRows)
                                 .dropId(ColumnRows))
                        .add(rt::button(AddButton, "Add ->", {180, 66, 46, 14}))
                        .add(rt::button(RemoveButton, "<- Remove", {180, 84, 46, 14}))
                        .add(rt::prompt(ColumnsPrompt, "Show these fields in this order:", {232, 36, 130, 10}))
                        .add(rt::list(ColumnList, {232, 46, 128, 80})
                                 .columns({rt::ListColumn(124, "", "@s30")})
                                 .vscroll()
                                 .dragId(ColumnRows)
                                 .dropId(AvailableRows))
                        .add(rt::button(MoveUpButton, "Up", {232, 128, 62, 12}).tip("Move field up (left)"))
                        .add(rt::button(MoveDownButton, "Down", {298, 128, 62, 12}).tip("Move field down (right)"))
                        .add(rt::check(AverageCheck, "Average", {232, 144, 60, 10}).use(rt::Use(d.average, "Average")))
                        .add(rt::check(TotalCheck, "Total", {298, 144, 60, 10}).use(rt::Use(d.total, "Total"))))
               .add(rt::tab(SortTab, "Sort Order")
                        .add(rt::string(SortHeading, "Select a Sort Order for the Report", {84, 22, 276, 10}))
                        .add(rt::group(SortOptionGroup, "Sellect a Sorting Option", {84, 34, 276, 46}))
                        .add(rt::option(SortOption, "", {88, 42, 268, 36})
                                 .use(rt::Use(d.option, "SortOption"))
                                 .add(rt::radio(DefaultRadio, "Use the Default Sort Order", {92, 44, 260, 10}).value("U"))
                                 .add(rt::radio(PredefinedRadio, "Select a &Predefined Sort Order (fastest)",
                                                {92, 55, 260, 10})
                                          .value("S"))
                                 .add(rt::radio(CustomRadio, "Define Your Own &Custom Sort Order (slowest)",
                                                {92, 66, 260, 10})
                                          .value("D")))
                        .add(rt::prompt(PredefinedPrompt, "Predefined Sort:", {84, 84, 80, 10}))
                        .add(rt::list(PredefinedList, {84, 94, 276, 40}).columns({rt::ListColumn(272, "", "@s40")}).vscroll())
                        .add(rt::button(DefineSortButton, "&Define Sort Order", {84, 84, 80, 14}))
                        .add(rt::text(SortText, {84, 136, 276, 30}).use(rt::Use(d.sortText, "SortText")).readOnly()))
               .add(rt::tab(GroupTab, "Grouping")
                        .add(rt::string(GroupHeading, "Group Heading and Footing Options", {84, 22, 276, 10}))
                        .add(rt::check(SuppressCheck, "&Suppress Report Detail Rows", {84, 34, 200, 10})
                                 .use(rt::Use(b.GSUPPRESS, "GSUPPRESS")))
                        .add(BreakLevel(FirstLevelGroup, "&First Break Level", 48, FirstLevelField, d.level1,
                                        FirstHeadCheck, FirstFootCheck, FirstTotalCheck, FirstPageCheck, b, 0))
                        .add(BreakLevel(SecondLevelGroup, "&Second Break Level", 104, SecondLevelField, d.level2,
                                        SecondHeadCheck, SecondFootCheck, SecondTotalCheck, SecondPageCheck, b, 1))))
      .add(rt::button(BackButton, "< Back", {84, 176, 44, 14}).tip("Previous Page").msg("Go Back to the Previous Page"))
      .add(rt::button(NextButton, "Next >", {130, 176, 44, 14}).tip("Next Page").msg("Go Forward to the Next Page"))
      .add(rt::button(OkButton, "OK", {184, 176, 44, 14}).isDefault())
      .add(rt::button(CancelButton, "Cancel", {230, 176, 44, 14}))
      .add(rt::button(SaveButton, "&Save", {276, 176, 44, 14}))
      .add(rt::button(SaveAsButton, "Save As...", {322, 176, 44, 14}));
}

// Runs the dialog on the caller's own queues. Every field is either in available_ or among the
// columns, and Add and Remove move rows between the two. Sort choices pass through Recompute,
// which sets the break-level texts and the item count, then through FollowLevels and
// FollowFooters, which switch off the group options that no longer apply. OK, Save and Save As
// first collect everything in Apply; the outcome is kept in result_.
class ReportWizardWindow : public rt::WindowController {
 public:
  // Queues and breaks are references and sortOrder writes through to the caller's text, so edits
  // reach the caller while the dialog is still open.
  struct Arguments {
    TQRPTFIELD& all;
    // True offers the save buttons and labels OK "Apply"; false hides them, and OK then leaves the
    // format string in the record buffer.
    bool apply;
    // Below 1 there is no stored definition, and Save acts as Save As.
    int reportId;
    std::string viewClass;
    TQFIELD* sortFields;
    rt::TextRef sortOrder;
    TQPREDEFINED& predefined;
    TQRPTFIELD& columns;
    BRKGRP& breaks;
  };

  explicit ReportWizardWindow(Arguments a)
      : WindowController(Layout(data_, a.breaks)), a_(std::move(a)), availableRows_(available_),
        columnRows_(a_.columns), predefinedRows_(a_.predefined) {}

  // The lists are filled before the window opens, and the file is opened before ReadDefinition
  // needs it. If the file or the window fails to open, the result stays 0.
  int Init() override {
    // The fields that are not columns yet, by their descriptions.
    for (int i = 1; i <= a_.all.Records(); ++i) {
      a_.all.Get(i);
      available_.Buffer() = a_.all.Buffer();
      available_.Add();
    }
    // Remove puts fields back with AddSorted on the same key, which counts on this order.
    available_.Sort("+DESC");
    for (int i = 1; i <= a_.columns.Records(); ++i) {
      a_.columns.Get(i);
      available_->DESC = a_.columns->DESC.View();
      // The description identifies a field here. A column that the caller's list does not have is
      // passed over and stays a column.
      if (available_.GetByKey("DESC")) available_.Delete();
    }
    if (!OpenReportFile()) return rt::LevelNotify;
    // Set only after a successful open, so that Kill closes the file just when this window opened
    // it.
    fileOpen_ = true;
    SetFirstControl(AvailableList);
    if (!OpenWindow()) return rt::LevelNotify;
    rt::Window& w = W();
    w.SetSource(AvailableList, &availableRows_);
    w.SetSource(ColumnList, &columnRows_);
    w.SetSource(PredefinedList, &predefinedRows_);
    // OnEvent turns this key into Add or Remove, depending on the list.
    for (rt::Control list : {AvailableList, ColumnList}) w.Alert(list, rt::MouseLeft2);
    // Without sort fields both page buttons are hidden, which keeps the user on the Layout page.
    // The order is then not remembered either, and Cancel leaves it alone.
    if (!a_.sortFields) {
      w.Hide(BackButton);
      w.Hide(NextButton);
    } else {
      startOrder_ = a_.sortOrder.Text();
    }
    w.Disable(BackButton);
    w.SetChoice(WizardSheet, 1);
    // Row 0 means no selection, the only valid choice for an empty list.
    w.SetChoice(AvailableList, available_.Records() > 0 ? 1 : 0);
    w.SetChoice(ColumnList, a_.columns.Records() > 0 ? 1 : 0);
    if (a_.apply) w.SetText(OkButton, "&Apply");
    if (a_.reportId < 1) {
      w.SetText(0, "Define Report Format");
      w.Disable(SaveAsButton);
    } else {
      ReadDefinition(a_.reportId);
      w.SetText(0, "Modify Report Format (" + std::string(rt::Clip(RW().Description())) + ")");
    }
    if (!a_.apply) {
      w.Hide(SaveButton);
      w.Hide(SaveAsButton);
      // Replaces the title set above. For a reportId below 1 nothing was read, so the description
      // is the one already in the record buffer.
      w.SetText(0, "Modify Report Format (" + std::string(rt::Clip(RW().Description())) + ")");
    }
    ColumnButtons();
    // The caller may pass GSUPPRESS set without any footer; this clears it, with a message, as
    // soon as the window opens.
    FollowFooters();
    return rt::LevelBenign;
  }

  int Kill() override {
    WindowController::Kill();
    if (fileOpen_) CloseReportFile();
    fileOpen_ = false;
    return rt::LevelBenign;
  }

  int OnAccepted() override {
    switch (Field()) {
      case AddButton: Add(); break;
      case RemoveButton: Remove(); break;
      case MoveUpButton: Move(-1); break;
      case MoveDownButton: Move(+1); break;
      // The tick's variable already holds the new state; -3 is averaged and -2 totalled in the
      // column's TOTAL.
      case AverageCheck: Tick(-3, data_.average); break;
      case TotalCheck: Tick(-2, data_.total); break;
      case SortOption: ShowOption(); break;
      case DefineSortButton:
        // The order's text and break levels are worked out again only when SortDesigner returns
        // true.
        if (a_.sortFields && SortDesigner(*a_.sortFields, a_.sortOrder)) Recompute();
        break;
      case FirstFootCheck:
      case SecondFootCheck:
      case FirstTotalCheck:
      // Only footers and totals decide whether detail rows may be suppressed, so the heading and
      // new-page checks need no such step.
      case SecondTotalCheck: FollowFooters(); break;
      case NextButton: Next(); break;
      case BackButton: Back(); break;
      case OkButton:
        Apply();
        result_ = -1;
        W().Close();
        break;
      case CancelButton: Cancel(); break;
      case SaveButton:
        if (a_.reportId < 1) {
          SaveAs();
        } else {
          Apply();
          // Reading the stored record overwrites the record buffer, so it comes after Apply, and
          // Save then builds the format again. The record's other fields keep their stored values.
          // If the definition is gone, nothing is saved and the window stays open.
          if (ReadDefinition(a_.reportId)) Save(rt::RequestChange);
        }
        break;
      case SaveAsButton: SaveAs(); break;
      default: break;
    }
    return rt::LevelBenign;
  }

  int OnNewSelection() override {
    switch (Field()) {
      case ColumnList: ColumnButtons(); break;
      case PredefinedList:
        // With another option chosen, a selection in this list must not replace the order.
        if (data_.option == "S") {
          TakePredefined();
          Recompute();
        }
        break;
      default: break;
    }
    return rt::LevelBenign;
  }

  int OnEvent() override {
    if (Event() == rt::EventAlertKey && rt::KeyCode() == rt::MouseLeft2) {
      if (Field() == AvailableList) Add();
      if (Field() == ColumnList) Remove();
      return rt::LevelBenign;
    }
    if (Event() == rt::EventDrop) {
      // A field dropped on the columns goes in at the row under the mouse; a column dropped on
      // the fields goes back among them.
      if (Field() == ColumnList) Add(static_cast<int>(W().Get(ColumnList, rt::Prop::DropRow).ToInteger()));
      if (Field() == AvailableList) Remove();
      return rt::LevelBenign;
    }
    return WindowController::OnEvent();
  }

  int OnWindowEvent() override {
    if (Event() == rt::EventCloseWindow || Event() == rt::EventCloseDown) {
      Cancel();
      return rt::LevelNotify;
    }
    return WindowController::OnWindowEvent();
  }

  int Result() const { return result_; }

 private:
  // ---- Layout
  // The selected field becomes a column: the column `at` when there is one, else the last.
  void Add(int at = 0) {
    const int row = W().Choice(AvailableList);
    // The Get also loads the row that the copies below read and that available_.Delete() removes.
    if (row < 1 || !available_.Get(row)) return;
    a_.columns.ClearBuffer();
    a_.columns->DESC = available_->DESC.View();
    a_.columns->FLDEQUATE = available_->FLDEQUATE;
    a_.columns->NAME = available_->NAME.View();
    a_.columns->TOTAL = available_->TOTAL;
    // With 3 columns, 0 or 5 becomes 4, the end of the list, while 2 puts the field before the
    // present second column.
    if (at < 1 || at > a_.columns.Records()) at = a_.columns.Records() + 1;
    a_.columns.Add(at);
    available_.Delete();
    // The same row number now holds the next field, so pressing Add repeatedly takes successive
    // fields.
    Shown(row, at);
  }

  void Remove() {
    const int row = W().Choice(ColumnList);
    if (row < 1 || !a_.columns.Get(row)) return;
    available_.ClearBuffer();
    available_->DESC = a_.columns->DESC.View();
    available_->FLDEQUATE = a_.columns->FLDEQUATE;
    available_->NAME = a_.columns->NAME.View();
    // TOTAL travels with the field: a column removed while totalled (-2) is totalled again when it
    // is added back.
    available_->TOTAL = a_.columns->TOTAL;
    available_.AddSorted("+DESC");
    // Read at once after the insertion, so that the returned field is selected at its sorted
    // place.
    const int at = available_.Position();
    a_.columns.Delete();
    Shown(at, row);
  }

  void Move(int direction) {
    const int row = W().Choice(ColumnList);
    const int to = row + direction;
    // The target is checked against the count before the deletion. Moving row 2 of 3 down deletes
    // it, leaving 2 rows, and adds it at 3, the new end.
    if (row < 1 || to < 1 || to > a_.columns.Records() || !a_.columns.Get(row)) return;
    const ReportFieldRow moved = a_.columns.Buffer();
    a_.columns.Delete();
    a_.columns.Buffer() = moved;
    a_.columns.Add(to);
    Shown(W().Choice(AvailableList), to);
  }

  // Both lists show their rows again with these rows selected (kept in range).
  void Shown(int availableRow, int columnRow) {
    rt::Window& w = W();
    w.RowsChanged(AvailableList);
    w.RowsChanged(ColumnList);
    // std::clamp needs its lower bound not above the upper one, so an empty list is handled apart.
    // After the last of 5 rows has gone, a wanted row 5 becomes 4.
    w.SetChoice(AvailableList, available_.Records() == 0 ? 0 : std::clamp(availableRow, 1, available_.Records()));
    w.SetChoice(ColumnList, a_.columns.Records() == 0 ? 0 : std::clamp(columnRow, 1, a_.columns.Records()));
    ColumnButtons();
  }

  void Tick(int total, const rt::Byte& box) {
    const int row = W().Choice(ColumnList);
    if (row < 1 || !a_.columns.Get(row)) return;
    // Unticking gives -1, "may be totalled". A column with TOTAL 0 never gets that far, because
    // ColumnButtons disables both checks for it.
    a_.columns->TOTAL = box != 0 ? total : -1;
    a_.columns.Put();
    ColumnButtons();
  }

  void ColumnButtons() {
    rt::Window& w = W();
    const int rows = a_.columns.Records();
    const int row = w.Choice(ColumnList);
    w.Set(AddButton, rt::Prop::Disable, available_.Records() > 0 ? 0 : 1);
    // Without a selected column there is nothing to move or total, and OK is disabled too, since a
    // report needs a column. When the test passes, its Get has loaded the row whose TOTAL is read
    // below.
    if (rows == 0 || row < 1 || !a_.columns.Get(row)) {
      for (rt::Control c : {RemoveButton, MoveUpButton, MoveDownButton, OkButton, AverageCheck, TotalCheck}) w.Disable(c);
      data_.average = 0;
      data_.total = 0;
      w.Display();
      return;
    }
    w.Enable(RemoveButton);
    w.Enable(OkButton);
    w.Set(MoveUpButton, rt::Prop::Disable, row == 1 ? 1 : 0);
    w.Set(MoveDownButton, rt::Prop::Disable, row == rows ? 1 : 0);
    const int total = a_.columns->TOTAL;
    data_.average = total == -3 ? 1 : 0;
    data_.total = total == -2 ? 1 : 0;
    // Average and Total exclude each other: at -2 only Total stays enabled, so that it can be
    // unticked, at -3 only Average, at -1 both, at 0 neither.
    w.Set(AverageCheck, rt::Prop::Disable, total == 0 || total == -2 ? 1 : 0);
    w.Set(TotalCheck, rt::Prop::Disable, total == 0 || total == -3 ? 1 : 0);
    w.Display();
  }

  // ---- Sort Order
  void Next() {
    rt::Window& w = W();
    const int page = w.Choice(WizardSheet);
    if (page == 1) {
      // Done once, on the first visit to the Sort Order page; later visits keep the user's choice.
      if (data_.option.IsBlank()) {
        const std::string order(rt::Clip(a_.sortOrder.Text()));
        data_.option = "D";
        if (order.empty()) data_.option = "U";
        // The loop runs only while the option is "D", so an empty order stays "U" and the first
        // matching predefined order ends the search.
        for (int i = 1; i <= a_.predefined.Records() && data_.option == "D"; ++i) {
          a_.predefined.Get(i);
          if (rt::Clip(a_.predefined->ORDER.View()) == order) {
            data_.option = "S";
            w.SetChoice(PredefinedList, i);
          }
        }
        // ShowOption starts by reading the option back from the screen, so the screen must show
        // the new value first.
        w.Display(SortOption, true);
        ShowOption();
      }
      w.SetChoice(WizardSheet, 2);
      w.Enable(BackButton);
      // Called after the page change, because FollowLevels sets the Next button only when page 2
      // is showing.
      FollowLevels();
    } else if (page == 2) {
      w.SetChoice(WizardSheet, 3);
      w.Disable(NextButton);
    }
  }

  void Back() {
    rt::Window& w = W();
    const int page = w.Choice(WizardSheet);
    if (page == 2) {
      w.SetChoice(WizardSheet, 1);
      w.Disable(BackButton);
      // On page 2 the button may have been disabled for want of sort items; from page 1 it must
      // work again.
      w.Enable(NextButton);
    } else if (page == 3) {
      w.SetChoice(WizardSheet, 2);
      w.Enable(NextButton);
      // Disables Next again if there are no sort items.
      FollowLevels();
    }
  }

  void ShowOption() {
    rt::Window& w = W();
    W().Update(SortOption);
    // The order itself is kept until Apply, so changing back to the custom option brings it back.
    if (data_.option == "U") {
      for (rt::Control c : {PredefinedPrompt, PredefinedList, DefineSortButton, SortText}) w.Hide(c);
    } else if (data_.option == "S") {
      // The predefined list names the order: no text of it (nor the custom order's hint).
      w.Hide(DefineSortButton);
      w.Hide(SortText);
      for (rt::Control c : {PredefinedPrompt, PredefinedList}) w.Unhide(c);
      if (w.Choice(PredefinedList) < 1 && a_.predefined.Records() > 0) w.SetChoice(PredefinedList, 1);
      // This overwrites the current order, so a change from "S" to "D" starts from the predefined
      // order.
      TakePredefined();
    } else {
      w.Hide(PredefinedPrompt);
      w.Hide(PredefinedList);
      w.Unhide(DefineSortButton);
      w.Unhide(SortText);
    }
    Recompute();
  }

  void TakePredefined() {
    const int row = W().Choice(PredefinedList);
    // Without a selected row the order stays as it is.
    if (row >= 1 && a_.predefined.Get(row)) a_.sortOrder = a_.predefined->ORDER.View();
  }

  // The order's text, the break-level fields and the number of sort items. With the default
  // order chosen the report has no sort items of its own, so no group breaks either.
  void Recompute() {
    const std::string order = data_.option == "U" ? std::string() : std::string(rt::Clip(a_.sortOrder.Text()));
    const std::vector<std::string> items = SortItems(order);
    items_ = static_cast<int>(items.size());
    // Stands in for omitted sort fields; every lookup in it fails, so the bare field names are
    // shown.
    TQFIELD none;
    TQFIELD& fields = a_.sortFields ? *a_.sortFields : none;
    data_.sortText = items.empty() ? std::string(EmptyOrderText) : DescribeSortOrder(order, fields, 0);
    // For "+Name,-UPPER(Category)" there are 2 items: level1 gets the description of Name, and
    // level2 that of Category without its "<" and ">".
    data_.level1 = items.size() > 0 ? Strip(DescribeSortItem(items[0], fields)) : std::string();
    data_.level2 = items.size() > 1 ? Strip(DescribeSortItem(items[1], fields)) : std::string();
    FollowLevels();
  }

  static std::string Strip(std::string shown) {
    if (shown.size() >= 2 && shown.front() == '<' && shown.back() == '>') return shown.substr(1, shown.size() - 2);
    return shown;
  }

  // ---- Grouping
  void FollowLevels() {
    rt::Window& w = W();
    BRKGRP& b = a_.breaks;
    if (items_ == 0) {
      // With no sort items there is nothing to break on, so the options are cleared in the
      // caller's break group and not just disabled.
      for (int i = 0; i < 2; ++i) b.GHEAD[i] = b.GFOOT[i] = b.GPAGE[i] = b.GTOTAL[i] = 0;
      data_.level1 = "";
      data_.level2 = "";
      // This keeps the Grouping page out of reach until there is a sort item.
      if (w.Choice(WizardSheet) == 2) w.Disable(NextButton);
    } else if (w.Choice(WizardSheet) == 2) {
      w.Enable(NextButton);
    }
    w.Set(FirstLevelGroup, rt::Prop::Disable, items_ >= 1 ? 0 : 1);
    w.Set(SecondLevelGroup, rt::Prop::Disable, items_ >= 2 ? 0 : 1);
    if (items_ == 1) b.GHEAD[1] = b.GFOOT[1] = b.GPAGE[1] = b.GTOTAL[1] = 0;
    // The clearing above may have taken away the last footer.
    FollowFooters();
    w.Display();
  }

  // Suppressing the detail rows needs a footer that shows something.
  void FollowFooters() {
    rt::Window& w = W();
    BRKGRP& b = a_.breaks;
    const bool footer = b.GFOOT[0] || b.GFOOT[1] || b.GTOTAL[0] || b.GTOTAL[1];
    if (footer) {
      w.Enable(SuppressCheck);
      return;
    }
    w.Disable(SuppressCheck);
    // The message comes only when a set option is actually withdrawn, not on every call.
    if (b.GSUPPRESS != 0) {
      b.GSUPPRESS = 0;
      w.Display(SuppressCheck);
      rt::Message("Disabling \"Suppress Report Detail Rows\"||To suppress report detail, a footer total or footer "
                  "identifier must be enabled.",
                  "Suppress Details Deactivated", rt::MessageIcon::Information);
    }
  }

  // ---- Results
  void BuildFormat() {
    BRKGRP& b = a_.breaks;
    if (b.GSUPPRESS != 0) {
      // The user may not have visited the Sort Order page, in which case the level texts are still
      // blank. Recompute can clear the break options as well, so the footers are tested only after
      // it.
      if (items_ == 0) Recompute();
      if (b.GFOOT[0] || b.GFOOT[1]) {
        // A second-level footer brings in the first level's field too. A field that is already a
        // column is no longer in available_, so it stays where it is and a repeated call adds
        // nothing.
        InsertBreakColumn(data_.level1, 1);
        if (b.GFOOT[1]) InsertBreakColumn(data_.level2, 2);
      }
    }
    std::string format;
    for (int i = 1; i <= a_.columns.Records(); ++i) {
      a_.columns.Get(i);
      format += '~';
      format += rt::Clip(a_.columns->DESC.View());
      format += '~';
      // BUILDCQ expects the marker directly after the closing tilde: an averaged Qty is written as
      // "~Qty~|@|".
      if (a_.columns->TOTAL == -2) format += "|+|";
      if (a_.columns->TOTAL == -3) format += "|@|";
    }
    RW().FORMATSTR = format;
  }

  void InsertBreakColumn(const rt::String<40>& desc, int at) {
    if (desc.IsBlank()) return;
    available_->DESC = desc.Clip();
    if (!available_.GetByKey("DESC")) return;
    a_.columns.ClearBuffer();
    a_.columns->DESC = available_->DESC.View();
    a_.columns->FLDEQUATE = available_->FLDEQUATE;
    a_.columns->NAME = available_->NAME.View();
    a_.columns->TOTAL = available_->TOTAL;
    a_.columns.Add(at);
    available_.Delete();
    // The lists can be refreshed only while the window is open.
    if (Opened()) Shown(W().Choice(AvailableList), W().Choice(ColumnList));
  }

  void Apply() {
    // Brings the controls' contents into their variables before any of them is read.
    W().Update();
    if (data_.option == "U") a_.sortOrder = "";
    if (data_.option == "S") TakePredefined();
    // The format is built before the marking below, because the levels 1 and 2 replace -2 and -3
    // in TOTAL and their markers would be lost.
    if (!a_.apply) BuildFormat();
    const std::string order(rt::Clip(a_.sortOrder.Text()));
    // A blank order would reach MarkBreakFields as one item without a name.
    if (!order.empty()) {
      TQFIELD none;
      MarkBreakFields(a_.breaks, a_.columns, a_.sortFields ? *a_.sortFields : none, order);
    }
  }

  void SaveAs() {
    Apply();
    // A new definition must not inherit fields of the one being modified; Save fills the format,
    // class and order in again.
    ReportLayout().Clear(&RW());
    Save(rt::RequestInsert);
  }

  // Expects the record buffer to hold the stored definition for a change, or to be cleared for an
  // insert. The request goes to the name form in ReportRequest and the answer comes back in
  // ReportResponse; unless it is completed, the wizard stays open.
  void Save(int request) {
    BuildFormat();
    RW().VIEWCLASS = a_.viewClass;
    RW().SORTORDER = a_.sortOrder.Text();
    ReportRequest = request;
    ReportNameForm();
    if (ReportResponse == rt::RequestCompleted) {
      // Read after the form has finished, when the buffer holds the record's number.
      result_ = RW().SYSID;
      W().Close();
    }
  }

  void Cancel() {
    result_ = 0;
    // startOrder_ was filled only when there are sort fields; without this test an omitted list
    // would blank the caller's order.
    if (a_.sortFields) a_.sortOrder = startOrder_;
    W().Close();
  }

  // Reads a stored definition into the record buffer; a definition that is not there leaves a
  // cleared buffer.
  bool ReadDefinition(int id) {
    ReportLayout().Clear(&RW());
    RW().SYSID = id;
    ReportTable().Watch();
    // Get returns 0 when the record was found by the SYSID set above.
    if (ReportTable().Get(RW_K__) == 0) return true;
    ReportLayout().Clear(&RW());
    return false;
  }

  WizardData data_;
  Arguments a_;
  TQRPTFIELD available_;
  // These refer to available_ and to the queues in a_, so they must be declared after both.
  rt::QueueRows availableRows_, columnRows_, predefinedRows_;
  std::string startOrder_;
  // Sort items found by the last Recompute; it is 0 until that has run, even when the caller
  // passed an order.
  int items_ = 0;
  // 0 until OK or a completed save, so a window that fails to open also counts as cancelled.
  int result_ = 0;
  bool fileOpen_ = false;
};

}  // namespace

extern "C" std::int32_t REPORTWIZARD(TQRPTFIELD& all, RWOptional apply, RWOptional reportId, const char* viewClass,
                                     TQFIELD* sortFields, rt::TextRef* sortOrder, TQPREDEFINED& predefined,
                                     TQRPTFIELD& columns, BRKGRP& breaks) {
  return AtBoundary<std::int32_t>(0, [&]() -> std::int32_t {
    // Takes the place of an omitted sort order. The window writes to it through a TextRef, so it
    // is declared before the window and outlives it.
    rt::CString<256> ownOrder;
    ReportWizardWindow::Arguments a{all,
                                    apply.given != 0 && apply.value != 0,
                                    reportId.given != 0 ? reportId.value : 0,
                                    viewClass ? std::string(viewClass) : std::string(),
                                    sortFields,
                                    sortOrder ? *sortOrder : rt::TextRef(ownOrder),
                                    predefined,
                                    columns,
                                    breaks};
    ReportResponse = 0;
    ReportWizardWindow window(std::move(a));
    window.Run();
    // Set again after the run, because the name form also uses ReportResponse and may have left
    // its own answer there.
    ReportResponse = window.Result() != 0 ? rt::RequestCompleted : rt::RequestCancelled;
    return window.Result();
  });
}
