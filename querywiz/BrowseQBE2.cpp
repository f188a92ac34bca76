// BrowseQBE2: the saved queries of one class, alphabetically by description. The user picks one
// to apply (Select), to join to the caller's query (AND Join, OR Join), to change in the wizard,
// to delete, or asks for a new one.
#include <algorithm>
#include <memory>
#include <string>

#include "platform/classlib/WindowController.h"
#include "platform/core/Bindings.h"
#include "platform/core/Errors.h"
#include "platform/core/Queue.h"
#include "platform/core/Text.h"
#include "platform/store/Table.h"
#include "platform/store/View.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListSource.h"
#include "platform/ui/Run.h"
#include "querywiz/DisplayTexts.h"
#include "querywiz/Library.h"
#include "querywiz/MouseWheel.h"
#include "querywiz/QueryFiles.h"
#include "querywiz/QueryWindows.h"
#include "querywiz/TableSupport.h"
#include "querywiz/WindowControls.h"
#include "querywiz/WizardFonts.h"

namespace tamsel {

namespace {

using namespace browse;

// A row of the list: what it shows, and where its record lies.
struct BrowseRow {
  rt::String<60> DESCRIPTION;
  rt::Long QUERYNO;
  rt::String<30> CLASSNAME;
  rt::Byte MARK;
  // The view's position of the record, which ReadSelected gives to Reget to fetch the whole
  // record; the row itself carries only what the list and the selection need.
  rt::String<512> POSITION;
  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout(
        "BRW",
        {RT_FIELD(BrowseRow, DESCRIPTION), RT_FIELD(BrowseRow, QUERYNO), RT_FIELD(BrowseRow, CLASSNAME),
         RT_FIELD(BrowseRow, MARK), RT_FIELD(BrowseRow, POSITION)},
        sizeof(BrowseRow));
    return layout;
  }
};

// The button texts stay empty here until SetTexts fills them in. Both join buttons start hidden,
// and Init shows them when the caller allows joins.
rt::WindowDecl Layout() {
  return rt::window("", {0, 0, 252, 150})
      .centered()
      .status({-1})
      .add(rt::list(QueryList, {6, 6, 180, 138})
               .columns({rt::ListColumn(164, std::string(rt::Clip(DisplayText(201))), "@s60")})
               .vscroll())
      .add(rt::button(SelectButton, "", {192, 6, 54, 16}))
      .add(rt::button(AndJoinButton, "  &AND Join", {192, 26, 54, 16}).icon("QWAND.ICO").hide())
      .add(rt::button(OrJoinButton, " &OR Join", {192, 46, 54, 16}).icon("QWOR.ICO").hide())
      .add(rt::button(NewButton, "", {192, 70, 54, 16}))
      .add(rt::button(ChangeButton, "", {192, 90, 54, 16}))
      .add(rt::button(DeleteButton, "", {192, 110, 54, 16}))
      .add(rt::button(CloseButton, "", {192, 128, 54, 16}));
}

// Works with its caller through globals: QueryRequest says what is wanted, QueryResponse takes the
// answer, and KQQW_QR holds the record the answer is about. The window ends through Answer, which
// reads the selected record before closing; Delete runs its form and stays in the list.
class BrowseQBE2Window : public rt::WindowController {
 public:
  // The class name is kept in upper case without trailing blanks. Load uses it as the range value
  // and, under the name LOC:ClassName, in the filter.
  BrowseQBE2Window(const std::string& className, bool joins)
      : WindowController(Layout()), className_(rt::Upper(rt::Clip(className))), joins_(joins), rows_(queue_) {}

  // The request is copied before it is cleared, since the rest of the window goes by request_. The
  // table comes into use before the window opens, and the record and LOC:ClassName are bound
  // before Load, whose filter names both.
  int Init() override {
    request_ = QueryRequest;
    QueryRequest = 0;
    QueryResponse = 0;
    BuildQueryFileNames(1);
    use_ = std::make_unique<TableUse>(KQQW_Queries());
    if (!*use_) return rt::LevelNotify;
    SetFirstControl(QueryList);
    if (!OpenWindow()) return rt::LevelNotify;
    rt::BindRecord(QueryRecord::Layout(), &KQQW_QR);
    rt::Bind("LOC:ClassName", [this] { return rt::Value(className_); });
    SetTexts();
    W().SetSource(QueryList, &rows_);
    if (joins_) {
      W().Unhide(AndJoinButton);
      W().Unhide(OrJoinButton);
    }
    // Select is offered only for a QuerySelect request. Otherwise it is hidden and disabled too,
    // so Press will not post it.
    const bool selecting = request_ == QuerySelect;
    W().Set(SelectButton, rt::Prop::Hide, selecting ? 0 : 1);
    W().Set(SelectButton, rt::Prop::Disable, selecting ? 0 : 1);
    W().Set(SelectButton, rt::Prop::Default, selecting ? 1 : 0);
    for (int key : {rt::MouseLeft2, rt::InsertKey, rt::DeleteKey, rt::CtrlKey | rt::EnterKey}) W().Alert(QueryList, key);
    wheel_.Init(W());
    if (!Load(0)) return rt::LevelNotify;
    return rt::LevelBenign;
  }

