// URBROWSE: the custom reports of one view class. The user lists, adds, copies, modifies (through
// the report wizard), renames and deletes the stored definitions, and picks one to print.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/Requests.h"
#include "platform/classlib/WindowController.h"
#include "platform/core/Bindings.h"
#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/store/View.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"
#include "platform/ui/ListSource.h"
#include "reportwiz/Boundary.h"
#include "reportwiz/ReportControls.h"
#include "reportwiz/Columns.h"
#include "reportwiz/Dorvik.h"
#include "reportwiz/ReportFile.h"
#include "reportwiz/ReportGlobals.h"
#include "reportwiz/TableSupport.h"
#include "reportwiz/ThumbStops.h"

namespace {

using namespace urbrowse;


constexpr const char* DefaultOrderText = "Default sort order.";

// A row of the list: what it shows and what identifies the definition.
struct ListRow {
  rt::String<40> DESCRIPTION;
  rt::Long SYSID;
  rt::String<128> VIEWCLASS;
  rt::String<15> DESC_1;
  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout("URB",
                                         {RT_FIELD(ListRow, DESCRIPTION), RT_FIELD(ListRow, SYSID),
                                          RT_FIELD(ListRow, VIEWCLASS), RT_FIELD(ListRow, DESC_1)},
                                         sizeof(ListRow));
    return layout;
  }
};

// The texts of the two read-only boxes below the list. The layout binds to them, so ShowDetails
// changes them here and redraws the window.
struct Details {
  std::string columns, sort;
};

rt::WindowDecl Layout(Details& d) {
  return rt::window("Custom Reports", {0, 0, 262, 206})
      .centered()
      .add(rt::list(ReportList, {8, 8, 184, 112})
               .columns({rt::ListColumn(168, "Report Description", "@s40")})  // beside the scroll bar
               .vscroll()
               .immediate())
      .add(rt::button(NewButton, "&New...", {198, 8, 56, 14}))
      .add(rt::button(CopyButton, "&Copy...", {198, 25, 56, 14}))
      .add(rt::button(ModifyButton, "&Modify...", {198, 42, 56, 14}))
      .add(rt::button(RenameButton, "&Rename...", {198, 59, 56, 14}))
      .add(rt::button(DeleteButton, "&Delete", {198, 76, 56, 14}))
      .add(rt::button(SelectButton, "&Select", {198, 98, 56, 14}).isDefault())
      .add(rt::button(CloseButton, "Close", {198, 115, 56, 14}))
      .add(rt::group(ColumnsGroup, "Columns Printed", {8, 126, 246, 36}))
      .add(rt::prompt(ColumnsPrompt, "Fields", {14, 137, 40, 10}))
      .add(rt::text(ColumnsText, {56, 136, 192, 22}).use(rt::Use(d.columns, "Columns")).readOnly().skip())
      .add(rt::group(SortGroup, "Sort Order", {8, 164, 246, 36}))
      .add(rt::prompt(SortPrompt, "Sort Fields", {14, 175, 40, 10}))
      .add(rt::text(SortText, {56, 174, 192, 22}).use(rt::Use(d.sort, "SortFields")).readOnly().skip());
}

// Holds one page of the class's definitions, read through a view, and not the whole list. Row n of
// rows_ and positions_[n - 1] belong to the same definition, so the two change together. The
// buttons do not act on the row's values: UseRow first reads the definition into the record buffer
// RW(), from which the wizard, the name form and Select work. After a change the page is loaded
// again around a definition.
class ReportBrowse : public rt::WindowController {
 public:
  // The queues, the break group and the texts belong to the caller and must outlive the window.
  // sortOrder and reportName may be null, in which case Select leaves them out.
  ReportBrowse(TQRPTFIELD& all, std::string viewClass, TQFIELD& sortFields, rt::TextRef* sortOrder,
               TQRPTFIELD& columns, BRKGRP& breaks, rt::TextRef* reportName)
      : WindowController(Layout(details_)), all_(all), sortFields_(sortFields), sortOrder_(sortOrder),
        columns_(columns), breaks_(breaks), reportName_(reportName), rowSource_(rows_) {
    filterClass_ = viewClass;
  }

