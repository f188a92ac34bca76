#pragma once
// Queues: in-memory lists of records, numbered from 1, in the order of adding unless sorted.
//
// A queue has a record buffer: the row being built before Add, or the row last fetched by Get.
// Add copies the buffer into the list, Get copies a row into the buffer, Put writes the buffer
// back over the row last fetched or added, Delete removes that row.
//
//   struct WinRow { rt::String<255> Title; rt::Long Handle; static const rt::RecordLayout& Layout(); };
//   rt::Queue<WinRow> windows;
//   windows->Title = "Untitled - Notepad";  windows->Handle = 42;  windows.Add();
//   windows.Sort("+Title");
//   for (int i = 1; i <= windows.Records(); ++i) { windows.Get(i); use(windows->Title); }
//
// Sort orders and keys name fields as the row's layout knows them ("Title" or "WIN:Title"),
// several separated by commas; in a sort order each may begin with "+" (ascending, the default)
// or "-" (descending). Sorting compares texts upper-cased without trailing blanks and numbers by
// value, and keeps rows that compare equal in their order. A key matches a row whose named fields
// equal the buffer's: texts with their case, without trailing blanks.
//
// Failures return false and leave the error code (Errors.h): NoRecord for a position or key that
// is not there, BadFieldName for a sort order or key naming an unknown field. Success clears it.
//
// Threads: a queue object has no lock. Use it on one thread at a time: per-thread queues come
// from rt::PerThread<rt::Queue<Row>>; code that shares one queue between threads (a process-wide
// list) guards every use, look-up and add together, with a mutex of its own. Row addresses are
// stable until the row is deleted, so a list control may keep reading RowData between changes
// made on its own thread.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Layout.h"
#include "platform/core/Secret.h"

namespace rt {

// What every queue offers without knowing its row type: enough for list controls, the list kit
// and other generic code to read and drive any queue.
class QueueBase {
 public:
  QueueBase(const QueueBase&) = delete;
  QueueBase& operator=(const QueueBase&) = delete;
  virtual ~QueueBase();

  const RecordLayout& Layout() const { return *layout_; }
  int Records() const { return static_cast<int>(rows_.size()); }
  // The row last fetched, added or put; 0 when there is none (after Free or Delete).
  int Position() const { return position_; }

  void* BufferData() { return buffer_; }
  const void* BufferData() const { return buffer_; }
  // The bytes of the row at a position (Layout().Length() of them), or nullptr.
  const void* RowData(int position) const;
  // One field of the row at a position (fields numbered from 1 as in the layout).
  Value FieldValue(int position, int field) const;

  bool Add();                              // the buffer as the last row
  bool Add(int position);                  // the buffer at a position (past the end: last row)
  bool AddSorted(std::string_view order);  // the buffer after every row that sorts before or with it
  bool Get(int position);
  bool GetByKey(std::string_view fields);  // the first row whose named fields equal the buffer's
  bool Put();                              // the buffer over the current row
  bool Delete();                           // the current row
  bool Sort(std::string_view order);
  void Free();                             // every row; the buffer stays as it is
  // Rows are overwritten when they are deleted or freed, and the buffer when the queue goes.
  void ClearBuffer() { layout_->Clear(buffer_); }

 protected:
  QueueBase(const RecordLayout& layout, void* buffer) : layout_(&layout), buffer_(buffer) {}

 private:
  struct SortField {
    int number;
    bool descending;
  };
  bool ParseFields(std::string_view text, bool allowDirection, std::vector<SortField>& out) const;
  int CompareRows(const void* a, const void* b, const std::vector<SortField>& order) const;
  std::unique_ptr<unsigned char[]> CopyOfBuffer() const;
  void Drop(std::unique_ptr<unsigned char[]>& row) const;
  bool Insert(std::size_t index);

  const RecordLayout* layout_;
  void* buffer_;
  std::vector<std::unique_ptr<unsigned char[]>> rows_;
  int position_ = 0;
};

// A queue of Row records. Row is a struct of Fields.h types with
// `static const rt::RecordLayout& Layout()` describing it.
template <class Row>
class Queue : public QueueBase {
  static_assert(std::is_trivially_copyable_v<Row> && std::is_standard_layout_v<Row>,
                "a queue row is a record made of Fields.h types");

 public:
  Queue() : QueueBase(Row::Layout(), &buffer_) {
    if (Row::Layout().Length() != sizeof(Row)) throw std::logic_error("queue row and its layout differ in size");
  }

  ~Queue() override { WipeBytes(&buffer_, sizeof buffer_); }

  Row& Buffer() { return buffer_; }
  const Row& Buffer() const { return buffer_; }
  Row* operator->() { return &buffer_; }
  const Row* operator->() const { return &buffer_; }

 private:
  Row buffer_{};
};

}  // namespace rt