  // The view goes before the table use it reads through. QueryResponse is written last from
  // answer_, because the form run by Delete uses the same global for its own result.
  int Kill() override {
    wheel_.Kill();
    view_.reset();
    const int level = WindowController::Kill();
    use_.reset();
    QueryResponse = answer_;
    return level;
  }

  int OnAccepted() override {
    switch (Field()) {
      case SelectButton: return Answer(QueryCompleted);
      case AndJoinButton: return Answer(QueryAndJoin);
      case OrJoinButton: return Answer(QueryOrJoin);
      case NewButton: return Answer(QueryNew);
      case ChangeButton: return Answer(QueryChangeIt);
      case DeleteButton: Delete(); return rt::LevelBenign;
      case CloseButton: return Answer(QueryCancelled);
      default: return WindowController::OnAccepted();
    }
  }

  // Keeps KQQW_QR and the Change and Delete buttons in step with the highlighted row.
  int OnNewSelection() override {
    if (Field() == QueryList) ShowSelected();
    return rt::LevelBenign;
  }

  int OnFieldEvent() override {
    if (Event() == rt::EventAlertKey && Field() == QueryList) {
      // Only Insert works on an empty list; the other keys need a row to act on. A double click
      // presses Select in a QuerySelect window and Change in any other.
      const bool rows = queue_.Records() > 0;
      switch (rt::KeyCode()) {
        case rt::MouseLeft2:
          if (rows) Press(request_ == QuerySelect ? SelectButton : ChangeButton);
          break;
        case rt::InsertKey: Press(NewButton); break;
        case rt::DeleteKey:
          if (rows) Press(DeleteButton);
          break;
        case rt::CtrlKey | rt::EnterKey:
          if (rows) Press(ChangeButton);
          break;
        default: break;
      }
      return rt::LevelBenign;
    }
    return WindowController::OnFieldEvent();
  }

  int OnWindowEvent() override {
    switch (Event()) {
      case rt::EventGainFocus:
      case rt::EventSized:
        // Rereads the table when the window gets the focus or a new size, holding the selection by
        // query number, since the same query may now stand on another row.
        if (!Load(SelectedNumber())) W().Close();
        break;
      case rt::EventCloseWindow:
      case rt::EventCloseDown:
        answer_ = QueryCancelled;
        break;
      default: break;
    }
    return WindowController::OnWindowEvent();
  }

 private:
  void SetTexts() {
    W().SetText(0, rt::Clip(DisplayText(202)));
    if (!rt::IsBlank(DisplayText(200))) W().Set(0, rt::Prop::Help, std::string(rt::Clip(DisplayText(200))));
    W().Set(QueryList, rt::Prop::Heading, std::string(rt::Clip(DisplayText(201))), 1);
    SetButtonTexts(W(), SelectButton, 215);
    SetButtonTexts(W(), NewButton, 212);
    SetButtonTexts(W(), ChangeButton, 203);
    SetButtonTexts(W(), DeleteButton, 209);
    SetButtonTexts(W(), CloseButton, 206);
    ApplyFontPair(W(), 218, 219);
  }

  // Presses a button as the user would (posting "accepted"), when it can be pressed now.
  void Press(rt::Control button) {
    if (W().IsVisible(button) && W().IsEnabled(button)) W().Post(rt::EventAccepted, button);
  }

  // Gives 0 when no row is selected, which Load takes as nothing to keep. Also leaves the selected
  // row in the queue's buffer.
  std::int32_t SelectedNumber() {
    const int choice = W().Choice(QueryList);
    if (choice < 1 || choice > queue_.Records()) return 0;
    queue_.Get(choice);
    return queue_->QUERYNO;
  }

  // Reads the class's queries again, keeping the query `keep` selected; false when the table
  // could not be read (reported).
  bool Load(std::int32_t keep) {
    rt::Table& q = KQQW_Queries();
    // The view is built on the first Load and used again by later ones, until Delete or Kill drops
    // it.
    if (!view_) {
      view_ = std::make_unique<rt::View>(q);
      view_->SetOrder(KQQW_QR_BYCLASSNAME);
      view_->SetRange({rt::Value(className_)});
      if (view_->SetFilter("UPPER(KQQW_QR:ClassName) = UPPER(LOC:ClassName)") != 0) TableWarningNoText(WarnViewOpen);
    }
    // The scan reads each record into KQQW_QR, so the buffer is saved here and put back
    // afterwards, on the failing path too.
    const QueryRecord kept = KQQW_QR;
    queue_.Free();
    // Row 1 is chosen unless the kept query turns up. With queries 10, 20 and 30, a keep of 20
    // chooses row 2, while 0 or 99 chooses row 1.
    int choose = 1;
    int rc = view_->First();
    for (; rc == 0; rc = view_->Next()) {
      BrowseRow& r = queue_.Buffer();
      r.DESCRIPTION = KQQW_QR.DESCRIPTION.Raw();
      r.QUERYNO = KQQW_QR.QUERYNO;
      r.CLASSNAME = KQQW_QR.CLASSNAME.Raw();
      r.MARK = 0;
      r.POSITION = view_->CurrentPosition();
      queue_.Add();
      if (keep != 0 && KQQW_QR.QUERYNO == keep) choose = queue_.Records();
    }
    KQQW_QR = kept;
    // NoRecord is the normal end of the scan, also for a class without queries. Any other code
    // from First or Next is a failed read.
    if (rc != rt::NoRecord) {
      TableWarningWithText(WarnRetrieval, "KQQW_Queries");
      return false;
    }
    W().RowsChanged(QueryList);
    W().SetChoice(QueryList, queue_.Records() > 0 ? choose : 0);
    ShowSelected();
    return true;
  }

