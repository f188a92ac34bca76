/*
 * Reads and writes a file as a run of records addressed by byte offset. Open has to succeed first;
 * after that, reads and writes share one file handle and the table's buffer. A cursor, made of an
 * offset and the length found there, ties them together: Next and Previous work out a start,
 * ReadAt fetches it and moves the cursor, and Put writes back over it. SetPosition touches no data
 * and just leaves a start for the following read.
 */
#include "platform/store/dos/DosDriver.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>

#include "platform/store/dos/PlainFile.h"

namespace rt {

namespace {

class DosDriver final : public TableDriver {
 public:
  explicit DosDriver(Table& table) : TableDriver(table) {}

  int Open(const OpenRequest& request) override {
    // Records and Previous divide by the record length, so zero is refused here.
    if (Length() == 0) return BadName;
    int rc = file_.Open(table_.Decl().name, request.mode, table_.Decl().create, request.recoverMs);
    if (rc != 0) return rc;
    ResetCursor();
    lastRead_ = 0;
    return 0;
  }

  // A file that was written reaches the disk before the close returns, so that a file written
  // aside is complete when it takes another one's place.
  int Close() override {
    int rc = 0;
    // Sync needs the handle still open, and its error is picked up before the close; the file is
    // closed even when the sync fails.
    if (written_ && !file_.File().Sync()) rc = plainfile::OsFailure();
    written_ = false;
    file_.Close();
    return rc;
  }

  int Create() override { return plainfile::Create(table_.Decl().name); }
  int Remove() override { return plainfile::Remove(table_.Decl().name); }
  // Replaces a file of the new name: a file written aside takes the place of the old one in one step.
  int Rename(std::string_view newName) override { return plainfile::Rename(table_.Decl().name, std::string(newName)); }

  std::int64_t Records() override {
    std::uint64_t size = 0;
    if (!file_.File().Size(size)) return 0;
    // Rounds up so that a short last record counts: 250 bytes in records of 100 give (250 + 99) /
    // 100 = 3.
    return static_cast<std::int64_t>((size + Length() - 1) / Length());
  }

  int SetFileOrder() override {
    ResetCursor();
    return 0;
  }

  int SetPosition(int key, const Position& position) override {
    if (key != 0) return BadName;
    std::uint64_t offset = 0;
    if (!ParseOffset(position, offset)) return RecordNotFound;
    from_ = offset;
    return 0;
  }

  int Next() override {
    std::uint64_t start;
    if (from_) start = *from_;
    else if (current_) start = *current_ + currentLength_;
    else start = 0;
    // A set position serves one read, and both directions read the record at that offset itself.
    from_.reset();
    return ReadAt(start);
  }

  int Previous() override {
    std::uint64_t size = 0;
    if (!file_.File().Size(size)) return plainfile::OsFailure();
    std::optional<std::uint64_t> start;
    if (from_) start = *from_;
    else if (current_) {
      // Stops at 0, as the unsigned offset would wrap: from 30 with records of 100 the read starts
      // at 0.
      if (*current_ > 0) start = *current_ >= Length() ? *current_ - Length() : 0;
    } else if (size > 0) {
      // Without a cursor the last record comes first: size 250 and length 100 give 249 / 100 * 100
      // = 200.
      start = (size - 1) / Length() * Length();
    }
    from_.reset();
    if (!start) {
      // Rests before the first record, so that a following Next reads from offset 0.
      current_ = 0;
      currentLength_ = 0;
      return NoRecord;
    }
    return ReadAt(*start);
  }

  Position CurrentPosition() const override {
    if (!current_ || currentLength_ == 0) return {};
    return std::to_string(*current_);
  }

  int Reget(const Position& position) override {
    std::uint64_t offset = 0;
    if (!ParseOffset(position, offset)) return RecordNotFound;
    int rc = ReadAt(offset);
    return rc == NoRecord ? RecordNotFound : rc;
  }