  int Init() override {
    ReportRequest = 0;
    ReportResponse = 0;
    if (!OpenReportFile()) return rt::LevelNotify;
    // Tells Kill that there is a file to close, so it is set only after the open succeeded.
    fileOpen_ = true;
    SetFirstControl(ReportList);
    if (!OpenWindow()) return rt::LevelNotify;
    // The list's filter names the class by its bound name, so no text of the caller's becomes
    // part of the expression.
    rt::Bind("Filter:Class", [this] { return rt::Value(std::string(filterClass_.Raw())); });
    view_ = std::make_unique<rt::View>(ReportTable());
    view_->SetOrder(RW_K_DESC);
    // The range fixes the class part of the key, which the class name leads; the filter then
    // compares the class names in full without regard to case. If the filter cannot be set, the
    // user is warned and the list works with the range alone.
    view_->SetRange({rt::Value(filterClass_.Clip())});
    if (view_->SetFilter("UPPER(RW:ViewClass) = UPPER(Filter:Class)") != 0) TableWarningNoText(36);
    rt::Window& w = W();
    w.SetSource(ReportList, &rowSource_);
    // The list must ask for the keys that Key handles: the ones that stand for buttons here, and
    // below them the letters, with and without Shift, and the digits for finding a name.
    for (int key : {rt::MouseLeft2, rt::EnterKey, rt::InsertKey, rt::DeleteKey, rt::CtrlKey | rt::EnterKey}) w.Alert(ReportList, key);
    for (char c = 'A'; c <= 'Z'; ++c) {
      w.Alert(ReportList, rt::KeyOf(c));
      w.Alert(ReportList, rt::ShiftKey | rt::KeyOf(c));
    }
    for (char c = '0'; c <= '9'; ++c) w.Alert(ReportList, rt::KeyOf(c));
    LoadAround({});
    return rt::LevelBenign;
  }

  // The view reads from the report table, so it is let go before the file is closed.
  int Kill() override {
    WindowController::Kill();
    view_.reset();
    if (fileOpen_) CloseReportFile();
    fileOpen_ = false;
    // The name form uses ReportResponse too, so this window keeps its own answer in answer_ and
    // hands it over at the very end.
    ReportResponse = answer_;
    return rt::LevelBenign;
  }

  int OnAccepted() override {
    switch (Field()) {
      case NewButton: New(false); break;
      case CopyButton: New(true); break;
      case ModifyButton: Modify(); break;
      case RenameButton: Change(rt::RequestChange); break;
      case DeleteButton: Change(rt::RequestDelete); break;
      case SelectButton: Select(); break;
      case CloseButton: W().Close(); break;
      default: break;
    }
    return rt::LevelBenign;
  }

  int OnNewSelection() override {
    if (Field() == ReportList) ShowDetails();
    return rt::LevelBenign;
  }

  // Scrolling, dragging and the alerted keys of the list are dealt with here and go no further;
  // everything else is passed to the base class.
  int OnEvent() override {
    if (Field() == ReportList) {
      switch (Event()) {
        case rt::EventScrollDown: Scroll(+1); return rt::LevelBenign;
        case rt::EventScrollUp: Scroll(-1); return rt::LevelBenign;
        case rt::EventScrollDrag:
          Jump(static_cast<int>(W().Get(ReportList, rt::Prop::Thumb).ToInteger()));
          return rt::LevelBenign;
        case rt::EventAlertKey: Key(); return rt::LevelBenign;
        default: break;
      }
    }
    return WindowController::OnEvent();
  }

  std::int32_t Result() const { return result_; }

 private:
  // ---- rows

  int PageRows() const { return std::max(1, (W().UnitsRect(ReportList).height - 10) / 9); }
  int CurrentRow() const { return W().Choice(ReportList); }

