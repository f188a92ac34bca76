/*
 * Implements an in-memory list of fixed-size records, each held in its own heap block and handled
 * as raw bytes that the record layout interprets. Rows travel by memcpy between the list and one
 * caller-owned buffer, and position_ remembers which row Put and Delete act on. Adding or fetching
 * a row sets it, while sorting, deleting and freeing reset it to 0. Sorting and key look-up share
 * one parser for field lists, which runs before anything is changed, so a bad name leaves rows and
 * buffer untouched.
 */
#include "platform/core/Queue.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Errors.h"
#include "platform/core/Secret.h"
#include "platform/core/Text.h"

namespace rt {

namespace {

bool IsTextField(FieldType t) { return t == FieldType::String || t == FieldType::CString || t == FieldType::Group; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Two integers are compared as such, because large 64-bit values can become equal when turned into
// doubles. A mixed pair is compared as reals.
int CompareNumbers(const Value& a, const Value& b) {
  if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
    const auto x = a.ToInteger(), y = b.ToInteger();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  const double x = a.ToReal(), y = b.ToReal();
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// Runs after the derived queue's buffer is gone, so Free must not touch buffer_.
QueueBase::~QueueBase() { Free(); }

// Rows may hold an account's fields: their bytes are overwritten before the memory goes back.
void QueueBase::Drop(std::unique_ptr<unsigned char[]>& row) const {
  WipeBytes(row.get(), layout_->Length());
  row.reset();
}

const void* QueueBase::RowData(int position) const {
  if (position < 1 || position > Records()) return nullptr;
  return rows_[static_cast<std::size_t>(position - 1)].get();
}

// A position or field out of range gives a default Value and leaves the error code alone.
Value QueueBase::FieldValue(int position, int field) const {
  const void* row = RowData(position);
  if (!row || field < 1 || field > layout_->Count()) return Value();
  return layout_->Get(row, field);
}

// Giving each row its own block means that inserting and sorting move pointers, not record bytes.
std::unique_ptr<unsigned char[]> QueueBase::CopyOfBuffer() const {
  auto row = std::make_unique<unsigned char[]>(layout_->Length());
  std::memcpy(row.get(), buffer_, layout_->Length());
  return row;
}

// The index counts from 0 and must not exceed the number of rows; the new row becomes the current
// one.
bool QueueBase::Insert(std::size_t index) {
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), CopyOfBuffer());
  position_ = static_cast<int>(index + 1);
  ClearError();
  return true;
}

bool QueueBase::Add() { return Insert(rows_.size()); }

bool QueueBase::Add(int position) {
  if (position < 1) {
    SetError(NoRecord);
    return false;
  }
  // A position past the end is pulled back: position 5 in a queue of 2 rows adds row 3.
  return Insert(std::min(static_cast<std::size_t>(position - 1), rows_.size()));
}

// Scans from the front and stops at the first row that sorts after the buffer, so the list should
// already be in this order. With an empty order every row compares equal and the new one goes
// last.
bool QueueBase::AddSorted(std::string_view order) {
  std::vector<SortField> fields;
  if (!ParseFields(order, true, fields)) return false;
  std::size_t index = 0;
  while (index < rows_.size() && CompareRows(rows_[index].get(), buffer_, fields) <= 0) ++index;
  return Insert(index);
}

// On failure the buffer and the current position stay as they were.
bool QueueBase::Get(int position) {
  const void* row = RowData(position);
  if (!row) {
    SetError(NoRecord);
    return false;
  }
  std::memcpy(buffer_, row, layout_->Length());
  position_ = position;
  ClearError();
  return true;
}

// The buffer supplies the key and, on a match, is overwritten with the whole row. An empty field
// list matches the first row.
bool QueueBase::GetByKey(std::string_view fields) {
  std::vector<SortField> key;
  if (!ParseFields(fields, false, key)) return false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    bool equal = true;
    for (const auto& f : key) {
      const Value a = layout_->Get(rows_[i].get(), f.number), b = layout_->Get(buffer_, f.number);
      const int c = IsTextField(layout_->Field(f.number).type) ? CompareText(a.ToText(), b.ToText()) : CompareNumbers(a, b);
      if (c != 0) {
        equal = false;
        break;
      }
    }
    if (equal) return Get(static_cast<int>(i + 1));
  }
  SetError(NoRecord);
  return false;
}

bool QueueBase::Put() {
  if (position_ < 1 || position_ > Records()) {
    SetError(NoRecord);
    return false;
  }
  std::memcpy(rows_[static_cast<std::size_t>(position_ - 1)].get(), buffer_, layout_->Length());
  ClearError();
  return true;
}

bool QueueBase::Delete() {
  if (position_ < 1 || position_ > Records()) {
    SetError(NoRecord);
    return false;
  }
  // The bytes must be wiped before erase, which would release the block as it is.
  Drop(rows_[static_cast<std::size_t>(position_ - 1)]);
  rows_.erase(rows_.begin() + (position_ - 1));
  // The following rows have moved up, so keeping the position would let a second Delete hit the
  // next row.
  position_ = 0;
  ClearError();
  return true;
}

bool QueueBase::Sort(std::string_view order) {
  std::vector<SortField> fields;
  if (!ParseFields(order, true, fields)) return false;
  std::stable_sort(rows_.begin(), rows_.end(),
                   [&](const auto& a, const auto& b) { return CompareRows(a.get(), b.get(), fields) < 0; });
  // Rows may have moved, so Put and Delete need a new Get first. This holds for an empty order
  // too.
  position_ = 0;
  ClearError();
  return true;
}

void QueueBase::Free() {
  for (auto& row : rows_) Drop(row);
  rows_.clear();
  position_ = 0;
}

// Splits at commas and looks up each name: "-Title, Handle" gives Title descending, then Handle
// ascending. A blank list is valid and yields no fields, but an empty item, as after a trailing
// comma, fails with BadFieldName.
bool QueueBase::ParseFields(std::string_view text, bool allowDirection, std::vector<SortField>& out) const {
  out.clear();
  if (Trim(text).empty()) return true;
  while (true) {
    const std::size_t comma = text.find(',');
    std::string_view item = Trim(text.substr(0, comma));
    bool descending = false;
    if (allowDirection && !item.empty() && (item.front() == '+' || item.front() == '-')) {
      descending = item.front() == '-';
      item = Trim(item.substr(1));
    }
    const int number = item.empty() ? 0 : layout_->Find(item);
    if (number == 0) {
      SetError(BadFieldName);
      return false;
    }
    out.push_back(SortField{number, descending});
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// The first field that differs decides, and its direction flips just that result; later fields
// only break ties.
int QueueBase::CompareRows(const void* a, const void* b, const std::vector<SortField>& order) const {
  for (const auto& f : order) {
    const Value x = layout_->Get(a, f.number), y = layout_->Get(b, f.number);
    int c = IsTextField(layout_->Field(f.number).type) ? CompareNoCase(x.ToText(), y.ToText()) : CompareNumbers(x, y);
    if (c != 0) return f.descending ? -c : c;
  }
  return 0;
}

}  // namespace rt
