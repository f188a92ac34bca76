/*
 * Reads and writes the fields of a raw record through a table of types, offsets and sizes. Find
 * turns a name into a field number, and Get and Set use that number to convert between the
 * record's bytes and a Value. The constructor's checks keep each field inside the record length;
 * the caller must pass a record of at least that length, since the methods see only a pointer.
 */
#include "platform/core/Layout.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/core/Secret.h"
#include "platform/core/Text.h"

namespace rt {

namespace {

// Copies the bytes out instead of casting the pointer, so a field may lie at an unaligned offset.
template <typename T>
T Load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void Store(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Integer conversion on assignment wraps like the runtime's own assignment to a narrower field.
template <typename T>
T Narrow(const Value& v) {
  // Keeps the low bits: 300 stored in a Byte becomes 44, and -1 in a UShort becomes 65535.
  return static_cast<T>(static_cast<std::uint64_t>(v.ToInteger()));
}

}  // namespace

RecordLayout::RecordLayout(std::string prefix, std::vector<FieldDecl> fields, std::size_t length)
    : prefix_(std::move(prefix)), fields_(std::move(fields)), length_(length) {
  std::size_t end = 0;
  for (const auto& f : fields_) {
    if (f.offset + f.size > length_) throw std::logic_error("field beyond its record: " + f.name);
    // Groups do not count, as they only span other fields. If the furthest field ends at byte 5 of
    // an 8-byte record, the check below throws.
    if (f.type != FieldType::Group && f.offset + f.size > end) end = f.offset + f.size;
  }
  if (end != length_) throw std::logic_error("record layout " + prefix_ + " has gaps or padding");
}

int RecordLayout::Find(std::string_view name) const {
  // Only this layout's own prefix is removed. A field name that itself holds a colon, such as
  // "Sound:Click", is therefore still compared whole, and another layout's prefix leads to 0.
  if (name.size() > prefix_.size() && name[prefix_.size()] == ':' &&
      SameNoCase(name.substr(0, prefix_.size()), prefix_)) {
    name.remove_prefix(prefix_.size() + 1);
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].name.size() == name.size() && SameNoCase(fields_[i].name, name)) return static_cast<int>(i + 1);
  }
  return 0;
}

std::string RecordLayout::FullName(int number) const { return prefix_ + ":" + Field(number).name; }

Value RecordLayout::Get(const void* record, int number) const {
  // Field checks the number, so the 0 that Find gives for an unknown name throws std::out_of_range
  // here.
  const FieldDecl& f = Field(number);
  const auto* p = static_cast<const unsigned char*>(record) + f.offset;
  switch (f.type) {
    case FieldType::Byte: return Value(std::int64_t{Load<std::uint8_t>(p)});
    case FieldType::Short: return Value(std::int64_t{Load<std::int16_t>(p)});
    case FieldType::UShort: return Value(std::int64_t{Load<std::uint16_t>(p)});
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: return Value(std::int64_t{Load<std::int32_t>(p)});
    case FieldType::ULong: return Value(std::int64_t{Load<std::uint32_t>(p)});
    case FieldType::Real: return Value(Load<double>(p));
    case FieldType::String:
    case FieldType::Group: return Value(std::string(reinterpret_cast<const char*>(p), f.size));
    case FieldType::CString: {
      const char* s = reinterpret_cast<const char*>(p);
      // The size bounds the search, so a field filled to its last byte without a zero is not read
      // past its end.
      return Value(std::string(s, strnlen(s, f.size)));
    }
  }
  return Value();
}

void RecordLayout::Set(void* record, int number, const Value& v) const {
  const FieldDecl& f = Field(number);
  auto* p = static_cast<unsigned char*>(record) + f.offset;
  switch (f.type) {
    case FieldType::Byte: Store(p, Narrow<std::uint8_t>(v)); break;
    case FieldType::Short: Store(p, Narrow<std::int16_t>(v)); break;
    case FieldType::UShort: Store(p, Narrow<std::uint16_t>(v)); break;
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: Store(p, Narrow<std::int32_t>(v)); break;
    case FieldType::ULong: Store(p, Narrow<std::uint32_t>(v)); break;
    case FieldType::Real: Store(p, v.ToReal()); break;
    case FieldType::String:
    case FieldType::Group: {
      std::string s = v.ToText();
      std::size_t n = CutPoint(s, f.size);
      std::memcpy(p, s.data(), n);
      // Blanks fill the rest, so nothing of a longer earlier text remains: "abc" in a field of 5
      // is stored as "abc" and two blanks.
      std::memset(p + n, ' ', f.size - n);
      WipeText(s);  // an account's field, perhaps
      break;
    }
    case FieldType::CString: {
      std::string s = v.ToText();
      // One byte is held back for the closing zero; the memset below writes it and clears the
      // remainder.
      std::size_t n = CutPoint(s, f.size - 1);
      std::memcpy(p, s.data(), n);
      std::memset(p + n, 0, f.size - n);
      WipeText(s);
      break;
    }
  }
}

void RecordLayout::Clear(void* record) const {
  auto* base = static_cast<unsigned char*>(record);
  std::memset(base, 0, length_);
  for (const auto& f : fields_) {
    // Groups are left out on purpose: blanking one would also overwrite the numbers that lie
    // inside it.
    if (f.type == FieldType::String) std::memset(base + f.offset, ' ', f.size);
  }
}

bool RecordLayout::IsBlankOrZero(const void* record, int number) const {
  const FieldDecl& f = Field(number);
  const auto* p = static_cast<const unsigned char*>(record) + f.offset;
  switch (f.type) {
    case FieldType::String:
    case FieldType::Group:
      // Zero bytes count as blank too, because a cleared group can hold blanks from its texts and
      // zeros from its numbers.
      for (std::uint32_t i = 0; i < f.size; ++i)
        if (p[i] != ' ' && p[i] != 0) return false;
      return true;
    case FieldType::CString: return Get(record, number).ToText().find_first_not_of(' ') == std::string::npos;
    // Compared as a number, because negative zero equals 0.0 although its bytes are not all zero.
    case FieldType::Real: return Load<double>(p) == 0.0;
    default:
      for (std::uint32_t i = 0; i < f.size; ++i)
        if (p[i] != 0) return false;
      return true;
  }
}

void RecordLayout::CopyByName(const RecordLayout& fromLayout, const void* from, const RecordLayout& toLayout,
                              void* to) {
  for (int i = 1; i <= toLayout.Count(); ++i) {
    // A group's bytes arrive through the fields inside it, each matched by name, so the two
    // layouts may arrange them differently.
    if (toLayout.Field(i).type == FieldType::Group) continue;
    int j = fromLayout.Find(toLayout.Field(i).name);
    if (j == 0 || fromLayout.Field(j).type == FieldType::Group) continue;
    // Going through a Value lets type and size differ: texts are cut or padded, and a Long of
    // 70000 copied to a Short wraps to 4464.
    toLayout.Set(to, i, fromLayout.Get(from, j));
  }
}

}  // namespace rt