  // A row from the record the view just read.
  void AddRow(bool atTop) {
    // Copies the record buffer into a new row and notes the view's position at the same end of
    // positions_. It must run directly after a successful read, before anything else moves the
    // view or refills the buffer.
    rows_.ClearBuffer();
    rows_->DESCRIPTION = RW().Description();
    rows_->SYSID = RW().SYSID;
    rows_->VIEWCLASS = RW().VIEWCLASS;
    rows_->DESC_1 = RW().DESC_1;
    if (atTop) {
      rows_.Add(1);
      positions_.insert(positions_.begin(), view_->CurrentPosition());
    } else {
      rows_.Add();
      positions_.push_back(view_->CurrentPosition());
    }
  }

  // Reads with the view; a failure other than the end of the view closes the window.
  bool Read(int rc) {
    // Takes the return code of a read and tells whether there is a record. Running out of records
    // is a normal end and gives false quietly. For other failures failed_ sees to it that the
    // warning and the closing happen once, however many reads fail afterwards.
    if (rc == 0) return true;
    if (rc != rt::NoRecord && rc != rt::RecordNotFound && !failed_) {
      failed_ = true;
      TableWarningWithText(35, "RWReport");
      W().Close();
    }
    return false;
  }

  // One page of rows from a definition (the first when none is given), filled up backwards at
  // the end of the list.
  void LoadAround(const rt::Position& keep) {
    // Reads the first and last definitions through the same view, so it has to come before the
    // view is positioned for the page.
    ComputeStops();
    const int size = PageRows();
    rows_.Free();
    positions_.clear();
    // With true the next read returns the definition itself; Scroll passes false to go on from
    // beyond it. If the position cannot be set, the page starts at the top.
    if (keep.empty() || view_->SetPosition(keep, true) != 0) view_->SetStart();
    while (rows_.Records() < size && Read(view_->Next())) AddRow(false);
    int choose = 1;
    // Fewer rows than a page means that the end was reached. With room for 10 and 3 rows read, up
    // to 7 earlier definitions are put above them, so the page stays full near the bottom.
    if (!positions_.empty() && rows_.Records() < size) {
      view_->SetPosition(positions_.front(), false);
      while (rows_.Records() < size && Read(view_->Previous())) {
        AddRow(true);
        ++choose;
      }
    }
    // The definition asked for is selected wherever it ended up on the page. If it is not on the
    // page, the first row is selected.
    if (!keep.empty()) {
      auto at = std::find(positions_.begin(), positions_.end(), keep);
      choose = at == positions_.end() ? 1 : static_cast<int>(at - positions_.begin()) + 1;
    }
    Show(choose);
  }

  // Brings the window in line with rows_ after the page has changed. An empty list has choice 0,
  // and the buttons that need a definition are disabled, which leaves New and Close.
  void Show(int choose) {
    rt::Window& w = W();
    w.RowsChanged(ReportList);
    w.SetChoice(ReportList, rows_.Records() == 0 ? 0 : std::clamp(choose, 1, rows_.Records()));
    const bool any = rows_.Records() > 0;
    for (rt::Control c : {CopyButton, ModifyButton, RenameButton, DeleteButton, SelectButton})
      w.Set(c, rt::Prop::Disable, any ? 0 : 1);
    ShowDetails();
  }

  // The list moves one row past its first or last.
  void Scroll(int direction) {
    // Inside the page just the selection moves. At its edge the view reads one more definition,
    // which is added there while the row at the other end is dropped: going down from row 10 of 10
    // brings in the eleventh and leaves the choice at 10.
    const int to = CurrentRow() + direction;
    if (to >= 1 && to <= rows_.Records()) {
      W().SetChoice(ReportList, to);
      ShowDetails();
      return;
    }
    if (positions_.empty()) return;
    view_->SetPosition(direction > 0 ? positions_.back() : positions_.front(), false);
    // At the end of the class nothing is read, and page and selection stay as they are.
    if (!Read(direction > 0 ? view_->Next() : view_->Previous())) return;
    const int size = rows_.Records();
    AddRow(direction < 0);
    if (rows_.Records() > size) {
      rows_.Get(direction > 0 ? 1 : rows_.Records());
      rows_.Delete();
      if (direction > 0) positions_.erase(positions_.begin());
      else positions_.pop_back();
    }
    Show(direction > 0 ? rows_.Records() : 1);
  }

