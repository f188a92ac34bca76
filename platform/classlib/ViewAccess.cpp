/*
 * Reads one table's filtered records in either direction, by two paths. A start call only notes in
 * pending_ where to begin; the next Fetch uses it and goes to StreamFetch for a key or the file
 * order, which steps a store view, or to SortedFetch for a list of fields, which walks positions
 * sorted in memory. Both fill the table's buffer, and Fetch then keeps the record's position.
 * InitView must come before reading, and ApplyFilter after a named filter changes, since SetFilter
 * alone leaves the compiled filter as it was.
 */
#include "platform/classlib/ViewAccess.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Errors.h"
#include "platform/core/Secret.h"
#include "platform/core/Text.h"

namespace rt {

namespace {

bool IsText(FieldType t) { return t == FieldType::String || t == FieldType::CString || t == FieldType::Group; }

// Texts without regard to case and trailing blanks, numbers by value: the way keys compare.
int CompareValues(const Value& a, const Value& b) {
  if (a.IsText() && b.IsText()) return CompareNoCase(a.ToText(), b.ToText());
  if (a.IsText() || b.IsText()) return CompareNoCase(a.ToText(), b.ToText());
  // Integers are compared as integers, because large ones lose digits as doubles, and without
  // subtracting, because the difference could overflow.
  if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
    auto x = a.ToInteger(), y = b.ToInteger();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  double x = a.ToReal(), y = b.ToReal();
  return x < y ? -1 : (x > y ? 1 : 0);
}

// The field inside "UPPER(PAS:Name)" or "PAS:Name".
std::string_view FieldNameOf(std::string_view text) {
  std::string_view t = Clip(text);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  if (t.size() > 7 && SameNoCase(t.substr(0, 6), "UPPER(") && t.back() == ')') {
    // Drops the six characters in front and the closing bracket: "UPPER(PAS:Name)" has 15, so the
    // 8 from offset 6 remain, "PAS:Name".
    t = t.substr(6, t.size() - 7);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    t = Clip(t);
  }
  return t;
}

// Keeps the buffer as it was while something reads into it.
class SavedBuffer {
 public:
  explicit SavedBuffer(TableFile& t)
      : table_(t), bytes_(std::string_view(static_cast<const char*>(t.Buffer()), t.Layout().Length())) {}
  void Restore() { std::memcpy(table_.Buffer(), bytes_.data(), bytes_.size()); }

