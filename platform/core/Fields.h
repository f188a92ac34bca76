#pragma once
// The typed fields of which records (table record buffers, queue rows, globals such as
// GM:RECORD) are made. Every field type stores its bytes without alignment, so a struct made of
// them has exactly the size of its fields laid end to end, as the stored layouts require:
//
//   struct CategoryRecord { rt::String<30> Category; };          // 30 bytes
//   struct AccountRecord  { rt::Long PAS_ID; rt::String<30> Category; ... };
//
// Each struct that is a record also describes itself with a RecordLayout (Layout.h), so that the
// store, filters, lists and export can reach its fields by name and number.

#include <compare>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Text.h"

namespace rt {

enum class FieldType : std::uint8_t {
  Byte,     // unsigned 8-bit
  Short,    // signed 16-bit
  UShort,   // unsigned 16-bit
  Long,     // signed 32-bit
  ULong,    // unsigned 32-bit
  Real,     // 8-byte IEEE double
  Date,     // day number in 4 bytes, 0 for none
  Time,     // hundredths of a second since midnight in 4 bytes
  String,   // exactly n bytes, padded with blanks
  CString,  // n bytes holding a text and its terminating zero byte
  Group,    // n bytes that are also reached through the fields that follow it
};

// A number stored in little-endian bytes without alignment.
template <typename T, FieldType K>
class Scalar {
 public:
  using ValueType = T;
  static constexpr FieldType Type = K;

  Scalar() { std::memset(bytes_, 0, sizeof bytes_); }
  Scalar(T v) { Set(v); }
  Scalar& operator=(T v) { Set(v); return *this; }

  T Get() const { T v; std::memcpy(&v, bytes_, sizeof v); return v; }
  void Set(T v) { std::memcpy(bytes_, &v, sizeof v); }
  operator T() const { return Get(); }

  Scalar& operator+=(T v) { Set(static_cast<T>(Get() + v)); return *this; }
  Scalar& operator-=(T v) { Set(static_cast<T>(Get() - v)); return *this; }
  Scalar& operator++() { return *this += T(1); }
  Scalar& operator--() { return *this -= T(1); }

 private:
  unsigned char bytes_[sizeof(T)];
};

using Byte = Scalar<std::uint8_t, FieldType::Byte>;
using Short = Scalar<std::int16_t, FieldType::Short>;
using UShort = Scalar<std::uint16_t, FieldType::UShort>;
using Long = Scalar<std::int32_t, FieldType::Long>;
using ULong = Scalar<std::uint32_t, FieldType::ULong>;
using Real = Scalar<double, FieldType::Real>;
using Date = Scalar<std::int32_t, FieldType::Date>;
using Time = Scalar<std::int32_t, FieldType::Time>;

// STRING(N): exactly N bytes of UTF-8 text padded with blanks. Assigning a longer text cuts it at
// N bytes without splitting a character.
template <std::size_t N>
class String {
 public:
  static constexpr FieldType Type = FieldType::String;
  static constexpr std::size_t Size = N;

  String() { std::memset(bytes_, ' ', N); }
  String(std::string_view s) { Assign(s); }
  String& operator=(std::string_view s) { Assign(s); return *this; }
  String& operator=(const std::string& s) { Assign(s); return *this; }
  String& operator=(const char* s) { Assign(s); return *this; }
  template <std::size_t M>
  String& operator=(const String<M>& other) { Assign(other.Raw()); return *this; }

  void Assign(std::string_view s) {
    std::size_t n = CutPoint(s, N);
    if (n > 0) std::memcpy(bytes_, s.data(), n);  // an empty view may have no data at all
    std::memset(bytes_ + n, ' ', N - n);
  }

  std::string_view Raw() const { return {bytes_, N}; }     // all N bytes
  std::string Clip() const { return std::string(rt::Clip(Raw())); }  // without trailing blanks
  bool IsBlank() const { return rt::IsBlank(Raw()); }
  char* data() { return bytes_; }
  const char* data() const { return bytes_; }

  // Comparisons respect case and ignore trailing blanks.
  friend bool operator==(const String& a, std::string_view b) { return CompareText(a.Raw(), b) == 0; }
  template <std::size_t M>
  friend bool operator==(const String& a, const String<M>& b) { return CompareText(a.Raw(), b.Raw()) == 0; }

 private:
  char bytes_[N];
};

// CSTRING(N): a text of at most N-1 bytes followed by a zero byte.
template <std::size_t N>
class CString {
  static_assert(N >= 1);