  // ---- the scroll thumb

  // The thumb's 100 stops between the first and the last name of the class.
  void ComputeStops() {
    // Leaves the view at the last definition and the buffer filled with it, so callers must
    // position the view afterwards. With no definitions the stops stay empty, and FollowThumb and
    // Jump then do nothing.
    stops_.clear();
    if (view_->First() != 0) return;
    // Copied into a string of its own, because reading the last definition overwrites the record
    // buffer.
    const std::string first(rt::Clip(RW().DESC_1.Raw()));
    if (view_->Last() != 0) return;
    stops_ = ReportThumbStops(first, rt::Clip(RW().DESC_1.Raw()));
  }

  // The thumb follows the selected row: it stands at the last stop at or before its name.
  void FollowThumb() {
    const int row = CurrentRow();
    if (stops_.empty() || row < 1 || !rows_.Get(row)) return;
    const std::string name = rt::Upper(rt::Clip(rows_->DESC_1.Raw()));
    // A name before the first stop gives place 1. Otherwise the loop keeps the highest stop that
    // is not after the name, compared in upper case with trailing blanks removed.
    int place = 1;
    for (int k = 1; k <= static_cast<int>(stops_.size()); ++k)
      if (rt::Upper(rt::Clip(stops_[static_cast<std::size_t>(k - 1)])) <= name) place = k;
    W().Set(ReportList, rt::Prop::Thumb, place);
  }

  // The user dragged the thumb: place 1 is the top, 100 the bottom, any other place the first
  // definition at or after its stop.
  void Jump(int place) {
    if (stops_.empty()) return;
    if (place <= 1) {
      LoadAround({});
      return;
    }
    rt::Position at;
    // Places count from 1, so place 40 looks from stops_[39]. The position found is remembered,
    // and LoadAround reads the page from there.
    if (place < 100) {
      view_->SetPositionFromKey({rt::Value(filterClass_.Clip()), rt::Value(stops_[static_cast<std::size_t>(place - 1)])});
      if (Read(view_->Next())) at = view_->CurrentPosition();
    }
    if (at.empty()) {
      // The bottom, and a stop after the last name.
      view_->SetStart();
      // From a fresh start, reading backwards gives the last definition of the class; LoadAround
      // then fills the page with the ones before it.
      if (!Read(view_->Previous())) return;
      at = view_->CurrentPosition();
    }
    LoadAround(at);
  }

  // Reads the selected definition again, whole, so that nothing acts on what a row shows.
  bool UseRow() {
    // True means that RW() holds the selected definition as it is stored now. Callers must stop on
    // false, since the buffer may then hold some other record.
    const int row = CurrentRow();
    if (row < 1 || row > static_cast<int>(positions_.size())) return false;
    ReportTable().Watch();
    if (ReportTable().Reget(positions_[static_cast<std::size_t>(row - 1)]) != 0) {
      // Goes through Read for its handling of failures: a definition deleted in the meantime
      // passes quietly, while another error warns and closes the window.
      Read(rt::ErrorCode() == rt::RecordNotFound ? rt::RecordNotFound : rt::ErrorCode());
      return false;
    }
    return true;
  }

  // Reads the selected definition into the record buffer as a side effect, so an edit in progress
  // there would be lost. Without a usable row the column text is emptied and the default order is
  // shown.
  void ShowDetails() {
    if (UseRow()) {
      details_.columns = DescribeColumns(RW().FORMATSTR.View(), all_);
      const std::string order(rt::Clip(RW().SORTORDER.View()));
      details_.sort = order.empty() ? std::string(DefaultOrderText) : DescribeSortOrder(order, sortFields_, 4);
    } else {
      details_.columns.clear();
      details_.sort = DefaultOrderText;
    }
    W().Display();
    FollowThumb();
  }

  // The list again around a definition (its position in the table), the focus on the list.
  void Refill(const rt::Position& keep) {
    LoadAround(keep);
    W().Select(ReportList);
  }

