#include "platform/store/basic/CommaText.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace rt::commatext {

namespace {

bool IsText(FieldType type) { return type == FieldType::String || type == FieldType::CString; }

void Quote(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

template <typename T>
T ParseNumber(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  T value{};
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

Parse ReadRecord(std::string_view data, std::size_t pos, bool atEnd, std::vector<std::string>& fields,
                 std::size_t& start, std::size_t& next) {
  fields.clear();
  // Empty lines hold no record.
  while (pos < data.size()) {
    if (data[pos] == '\n') ++pos;
    else if (data[pos] == '\r' && pos + 1 < data.size() && data[pos + 1] == '\n') pos += 2;
    else if (data[pos] == '\r' && pos + 1 == data.size() && !atEnd) return Parse::NeedMore;
    else break;
  }
  if (pos >= data.size()) {
    next = pos;
    return atEnd ? Parse::End : Parse::NeedMore;
  }
  start = pos;
  std::string field;
  bool quoted = false;      // inside quotes
  bool fieldStarted = false;
  while (pos < data.size()) {
    char c = data[pos];
    if (quoted) {
      if (c == '"') {
        if (pos + 1 < data.size() && data[pos + 1] == '"') {
          field += '"';
          pos += 2;
          continue;
        }
        if (pos + 1 == data.size() && !atEnd) return Parse::NeedMore;
        quoted = false;
        ++pos;
        continue;
      }
      field += c;
      ++pos;
      continue;
    }
    if (c == '"' && !fieldStarted) {
      quoted = true;
      fieldStarted = true;
      ++pos;
      continue;
    }
    if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
      fieldStarted = false;
      ++pos;
      continue;
    }
    if (c == '\n' || (c == '\r' && pos + 1 < data.size() && data[pos + 1] == '\n')) {
      fields.push_back(std::move(field));
      next = pos + (c == '\n' ? 1 : 2);
      return Parse::Record;
    }
    if (c == '\r' && pos + 1 == data.size() && !atEnd) return Parse::NeedMore;
    field += c;
    fieldStarted = true;
    ++pos;
  }
  if (!atEnd) return Parse::NeedMore;
  fields.push_back(std::move(field));
  next = pos;
  return Parse::Record;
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
        Quote(line, std::string_view(s, strnlen(s, f.size)));
        break;
      }
      case FieldType::Real: {
        double v;
        std::memcpy(&v, p, sizeof v);
        char text[40];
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
      double v = ParseNumber<double>(text);
      std::memcpy(p, &v, sizeof v);
    } else {
      layout.Set(record, i, Value(ParseNumber<std::int64_t>(text)));
    }
  }
}

}  // namespace rt::commatext