 private:
  TableFile& table_;
  SecretString bytes_;
};

}  // namespace

ViewAccess::~ViewAccess() {
  WipeEntries();
  pendingValue_.Wipe();
  // A filter's constants may be a password the user looked for.
  for (auto& [name, text] : filters_) WipeText(text);
  WipeText(filterText_);
  WipeText(viewFilter_);
}

// The sorted entries hold the values of the order's fields (an account's name, its password when
// the list is sorted by it).
void ViewAccess::WipeEntries() {
  // Wiped one by one first, because clearing the list frees the memory without overwriting it.
  for (Entry& e : entries_)
    for (Value& v : e.values) v.Wipe();
  entries_.clear();
}

void ViewAccess::InitView(TableFile& primary) {
  primary_ = &primary;
  view_.reset();
  sorted_ = false;
}

int ViewAccess::AddOrder(int key) {
  Order o;
  // A negative key becomes the file order, since -1 is kept to mark an order without a key.
  o.key = std::max(0, key);
  orders_.push_back(std::move(o));
  return Orders();
}

int ViewAccess::AddOrder(std::vector<OrderField> fields) {
  Order o;
  o.fields = std::move(fields);
  orders_.push_back(std::move(o));
  return Orders();
}

void ViewAccess::SetOrderFields(int order, std::vector<OrderField> fields) {
  if (order < 1 || order > Orders()) return;
  Order& o = orders_[static_cast<std::size_t>(order - 1)];
  o.key = -1;
  o.fields = std::move(fields);
  // Only the current order can have a sorted list, so changing another order leaves it valid.
  if (order == current_) sorted_ = false;
}

bool ViewAccess::SelectOrder(int order) {
  if (order < 0 || order > Orders()) return false;
  if (order != current_) sorted_ = false;
  current_ = order;
  // Selecting the order that is already current also sends the next read back to the first record,
  // but keeps its sorted list.
  pending_ = Pending::First;
  return true;
}

int ViewAccess::OrderKey(int order) const {
  if (order == 0) return 0;
  if (order < 1 || order > Orders()) return 0;
  return orders_[static_cast<std::size_t>(order - 1)].key;
}

std::vector<OrderField> ViewAccess::OrderFieldsOf(int order) const {
  if (order < 1 || order > Orders()) return {};
  const Order& o = orders_[static_cast<std::size_t>(order - 1)];
  if (o.key < 0) return o.fields;
  std::vector<OrderField> out;
  if (o.key == 0 || !primary_ || o.key > static_cast<int>(primary_->Keys().size())) return out;
  // Key components count as ascending, whatever the key itself is.
  for (int c : primary_->Keys()[static_cast<std::size_t>(o.key - 1)].components) out.push_back(OrderField{c, false});
  return out;
}

// ---------------------------------------------------------------------------------------------
// Filters

void ViewAccess::SetFilter(std::string_view name, std::string_view text) {
  if (IsBlank(text)) filters_.erase(std::string(name));
  else filters_[std::string(name)] = std::string(Clip(text));
}

std::string ViewAccess::FilterOf(std::string_view name) const {
  auto it = filters_.find(std::string(name));
  return it == filters_.end() ? std::string() : it->second;
}

bool ViewAccess::ApplyFilter() {
  // Runs before the join, so the named filters an override sets here are part of the text.
  SetViewFilter();
  std::string joined;
  for (const auto& [name, text] : filters_) joined = FilterAnd(joined, text);
  filterText_ = joined;
  // The sorted list holds only records that passed the earlier filter, so it has to be built
  // again.
  sorted_ = false;
  pending_ = Pending::First;
  filterBad_ = !filter_.Compile(filterText_, primary_ ? &Layout() : nullptr);
  if (filterBad_) {
    SetError(BadFilter);
    return false;
  }
  // The key orders' view compiles it now too, with the names bound on the thread at this moment.
  if (primary_ && Streaming()) {
    KeyedView();
    // A failure of this early attempt is not reported; KeyedView sets the filter again at the next
    // read.
    ClearError();
  }
  return true;
}

bool ViewAccess::Passes() {
  // A filter that did not compile lets nothing through, while an empty one lets everything
  // through.
  if (filterBad_) return false;
  if (filter_.IsEmpty()) return true;
  return filter_.Evaluate(primary_->Buffer());
}

// ---------------------------------------------------------------------------------------------
// The locator's element

std::string ViewAccess::GetFreeKeyText() { return {}; }
int ViewAccess::GetFreeKeyPosition() { return 1; }

int ViewAccess::FreeElementField() {
  if (!primary_) return 0;
  // A free key text wins over the free position, even when the field it names is not in the order.
  std::string text = GetFreeKeyText();
  if (!IsBlank(text)) return Layout().Find(FieldNameOf(text));
  std::vector<OrderField> fields = OrderFieldsOf(current_);
  int position = GetFreeKeyPosition();
  if (position < 1 || position > static_cast<int>(fields.size())) return 0;
  return fields[static_cast<std::size_t>(position - 1)].field;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool ViewAccess::Streaming() const { return OrderKey(current_) >= 0; }

int ViewAccess::StartAtFirst() {
  pending_ = Pending::First;
  return 0;
}

int ViewAccess::StartAtLast() {
  pending_ = Pending::Last;
  return 0;
}

int ViewAccess::StartAtPosition(const Position& position, bool including) {
  pending_ = position.empty() ? Pending::First : Pending::Position;
  pendingPosition_ = position;
  pendingIncluding_ = including;
  return 0;
}

int ViewAccess::StartAtValue(const Value& value) {
  pending_ = Pending::Value;
  pendingValue_.Wipe();
  // The earlier value is wiped before this, as a plain assignment might leave its bytes in memory.
  pendingValue_ = value;
  return 0;
}

int ViewAccess::Fetch(int direction) {
  if (!primary_) {
    SetError(FileNotOpen);
    return FileNotOpen;
  }
  // Any negative number reads backwards; zero counts as forwards.
  direction = direction < 0 ? -1 : 1;
  int rc = Streaming() ? StreamFetch(direction) : SortedFetch(direction);
  if (rc == 0) {
    // Taken only after a successful read, so running past an end keeps the position of the last
    // record read.
    currentPosition_ = primary_->Handle().CurrentPosition();
    ClearError();
  } else {
    SetError(rc);
  }
  return rc;
}

Position ViewAccess::CurrentPosition() const { return currentPosition_; }

View& ViewAccess::KeyedView() {
  Table& t = primary_->Handle();
  // The calling thread's handle may not be the one the view was made on. A new view has neither
  // order nor filter, so the two marks are cleared to have both set below.
  if (!view_ || &view_->GetTable() != &t) {
    view_ = std::make_unique<View>(t);
    viewKey_ = -1;
    viewFilterSet_ = false;
  }
  const int key = OrderKey(current_);
  if (viewKey_ != key) {
    view_->SetOrder(key);
    viewKey_ = key;
  }
  if (!viewFilterSet_ || viewFilter_ != filterText_) {
    // Set again at the next read when it could not be compiled yet (a table never opened).
    viewFilterSet_ = view_->SetFilter(filterText_) == 0;
    viewFilter_ = filterText_;
  }
  return *view_;
}

int ViewAccess::StreamFetch(int direction) {
  // Taken and cleared first, so a start serves one read and later reads step on from there.
  const Pending pending = pending_;
  pending_ = Pending::None;
  // A filter that does not compile holds no record.
  if (filterBad_) return NoRecord;
  View& v = KeyedView();
  auto step = [&] { return direction > 0 ? v.Next() : v.Previous(); };
  // From the start only forwards; from the end only backwards: nothing lies beyond either.
  auto fromStart = [&] {
    if (int rc = v.SetStart()) return rc;
    return direction < 0 ? NoRecord : step();
  };
  switch (pending) {
    case Pending::First: return fromStart();
    case Pending::Last:
      // SetStart serves both ends: the first step after it decides, with Previous reading from the
      // end.
      if (int rc = v.SetStart()) return rc;
      return direction > 0 ? NoRecord : step();
    case Pending::Position: {
      int rc = v.SetPosition(pendingPosition_, pendingIncluding_);
      // Deleted meanwhile: start again at the beginning.
      if (rc == RecordNotFound) return fromStart();
      return rc != 0 ? rc : step();
    }
    case Pending::Value: {
      const int key = OrderKey(current_);
      const int field = FreeElementField();
      // The file order has no key to search, and without a located field the value has no place in
      // one.
      if (key == 0 || field == 0) return fromStart();
      const auto& comps = primary_->Keys()[static_cast<std::size_t>(key - 1)].components;
      if (std::find(comps.begin(), comps.end(), field) == comps.end()) return fromStart();
      // The components before the located one as the buffer holds them, the located one the
      // value, those after it from their lowest values.
      std::vector<Value> values;
      bool after = false;
      // With components A, B and C and the locator on B, the values are A from the buffer, the
      // pending value, and the lowest value for C.
      for (int c : comps) {
        if (c == field) {
          values.push_back(pendingValue_);
          after = true;
        } else if (after) {
          const FieldType type = Layout().Field(c).type;
          // The lowest 32-bit integer, -2147483648, serves for the component types that are not
          // text.
          values.push_back(IsText(type) ? Value("") : Value(std::int64_t{-2147483647 - 1}));
        } else {
          values.push_back(Layout().Get(primary_->Buffer(), c));
        }
      }
      // Forwards the first record at or after the value, backwards the last one at or before it.
      if (int rc = v.SetPositionFromKey(values)) return rc;
      return step();
    }
    case Pending::None: break;
  }
  return step();
}

int ViewAccess::CompareEntry(const std::vector<Value>& a, const std::vector<Value>& b) const {
  const std::vector<OrderField> fields = OrderFieldsOf(current_);
  for (std::size_t i = 0; i < fields.size() && i < a.size() && i < b.size(); ++i) {
    int c = CompareValues(a[i], b[i]);
    // The first field that differs decides; a descending one turns the sign round.
    if (c != 0) return fields[i].descending ? -c : c;
  }
  return 0;
}

int ViewAccess::BuildSorted() {
  WipeEntries();
  const std::vector<OrderField> fields = OrderFieldsOf(current_);
  Table& t = primary_->Handle();
  // The scan reads every record into the shared buffer, so the caller's record is put aside.
  SavedBuffer saved(*primary_);
  int rc = t.SetFileOrder();
  while (rc == 0) {
    rc = t.Next();
    if (rc != 0) break;
    // The filter is evaluated on the buffer, so it must be tested before the next read replaces
    // the record.
    if (!Passes()) continue;
    Entry e;
    e.position = t.CurrentPosition();
    for (const OrderField& f : fields) e.values.push_back(Layout().Get(primary_->Buffer(), f.field));
    entries_.push_back(std::move(e));
  }
  // Comes before the result is checked, so a failed scan gives the buffer back too.
  saved.Restore();
  // NoRecord is the normal end of the scan. After another result sorted_ stays false, and the next
  // read starts the list anew.
  if (rc != NoRecord) return rc;
  // The stable sort keeps records with equal values in file order.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [this](const Entry& a, const Entry& b) { return CompareEntry(a.values, b.values) < 0; });
  sorted_ = true;
  sortedOrder_ = current_;
  return 0;
}

int ViewAccess::SortedFetch(int direction) {
  if (!sorted_ || sortedOrder_ != current_) {
    int rc = BuildSorted();
    // Returns with pending_ untouched, so the next Fetch tries the same start again.
    if (rc != 0) return rc;
  }
  // Signed, because the two cursors run from -1, before the first entry, to n, after the last.
  const long long n = static_cast<long long>(entries_.size());
  switch (pending_) {
    case Pending::First: nextForward_ = 0, nextBackward_ = -1; break;
    case Pending::Last: nextForward_ = n, nextBackward_ = n - 1; break;
    case Pending::Position: {
      auto it = std::find_if(entries_.begin(), entries_.end(),
                             [&](const Entry& e) { return e.position == pendingPosition_; });
      if (it == entries_.end()) {
        // A record that is gone, or no longer passes the filter, starts the list at its beginning,
        // as StreamFetch does for a deleted one.
        nextForward_ = 0, nextBackward_ = -1;
      } else {
        long long i = it - entries_.begin();
        // For the record at index 4, including it sets both cursors to 4; leaving it out sets 5
        // forwards and 3 backwards.
        nextForward_ = pendingIncluding_ ? i : i + 1;
        nextBackward_ = pendingIncluding_ ? i : i - 1;
      }
      break;
    }
    case Pending::Value: {
      const int field = FreeElementField();
      const std::vector<OrderField> fields = OrderFieldsOf(current_);
      long long at = 0;
      std::size_t index = 0;
      while (index < fields.size() && fields[index].field != field) ++index;
      if (index < fields.size()) {
        const bool descending = fields[index].descending;
        // Stops at the first entry at or past the value. For Adam, Bern, Carl and the value "B",
        // at becomes 1: forwards reads Bern, backwards Adam. When the field is not in the order,
        // at stays 0.
        while (at < n) {
          int c = CompareValues(entries_[static_cast<std::size_t>(at)].values[index], pendingValue_);
          if (descending ? c <= 0 : c >= 0) break;
          ++at;
        }
      }
      nextForward_ = at, nextBackward_ = at - 1;
      break;
    }
    case Pending::None: break;
  }
  pending_ = Pending::None;
  Table& t = primary_->Handle();
  for (;;) {
    long long i = direction > 0 ? nextForward_ : nextBackward_;
    if (i < 0 || i >= n) return NoRecord;
    // Both cursors move to the neighbours of entry i, so a change of direction does not read the
    // same record twice.
    nextForward_ = i + 1;
    nextBackward_ = i - 1;
    int rc = t.Reget(entries_[static_cast<std::size_t>(i)].position);
    if (rc == RecordNotFound) continue;  // deleted since the records were sorted
    if (rc != 0) return rc;
    // Tested again, as the record may have changed since it was sorted and no longer pass; the
    // loop then tries the next one.
    if (Passes()) return 0;
  }
}

std::int64_t ViewAccess::CountRecords() {
  if (!primary_) return 0;
  if (Streaming()) {
    // Counting gives up the reading place: the next Fetch starts at the first record.
    pending_ = Pending::First;
    if (filterBad_) return 0;
    // The view counts without moving the buffer or the table's current record.
    return KeyedView().Count();
  }
  // This path counts by reading every record, so the buffer and the current position are kept and
  // put back.
  SavedBuffer saved(*primary_);
  const Position keep = currentPosition_;
  std::int64_t n = 0;
  StartAtFirst();
  while (Fetch(+1) == 0) ++n;
  saved.Restore();
  currentPosition_ = keep;
  pending_ = Pending::First;
  return n;
}

}  // namespace rt