  // ---- keys on the list

  void Key() {
    const int key = rt::KeyCode();
    switch (key) {
      case rt::MouseLeft2:
      case rt::EnterKey: Press(SelectButton); return;
      case rt::InsertKey: Press(NewButton); return;
      case rt::DeleteKey: Press(DeleteButton); return;
      case rt::CtrlKey | rt::EnterKey: Press(RenameButton); return;
      default: break;
    }
    // Takes the character typed, or the key without its modifiers when there is none. Blanks,
    // control characters and codes above 0x7E are ignored.
    const int character = rt::KeyChar() != 0 ? rt::KeyChar() : rt::KeyWithoutModifiers(key);
    if (character <= ' ' || character > 0x7E) return;
    const std::string typed = rt::Upper(std::string(1, static_cast<char>(character)));
    // Tests whether the description in a row begins with the typed character, without regard to
    // case; a row that does not exist gives false.
    auto begins = [&](int row) {
      return row >= 1 && rows_.Get(row) && rt::Upper(rt::Clip(rows_->DESCRIPTION.Raw())).rfind(typed, 0) == 0;
    };
    // Typing the same letter again steps through its names. With Alpha, Apple and Budget, A goes
    // from Alpha to Apple; from Apple it reaches Budget, which does not fit, so the search below
    // returns to Alpha.
    if (begins(CurrentRow())) Scroll(+1);
    if (begins(CurrentRow())) return;
    // Finds the first definition of the class at or after the typed character, so a letter without
    // names lands on the next name that follows.
    view_->SetPositionFromKey({rt::Value(filterClass_.Clip()), rt::Value(typed)});
    if (Read(view_->Next())) LoadAround(view_->CurrentPosition());
  }

  // A key presses its button as a click would: only while the user could press it.
  void Press(rt::Control c) {
    // Posting the button's own event sends the key through OnAccepted like a click. With an empty
    // list Select, Delete and Rename are disabled, so their keys do nothing.
    if (W().IsEnabled(c) && W().IsVisible(c)) W().Post(rt::EventAccepted, c);
  }

  // ---- the buttons

  void New(bool copy) {
    // The name form works on the record buffer: a copy starts from the selected definition, a new
    // report from a cleared record that has just its class filled in.
    if (copy) {
      if (!UseRow()) return;
    } else {
      ReportLayout().Clear(&RW());
      RW().VIEWCLASS = filterClass_.Raw();
    }
    ReportRequest = rt::RequestInsert;
    ReportNameForm();
    if (ReportResponse != rt::RequestCompleted) {
      Refill(Selected());
      return;
    }
    // Noted at once, because the later reads and the wizard may move the table away from the added
    // record.
    const rt::Position added = ReportTable().CurrentPosition();
    // A new definition has no columns yet, so the wizard follows with columns and breaks emptied
    // of what an earlier report left there. A copy brings its layout along and skips the wizard.
    if (!copy) {
      columns_.Free();
      breaks_ = BRKGRP{};
      if (Reread(added)) RunWizard();
    }
    Refill(added);
  }

  void Modify() {
    // Unpacks the stored breaks and columns into the caller's structures, which the wizard then
    // edits. The position is kept for reading the record again before the wizard and for finding
    // the row afterwards.
    if (!UseRow()) return;
    breaks_ = RW().Breaks;
    BUILDCQ(std::string(RW().FORMATSTR.View()).c_str(), all_, columns_);
    const rt::Position at = Selected();
    if (!Reread(at)) return;
    RunWizard();
    Refill(at);
  }

  void RunWizard() {
    // Expects the definition to be current in RW(), as Reread leaves it. The sort order is passed
    // as a reference to the record's own field, so what the wizard writes there is saved with the
    // record.
    TQPREDEFINED none;
    rt::TextRef order(RW().SORTORDER);
    // A result of 0 skips the update, and the stored definition stays as it was. A failed update
    // has already been reported by UpdateReportRecord.
    if (REPORTWIZARD(all_, RWOmitted(), RWGiven(RW().SYSID), nullptr, &sortFields_, &order, none, columns_, breaks_) != 0) {
      RW().Breaks = breaks_;
      UpdateReportRecord();
    }
  }

