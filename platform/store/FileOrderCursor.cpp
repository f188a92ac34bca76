// The view cursor of drivers without keys of their own (the comma-separated and raw-bytes
// drivers): file order through the handle's own sequential reading. Those drivers have one place
// per handle, so the cursor keeps its own (the position of the record it took last) and puts the
// handle there again before every read; records are read into a buffer aside, and only the one
// taken is copied into the caller's buffer.
#include <cstring>
#include <vector>

#include "platform/store/Driver.h"

namespace rt {

namespace {

// While it lives, the handle reads into a record of its own and keeps the BLOBs it had; Keep()
// hands the record read over to the caller's buffer along with the BLOBs read with it.
class ReadAside {
 public:
  explicit ReadAside(Table& table)
      : table_(table), buffer_(table.Buffer()), record_(table.Layout().Length()), blobs_(table.BlobData()) {
    table_.SetBuffer(record_.data());
  }
  ~ReadAside() {
    table_.SetBuffer(buffer_);
    if (!kept_) table_.BlobData() = std::move(blobs_);
  }
  ReadAside(const ReadAside&) = delete;
  ReadAside& operator=(const ReadAside&) = delete;

  const void* Record() const { return record_.data(); }
  void Keep() {
    if (buffer_) std::memcpy(buffer_, record_.data(), record_.size());
    kept_ = true;
  }

 private:
  Table& table_;
  void* buffer_;
  std::vector<unsigned char> record_;
  std::vector<std::string> blobs_;
  bool kept_ = false;
};

class FileOrderCursor final : public ViewCursor {
 public:
  FileOrderCursor(TableDriver& driver, Table& table) : driver_(driver), table_(table) {}

  int SetOrder(int key) override {
    if (key != 0) return FileNotOpen;  // no keys
    SetStart();
    return 0;
  }

  int SetRange(int lowCount, const void*, int highCount, const void*) override {
    return lowCount != 0 || highCount != 0 ? FileNotOpen : 0;
  }

  void SetStart() override {
    from_ = From::Start;
    taken_.clear();
  }

  int SetPosition(const Position& position, bool including) override {
    // The record must be there; reading it aside leaves the caller's buffer alone.
    Position current = driver_.CurrentPosition();
    int rc = 0;
    {
      ReadAside aside(table_);
      rc = driver_.Reget(position);
      if (!current.empty()) driver_.Reget(current);
    }
    if (rc) return rc;
    from_ = including ? From::Record : From::After;
    at_ = position;
    taken_.clear();
    return 0;
  }

  int SetKeyValue(int, const void*) override { return FileNotOpen; }

  int Step(bool forward, const RecordCheck& check) override {
    Position current = driver_.CurrentPosition();
    ReadAside aside(table_);
    Position skip;
    int rc = 0;
    switch (from_) {
      case From::Start: rc = driver_.SetFileOrder(); break;
      case From::Record: rc = driver_.SetPosition(0, at_); break;
      case From::After:
        rc = driver_.SetPosition(0, at_);
        skip = at_;
        break;
    }
    while (rc == 0) {
      rc = forward ? driver_.Next() : driver_.Previous();
      if (rc) break;
      Position here = driver_.CurrentPosition();
      if (!skip.empty() && here == skip) {
        skip.clear();
        continue;
      }
      Verdict verdict = check ? check(aside.Record(), nullptr) : Verdict::Take;
      if (verdict == Verdict::Take) {
        aside.Keep();
        from_ = From::After;
        at_ = taken_ = here;
        return 0;
      }
      if (verdict == Verdict::Stop) rc = NoRecord;
    }
    Restore(current);
    return rc;
  }

  int Reget(const Position& position, const RecordCheck& check) override {
    Position current = driver_.CurrentPosition();
    ReadAside aside(table_);
    int rc = driver_.Reget(position);
    if (rc == 0 && check && check(aside.Record(), nullptr) != Verdict::Take) rc = RecordNotFound;
    if (rc) {
      Restore(current);
      return rc;
    }
    aside.Keep();
    from_ = From::After;
    at_ = taken_ = driver_.CurrentPosition();
    return 0;
  }

  int Count(const RecordCheck& check, std::int64_t& count) override {
    count = 0;
    Position current = driver_.CurrentPosition();
    ReadAside aside(table_);
    int rc = driver_.SetFileOrder();
    while (rc == 0 && (rc = driver_.Next()) == 0) {
      Verdict verdict = check ? check(aside.Record(), nullptr) : Verdict::Take;
      if (verdict == Verdict::Stop) break;
      if (verdict == Verdict::Take) ++count;
    }
    Restore(current);
    return rc == NoRecord ? 0 : rc;
  }

  Position CurrentPosition() const override { return taken_; }

 private:
  enum class From { Start, Record, After };

  // The handle's current record again (read aside), so that a read that took nothing leaves
  // Put and Delete where they were.
  void Restore(const Position& current) {
    if (!current.empty()) driver_.Reget(current);
  }

  TableDriver& driver_;
  Table& table_;
  From from_ = From::Start;
  Position at_;
  Position taken_;
};

}  // namespace

std::unique_ptr<ViewCursor> TableDriver::NewViewCursor() { return std::make_unique<FileOrderCursor>(*this, table_); }

}  // namespace rt