 public:
  static constexpr FieldType Type = FieldType::CString;
  static constexpr std::size_t Size = N;

  CString() { std::memset(bytes_, 0, N); }
  CString(std::string_view s) { Assign(s); }
  CString& operator=(std::string_view s) { Assign(s); return *this; }
  CString& operator=(const std::string& s) { Assign(s); return *this; }
  CString& operator=(const char* s) { Assign(s); return *this; }

  void Assign(std::string_view s) {
    std::size_t n = CutPoint(s, N - 1);
    if (n > 0) std::memcpy(bytes_, s.data(), n);
    std::memset(bytes_ + n, 0, N - n);
  }

  std::string_view View() const { return {bytes_, strnlen(bytes_, N)}; }
  std::string Clip() const { return std::string(rt::Clip(View())); }
  bool IsBlank() const { return rt::IsBlank(View()); }
  char* data() { return bytes_; }
  const char* data() const { return bytes_; }

  friend bool operator==(const CString& a, std::string_view b) { return CompareText(a.View(), b) == 0; }

 private:
  char bytes_[N];
};

template <typename F>
concept FieldKind = requires { F::Type; } && std::is_standard_layout_v<F>;

// The text a fixed field holds as the runtime compares it: all N bytes of a STRING (trailing
// blanks are ignored by the comparisons), the bytes before the zero of a CSTRING.
template <std::size_t N>
std::string_view TextOf(const String<N>& s) { return s.Raw(); }
template <std::size_t N>
std::string_view TextOf(const CString<N>& s) { return s.View(); }

template <typename F>
concept FixedTextField = requires(const F& f) { { TextOf(f) } -> std::convertible_to<std::string_view>; };

// Ordering of fixed texts among themselves and against any text: byte order, case respected,
// trailing blanks ignored (so "Bank" == "Bank  " and "Bank" < "bank").
template <FixedTextField A, FixedTextField B>
bool operator==(const A& a, const B& b) { return CompareText(TextOf(a), TextOf(b)) == 0; }
template <FixedTextField A, FixedTextField B>
std::strong_ordering operator<=>(const A& a, const B& b) { return CompareText(TextOf(a), TextOf(b)) <=> 0; }
template <FixedTextField A>
std::strong_ordering operator<=>(const A& a, std::string_view b) { return CompareText(TextOf(a), b) <=> 0; }

// A fixed text field of any declared size, for code that takes "a STRING by reference" without
// knowing its length (replace-all, texts handed across the libraries' interfaces, fields reached
// through a RecordLayout). It refers to the field's bytes; the field must outlive it.
class TextRef {
 public:
  template <std::size_t N>
  TextRef(String<N>& s) : data_(s.data()), size_(N), zeroTerminated_(false) {}
  template <std::size_t N>
  TextRef(CString<N>& s) : data_(s.data()), size_(N), zeroTerminated_(true) {}
  // size: the field's declared size in bytes; zeroTerminated: a CSTRING (size >= 1).
  TextRef(char* data, std::size_t size, bool zeroTerminated)
      : data_(data), size_(size), zeroTerminated_(zeroTerminated) {}

  TextRef(const TextRef&) = default;
  TextRef& operator=(const TextRef&) = delete;  // assigning text never rebinds the reference
  TextRef& operator=(std::string_view s) { Assign(s); return *this; }

  std::size_t Size() const { return size_; }
  // The most bytes of text it holds: N for a STRING, N - 1 for a CSTRING.
  std::size_t Capacity() const { return zeroTerminated_ ? size_ - 1 : size_; }
  std::string_view Text() const {
    return zeroTerminated_ ? std::string_view(data_, strnlen(data_, size_)) : std::string_view(data_, size_);
  }
  std::string Clip() const { return std::string(rt::Clip(Text())); }
  bool IsBlank() const { return rt::IsBlank(Text()); }

  // Cut at the capacity without splitting a character; the rest is padded with blanks
  // (STRING) or zeros (CSTRING).
  void Assign(std::string_view s) {
    std::size_t n = CutPoint(s, Capacity());
    if (n > 0) std::memmove(data_, s.data(), n);  // s may be this field's own text
    std::memset(data_ + n, zeroTerminated_ ? 0 : ' ', size_ - n);
  }

  friend bool operator==(const TextRef& a, std::string_view b) { return CompareText(a.Text(), b) == 0; }

 private:
  char* data_;
  std::size_t size_;
  bool zeroTerminated_;
};

// A TextRef compares like the field it refers to.
inline std::string_view TextOf(const TextRef& r) { return r.Text(); }

}  // namespace rt
