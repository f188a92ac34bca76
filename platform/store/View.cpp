/*
 * Reads a table through a cursor in a chosen order, within an optional range and past an optional
 * filter. SetOrder, SetFilter and SetRange store the settings and drop the cursor; Ready builds a
 * new one from them at the next call that needs it, and also after the table was closed and
 * reopened. The reading place is not carried over to the new cursor. A new order clears the range,
 * so the range must be set after the order.
 */
#include "platform/store/View.h"

#include "platform/store/Driver.h"

namespace rt {

namespace {

// The filter's verdict on one record. An evaluation that fails (a name's scope has closed) stops
// the read, which then reports BadFilter.
RecordCheck MakeCheck(Filter& filter, bool& failed) {
  if (filter.IsEmpty()) return {};  // every record
  // The check keeps both references, so the filter and the flag must outlive the cursor call that
  // uses it. Evaluate gives false for a mismatch and for a failure alike; ErrorCode() tells them
  // apart.
  return [&filter, &failed](const void* record, const std::uint32_t* used) {
    if (filter.Evaluate(record, used)) return Verdict::Take;
    if (ErrorCode() == BadFilter) {
      failed = true;
      return Verdict::Stop;
    }
    return Verdict::Skip;
  };
}

}  // namespace

View::View(Table& table) : table_(table) {}

View::~View() = default;

int View::Done(int code) {
  if (!HasDriverDetail(code)) SetError(code);
  return code;
}

// The cursor of the table's current driver, with the view's order and range.
int View::Ready() {
  TableDriver* driver = table_.Driver();
  if (!driver) {
    cursor_.reset();
    return FileNotOpen;
  }
  // The address alone is not enough: a driver made by a reopen can lie where the old one was, so
  // its life token is checked too.
  if (cursor_ && driver == driver_ && !driverLife_.expired()) return 0;
  cursor_.reset();
  if (!filterText_.empty() && filterLayout_ != &table_.Layout()) {
    // Opened with another record layout (OpenAsStored): the fields lie elsewhere now.
    filterLayout_ = &table_.Layout();
    filterValid_ = filter_.Compile(filterText_, filterLayout_);
  }
  auto cursor = driver->NewViewCursor();
  if (!cursor) return FileNotOpen;
  int rc = cursor->SetOrder(key_);
  if (rc == 0 && (!rangeFrom_.empty() || !rangeTo_.empty())) {
    std::vector<unsigned char> low, high;
    if (!ToRecord(rangeFrom_, low) || !ToRecord(rangeTo_, high)) return BadName;
    rc = cursor->SetRange(static_cast<int>(rangeFrom_.size()), low.data(), static_cast<int>(rangeTo_.size()),
                          high.data());
  }
  if (rc) return rc;
  // Kept only once order and range were accepted; after a failure cursor_ stays empty and the next
  // call tries again.
  cursor_ = std::move(cursor);
  driver_ = driver;
  driverLife_ = driver->Life();
  return 0;
}

// A record of the table's layout holding the values in the order key's leading components.
bool View::ToRecord(const std::vector<Value>& values, std::vector<unsigned char>& record) const {
  const RecordLayout& layout = table_.Layout();
  record.assign(layout.Length(), 0);
  layout.Clear(record.data());
  // An empty side of a range needs no key: its cleared record goes to the cursor with a count of
  // 0.
  if (values.empty()) return true;
  const auto& keys = table_.Keys();
  if (key_ < 1 || key_ > static_cast<int>(keys.size())) return false;
  const auto& components = keys[static_cast<std::size_t>(key_ - 1)].components;
  if (values.size() > components.size()) return false;
  // Values follow the key's component order, not the record's: with components {3, 1}, the values
  // {"A", 7} put "A" in field 3 and 7 in field 1.
  for (std::size_t i = 0; i < values.size(); ++i) layout.Set(record.data(), components[i], values[i]);
  return true;
}

int View::SetOrder(int key) {
  if (key < 0 || key > static_cast<int>(table_.Keys().size())) return Done(BadName);
  key_ = key;
  // The range values belong to the old key's components, so they go with it; the filter stays.
  rangeFrom_.clear();
  rangeTo_.clear();
  cursor_.reset();
  return Done(0);
}

// A text that does not compile stays in force: reads and counts give BadFilter until it is
// replaced or compiles against another layout.
int View::SetFilter(std::string_view text) {
  cursor_.reset();
  filterText_ = std::string(text);
  filterLayout_ = nullptr;
  if (!table_.IsOpen() && !table_.Decl().layout) {
    filterValid_ = false;
    return Done(BadFilter);
  }
  filterLayout_ = &table_.Layout();
  filterValid_ = filter_.Compile(filterText_, filterLayout_);
  return Done(filterValid_ ? 0 : BadFilter);
}

int View::SetRange(const std::vector<Value>& from, const std::vector<Value>& to) {
  if (from.empty() && to.empty()) return ClearRange();
  const auto& keys = table_.Keys();
  if (key_ < 1 || key_ > static_cast<int>(keys.size())) return Done(BadName);
  const std::size_t components = keys[static_cast<std::size_t>(key_ - 1)].components.size();
  if (from.size() > components || to.size() > components) return Done(BadName);
  rangeFrom_ = from;
  rangeTo_ = to;
  cursor_.reset();
  return Done(0);
}

int View::ClearRange() {
  rangeFrom_.clear();
  rangeTo_.clear();
  cursor_.reset();
  return Done(0);
}

// Uses cursor_ unchecked, so Ready must have succeeded first. A failed filter outranks the
// cursor's own code, which comes from a step the check stopped.
int View::Read(bool forward) {
  if (!filterValid_) return Done(BadFilter);
  filterFailed_ = false;
  int rc = cursor_->Step(forward, MakeCheck(filter_, filterFailed_));
  return Done(filterFailed_ ? BadFilter : rc);
}

int View::First() {
  if (int rc = Ready()) return Done(rc);
  cursor_->SetStart();
  return Read(true);
}

int View::Last() {
  if (int rc = Ready()) return Done(rc);
  cursor_->SetStart();
  return Read(false);
}

int View::Next() {
  if (int rc = Ready()) return Done(rc);
  return Read(true);
}

int View::Previous() {
  if (int rc = Ready()) return Done(rc);
  return Read(false);
}

int View::SetStart() {
  if (int rc = Ready()) return Done(rc);
  cursor_->SetStart();
  return Done(0);
}

int View::SetPosition(const Position& position, bool including) {
  if (int rc = Ready()) return Done(rc);
  return Done(cursor_->SetPosition(position, including));
}

int View::SetPositionFromKey(const std::vector<Value>& values) {
  if (key_ == 0) return Done(BadName);
  if (int rc = Ready()) return Done(rc);
  if (values.empty()) {
    cursor_->SetStart();
    return Done(0);
  }
  std::vector<unsigned char> record;
  if (!ToRecord(values, record)) return Done(BadName);
  return Done(cursor_->SetKeyValue(static_cast<int>(values.size()), record.data()));
}

Position View::CurrentPosition() const {
  // Ready is not called, so asking for the position never builds a cursor; with none, or one whose
  // driver is gone, the answer is empty.
  if (!cursor_ || table_.Driver() != driver_ || driverLife_.expired()) return {};
  return cursor_->CurrentPosition();
}

int View::Reget(const Position& position) {
  if (int rc = Ready()) return Done(rc);
  if (!filterValid_) return Done(BadFilter);
  filterFailed_ = false;
  int rc = cursor_->Reget(position, MakeCheck(filter_, filterFailed_));
  return Done(filterFailed_ ? BadFilter : rc);
}

std::int64_t View::Count() {
  int rc = Ready();
  if (rc == 0 && !filterValid_) rc = BadFilter;
  std::int64_t count = 0;
  if (rc == 0) {
    filterFailed_ = false;
    rc = cursor_->Count(MakeCheck(filter_, filterFailed_), count);
    if (filterFailed_) rc = BadFilter;
  }
  Done(rc);
  // A result of 0 can mean no matching records or a failure; ErrorCode() tells which.
  return rc ? 0 : count;
}

}  // namespace rt
