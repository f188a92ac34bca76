#pragma once
// The wizard's conditions (LOC:QDAT): one row per condition in the order they are joined, and
// the filter text and the line shown for them.

#include <cstdint>
#include <string>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/core/Queue.h"
#include "querywiz/Tamsel.h"

namespace tamsel {

struct QDAT {
  rt::String<60> DESC;              // the line shown: field, operation, value
  rt::String<3> CONJUNCTION;        // "AND", "OR" or blank: joins this condition to the next
  rt::Long NORMALFG;                // colours of the conjunction line
  rt::Long NORMALBG;
  rt::Long SELECTFG;
  rt::Long SELECTBG;
  rt::String<60> FIELDNAME;         // the name written into the filter
  rt::Byte OPCODE;
  rt::String<80> VALUE;             // the constant, the other field's name or the expression
  rt::Byte DATATYPE;                // 1 text, 2 number, date or time
  rt::Byte MATCHTYPE;               // 1: case counts (texts), absolute values (numbers)
  rt::Long FLDQPOINTER;             // the field's position in the field list
  rt::Long CMPFLDQPOINTER;          // the other field's position, else 0
  rt::Byte EXPRESSION;              // VALUE is an expression
  static const rt::RecordLayout& Layout();
};
using ConditionQueue = rt::Queue<QDAT>;

// The colour of a condition's conjunction line (red).
inline constexpr std::int32_t ConjunctionColor = 0x0000FF;

// Comparison codes.
enum Comparison : int {
  CmpEqual = 1,
  CmpNotEqual,
  CmpGreater,
  CmpLess,
  CmpGreaterOrEqual,
  CmpLessOrEqual,
  CmpBeginsWith,
  CmpContains,
  CmpNotBeginsWith,
  CmpNotContains,
  CmpChecked,
  CmpNotChecked,
};

// The filter text of the conditions, in order. Every constant stands quoted with its quotes
// doubled, so a value can never change what the filter means. The text may be longer than a
// query can hold: the caller checks (MaxQueryLength).
std::string BuildFilterText(ConditionQueue& conditions);
inline constexpr std::size_t MaxQueryLength = 1024;

// The line shown for a condition: the field's description, the operation's name and the value,
// as the value is shown (a date or a time through its picture, another field by its
// description); `valueShown` empty for the check-box operations.
std::string ConditionLine(const std::string& fieldDescription, int opcode, const std::string& valueShown);
// A constant as the condition's line shows it: through the field's picture for a date ("@D...")
// or the time picture @T3 for a time ("@T..."), else as it stands.
std::string ShownValue(const std::string& value, const std::string& picture);

}  // namespace tamsel
