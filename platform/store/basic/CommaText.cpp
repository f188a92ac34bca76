/*
 * Converts between lines of comma-separated text and records laid out by a RecordLayout. On the
 * way in, ReadRecord splits one line into strings without knowing the layout, CheckFields then
 * judges their number and values, and StoreRecord writes them into the record, so a caller runs
 * the three in that order. FormatRecord goes the other way. Faults carry only offsets and numbers,
 * which FaultText turns into a sentence with the caller's line lookup. LineCounter alone keeps
 * state from one call to the next.
 */
#include "platform/store/basic/CommaText.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/core/Date.h"

namespace rt::commatext {

namespace {

bool IsText(FieldType type) { return type == FieldType::String || type == FieldType::CString; }

// Doubles inner quotes, so a"b becomes "a""b"; ReadRecord undoes this.
void Quote(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A number field's text as a number of type T: blanks around it and a leading "+" allowed, an
// empty field is zero; false when anything else is left over.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  text = Trim(text);
  value = T{};
  if (text.empty()) return true;
  // from_chars accepts a minus but no plus, so the plus is dropped first. A lone "+" leaves
  // nothing to parse and is refused.
  if (text.front() == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: the error code catches overflow, the end pointer catches leftovers as
  // in "12x".
  return ec == std::errc() && end == text.data() + text.size();
}

// The values a whole-number field of each type holds.
void RangeOf(FieldType type, std::int64_t& low, std::int64_t& high) {
  switch (type) {
    case FieldType::Byte: low = 0, high = 255; break;
    case FieldType::Short: low = -32768, high = 32767; break;
    case FieldType::UShort: low = 0, high = 65535; break;
    // This limit does not fit a signed 32-bit number, which is why whole numbers are parsed as
    // 64-bit ones and compared with their range afterwards.
    case FieldType::ULong: low = 0, high = 4294967295LL; break;
    case FieldType::Time: low = 0, high = HundredthsPerDay; break;
    default: low = std::numeric_limits<std::int32_t>::min(), high = std::numeric_limits<std::int32_t>::max(); break;
  }
}

// Whether a field's text is a value of its type (texts always are).
bool Readable(const FieldDecl& f, std::string_view text) {
  if (IsText(f.type)) return true;
  if (f.type == FieldType::Real) {
    double v;
    return ParseNumber(text, v);
  }
  std::int64_t v = 0;
  if (!ParseNumber(text, v)) return false;
  // Dates travel as day numbers: 0 or an empty field passes, 1 to 3 do not, and "2024-01-31"
  // already failed above because text is left after 2024.
  if (f.type == FieldType::Date) {
    static const int last = DayNumber(9999, 12, 31);
    return v == 0 || (v >= 4 && v <= last);
  }
  std::int64_t low = 0, high = 0;
  RangeOf(f.type, low, high);
  return v >= low && v <= high;
}

int FieldCountOf(const RecordLayout& layout) {
  int n = 0;
  for (int i = 1; i <= layout.Count(); ++i) n += layout.Field(i).type == FieldType::Group ? 0 : 1;
  return n;
}

// The layout's field that is the n-th of a line (from 1).
const FieldDecl* NthField(const RecordLayout& layout, int n) {
  for (int i = 1; i <= layout.Count(); ++i) {
    if (layout.Field(i).type == FieldType::Group) continue;
    if (--n == 0) return &layout.Field(i);
  }
  return nullptr;
}

}  // namespace

// Keeps nothing between calls: after NeedMore the caller passes the same place again with more
// data, and parsing starts over with `fields` emptied. `next` is set only for Record and End.
Parse ReadRecord(std::string_view data, std::size_t pos, bool atEnd, std::vector<std::string>& fields,
                 std::size_t& start, std::size_t& next, Fault* fault) {
  fields.clear();
  auto fail = [&](Fault f) {
    if (fault) *fault = f;
    return Parse::Malformed;
  };
  // The length of the line end at `p` (CR LF, LF or CR), 0 when none; -1 when the data stops
  // after a CR and more may follow (it may be the first half of CR LF).
  auto lineEnd = [&](std::size_t p) -> int {
    if (data[p] == '\n') return 1;
    if (data[p] != '\r') return 0;
    if (p + 1 < data.size()) return data[p + 1] == '\n' ? 2 : 1;
    return atEnd ? 1 : -1;
  };
  // Empty lines hold no record.
  while (pos < data.size()) {
    const int end = lineEnd(pos);
    if (end < 0) return Parse::NeedMore;
    if (end == 0) break;
    pos += static_cast<std::size_t>(end);
  }
  if (pos >= data.size()) {
    next = pos;
    return atEnd ? Parse::End : Parse::NeedMore;
  }
  start = pos;
  std::string field;
  // A quote opens a quoted field only as the field's very first character. In ab"c it is plain
  // text, and a blank before it makes it plain text too.
  bool fieldStarted = false;
  while (pos < data.size()) {
    const char c = data[pos];
    if (c == '\0') return fail({.kind = Fault::ZeroByte, .at = pos});
    if (c == '"' && !fieldStarted) {
      // A quoted field: up to the quote that is not doubled; then blanks, and the field ends.
      const std::size_t opened = pos++;
      fieldStarted = true;
      for (;;) {
        if (pos >= data.size()) {
          if (!atEnd) return Parse::NeedMore;
          return fail({.kind = Fault::UnclosedQuote, .at = opened});
        }
        const char q = data[pos];
        if (q == '\0') return fail({.kind = Fault::ZeroByte, .at = pos});
        if (q != '"') {
          field += q;
          ++pos;
          continue;
        }
        // A quote that is the last byte so far may be the first half of a doubled one, so it
        // cannot be taken as closing yet.
        if (pos + 1 == data.size() && !atEnd) return Parse::NeedMore;
        if (pos + 1 < data.size() && data[pos + 1] == '"') {
          field += '"';
          pos += 2;
          continue;
        }
        break;
      }
      const std::size_t closed = pos++;
      while (pos < data.size() && IsBlank(data[pos])) ++pos;
      if (pos == data.size() && !atEnd) return Parse::NeedMore;
      if (pos < data.size() && data[pos] != ',' && data[pos] != '\r' && data[pos] != '\n') {
        if (data[pos] == '\0') return fail({.kind = Fault::ZeroByte, .at = pos});
        // Keeps both ends of the quoted stretch, so that FaultText can tell whether it ran over
        // several lines.
        return fail({.kind = Fault::TextAfterQuote, .at = opened, .closedAt = closed});
      }
      // The field is not stored here: the comma, line end or end of data that comes next stores
      // it, as for an unquoted one.
      continue;
    }
    if (c == ',') {
      // The clear after the move matters, since a moved-from string has no guaranteed content.
      fields.push_back(std::move(field));
      field.clear();
      fieldStarted = false;
      ++pos;
      continue;
    }
    const int end = lineEnd(pos);
    // Waiting here keeps `next` from landing between the CR and LF of one line end.
    if (end < 0) return Parse::NeedMore;
    if (end > 0) {
      // Stores the last field even when it is empty: "a," gives two fields.
      fields.push_back(std::move(field));
      next = pos + static_cast<std::size_t>(end);
      return Parse::Record;
    }
    field += c;
    fieldStarted = true;
    ++pos;
  }
  // The data ran out inside a line. Only at the end of the file does that complete the record.
  if (!atEnd) return Parse::NeedMore;
  fields.push_back(std::move(field));
  next = pos;
  return Parse::Record;
}

bool CheckFields(const RecordLayout& layout, const std::vector<std::string>& fields, std::size_t start, Fault& fault) {
  const int expected = FieldCountOf(layout);
  // Comes first because the loop below indexes `fields` by the layout's count.
  if (static_cast<int>(fields.size()) != expected) {
    fault = {.kind = Fault::FieldCount, .at = start, .count = static_cast<int>(fields.size())};
    return false;
  }
  int n = 0;
  for (int i = 1; i <= layout.Count(); ++i) {
    const FieldDecl& f = layout.Field(i);
    if (f.type == FieldType::Group) continue;
    // The increment leaves `n` as the field's number from 1, which is what the fault reports: the
    // string at index 1 is field 2.
    if (!Readable(f, fields[static_cast<std::size_t>(n++)])) {
      fault = {.kind = f.type == FieldType::Date ? Fault::NotADate : Fault::NotANumber, .at = start, .field = n};
      return false;
    }
  }
  return true;
}

std::string FaultText(const Fault& fault, const RecordLayout& layout, const std::function<int(std::size_t)>& lineOf) {
  std::string text = "Line " + std::to_string(lineOf(fault.at)) + ": ";
  auto fieldName = [&] {
    const FieldDecl* f = NthField(layout, fault.field);
    return "field " + std::to_string(fault.field) + " (" + (f ? f->name : std::string()) + ")";
  };
  switch (fault.kind) {
    case Fault::UnclosedQuote: text += "a quoted field is not closed before the end of the file."; break;
    case Fault::TextAfterQuote: {
      const int closedLine = lineOf(fault.closedAt);
      if (closedLine == lineOf(fault.at)) {
        text += "text follows the closing quote of a field.";
      } else {
        text += "a quoted field is not closed on its line (the quote on line " + std::to_string(closedLine) +
                " that would close it is followed by text).";
      }
      break;
    }
    case Fault::ZeroByte: text += "holds a zero byte, which no text file holds."; break;
    case Fault::FieldCount: {
      const int expected = FieldCountOf(layout);
      text += std::to_string(fault.count) + (fault.count == 1 ? " field" : " fields") + ", an export line has " +
              std::to_string(expected) + ".";
      break;
    }
    case Fault::NotANumber: {
      const FieldDecl* f = NthField(layout, fault.field);
      text += fieldName() + " is not a number";
      // Only whole-number types have limits to show, such as 0 to 255 for a Byte.
      if (f && f->type != FieldType::Real) {
        std::int64_t low = 0, high = 0;
        RangeOf(f->type, low, high);
        text += " from " + std::to_string(low) + " to " + std::to_string(high);
      }
      text += ".";
      break;
    }
    case Fault::NotADate: text += fieldName() + " is not a date (a day number, or 0 for none)."; break;
  }
  return text;
}

void LineCounter::Add(std::string_view piece) {
  for (char c : piece) {
    if (c == '\n') {
      // The CR has already counted this line. The flag outlives the call, so a CR LF split between
      // two pieces still counts once.
      if (!afterCr_) ++line_;
    } else if (c == '\r') {
      ++line_;
    }
    afterCr_ = c == '\r';
  }
}

std::string FormatRecord(const RecordLayout& layout, const void* record) {
  std::string line;
  bool first = true;
  for (int i = 1; i <= layout.Count(); ++i) {
    const FieldDecl& f = layout.Field(i);
    if (f.type == FieldType::Group) continue;
    if (!first) line += ',';
    first = false;
    const auto* p = static_cast<const unsigned char*>(record) + f.offset;
    switch (f.type) {
      case FieldType::String: Quote(line, Clip(std::string_view(reinterpret_cast<const char*>(p), f.size))); break;
      case FieldType::CString: {
        const char* s = reinterpret_cast<const char*>(p);
        // The length is bounded by the field's size, so text that fills the field without a
        // terminator does not run into the next field.
        Quote(line, std::string_view(s, strnlen(s, f.size)));
        break;
      }
      case FieldType::Real: {
        double v;
        // Copied bytewise, as a field's offset need not be aligned for a double.
        std::memcpy(&v, p, sizeof v);
        char text[40];
        // Without a precision, to_chars gives the shortest text that reads back as the same
        // double, with a point whatever the locale.
        auto [end, ec] = std::to_chars(text, text + sizeof text, v);
        line.append(text, ec == std::errc() ? end : text);
        break;
      }
      default: line += layout.Get(record, i).ToText(); break;
    }
  }
  line += "\r\n";
  return line;
}

void StoreRecord(const RecordLayout& layout, void* record, const std::vector<std::string>& fields) {
  // Clearing first means no bytes of the previous record remain in fields the line does not fill.
  layout.Clear(record);
  std::size_t n = 0;
  for (int i = 1; i <= layout.Count(); ++i) {
    const FieldDecl& f = layout.Field(i);
    if (f.type == FieldType::Group) continue;
    if (n >= fields.size()) break;
    const std::string& text = fields[n++];
    auto* p = static_cast<unsigned char*>(record) + f.offset;
    if (IsText(f.type)) {
      layout.Set(record, i, Value(text));
    } else if (f.type == FieldType::Real) {
      double v = 0;
      // The reset is needed because a failed parse can leave a partial value: "12x" would leave
      // 12.
      if (!ParseNumber(text, v)) v = 0;
      std::memcpy(p, &v, sizeof v);
    } else {
      std::int64_t v = 0;
      if (!ParseNumber(text, v)) v = 0;
      layout.Set(record, i, Value(v));
    }
  }
}

}  // namespace rt::commatext
