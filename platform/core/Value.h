#pragma once
// A value read from a field or variable: an integer, a real number or a text. Used where code
// handles fields without knowing their types (filters, lists, export, the upgrade kit).

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace rt {

class Value {
 public:
  enum class Kind : std::uint8_t { Integer, Real, Text };

  Value() : v_(std::int64_t{0}) {}
  Value(int i) : v_(std::int64_t{i}) {}
  Value(std::int64_t i) : v_(i) {}
  Value(std::uint32_t i) : v_(std::int64_t{i}) {}
  Value(double r) : v_(r) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool IsText() const { return kind() == Kind::Text; }
  bool IsNumber() const { return !IsText(); }

  // Conversions. A text converts to the number its leading digits spell ("12ab" -> 12, "" -> 0,
  // " 3.5" -> 3.5); a real converts to an integer by dropping its fraction; numbers convert to
  // text in their shortest decimal form ("12", "3.5").
  std::int64_t ToInteger() const;
  double ToReal() const;
  std::string ToText() const;

  // True when the value is neither zero nor blank.
  bool IsTrue() const;

  // True when a text spells a number (sign, digits, at most one point) with only blanks around it.
  static bool LooksNumeric(std::string_view text);

  // Overwrites a text's storage (a value taken from an account's field) and makes the value 0.
  void Wipe();

  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  std::variant<std::int64_t, double, std::string> v_;
};

}  // namespace rt
