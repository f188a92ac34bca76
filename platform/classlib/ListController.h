#pragma once
// ListController: the class library's list over a view. It fills a list control's queue with the
// records of a view (ViewAccess), in the sort order the window chooses, and keeps the window's
// record buffer in step with the selected row. What it does for a window:
//
// - loads the rows: all records of the order at once (file-loaded), or one page that it moves
//   at the list's ends (page-loaded: the list is put in immediate mode and asks with its scroll
//   events);
// - sort orders, each with an optional locator (an entry that locates as the user types, an
//   entry that locates when it is accepted, or the keys typed on the list itself) and a thumb
//   step (the scroll bar's thumb as a share of the order's values: a page-loaded list jumps to
//   where the user drags its thumb);
// - the buttons Insert, Change, Delete and Select with the keys and the popup menu that press
//   them; an update request re-reads the selected record from the table, primes a new record
//   for an insert, and runs the window's form (WindowController::RunForm); afterwards the list
//   shows the record the form left;
// - select mode: the Select button (or Enter, or a double click) ends the window with the
//   response completed and the selected record in the buffer;
// - the copy-back of the selected row: its column values into the record fields they show.
//
// The rows of the queue are records of the list's own row type; AddField says which record field
// each queue field shows. The list keeps the position of every row's record, so that an action
// re-reads the record itself from the table and never works on what the row shows.
//
// A list window derives its list from this class, adds it to the window with Init (it then takes
// part in the window's Update, Reset and key alerts) and hands it every event after its own
// handling (ListWindow does that for the program's list windows).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/PopupMenu.h"
#include "platform/classlib/TableAccess.h"
#include "platform/classlib/ToolbarRouter.h"
#include "platform/classlib/ViewAccess.h"
#include "platform/classlib/WindowController.h"
#include "platform/core/Queue.h"
#include "platform/ui/ListSource.h"

namespace rt {

enum class LocatorKind : int {
  None = 0,
  Entry,        // the entry's value locates when the entry is accepted
  Incremental,  // locates as the user types (in the entry, or on the list without one); no case
};

// A thumb step: where a value lies among the order's values, as a share from 0 to 100, and back.
class StepClass {
 public:
  virtual ~StepClass() = default;
  // Prepares for a field of the view in its current order (a custom step samples the records).
  virtual void Reset(ViewAccess& view, int field) { (void)view; (void)field; }
  virtual int Percentile(const Value& value) const = 0;
  virtual Value ValueAt(int percent) const = 0;
};

// Texts by their first two letters or digits (A..Z, then 0..9 before them).
class StepStringClass : public StepClass {
 public:
  int Percentile(const Value& value) const override;
  Value ValueAt(int percent) const override;
};

// Whole numbers between the lowest and the highest value of the view.
class StepLongClass : public StepClass {
 public:
  void Reset(ViewAccess& view, int field) override;
  int Percentile(const Value& value) const override;
  Value ValueAt(int percent) const override;

 private:
  std::int64_t low_ = 0, high_ = 0;
};

// Any values: 100 samples of the view's values in order, taken when reset.
class StepCustomClass : public StepClass {
 public:
  void Reset(ViewAccess& view, int field) override;
  int Percentile(const Value& value) const override;
  Value ValueAt(int percent) const override;

 private:
  std::vector<Value> samples_;
};

class ListController : public ViewAccess, public WindowComponent, public ToolbarTarget {
 public:
  ListController() = default;
  ~ListController() override;

  // ---- the list's fields, as the window procedures read them
  Control LISTCONTROL = 0;
  QueueBase* LISTQUEUE = nullptr;
  PopupMenu POPUP;
  bool SELECTING = false;       // opened to select a record
  Control SELECTCONTROL = 0;    // 0: none
  Control CHANGECONTROL = 0;
  Control INSERTCONTROL = 0;
  Control DELETECONTROL = 0;
  WindowController* WINDOW = nullptr;

  // ---- set-up, in the window's start after its window has opened
  // The list control, its queue, the table it shows and the window; the list takes part in the
  // window's Update, Reset and key alerts from now on.
  void Init(Control list, QueueBase& queue, TableAccess& primary, WindowController& window);
  void Kill();
  TableAccess& PrimaryAccess() const { return *access_; }
  // The buttons (0 for none). While selecting, the Select button becomes the default button.
  void SetButtons(Control insert, Control change, Control deleteButton, Control select = 0);
  void SetSelecting(bool selecting);
  // All records in the queue at once (else a page at a time; the list is then immediate).
  void SetFileLoaded(bool fileLoaded);
  bool FileLoaded() const { return fileLoaded_; }
  // The Select button is hidden and disabled while the list is not selecting.
  void SetHideSelect(bool hide) { hideSelect_ = hide; }
  // A sheet whose tab change makes the list choose its order again.
  void SetSortControl(Control sheet) { sortControl_ = sheet; }
  // Update requests run the window's form with this number (RunForm); 0: no form.
  void SetUpdateForm(int number) { formNumber_ = number; }
  // Sort orders, numbered from 1 with the view's other orders.
  int AddSortOrder(int key);
  int AddSortOrder(std::vector<OrderField> fields);
  void AddLocator(int order, LocatorKind kind, Control entry = 0);
  LocatorKind LocatorOf(int order);
  Control LocatorEntryOf(int order);
  void SetStep(int order, std::unique_ptr<StepClass> step);
  // A record field shown in a queue field; `copiedBack`: the copy-back writes it back.
  void AddField(int recordField, int queueField, bool copiedBack = true);
  // The list control's source over the queue (column n shows queue field n unless mapped).
  QueueRows& RowSource() { return *source_; }
  // Rows of a page-loaded list (from the list's height unless set).
  void SetPageSize(int rows) { pageSize_ = rows; }
  // The rows of a page: the size set, else as many as the list control shows at once.
  int PageRows() const;

