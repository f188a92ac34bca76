#pragma once
// Filter expressions: the conditions that views, lists and the query wizard apply to records,
// such as  UPPER(PAS:Category) = 'PERSONAL' AND PAS:Watch <> 0 .
//
// The grammar (docs/filters.md has it in full), loosest binding first:
//   OR, AND, NOT, then one comparison  = <> > < <= => >=  between two operands.
//   Operands: numbers (12, 3.5, -2), texts in single quotes ('it''s': a doubled quote is one
//   quote), bound names (PAS:Category, Bindings.h), parentheses, and the functions UPPER(text),
//   SUB(text, start, length), INSTRING(substring, text, step, start) and ABS(number).
// Words, names and functions are read without regard to case. Nothing else can be called.
//
// Comparison: two numbers compare as numbers; two texts as texts, respecting case and ignoring
// trailing blanks; a number and a text as numbers when the text spells a number, else as texts.
// A filter holds when its value is neither zero nor blank. A blank text is no condition at all:
// it holds for every record.
//
// A filter is compiled once and evaluated many times. Names are resolved when it is compiled:
// first the fields of the record layout it is compiled against (written with the layout's
// prefix, "PAS:Category"), taken from the record handed to each evaluation; then the names bound
// on the calling thread, innermost scope first. A store's view filters its records like this:
//
//   rt::Filter filter;
//   if (!filter.Compile(text, &AccountLayout())) return rt::ErrorCode();   // BadFilter
//   for (const AccountRecord& r : records)
//     if (filter.Evaluate(&r)) ...;                                           // only a pointer changes
//
// An invalid text sets the error code BadFilter and the filter then evaluates nothing: Evaluate
// gives false. A Filter keeps working space for its evaluations: evaluate it on the thread that
// compiled it (its names are that thread's), one evaluation at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace rt {

class RecordLayout;
struct FilterProgram;

class Filter {
 public:
  // An empty filter: it holds for every record.
  Filter();
  // Compile(text, own); check IsValid() or the error code afterwards.
  explicit Filter(std::string_view text, const RecordLayout* own = nullptr);
  ~Filter();
  Filter(Filter&&) noexcept;
  Filter& operator=(Filter&&) noexcept;
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  // Compiles text, resolving its names now (own: the layout of the records that Evaluate will be
  // handed, or none). True when the text is valid; else the error code is BadFilter and the
  // filter evaluates nothing until it is compiled again.
  bool Compile(std::string_view text, const RecordLayout* own = nullptr);

  bool IsValid() const;
  // True for a filter compiled from a blank text (or never compiled): it holds for every record.
  bool IsEmpty() const;

  // True when the filter holds for the record (the one of the layout given to Compile). False,
  // with the error code BadFilter, when the filter is invalid, when a scope that bound one of
  // its names has closed since it was compiled, when it reads the layout's fields but no record
  // is given, or when a bound variable's getter fails. `used`, when the reader knows it: for each
  // field of the record (by number less one), its bytes before its trailing blanks, so that
  // comparisons and UPPER( never read the blanks.
  bool Evaluate(const void* record = nullptr, const std::uint32_t* used = nullptr);

  // The expression's value: a number (an Integer when whole) or a text; a blank text for an empty
  // filter. On the failures of Evaluate: 0, with the error code BadFilter.
  Value Compute(const void* record = nullptr, const std::uint32_t* used = nullptr);

 private:
  std::unique_ptr<FilterProgram> program_;
};

// text as a quoted constant of a filter: in single quotes, each quote inside doubled. Use it for
// every text the user typed, so that it can never change the structure of the filter.
std::string FilterQuote(std::string_view text);

// Both filters must hold: "(a) AND (b)", each without its trailing blanks. A blank filter adds
// nothing: with one blank the other comes back alone; with both blank, a blank text. Only a
// valid filter keeps its meaning inside the parentheses; check a typed one with Compile first.
std::string FilterAnd(std::string_view a, std::string_view b);

}  // namespace rt
