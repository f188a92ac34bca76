#include "platform/store/basic/BasicDriver.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/basic/CommaText.h"
#include "platform/store/dos/PlainFile.h"

namespace rt {

namespace {

constexpr std::size_t ReadChunk = 64 * 1024;

class BasicDriver final : public TableDriver {
 public:
  explicit BasicDriver(Table& table) : TableDriver(table) {}

  int Open(const OpenRequest& request) override {
    int rc = file_.Open(table_.Decl().name, request.mode, table_.Decl().create, request.recoverMs);
    if (rc != 0) return rc;
    Reset();
    return 0;
  }

  // A file that was written reaches the disk before the close returns, so that an export
  // written aside is complete when it takes the old file's place.
  int Close() override {
    int rc = 0;
    if (written_ && !file_.File().Sync()) rc = plainfile::OsFailure();
    written_ = false;
    file_.Close();
    return rc;
  }

  int Create() override { return plainfile::Create(table_.Decl().name); }
  int Remove() override { return plainfile::Remove(table_.Decl().name); }
  int Rename(std::string_view newName) override { return plainfile::Rename(table_.Decl().name, std::string(newName)); }

  std::int64_t Records() override {
    std::vector<std::uint64_t> starts;
    if (Scan(starts) != 0) return 0;
    return static_cast<std::int64_t>(starts.size());
  }

  int SetFileOrder() override {
    Reset();
    return 0;
  }

  int SetPosition(int key, const Position& position) override {
    if (key != 0) return BadName;
    std::uint64_t offset = 0;
    if (!ParseOffset(position, offset)) return RecordNotFound;
    Reset();
    from_ = offset;
    return 0;
  }

  int Next() override {
    std::uint64_t start = from_ ? *from_ : (current_ ? end_ : 0);
    from_.reset();
    return ReadFrom(start, false);
  }

  int Previous() override {
    std::vector<std::uint64_t> starts;
    if (int rc = Scan(starts); rc != 0) return rc;
    std::optional<std::uint64_t> start;
    if (from_) {
      // From a position: that record itself.
      start = *from_;
    } else if (!current_) {
      if (!starts.empty()) start = starts.back();
    } else {
      auto it = std::lower_bound(starts.begin(), starts.end(), *current_);
      if (it != starts.begin()) start = *(it - 1);
    }
    from_.reset();
    if (!start) {
      current_.reset();
      return NoRecord;
    }
    return ReadFrom(*start, false);
  }

  Position CurrentPosition() const override { return current_ ? std::to_string(*current_) : Position(); }

  int Reget(const Position& position) override {
    std::uint64_t offset = 0;
    if (!ParseOffset(position, offset)) return RecordNotFound;
    return ReadFrom(offset, true);
  }

  // Appends the record as a new line; a file whose last line lacks its line break gets one first,
  // so that the new record never joins the one before it.
  int Add() override {
    if (!file_.CanWrite()) return AccessDenied;
    std::uint64_t size = 0;
    if (!file_.File().Size(size)) return plainfile::OsFailure();
    std::string line = commatext::FormatRecord(table_.Layout(), table_.Buffer());
    std::uint64_t start = size;
    if (size > 0) {
      char last = 0;
      std::size_t got = 0;
      if (!file_.File().ReadAt(size - 1, &last, 1, got)) return plainfile::OsFailure();
      if (got == 1 && last != '\n') {
        line.insert(0, "\r\n");
        start += 2;
      }
    }
    if (!file_.File().WriteAt(size, line.data(), line.size())) return plainfile::OsFailure();
    written_ = true;
    current_ = start;
    end_ = size + line.size();
    return 0;
  }

  // Records are lines of text of any length: one cannot be rewritten or taken out in place.
  int Put() override { return NotSupported; }
  int Delete() override { return NotSupported; }

 private:
  void Reset() {
    current_.reset();
    from_.reset();
    end_ = 0;
  }

  static bool ParseOffset(const Position& position, std::uint64_t& offset) {
    const char* end = position.data() + position.size();
    auto [p, ec] = std::from_chars(position.data(), end, offset);
    return ec == std::errc() && p == end && !position.empty();
  }

  // Reads the record that starts at (or, skipping empty lines, after) `offset`. With `exact`,
  // a record must start right there. A record that does not read (a quote never closed, a line
  // of the wrong number of fields, a number that is none) is never handed out, and reading does
  // not pass it: BadRecord, with its line and what is wrong, every time it is met.
  int ReadFrom(std::uint64_t offset, bool exact) {
    std::vector<std::string> fields;
    std::size_t start = 0, next = 0;
    commatext::Parse result = commatext::Parse::End;
    commatext::Fault fault;
    if (int rc = ParseAt(offset, fields, start, next, result, &fault); rc != 0) return rc;
    if (result == commatext::Parse::Record && !commatext::CheckFields(table_.Layout(), fields, start, fault))
      result = commatext::Parse::Malformed;
    const bool read = result == commatext::Parse::Record || result == commatext::Parse::Malformed;
    if (result == commatext::Parse::Malformed && !(exact && start != 0)) return Refuse(offset, fault);
    if (!read || (exact && start != 0)) {
      if (!exact) {
        current_.reset();
        end_ = 0;
      }
      return exact ? RecordNotFound : NoRecord;
    }
    commatext::StoreRecord(table_.Layout(), table_.Buffer(), fields);
    current_ = offset + start;
    end_ = offset + next;
    return 0;
  }