  // The selected row's description, number and class in the record buffer; Change and Delete
  // by the rows.
  void ShowSelected() {
    const bool rows = queue_.Records() > 0;
    W().Set(ChangeButton, rt::Prop::Disable, rows ? 0 : 1);
    W().Set(DeleteButton, rt::Prop::Disable, rows ? 0 : 1);
    if (!rows) {
      // With no rows the buffer is blanked, so that no earlier query seems to be selected.
      KQQW_QR = QueryRecord{};
      return;
    }
    int choice = W().Choice(QueryList);
    if (choice < 1 || choice > queue_.Records()) choice = 1;
    queue_.Get(choice);
    KQQW_QR.DESCRIPTION = queue_->DESCRIPTION.Raw();
    KQQW_QR.QUERYNO = queue_->QUERYNO;
    KQQW_QR.CLASSNAME = queue_->CLASSNAME.Raw();
  }

  // The selected row's whole record into the buffer; false when it could not be read.
  bool ReadSelected() {
    // An empty list counts as read, with a blank record, so that Close can still go through
    // Answer.
    if (queue_.Records() == 0) {
      KQQW_QR = QueryRecord{};
      return true;
    }
    int choice = W().Choice(QueryList);
    if (choice < 1 || choice > queue_.Records()) choice = 1;
    queue_.Get(choice);
    if (KQQW_Queries().Reget(queue_->POSITION.Clip()) == 0) return true;
    TableWarningWithText(WarnRetrieval, "KQQW_Queries");
    // The list is read again after a failed read, so that it shows what the table holds now.
    Load(0);
    return false;
  }

  // New needs no row, so it skips the read. The INVALID test stops only the three answers that
  // apply a query; Change and Close pass it. When the read or the test fails, the window stays
  // open and answer_ is unchanged.
  int Answer(int answer) {
    if (answer != QueryNew && !ReadSelected()) return rt::LevelBenign;
    if ((answer == QueryCompleted || answer == QueryAndJoin || answer == QueryOrJoin) && KQQW_QR.INVALID != 0) {
      // A query whose fields have gone can be changed, never applied.
      rt::Beep();
      rt::Message(rt::Clip(DisplayText(221)), rt::Clip(DisplayText(220)), rt::MessageIcon::Information);
      W().Select(QueryList);
      return rt::LevelBenign;
    }
    answer_ = answer;
    W().Close();
    return rt::LevelBenign;
  }

  // Hands the selected record to FormQBE in KQQW_QR with a QueryDelete request, and takes the row
  // as deleted only when the form answers QueryCompleted.
  void Delete() {
    if (queue_.Records() == 0 || !ReadSelected()) return;
    const int choice = W().Choice(QueryList);
    // Dropped before the form runs, so the Load that follows builds a new view.
    view_.reset();
    QueryRequest = QueryDelete;
    FormQBE();
    const bool deleted = QueryResponse == QueryCompleted;
    QueryRequest = request_;
    answer_ = QueryCancelled;
    std::int32_t keep = 0;
    // After a deletion the row above is kept: deleting row 3 keeps the query of row 2. For row 1
    // there is none above, so keep stays 0 and the choice is set by row number further down.
    if (deleted && choice > 1 && choice - 1 <= queue_.Records()) {
      queue_.Get(choice - 1);
      keep = queue_->QUERYNO;
    }
    if (!deleted) keep = SelectedNumber();
    if (!Load(keep)) W().Close();
    if (deleted && keep == 0 && queue_.Records() > 0) {
      // The old row number is cut to the new count, so deleting row 1 selects the query that moved
      // up into its place.
      W().SetChoice(QueryList, std::min(choice, queue_.Records()));
      ShowSelected();
    }
  }

  std::string className_;
  bool joins_;
  int request_ = 0;
  // Starts as a cancel, so a window that ends without an answer reports one.
  int answer_ = QueryCancelled;
  std::unique_ptr<TableUse> use_;
  std::unique_ptr<rt::View> view_;
  // Must stay declared before rows_, which is constructed from it.
  rt::Queue<BrowseRow> queue_;
  rt::QueueRows rows_;
  MouseWheelClass wheel_;
};

}  // namespace

// The join buttons need joinFlag set and noJoin zero; when both flags are set, noJoin wins.
void BrowseQBE2(const std::string& className, std::uint8_t joinFlag, std::uint8_t noJoin) {
  BrowseQBE2Window window(className, noJoin == 0 && joinFlag != 0);
  window.Run();
}

}  // namespace tamsel
