#pragma once
// The text form of comma-separated files: one record a line, fields separated by commas. A field
// that holds a comma, a double quote, a line break or blanks at either end stands in double
// quotes, its own double quotes doubled (RFC 4180); the writer quotes every text field. Lines end
// with CR LF; the reader takes CR LF, a bare LF and a bare CR alike, and a line break inside
// quotes belongs to the field.
//
// The reader takes what people and other tools make of such files: empty lines (they hold no
// record), a last line without its line break, unquoted text fields, a quote inside an unquoted
// field (it is part of the text), blanks after a closing quote (dropped), and an empty number
// field (zero). It refuses, with where and why (Fault), a record that would be read as something
// it is not: a quote that is never closed (it would take the lines after it), text after a closing
// quote, a zero byte, a line with more or fewer fields than the record has, a number field that
// is not a number of its kind, and a date field that is not a day number.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Layout.h"

namespace rt::commatext {

enum class Parse {
  Record,      // a record was read; `next` is where the following one starts
  End,         // nothing but empty lines up to the end of the data
  NeedMore,    // the data ends inside a record and more may follow (only when !atEnd)
  Malformed,   // the record does not read: the fault says where and why
};

// What is wrong with a record, and where (offsets into the data the reader was given).
struct Fault {
  enum Kind {
    UnclosedQuote,   // a quote opened at `at` is not closed before the end of the file
    TextAfterQuote,  // a field quoted from `at` has text after its closing quote at `closedAt`
    ZeroByte,        // a zero byte at `at`
    FieldCount,      // the record that starts at `at` has `count` fields
    NotANumber,      // field number `field` of the record at `at` is not a number of its type
    NotADate,        // field number `field` of the record at `at` is not a day number
  };
  Kind kind = UnclosedQuote;
  std::size_t at = 0;
  std::size_t closedAt = 0;
  int count = 0;
  int field = 0;
};

// Reads the record that starts at `pos` in `data` (skipping empty lines first). `atEnd` tells
// whether `data` reaches the end of the file. `start` receives where the record itself begins.
// Malformed fills `fault` (its offsets count in `data`).
Parse ReadRecord(std::string_view data, std::size_t pos, bool atEnd, std::vector<std::string>& fields,
                 std::size_t& start, std::size_t& next, Fault* fault = nullptr);

// The fields of a line that `layout` can store: one for each field that is not a group, numbers
// that read as numbers of their field's type and fit it, dates as day numbers. False (and the
// fault, at `start`) when they are not.
bool CheckFields(const RecordLayout& layout, const std::vector<std::string>& fields, std::size_t start, Fault& fault);

// The fault as the user reads it: "Line 12: a quoted field is not closed before the end of the
// file." `lineOf` gives the line (from 1) of an offset of the fault.
std::string FaultText(const Fault& fault, const RecordLayout& layout, const std::function<int(std::size_t)>& lineOf);

// Counts the lines of a text given in pieces, in order: CR LF, LF and CR each end a line, inside
// quotes too (lines as an editor shows them).
class LineCounter {
 public:
  // Counts the line ends in the next piece of the text.
  void Add(std::string_view piece);
  // The line of the byte that follows everything added so far.
  int Line() const { return line_; }

 private:
  int line_ = 1;
  bool afterCr_ = false;  // the last byte added was a CR (an LF right after it ends no other line)
};

// One record's line, CR LF included, for the fields of `layout` in `record` (group fields left
// out: their bytes are written through the fields inside them).
std::string FormatRecord(const RecordLayout& layout, const void* record);

// Fills `record` from fields read (CheckFields has passed them): the i-th field of the line goes
// to the layout's i-th field that is not a group; fields the line lacks are cleared, fields beyond
// the layout's are ignored, and a number that does not read is stored as zero.
void StoreRecord(const RecordLayout& layout, void* record, const std::vector<std::string>& fields);

}  // namespace rt::commatext