  // ---- virtual operations
  // The list's key alerts and its popup menu items for the buttons that exist.
  virtual void SetKeyAlerts();
  // The list's handling of the window's current event.
  virtual void OnEvent();
  // An alerted key on the list control; 1 when it was consumed.
  virtual int OnKey();
  // Change and Delete by the row count, the Select button by the selecting state.
  virtual void SetButtonStates();
  // Chooses the order before the rows are loaded: the sort control's tab (tab n: order n) when
  // there is one; the order now current.
  virtual int ChooseSortOrder();
  // For each row loaded: the record is in the buffer and the row in the queue's buffer, before the
  // record's fields are copied into the row. What it changes in the record buffer is undone once
  // the row is made.
  virtual void PrimeRow() {}
  // After an update request with the form's response.
  virtual void OnRequestDone(int request, int response);

  // ---- operations
  // An update request (insert, change, delete, or 4 view): the window's records are re-read, a
  // new record is primed for an insert, the form runs, the rows follow.
  void AskRequest(int request);
  // Shows the current row selected and posts a new selection to the list control.
  void SelectCurrentRow();
  // The selected row's values into the record fields they show (cleared when there is no row).
  void CopyBackRow();
  // Loads the rows again in the order ChooseSortOrder picks, keeping the selected record.
  void ResetList();
  // Rows in the queue, the selected row (0 none) and a row's record position.
  int Rows() const;
  int CurrentRow() const;
  Position RowPosition(int row) const;
  // Selects the first record at or after the value of the order's locator field.
  bool Locate(const Value& value);
  // The thumb of the current order: the selected record's share, and a move to a share. A
  // page-loaded list places its scroll thumb by the share (Prop::Thumb) and moves to the share the
  // user drags it to (EventScrollDrag).
  int ThumbPercent();
  void ScrollToPercent(int percent);
  // Every record of the list in its order, one at a time in the queue's buffer, as the list
  // would show it (file-loaded: the queue's rows). The record buffer is kept.
  void VisitRows(const std::function<void()>& row);
  // The rows of the list's current page (a file-loaded list: the run of rows, as many as it
  // shows at once, that holds the selected row), in order; the current row stays current.
  void VisitPageRows(const std::function<void()>& row);

  // ---- WindowComponent and ToolbarTarget
  void Update() override;
  void Reset(bool force) override;
  void SetAlerts() override { SetKeyAlerts(); }
  bool TakeToolbar(Control button) override;

 protected:
  Window& W() const { return WINDOW->W(); }
  bool Usable(Control c) const;
  // Posts "accepted" to a button that the user could press now; false when it cannot be pressed.
  bool Press(Control c);

 private:
  struct Binding {
    int recordField = 0, queueField = 0;
    bool copiedBack = true;
  };
  struct SortInfo {
    LocatorKind locator = LocatorKind::None;
    Control entry = 0;
    std::unique_ptr<StepClass> step;
  };
  SortInfo& Info(int order);
  SortInfo* CurrentInfo();
  void MakeRow();
  void LoadAll(const Position& keep);
  void LoadAround(const Position& keep);
  bool ScrollPage(int direction);
  void ShowRows(int choose);
  void TakeSelect();
  void TakeScroll(int direction);
  void ResetStep();
  void FollowThumb();
  void TakeThumb();
  void LocateBy(Control entry, bool typed);

  TableAccess* access_ = nullptr;
  std::unique_ptr<QueueRows> source_;
  std::vector<Binding> bindings_;
  std::vector<Position> positions_;
  std::vector<SortInfo> sorts_;  // by order number - 1
  bool fileLoaded_ = false;
  bool hideSelect_ = false;
  bool added_ = false;
  Control sortControl_ = 0;
  int formNumber_ = 1;
  int pageSize_ = 0;
  std::string typed_;            // what was typed on the list for its incremental locator
  int locatedRow_ = 0;           // the row the locator chose last
  Control typedEntry_ = 0;       // the locator entry the user is typing in, until a row is chosen
};

}  // namespace rt