  int Add() override { return Append(Length()); }

  int Append(std::size_t length) {
    if (!file_.CanWrite()) return AccessDenied;
    length = std::min(length, Length());
    std::uint64_t size = 0;
    if (!file_.File().Size(size)) return plainfile::OsFailure();
    if (!file_.File().WriteAt(size, table_.Buffer(), length)) return plainfile::OsFailure();
    written_ = true;
    // The new record becomes the current one, so Put rewrites it and Next continues behind it.
    current_ = size;
    currentLength_ = length;
    return 0;
  }

  // Writes the buffer back over the record last read, as many bytes as that read delivered.
  int Put() override {
    if (!file_.CanWrite()) return AccessDenied;
    if (!current_ || currentLength_ == 0) return NoRecord;
    if (!file_.File().WriteAt(*current_, table_.Buffer(), currentLength_)) return plainfile::OsFailure();
    written_ = true;
    return 0;
  }

  // Raw bytes have no record to take out: the bytes after it would move.
  int Delete() override { return NotSupported; }

  std::int64_t SizeInBytes() {
    std::uint64_t size = 0;
    if (!file_.File().Size(size)) return -1;
    return static_cast<std::int64_t>(size);
  }
  std::size_t LastRead() const { return lastRead_; }

 private:
  std::size_t Length() const { return table_.Layout().Length(); }

  void ResetCursor() {
    current_.reset();
    currentLength_ = 0;
    from_.reset();
  }

  // Accepts decimal digits alone; an empty text, trailing characters or an overflowing number
  // fail.
  static bool ParseOffset(const Position& position, std::uint64_t& offset) {
    const char* end = position.data() + position.size();
    auto [p, ec] = std::from_chars(position.data(), end, offset);
    return ec == std::errc() && p == end && !position.empty();
  }

  int ReadAt(std::uint64_t start) {
    auto* buffer = static_cast<unsigned char*>(table_.Buffer());
    std::size_t got = 0;
    if (!file_.File().ReadAt(start, buffer, Length(), got)) return plainfile::OsFailure();
    if (got == 0) {
      // Keeps the offset with length 0: Put then answers NoRecord, and another Next tries the same
      // place again, finding bytes appended since.
      current_ = start;
      currentLength_ = 0;
      lastRead_ = 0;
      return NoRecord;
    }
    std::memset(buffer + got, 0, Length() - got);
    current_ = start;
    // After a read of 50 bytes out of 100, Put writes back just those 50, so it does not add the
    // zero fill to the file.
    currentLength_ = got;
    lastRead_ = got;
    return 0;
  }

  plainfile::SharedFile file_;
  std::optional<std::uint64_t> current_;   // offset of the record last read or written
  std::size_t currentLength_ = 0;
  std::optional<std::uint64_t> from_;      // where the next read starts after SetPosition
  std::size_t lastRead_ = 0;
  bool written_ = false;
};

std::unique_ptr<TableDriver> MakeDosDriver(Table& table) { return std::make_unique<DosDriver>(table); }

DosDriver* DosOf(const Table& table) { return dynamic_cast<DosDriver*>(table.Driver()); }

}  // namespace

void RegisterDosDriver() { RegisterDriver(RawDriver, &MakeDosDriver); }

std::int64_t RawFileSize(Table& table) {
  DosDriver* d = DosOf(table);
  return d ? d->SizeInBytes() : -1;
}

std::size_t RawBytesRead(const Table& table) {
  DosDriver* d = DosOf(table);
  return d ? d->LastRead() : 0;
}

int AddRaw(Table& table, std::size_t length) {
  DosDriver* d = DosOf(table);
  int rc = d ? d->Append(length) : FileNotOpen;
  // For a DriverError, OsFailure has already recorded the system's code and text.
  if (rc != DriverError) SetError(rc);
  return rc;
}

}  // namespace rt