  // BadRecord for a fault found reading from `offset`, its text naming the line (counted from the
  // start of the file) where it lies.
  int Refuse(std::uint64_t offset, const commatext::Fault& fault) {
    auto lineOf = [&](std::size_t at) { return LineOf(offset + at); };
    SetRecordError(lineOf(fault.at), commatext::FaultText(fault, table_.Layout(), lineOf));
    return BadRecord;
  }

  // The line (from 1) on which the byte at `offset` of the file lies.
  int LineOf(std::uint64_t offset) {
    commatext::LineCounter lines;
    std::string block(ReadChunk, '\0');
    for (std::uint64_t at = 0; at < offset;) {
      std::size_t got = 0;
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), offset - at));
      if (!file_.File().ReadAt(at, block.data(), want, got) || got == 0) break;
      lines.Add(std::string_view(block.data(), got));
      at += got;
    }
    return lines.Line();
  }

  // Parses one record from `offset` out of a window of the file kept in memory, which moves
  // forward (and grows for a long record) as reading goes on, so that reading a file from start
  // to end reads each byte about once. `start` and `next` are relative to `offset`. A byte-order
  // mark that a Windows editor put at the start of the file is passed over.
  int ParseAt(std::uint64_t offset, std::vector<std::string>& fields, std::size_t& start, std::size_t& next,
              commatext::Parse& result, commatext::Fault* fault = nullptr) {
    std::uint64_t size = 0;
    if (!file_.File().Size(size)) return plainfile::OsFailure();
    if (size != windowFileSize_ || offset < windowStart_ || offset > windowStart_ + window_.size()) {
      if (int rc = LoadWindow(offset, ReadChunk, size); rc != 0) return rc;
    }
    for (;;) {
      std::string_view data(window_);
      data.remove_prefix(static_cast<std::size_t>(offset - windowStart_));
      bool atEnd = windowStart_ + window_.size() >= size;
      constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
      const std::size_t from = offset == 0 && data.substr(0, ByteOrderMark.size()) == ByteOrderMark ? ByteOrderMark.size() : 0;
      result = commatext::ReadRecord(data, from, atEnd, fields, start, next, fault);
      if (result != commatext::Parse::NeedMore) return 0;
      if (int rc = LoadWindow(offset, std::max(ReadChunk, 2 * data.size()), size); rc != 0) return rc;
    }
  }

  int LoadWindow(std::uint64_t offset, std::size_t want, std::uint64_t size) {
    std::uint64_t available = offset < size ? size - offset : 0;
    std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(want, available));
    window_.resize(take);
    std::size_t got = 0;
    if (take > 0 && !file_.File().ReadAt(offset, window_.data(), take, got)) {
      window_.clear();
      windowFileSize_ = ~std::uint64_t{0};
      return plainfile::OsFailure();
    }
    window_.resize(got);
    windowStart_ = offset;
    // A short read means the file shrank meanwhile: look at its size again next time.
    windowFileSize_ = got == take ? size : ~std::uint64_t{0};
    return 0;
  }

  // The start of every record, in file order.
  int Scan(std::vector<std::uint64_t>& starts) {
    std::uint64_t offset = 0;
    std::vector<std::string> fields;
    for (;;) {
      std::size_t start = 0, next = 0;
      commatext::Parse result = commatext::Parse::End;
      if (int rc = ParseAt(offset, fields, start, next, result); rc != 0) return rc;
      if (result != commatext::Parse::Record) return 0;
      starts.push_back(offset + start);
      offset += next;
    }
  }

  plainfile::SharedFile file_;
  bool written_ = false;                  // since the open: the close syncs
  std::optional<std::uint64_t> current_;  // where the record last read or added starts
  std::uint64_t end_ = 0;                 // where the one after it starts
  std::optional<std::uint64_t> from_;     // where the next read starts after SetPosition
  // The part of the file read last (its size when read tells whether it is still current).
  std::string window_;
  std::uint64_t windowStart_ = 0;
  std::uint64_t windowFileSize_ = ~std::uint64_t{0};
};

std::unique_ptr<TableDriver> MakeBasicDriver(Table& table) { return std::make_unique<BasicDriver>(table); }

}  // namespace

void RegisterBasicDriver() { RegisterDriver(CommaDriver, &MakeBasicDriver); }

}  // namespace rt
