/*
 * Turns a queue of query conditions into the text of one filter expression, and single conditions
 * into text for the user. The filter is built condition by condition in queue order, each followed
 * by its own conjunction. How a condition is written depends on its opcode, its data type, and
 * whether its value is a constant, another field or an expression.
 */
#include "querywiz/Conditions.h"

#include "platform/core/Filter.h"
#include "platform/core/Picture.h"
#include "platform/core/Text.h"
#include "platform/core/Value.h"
#include "querywiz/DisplayTexts.h"

namespace tamsel {

const rt::RecordLayout& QDAT::Layout() {
  static const rt::RecordLayout layout(
      "QDAT",
      {RT_FIELD(QDAT, DESC), RT_FIELD(QDAT, CONJUNCTION), RT_FIELD(QDAT, NORMALFG), RT_FIELD(QDAT, NORMALBG),
       RT_FIELD(QDAT, SELECTFG), RT_FIELD(QDAT, SELECTBG), RT_FIELD(QDAT, FIELDNAME), RT_FIELD(QDAT, OPCODE),
       RT_FIELD(QDAT, VALUE), RT_FIELD(QDAT, DATATYPE), RT_FIELD(QDAT, MATCHTYPE), RT_FIELD(QDAT, FLDQPOINTER),
       RT_FIELD(QDAT, CMPFLDQPOINTER), RT_FIELD(QDAT, EXPRESSION)},
      sizeof(QDAT));
  return layout;
}

namespace {

// Begins-with shares "=" because BuildFilterText has already cut the field to a prefix, and
// checked is "<>" because it is compared with 0. The contains opcodes get an empty text, as their
// INSTRING form uses no operator.
const char* Operator(int opcode) {
  switch (opcode) {
    case CmpEqual: case CmpBeginsWith: case CmpNotChecked: return "=";
    case CmpNotEqual: case CmpNotBeginsWith: case CmpChecked: return "<>";
    case CmpGreater: return ">";
    case CmpLess: return "<";
    case CmpGreaterOrEqual: return "=>";
    case CmpLessOrEqual: return "<=";
    default: return "";
  }
}

}  // namespace

std::string BuildFilterText(ConditionQueue& conditions) {
  std::string text;
  for (int i = 1; i <= conditions.Records(); ++i) {
    conditions.Get(i);
    const QDAT& c = conditions.Buffer();
    std::string f = c.FIELDNAME.Clip();
    std::string v = c.VALUE.Clip();
    const std::string conj = c.CONJUNCTION.Clip();
    const int op = c.OPCODE;
    const bool otherField = c.CMPFLDQPOINTER != 0;
    const bool expression = c.EXPRESSION == 1;
    const bool constant = !otherField && !expression;
    // The length is taken before the value is quoted: a constant Smi gives SUB(field,1,3).
    if (op == CmpBeginsWith || op == CmpNotBeginsWith) f = "SUB(" + f + ",1," + std::to_string(v.size()) + ")";
    const std::string o = Operator(op);
    if (op == CmpChecked || op == CmpNotChecked) {
      text += " " + f + " " + o + " 0 " + conj;
    } else if (c.DATATYPE == 2) {
      // MATCHTYPE depends on the data type: for numbers 1 compares absolute values, for the rest 0
      // ignores case.
      if (c.MATCHTYPE == 1) {
        f = "ABS(" + f + ")";
        if (otherField) v = "ABS(" + v + ")";
      }
      // A number stands as it is; anything else typed for a number field is a quoted constant.
      if (constant && !rt::Value::LooksNumeric(v)) v = rt::FilterQuote(v);
      text += " " + f + " " + o + " " + v + " " + conj;
    } else {
      if (c.MATCHTYPE == 0) {
        f = "UPPER(" + f + ")";
        v = otherField ? "UPPER(" + v + ")" : rt::Upper(v);
      }
      if (op == CmpContains || op == CmpNotContains) {
        // INSTRING gives the place where the value is found, or 0, so it serves as the condition
        // itself.
        f = "INSTRING(" + (constant ? rt::FilterQuote(v) : v) + "," + f + ",1,1)";
        if (op == CmpNotContains) f = "NOT " + f;
        text += " " + f + " " + conj;
      } else if (constant) {
        text += " " + f + " " + o + " " + rt::FilterQuote(v) + " " + conj;
      } else {
        text += " " + f + " " + o + " " + v + " " + conj;
      }
    }
  }
  std::string_view result = rt::Clip(text);
  while (!result.empty() && result.front() == ' ') result.remove_prefix(1);
  return std::string(result);
}

std::string ShownValue(const std::string& value, const std::string& picture) {
  std::string_view p = rt::Clip(picture);
  while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
  if (!p.empty() && p.front() == '@') p.remove_prefix(1);
  // Clearing bit 0x20 makes a small letter a capital, so "@d6" and "@D6" both count as dates.
  const char kind = p.empty() ? ' ' : static_cast<char>(p.front() & ~0x20);
  if (kind == 'D') return rt::Format(rt::Value(value).ToInteger(), picture);
  if (kind == 'T') return rt::Format(rt::Value(value).ToInteger(), "@T3");
  return value;
}

std::string ConditionLine(const std::string& fieldDescription, int opcode, const std::string& valueShown) {
  std::string line = std::string(rt::Clip(fieldDescription));
  // An opcode outside 1 to 12 adds no comparison name, but the value is still shown.
  if (opcode >= 1 && opcode <= 12) {
    line += ' ';
    line += rt::Clip(ComparisonName(opcode));
  }
  if (opcode != CmpChecked && opcode != CmpNotChecked) {
    line += ' ';
    line += valueShown;
  }
  return line;
}

}  // namespace tamsel
