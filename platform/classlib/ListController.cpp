/*
 * Shows the records of a view in a list control and turns the list's events into moves, searches
 * and update requests. Each queue row has its record's position at the same index in positions_,
 * so code that adds or removes a row must change both. Depending on fileLoaded_, the queue holds
 * the whole order (LoadAll) or one page (LoadAround, ScrollPage). Moves set the list's choice and
 * post EventNewSelection, whose handling in OnEvent copies the row into the record buffer and sets
 * the thumb. The step classes convert between values of the order's field and places from 0 to
 * 100. Init comes before all else, and loading needs an open window.
 */
#include "platform/classlib/ListController.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"

namespace rt {

namespace {

// Decides whether CopyBackRow blanks a field with "" or 0, and whether LocateBy turns entered text
// into a number.
bool IsTextType(FieldType t) { return t == FieldType::String || t == FieldType::CString || t == FieldType::Group; }

// The share (0..100) of a text among all texts, by its first two letters or digits.
int LetterRank(char c) {
  // Case does not count: 'b' and 'B' both rank 11.
  c = static_cast<char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return 10 + (c - 'A');
  // Other characters share the end ranks: '-' lies below '0' and gets 0, '_' gets 35 like 'Z'.
  return c < '0' ? 0 : 35;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Thumb steps

int StepStringClass::Percentile(const Value& value) const {
  std::string t = value.ToText();
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  int first = i < t.size() ? LetterRank(t[i]) : 0;
  // A text of one letter counts as if '0' followed, so "M" ranks with "M0".
  int second = i + 1 < t.size() ? LetterRank(t[i + 1]) : 0;
  // The two ranks form a number in base 36, at most 35 * 36 + 35 = 1295. "MA" gives (22 * 36 + 10)
  // * 100 / 1295 = 61.
  return std::clamp((first * 36 + second) * 100 / (36 * 36 - 1), 0, 100);
}

Value StepStringClass::ValueAt(int percent) const {
  // The reverse of Percentile, giving a two-character text to search for: 50 becomes 647, which is
  // 17 * 36 + 35, hence "HZ".
  int n = std::clamp(percent, 0, 100) * (36 * 36 - 1) / 100;
  auto letter = [](int rank) { return static_cast<char>(rank < 10 ? '0' + rank : 'A' + (rank - 10)); };
  return Value(std::string{letter(n / 36), letter(n % 36)});
}

void StepLongClass::Reset(ViewAccess& view, int field) {
  // With no field, no ready view or no records both ends stay 0, and Percentile then answers 0.
  low_ = high_ = 0;
  if (field == 0 || !view.ViewReady()) return;
  bool any = false;
  const RecordLayout& layout = view.Primary().Layout();
  // Fetch overwrites the view's record buffer, which the form or list may be using, so its bytes
  // are kept and put back after the pass.
  std::string keep(static_cast<const char*>(view.Primary().Buffer()), layout.Length());
  view.StartAtFirst();
  while (view.Fetch(+1) == 0) {
    std::int64_t v = layout.Get(view.Primary().Buffer(), field).ToInteger();
    // The first record sets both ends; otherwise the starting 0 would count as a value and stretch
    // a range such as 200 to 1000.
    low_ = any ? std::min(low_, v) : v;
    high_ = any ? std::max(high_, v) : v;
    any = true;
  }
  // Only the buffer is put back. The view stays at the end of its order, so the caller must start
  // it again before the next Fetch.
  std::memcpy(view.Primary().Buffer(), keep.data(), keep.size());
}

int StepLongClass::Percentile(const Value& value) const {
  // A single value has no range, and the division below would be by zero.
  if (high_ <= low_) return 0;
  std::int64_t v = std::clamp(value.ToInteger(), low_, high_);
  // With a range of 200 to 1000, the value 400 gives 200 * 100 / 800 = 25, and ValueAt(25) gives
  // 400 again.
  return static_cast<int>((v - low_) * 100 / (high_ - low_));
}

Value StepLongClass::ValueAt(int percent) const {
  return Value(low_ + (high_ - low_) * std::clamp(percent, 0, 100) / 100);
}

// Reads the whole order and keeps 101 of its values, one for each place, so that places follow the
// number of records and not the distance between values.
void StepCustomClass::Reset(ViewAccess& view, int field) {
  samples_.clear();
  if (field == 0 || !view.ViewReady()) return;
  const RecordLayout& layout = view.Primary().Layout();
  std::string keep(static_cast<const char*>(view.Primary().Buffer()), layout.Length());
  std::vector<Value> all;
  view.StartAtFirst();
  while (view.Fetch(+1) == 0) all.push_back(layout.Get(view.Primary().Buffer(), field));
  std::memcpy(view.Primary().Buffer(), keep.data(), keep.size());
  if (all.empty()) return;
  // Size less one keeps the index in range: with 5 records place 60 takes index 4 * 60 / 100 = 2,
  // and place 100 the last. Fewer than 101 records repeat in the samples.
  for (int p = 0; p <= 100; ++p) samples_.push_back(all[(all.size() - 1) * static_cast<std::size_t>(p) / 100]);
}

// Returns the first place whose sample is not below the value, which relies on samples that rise.
// A value above them all gives 100, as does an empty set.
int StepCustomClass::Percentile(const Value& value) const {
  for (std::size_t p = 0; p < samples_.size(); ++p) {
    const Value& s = samples_[p];
    // A text on either side makes both compare as text without regard to case; otherwise they
    // compare as numbers.
    int c = (s.IsText() || value.IsText()) ? CompareNoCase(s.ToText(), value.ToText())
                                            : (s.ToReal() < value.ToReal() ? -1 : s.ToReal() > value.ToReal() ? 1 : 0);
    if (c >= 0) return static_cast<int>(p);
  }
  return 100;
}

Value StepCustomClass::ValueAt(int percent) const {
  if (samples_.empty()) return Value();
  return samples_[static_cast<std::size_t>(std::clamp(percent, 0, 100)) * (samples_.size() - 1) / 100];
}

// ---------------------------------------------------------------------------------------------
// Set-up

ListController::~ListController() { Kill(); }

// Keeps plain pointers to the queue, table and window, so these must outlive the controller's use
// of them. The window in turn holds a pointer to this object until Kill removes it.
void ListController::Init(Control list, QueueBase& queue, TableAccess& primary, WindowController& window) {
  LISTCONTROL = list;
  LISTQUEUE = &queue;
  access_ = &primary;
  WINDOW = &window;
  InitView(primary.File());
  window.AddItem(this);
  added_ = true;
  source_ = std::make_unique<QueueRows>(queue);
  // If the window is not open yet, ShowRows attaches the source at the first load.
  if (window.Opened()) window.W().SetSource(list, source_.get());
}

void ListController::Kill() {
  if (added_ && WINDOW) {
    // The window and the list must let go of this object and its source_ before they are
    // destroyed. Clearing added_ makes a second call, such as the destructor's, do nothing.
    WINDOW->RemoveItem(this);
    if (WINDOW->Opened()) WINDOW->W().SetSource(LISTCONTROL, nullptr);
  }
  added_ = false;
}

void ListController::SetButtons(Control insert, Control change, Control deleteButton, Control select) {
  INSERTCONTROL = insert;
  CHANGECONTROL = change;
  DELETECONTROL = deleteButton;
  SELECTCONTROL = select;
  // Run again because the Select button may be known only now, and while selecting it must become
  // the default.
  SetSelecting(SELECTING);
}

void ListController::SetSelecting(bool selecting) {
  SELECTING = selecting;
  // Without an open window only the flag is kept.
  if (!SELECTING || SELECTCONTROL == 0 || !WINDOW || !WINDOW->Opened()) return;
  // While selecting, Select is the button Enter presses.
  for (Control c : W().Controls())
    if (W().KindOf(c) == ControlKind::Button && W().Get(c, Prop::Default).IsTrue()) W().Set(c, Prop::Default, 0);
  W().Set(SELECTCONTROL, Prop::Default, 1);
}

void ListController::SetFileLoaded(bool fileLoaded) {
  fileLoaded_ = fileLoaded;
  if (WINDOW && WINDOW->Opened()) W().Set(LISTCONTROL, Prop::Immediate, fileLoaded ? 0 : 1);
}

int ListController::AddSortOrder(int key) {
  int n = AddOrder(key);
  // sorts_ keeps one entry per order, with order n at index n - 1.
  sorts_.resize(static_cast<std::size_t>(Orders()));
  return n;
}

int ListController::AddSortOrder(std::vector<OrderField> fields) {
  int n = AddOrder(std::move(fields));
  sorts_.resize(static_cast<std::size_t>(Orders()));
  return n;
}

// Makes up entries for orders that were added without AddSortOrder. Growing sorts_ can move its
// entries, so a reference from here must not be held while orders are added. An order outside the
// range throws, hence the checks in the callers.
ListController::SortInfo& ListController::Info(int order) {
  if (static_cast<int>(sorts_.size()) < Orders()) sorts_.resize(static_cast<std::size_t>(Orders()));
  return sorts_.at(static_cast<std::size_t>(order - 1));
}

ListController::SortInfo* ListController::CurrentInfo() {
  int order = CurrentOrder();
  // No order may be selected yet, so callers test for nullptr.
  if (order < 1 || order > Orders()) return nullptr;
  return &Info(order);
}

void ListController::AddLocator(int order, LocatorKind kind, Control entry) {
  if (order < 1 || order > Orders()) return;
  SortInfo& info = Info(order);
  info.locator = kind;
  info.entry = entry;
  // Searching while the user types depends on this setting; for a window not yet open SetKeyAlerts
  // makes it later.
  if (entry != 0 && kind == LocatorKind::Incremental && WINDOW && WINDOW->Opened())
    W().Set(entry, Prop::Immediate, 1);
}

LocatorKind ListController::LocatorOf(int order) {
  return order >= 1 && order <= Orders() ? Info(order).locator : LocatorKind::None;
}

Control ListController::LocatorEntryOf(int order) { return order >= 1 && order <= Orders() ? Info(order).entry : 0; }

void ListController::SetStep(int order, std::unique_ptr<StepClass> step) {
  if (order < 1 || order > Orders()) return;
  // The step is owned here and replaces a former one. It has no range until its Reset runs, which
  // ResetStep does at the next load of a page-loaded list.
  Info(order).step = std::move(step);
}

// MakeRow copies every binding into the row, but CopyBackRow returns only those marked copiedBack.
// A row field that shows an altered value must not be marked, or that value would land in the
// record.
void ListController::AddField(int recordField, int queueField, bool copiedBack) {
  bindings_.push_back(Binding{recordField, queueField, copiedBack});
}

// ---------------------------------------------------------------------------------------------
// Key alerts, buttons, popup

bool ListController::Usable(Control c) const {
  return c != 0 && WINDOW && WINDOW->Opened() && W().Exists(c) && W().IsVisible(c) && W().IsEnabled(c);
}

bool ListController::Press(Control c) {
  if (!Usable(c)) return false;
  // Posting sends keys, toolbar and mouse down the same path, the EventAccepted case of OnEvent.
  // The Usable test keeps a key from working a button that is hidden or disabled.
  W().Post(EventAccepted, c);
  return true;
}

void ListController::SetKeyAlerts() {
  if (!WINDOW || !WINDOW->Opened()) return;
  Window& w = W();
  for (int key : {InsertKey, DeleteKey, CtrlKey | EnterKey, EnterKey, MouseLeft2, MouseRight}) w.Alert(LISTCONTROL, key);
  w.Set(LISTCONTROL, Prop::Immediate, fileLoaded_ ? 0 : 1);
  for (const SortInfo& s : sorts_)
    if (s.locator == LocatorKind::Incremental && s.entry != 0) w.Set(s.entry, Prop::Immediate, 1);
  // A locator without an entry takes the keys typed on the list.
  for (const SortInfo& s : sorts_) {
    // One order without an entry is enough to alert the keys, since they belong to the list as a
    // whole. OnKey checks that the present order is such a one before it takes them.
    if (s.locator != LocatorKind::Incremental || s.entry != 0) continue;
    for (char c = 'A'; c <= 'Z'; ++c) w.Alert(LISTCONTROL, KeyOf(c));
    for (char c = '0'; c <= '9'; ++c) w.Alert(LISTCONTROL, KeyOf(c));
    w.Alert(LISTCONTROL, SpaceKey);
    w.Alert(LISTCONTROL, BSKey);
    break;
  }
  // The popup menu is made again from the buttons that exist.
  POPUP = PopupMenu();
  POPUP.Init();
  if (INSERTCONTROL) POPUP.AppendItemForControl("&Insert", INSERTCONTROL);
  if (CHANGECONTROL) POPUP.AppendItemForControl("&Change", CHANGECONTROL);
  if (DELETECONTROL) POPUP.AppendItemForControl("&Delete", DELETECONTROL);
  // The Select item exists only if SELECTING was set by now; a later change shows in the menu when
  // this method runs again.
  if (SELECTCONTROL && SELECTING) POPUP.AppendItemForControl("&Select", SELECTCONTROL);
}

void ListController::SetButtonStates() {
  if (!WINDOW || !WINDOW->Opened()) return;
  Window& w = W();
  const bool rows = Rows() > 0;
  if (CHANGECONTROL) w.Set(CHANGECONTROL, Prop::Disable, rows ? 0 : 1);
  if (DELETECONTROL) w.Set(DELETECONTROL, Prop::Disable, rows ? 0 : 1);
  if (SELECTCONTROL) {
    if (SELECTING) {
      w.Unhide(SELECTCONTROL);
      w.Set(SELECTCONTROL, Prop::Disable, rows ? 0 : 1);
    } else if (hideSelect_) {
      w.Hide(SELECTCONTROL);
      w.Disable(SELECTCONTROL);
    }
  }
  // The menu follows the buttons, so this comes after their states are set: Usable reads what was
  // just changed. Insert alone needs no row.
  POPUP.SetItemEnabled("Insert", INSERTCONTROL != 0 && Usable(INSERTCONTROL));
  POPUP.SetItemEnabled("Change", rows && Usable(CHANGECONTROL));
  POPUP.SetItemEnabled("Delete", rows && Usable(DELETECONTROL));
  POPUP.SetItemEnabled("Select", rows && Usable(SELECTCONTROL));
}

// ---------------------------------------------------------------------------------------------
// Events

void ListController::OnEvent() {
  if (!WINDOW || !WINDOW->Opened() || W().Closing()) return;
  Window& w = W();
  const int event = w.Event();
  const Control field = w.Field();
  // Controls that were not set are 0 too, so an event without a field would otherwise match them.
  if (field == 0) return;
  switch (event) {
    case EventAccepted:
      // Whatever matches no button goes to LocateBy, which ignores a control that is not the
      // present order's entry.
      if (field == INSERTCONTROL) AskRequest(RequestInsert);
      else if (field == CHANGECONTROL && Rows() > 0) AskRequest(RequestChange);
      else if (field == DELETECONTROL && Rows() > 0) AskRequest(RequestDelete);
      else if (field == SELECTCONTROL && SELECTING) TakeSelect();
      else LocateBy(field, false);
      break;
    case EventNewSelection:
      if (field == LISTCONTROL) {
        // A row the user chose starts the typed locator over; the one it located does not.
        if (CurrentRow() != locatedRow_) {
          typed_.clear();
          typedEntry_ = 0;
        }
        // Another tab's order has another entry: what was typed in the former one is done with.
        if (typedEntry_ != 0 && (!CurrentInfo() || CurrentInfo()->entry != typedEntry_)) typedEntry_ = 0;
        if (typedEntry_ != 0) {
          // The row copied back puts the located record's whole value in the field the locator
          // entry edits. The entry keeps showing what the user typed (a trailing blank too), so
          // that the next key adds to it and the search grows from it.
          const std::string typed = w.Text(typedEntry_);
          CopyBackRow();
          // Display writes the copied field into the entry, so SetText must follow it. After
          // typing "SM" with "SMITH" located, the entry would otherwise read "SMITH" and the next
          // key would extend that.
          w.Display(typedEntry_);
          w.SetText(typedEntry_, typed);
        } else {
          CopyBackRow();
        }
        FollowThumb();
      } else if (field == sortControl_ && sortControl_ != 0) {
        // A new tab means a new order: the rows are loaded again around the record now selected.
        ResetList();
      } else {
        LocateBy(field, true);
      }
      break;
    case EventScrollUp:
    case EventScrollDown:
      if (field == LISTCONTROL) TakeScroll(event == EventScrollDown ? 1 : -1);
      break;
    case EventScrollDrag:
      if (field == LISTCONTROL && !fileLoaded_) TakeThumb();
      break;
    case EventAlertKey:
      if (field == LISTCONTROL) OnKey();
      break;
    default: break;
  }
}

// Returns 1 when the key was used. Command keys act through Press; what remains is typed text for
// the locator of the present order.
int ListController::OnKey() {
  const int key = KeyCode();
  const bool rows = Rows() > 0;
  switch (key) {
    case InsertKey: return Press(INSERTCONTROL) ? 1 : 0;
    case DeleteKey: return rows && Press(DELETECONTROL) ? 1 : 0;
    case CtrlKey | EnterKey: return rows && Press(CHANGECONTROL) ? 1 : 0;
    case EnterKey:
    case MouseLeft2:
      if (!rows) return 0;
      // While selecting, Enter and double click choose the row; if Select cannot be pressed they
      // open the record for change instead.
      if (SELECTING && Press(SELECTCONTROL)) return 1;
      return Press(CHANGECONTROL) ? 1 : 0;
    case MouseRight:
      // Brings the menu items up to date with the rows and buttons before the menu appears.
      SetButtonStates();
      if (POPUP.Items() > 0) POPUP.Ask();
      return 1;
    default: break;
  }
  // Keys typed on the list for a locator without an entry.
  SortInfo* info = CurrentInfo();
  if (!info || info->locator != LocatorKind::Incremental || info->entry != 0) return 0;
  if (key == BSKey) {
    if (!typed_.empty()) typed_.pop_back();
  } else if (ModifiersOf(key) == 0 || ModifiersOf(key) == ShiftKey) {
    // The key code knows letters only as 'A' to 'Z'; KeyChar, when it has a character, supplies
    // the one typed.
    const int vk = KeyWithoutModifiers(key);
    if (vk == SpaceKey) typed_ += ' ';
    else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) typed_ += static_cast<char>(KeyChar() ? KeyChar() : vk);
    else return 0;
  } else {
    return 0;
  }
  // Each key searches anew with the whole text, "S" and then "SM". Locate records the row it
  // found, so the selection event it posts does not clear typed_.
  Locate(Value(typed_));
  return 1;
}

void ListController::LocateBy(Control entry, bool typed) {
  SortInfo* info = CurrentInfo();
  if (!info || info->entry == 0 || info->entry != entry) return;
  // Only an incremental locator searches at each key; an accepted entry serves both the Entry and
  // Incremental kinds.
  if (typed && info->locator != LocatorKind::Incremental) return;
  if (!typed && info->locator != LocatorKind::Entry && info->locator != LocatorKind::Incremental) return;
  Window& w = W();
  Value value;
  if (typed) {
    // While the user is typing, the text is still on the screen and not in the field, so it is
    // read from there. typedEntry_ then tells the selection event to leave the entry's text alone.
    value = Value(w.Text(entry));
    typedEntry_ = entry;
  } else {
    typedEntry_ = 0;
    // The entry's contents are in its field (the record field it searches by).
    w.Update(entry);
    value = w.Get(entry, Prop::UseValue);
    if (value.IsText() && IsBlank(value.ToText())) value = Value(w.Text(entry));
    if (info->locator == LocatorKind::Entry) {
      // A numeric order needs a number to start from, so the text "42" becomes 42.
      const int field = FreeElementField();
      if (field != 0 && !IsTextType(Primary().Layout().Field(field).type) && value.IsText())
        value = Value(Value(value.ToText()).ToInteger());
    }
  }
  Locate(value);
}

void ListController::TakeSelect() {
  if (Rows() == 0 || CurrentRow() == 0) return;
  WINDOW->Update();  // the selected record, as the table holds it
  // The response has to be set before the window closes, because it tells the caller that a record
  // was chosen.
  WINDOW->SetResponse(RequestCompleted);
  W().Close();
}

// Moves one row within the queue, or at its edge brings in the next record. With 10 rows and row
// 10 chosen, down gives 11, so a page-loaded list scrolls and a file-loaded one stays.
void ListController::TakeScroll(int direction) {
  const int rows = Rows();
  const int row = CurrentRow();
  int to = row + direction;
  if (to >= 1 && to <= rows) {
    W().SetChoice(LISTCONTROL, to);
    W().Post(EventNewSelection, LISTCONTROL);
    return;
  }
  if (!fileLoaded_ && ScrollPage(direction)) W().Post(EventNewSelection, LISTCONTROL);
}

// Returns true when the button was used here; a button press that Press refuses gives false.
bool ListController::TakeToolbar(Control button) {
  switch (button) {
    case ToolbarInsert: return Press(INSERTCONTROL);
    case ToolbarChange: return Rows() > 0 && Press(CHANGECONTROL);
    case ToolbarDelete: return Rows() > 0 && Press(DELETECONTROL);
    case ToolbarSelect: return SELECTING && Rows() > 0 && Press(SELECTCONTROL);
    case ToolbarLocate: {
      // The present order's locator takes what the user types next: its entry, with its text
      // selected so that typing replaces it, else the list.
      const SortInfo* info = CurrentInfo();
      const Control entry = info && info->locator != LocatorKind::None ? info->entry : 0;
      if (entry == 0 || !W().Exists(entry)) {
        W().Select(LISTCONTROL);
        return true;
      }
      W().Select(entry);
      W().Set(entry, Prop::SelStart, 1);
      W().Set(entry, Prop::SelEnd, static_cast<std::int64_t>(W().Text(entry).size()));
      return true;
    }
    case ToolbarDown: TakeScroll(1); return true;
    case ToolbarUp: TakeScroll(-1); return true;
    case ToolbarTop:
    case ToolbarBottom:
    case ToolbarPageDown:
    case ToolbarPageUp: {
      if (Rows() == 0) return true;
      const bool down = button == ToolbarBottom || button == ToolbarPageDown;
      if (button == ToolbarTop || button == ToolbarBottom) {
        // The queue of a page-loaded list need not hold the first or last record, so that record
        // is fetched and a page is built around it.
        if (!fileLoaded_) {
          down ? StartAtLast() : StartAtFirst();
          if (Fetch(down ? -1 : +1) == 0) LoadAround(CurrentPosition());
        }
        W().SetChoice(LISTCONTROL, down ? Rows() : 1);
      } else {
        // One row less than a page keeps the former row in view: a page of 10 moves from row 1 to
        // row 10. Without a set page size the step is 10.
        int page = std::max(1, pageSize_ > 0 ? pageSize_ - 1 : 10);
        W().SetChoice(LISTCONTROL, std::clamp(CurrentRow() + (down ? page : -page), 1, Rows()));
      }
      W().Post(EventNewSelection, LISTCONTROL);
      return true;
    }
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Update requests, copy-back

void ListController::AskRequest(int request) {
  if (!WINDOW) return;
  WINDOW->Update();
  // Priming follows Update, which would otherwise read the selected record over the primed fields.
  if (request == RequestInsert && access_) access_->PrimeRecord();
  // Without a form the request counts as cancelled, and OnRequestDone leaves the list as it is.
  const int response = formNumber_ != 0 ? WINDOW->RunForm(formNumber_, request) : RequestCancelled;
  OnRequestDone(request, response);
}

void ListController::OnRequestDone(int request, int response) {
  if (response != RequestCompleted || !WINDOW || !WINDOW->Opened()) return;
  Invalidate();
  Position keep;
  if (request == RequestDelete) {
    // The row after the deleted one, else the one before.
    const int row = CurrentRow();
    // Read before the reload, while positions_ still has the deleted row. Of 5 rows, deleting row
    // 3 keeps row 4 and deleting row 5 also keeps row 4; deleting the only row gives an empty
    // position, which loads from the start.
    keep = RowPosition(row < Rows() ? row + 1 : row - 1);
  } else if (request == RequestInsert || request == RequestChange) {
    // The row number is no guide here: a new record has none, and a changed one may have moved in
    // the order. The table's own position is used instead.
    keep = Primary().Handle().CurrentPosition();
  } else {
    keep = RowPosition(CurrentRow());
  }
  ApplyFilter();
  ChooseSortOrder();
  // The range of the step depends on the filter and the order, so both are settled first.
  ResetStep();
  if (fileLoaded_) LoadAll(keep);
  else LoadAround(keep);
  SelectCurrentRow();
}

void ListController::SelectCurrentRow() {
  if (!WINDOW || !WINDOW->Opened()) return;
  W().SetChoice(LISTCONTROL, CurrentRow());
  // The posted event takes the same path as a row chosen by the user, so the record buffer and
  // thumb follow.
  W().Post(EventNewSelection, LISTCONTROL);
}

void ListController::CopyBackRow() {
  if (!LISTQUEUE || !access_) return;
  const RecordLayout& record = Primary().Layout();
  const RecordLayout& row = LISTQUEUE->Layout();
  void* buffer = Primary().Buffer();
  const int at = CurrentRow();
  // Get loads the row into the queue's buffer, from which the bound fields are copied.
  if (at >= 1 && at <= Rows() && LISTQUEUE->Get(at)) {
    for (const Binding& b : bindings_)
      if (b.copiedBack) record.Set(buffer, b.recordField, row.Get(LISTQUEUE->BufferData(), b.queueField));
    return;
  }
  // Without a current row the copied-back fields are blanked, so that no values of a former record
  // remain.
  for (const Binding& b : bindings_) {
    if (!b.copiedBack) continue;
    record.Set(buffer, b.recordField, IsTextType(record.Field(b.recordField).type) ? Value("") : Value(0));
  }
}

void ListController::Update() {
  const Position p = RowPosition(CurrentRow());
  if (p.empty() || !access_) return;
  // Reads the full record from the table, whereas CopyBackRow supplies just the bound fields.
  // Without a row the buffer is left alone.
  Primary().Handle().Reget(p);
}

void ListController::Reset(bool force) {
  if (force) Invalidate();
  ResetList();
}

// ---------------------------------------------------------------------------------------------
// Loading the rows

int ListController::Rows() const { return LISTQUEUE ? LISTQUEUE->Records() : 0; }

int ListController::CurrentRow() const {
  if (!WINDOW || !WINDOW->Opened()) return 0;
  int row = W().Choice(LISTCONTROL);
  // A choice beyond the queue counts as no row, which matters while the queue is being filled
  // again.
  return row >= 1 && row <= Rows() ? row : 0;
}

Position ListController::RowPosition(int row) const {
  // Callers may pass 0 or a row past the end; the empty position they get means there is no record
  // to keep.
  if (row < 1 || row > static_cast<int>(positions_.size())) return {};
  return positions_[static_cast<std::size_t>(row - 1)];
}

int ListController::ChooseSortOrder() {
  if (sortControl_ != 0 && WINDOW && WINDOW->Opened()) {
    int tab = W().Choice(sortControl_);
    // Tab 2 selects order 2; a tab without an order of its own leaves the present order in place.
    if (tab >= 1 && tab <= Orders()) SelectOrder(tab);
  }
  return CurrentOrder();
}

// Builds a row in the queue's buffer only. The caller adds it to the queue and puts the position
// at the matching place in positions_.
void ListController::MakeRow() {
  // PrimeRow may change the record to make the row (a masked password): the buffer is put back
  // once the row has what it shows.
  const RecordLayout& record = Primary().Layout();
  std::string keep(static_cast<const char*>(Primary().Buffer()), record.Length());
  // Fields that no binding fills would otherwise keep the values of the row before.
  LISTQUEUE->ClearBuffer();
  // Runs before the bindings are copied, so what it changes in the record reaches the row.
  PrimeRow();
  for (const Binding& b : bindings_)
    LISTQUEUE->Layout().Set(LISTQUEUE->BufferData(), b.queueField, record.Get(Primary().Buffer(), b.recordField));
  std::memcpy(Primary().Buffer(), keep.data(), keep.size());
}

void ListController::VisitPageRows(const std::function<void()>& row) {
  if (!LISTQUEUE) return;
  // A page-loaded list holds its page. A file-loaded one holds every record: its page is the
  // run of rows, as many as the list shows at once, that holds the selected row.
  int first = 1, last = Rows();
  if (fileLoaded_ && Rows() > 0) {
    const int size = PageRows();
    const int current = std::clamp(CurrentRow(), 1, Rows());
    // Pages are counted from row 1: with 25 rows, 10 to a page and row 23 current, first is 22 /
    // 10 * 10 + 1 = 21 and last is 25.
    first = (current - 1) / size * size + 1;
    last = std::min(Rows(), first + size - 1);
  }
  for (int i = first; i <= last; ++i)
    if (LISTQUEUE->Get(i)) row();
  // The visits moved the queue's buffer, so the selected row is fetched into it again.
  if (CurrentRow() >= 1 && CurrentRow() <= Rows()) LISTQUEUE->Get(CurrentRow());
}

void ListController::ResetList() {
  if (!WINDOW || !WINDOW->Opened() || !LISTQUEUE) return;
  // Taken before the order changes and the load empties positions_, so the same record can stay
  // selected in the new order.
  const Position keep = RowPosition(CurrentRow());
  ChooseSortOrder();
  ApplyFilter();
  ResetStep();
  if (fileLoaded_) LoadAll(keep);
  else LoadAround(keep);
}

void ListController::ShowRows(int choose) {
  Window& w = W();
  // Covers a window that was opened after Init, when no source could be attached.
  if (w.Source(LISTCONTROL) != source_.get()) w.SetSource(LISTCONTROL, source_.get());
  w.RowsChanged(LISTCONTROL);
  // An empty list is tested apart because std::clamp must not get an upper bound below its lower
  // one.
  w.SetChoice(LISTCONTROL, Rows() == 0 ? 0 : std::clamp(choose, 1, Rows()));
  w.RowsChanged(LISTCONTROL);
  SetButtonStates();
  CopyBackRow();
  FollowThumb();
}

void ListController::LoadAll(const Position& keep) {
  // Read before Free: with an empty queue CurrentRow would give 0.
  const int before = CurrentRow();
  LISTQUEUE->Free();
  positions_.clear();
  int choose = 0;
  StartAtFirst();
  while (Fetch(+1) == 0) {
    MakeRow();
    LISTQUEUE->Add();
    positions_.push_back(CurrentPosition());
    if (!keep.empty() && positions_.back() == keep) choose = Rows();
  }
  // If the kept record is gone, the same row number is chosen, or the last row when there are
  // fewer: row 8 of a list that now has 7 becomes row 7.
  if (choose == 0) choose = keep.empty() ? 1 : std::min(std::max(before, 1), Rows());
  ShowRows(choose);
}

int ListController::PageRows() const {
  // A set page size wins; else a list 100 units high gives (100 - 10) / 9 = 10 rows. At least 1 is
  // returned, as VisitPageRows divides by it.
  return pageSize_ > 0 ? pageSize_ : std::max(1, (W().UnitsRect(LISTCONTROL).height - 10) / 9);
}

void ListController::LoadAround(const Position& keep) {
  const int size = PageRows();
  LISTQUEUE->Free();
  positions_.clear();
  // From the record kept forwards, then backwards to fill the page.
  if (keep.empty()) StartAtFirst();
  else StartAtPosition(keep, true);
  // For a page of 10 and a kept record third from the end, this loop finds 3 rows and the one
  // below adds 7 above them, so choose ends at 8.
  while (Rows() < size && Fetch(+1) == 0) {
    MakeRow();
    LISTQUEUE->Add();
    positions_.push_back(CurrentPosition());
  }
  int choose = 1;
  if (!positions_.empty() && Rows() < size) {
    // The false leaves out the record at that position, which is already a row.
    StartAtPosition(positions_.front(), false);
    while (Rows() < size && Fetch(-1) == 0) {
      MakeRow();
      LISTQUEUE->Add(1);
      positions_.insert(positions_.begin(), CurrentPosition());
      // Each row put on top moves the kept record down by one.
      ++choose;
    }
  }
  // The forward pass may have begun at another record because the kept one was deleted or filtered
  // out; then the first row is chosen.
  if (!keep.empty() && (positions_.empty() || positions_[static_cast<std::size_t>(choose - 1)] != keep)) choose = 1;
  ShowRows(choose);
}

// Moves the page by one record and drops a row at the other end, so the number of rows stays the
// same. Returns false with the rows untouched when there is no further record.
bool ListController::ScrollPage(int direction) {
  if (Rows() == 0) return false;
  const Position from = direction > 0 ? positions_.back() : positions_.front();
  StartAtPosition(from, false);
  if (Fetch(direction) != 0) return false;
  MakeRow();
  const int size = std::max(1, Rows());
  if (direction > 0) {
    LISTQUEUE->Add();
    positions_.push_back(CurrentPosition());
    if (Rows() > size) {
      // Delete removes the row last fetched by Get, so the row to drop is fetched first. Its
      // position goes with it.
      LISTQUEUE->Get(1);
      LISTQUEUE->Delete();
      positions_.erase(positions_.begin());
    }
  } else {
    LISTQUEUE->Add(1);
    positions_.insert(positions_.begin(), CurrentPosition());
    if (Rows() > size) {
      LISTQUEUE->Get(Rows());
      LISTQUEUE->Delete();
      positions_.pop_back();
    }
  }
  W().RowsChanged(LISTCONTROL);
  W().SetChoice(LISTCONTROL, direction > 0 ? Rows() : 1);
  return true;
}

// Finds the first record at or after the value and makes it the current row. The record buffer is
// put back after the search, because the fields are to change through the row that is then
// selected.
bool ListController::Locate(const Value& value) {
  if (!WINDOW || !WINDOW->Opened() || FreeElementField() == 0) return false;
  const std::string keepRecord(static_cast<const char*>(Primary().Buffer()), Primary().Layout().Length());
  StartAtValue(value);
  int rc = Fetch(+1);
  if (rc != 0) {
    // Past the last value: the last record.
    StartAtLast();
    rc = Fetch(-1);
  }
  std::memcpy(Primary().Buffer(), keepRecord.data(), keepRecord.size());
  if (rc != 0) return false;
  const Position found = CurrentPosition();
  if (fileLoaded_) {
    auto it = std::find(positions_.begin(), positions_.end(), found);
    // The record may have been added since the rows were loaded, in which case there is no row to
    // choose.
    if (it == positions_.end()) return false;
    W().SetChoice(LISTCONTROL, static_cast<int>(it - positions_.begin()) + 1);
  } else {
    LoadAround(found);
  }
  // Set once the choice is made and before the posted event is handled: OnEvent compares the two
  // to tell a located row from one the user picked.
  locatedRow_ = CurrentRow();
  W().Post(EventNewSelection, LISTCONTROL);
  return true;
}

int ListController::ThumbPercent() {
  SortInfo* info = CurrentInfo();
  const int field = FreeElementField();
  if (!info || !info->step || field == 0 || CurrentRow() == 0) return 0;
  std::string keep(static_cast<const char*>(Primary().Buffer()), Primary().Layout().Length());
  int percent = 0;
  // The row may not carry the order's field, so the record itself is read again. If that fails the
  // place stays 0.
  if (Primary().Handle().Reget(RowPosition(CurrentRow())) == 0)
    percent = info->step->Percentile(Primary().Layout().Get(Primary().Buffer(), field));
  std::memcpy(Primary().Buffer(), keep.data(), keep.size());
  return percent;
}

void ListController::ScrollToPercent(int percent) {
  SortInfo* info = CurrentInfo();
  if (!info || !info->step) return;
  // The ends go straight to the first or last record, since ValueAt gives only an approximate
  // value that might miss them.
  if (percent <= 0 || percent >= 100) {
    if (fileLoaded_) {
      W().SetChoice(LISTCONTROL, percent <= 0 ? std::min(1, Rows()) : Rows());
    } else {
      percent <= 0 ? StartAtFirst() : StartAtLast();
      if (Fetch(percent <= 0 ? +1 : -1) == 0) LoadAround(CurrentPosition());
      // LoadAround may have chosen another row, so the end row is set here; an empty list gets 0.
      W().SetChoice(LISTCONTROL, percent <= 0 ? std::min(1, Rows()) : Rows());
    }
    W().Post(EventNewSelection, LISTCONTROL);
    return;
  }
  // Works out the range afresh so that it fits the records of now. With values from 200 to 1000,
  // place 50 then searches for 600.
  info->step->Reset(*this, FreeElementField());
  Locate(info->step->ValueAt(percent));
}

// A page-loaded list shows its place in the whole order by its scroll thumb (a file-loaded one
// holds every row, and the list's own scroll bar shows them): place 1 is the top, 100 the bottom.
void ListController::ResetStep() {
  SortInfo* info = CurrentInfo();
  // StepLongClass and StepCustomClass read the whole order here, so each reload with such a step
  // costs a full pass.
  if (!fileLoaded_ && info && info->step) info->step->Reset(*this, FreeElementField());
}

void ListController::FollowThumb() {
  SortInfo* info = CurrentInfo();
  if (fileLoaded_ || !info || !info->step || !WINDOW || !WINDOW->Opened()) return;
  // A place of 0 is shown as 1, the top of the thumb's range; TakeThumb turns it back.
  W().Set(LISTCONTROL, Prop::Thumb, std::max(1, ThumbPercent()));
}

void ListController::TakeThumb() {
  const int place = static_cast<int>(W().Get(LISTCONTROL, Prop::Thumb).ToInteger());
  // Place 1 stands for the top, so it becomes 0 and leads to the first record, not to a value 1
  // percent into the order.
  ScrollToPercent(place <= 1 ? 0 : place);
}

// Calls the function with each row in the queue's buffer. A file-loaded list has them all in the
// queue; a page-loaded one reads the whole order and leaves its page unchanged.
void ListController::VisitRows(const std::function<void()>& row) {
  if (!LISTQUEUE) return;
  if (fileLoaded_) {
    for (int i = 1; i <= Rows(); ++i)
      if (LISTQUEUE->Get(i)) row();
    return;
  }
  const RecordLayout& record = Primary().Layout();
  std::string keep(static_cast<const char*>(Primary().Buffer()), record.Length());
  StartAtFirst();
  while (Fetch(+1) == 0) {
    // Fills the buffer without adding to the queue, so neither the rows nor positions_ grow.
    MakeRow();
    row();
  }
  std::memcpy(Primary().Buffer(), keep.data(), keep.size());
}

}  // namespace rt