  void Change(int request) {
    // Renames or deletes through the name form, which is told by ReportRequest what to do. The
    // definition to show afterwards is chosen beforehand, while the rows still match the table.
    if (!UseRow()) return;
    rt::Position keep = Selected();
    if (request == rt::RequestDelete) {
      // The row after the deleted one, else the one before.
      const int row = CurrentRow();
      // positions_ counts from 0 and row from 1, so positions_[row] is the row after: deleting row
      // 2 keeps row 3, and deleting row 5 of 5 keeps positions_[3], which is row 4. With no
      // neighbour the list is loaded from the top.
      if (row < static_cast<int>(positions_.size())) keep = positions_[static_cast<std::size_t>(row)];
      else if (row > 1) keep = positions_[static_cast<std::size_t>(row - 2)];
      else keep.clear();
    }
    ReportRequest = request;
    ReportNameForm();
    // When the delete was not completed the definition is still there, so it stays selected in
    // place of its neighbour.
    Refill(request == rt::RequestDelete && ReportResponse != rt::RequestCompleted ? Selected() : keep);
  }

  void Select() {
    // Hands the chosen definition to the caller. The columns are rebuilt from the format string
    // before MarkBreakFields runs, since that works on them together with the breaks and the sort
    // order.
    if (!UseRow()) return;
    breaks_ = RW().Breaks;
    BUILDCQ(std::string(RW().FORMATSTR.View()).c_str(), all_, columns_);
    MarkBreakFields(breaks_, columns_, sortFields_, RW().SORTORDER.View());
    if (sortOrder_) *sortOrder_ = RW().SORTORDER.View();
    if (reportName_) *reportName_ = RW().Description();
    // Result and answer are set after everything else has been handed over; closing the window any
    // other way leaves 0 and RequestCancelled.
    result_ = RW().SYSID;
    answer_ = rt::RequestCompleted;
    W().Close();
  }

  // An empty position when no row is selected, which LoadAround takes as a request for the first
  // page.
  rt::Position Selected() const {
    const int row = CurrentRow();
    return row >= 1 && row <= static_cast<int>(positions_.size()) ? positions_[static_cast<std::size_t>(row - 1)]
                                                                  : rt::Position();
  }

  bool Reread(const rt::Position& at) {
    ReportTable().Watch();
    return ReportTable().Reget(at) == 0;
  }

  Details details_;
  TQRPTFIELD& all_;
  TQFIELD& sortFields_;
  rt::TextRef* sortOrder_;
  TQRPTFIELD& columns_;
  BRKGRP& breaks_;
  rt::TextRef* reportName_;
  rt::String<128> filterClass_;
  rt::Queue<ListRow> rows_;
  rt::QueueRows rowSource_;
  // Runs parallel to rows_: whatever adds, removes or clears a row must do the same here, or the
  // buttons would act on a different definition from the one shown.
  std::vector<rt::Position> positions_;
  std::vector<std::string> stops_;
  std::unique_ptr<rt::View> view_;
  std::int32_t result_ = 0;
  int answer_ = rt::RequestCancelled;
  bool fileOpen_ = false;
  bool failed_ = false;
};

}  // namespace

// Returns the SYSID of the definition picked, or 0 when the window closes without a selection. A
// null class name is taken as an empty one.
extern "C" std::int32_t URBROWSE(TQRPTFIELD& all, const char* viewClass, TQFIELD& sortFields, rt::TextRef* sortOrder,
                                 TQRPTFIELD& columns, BRKGRP& breaks, rt::TextRef* reportName) {
  return AtBoundary<std::int32_t>(0, [&]() -> std::int32_t {
    ReportBrowse window(all, viewClass ? std::string(viewClass) : std::string(), sortFields, sortOrder, columns, breaks,
                        reportName);
    window.Run();
    return window.Result();
  });
}
