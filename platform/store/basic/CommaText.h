#pragma once
// The text form of comma-separated files: one record a line, fields separated by commas. A field
// that holds a comma, a double quote, a line break or blanks at either end stands in double
// quotes, its own double quotes doubled (RFC 4180); the writer quotes every text field. Lines end
// with CR LF; the reader also takes a bare LF, and a line break inside quotes belongs to the field.
//
// The reader is lenient, since anyone may edit such a file: text after a closing quote belongs to
// the field, a quote left open takes the rest of the file, and empty lines hold no record.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Layout.h"

namespace rt::commatext {

enum class Parse {
  Record,      // a record was read; `next` is where the following one starts
  End,         // nothing but empty lines up to the end of the data
  NeedMore,    // the data ends inside a record and more may follow (only when !atEnd)
};

// Reads the record that starts at `pos` in `data` (skipping empty lines first). `atEnd` tells
// whether `data` reaches the end of the file. `start` receives where the record itself begins.
Parse ReadRecord(std::string_view data, std::size_t pos, bool atEnd, std::vector<std::string>& fields,
                 std::size_t& start, std::size_t& next);

// One record's line, CR LF included, for the fields of `layout` in `record` (group fields left
// out: their bytes are written through the fields inside them).
std::string FormatRecord(const RecordLayout& layout, const void* record);

// Fills `record` from fields read: the i-th field of the line goes to the layout's i-th field that
// is not a group; fields the line lacks are cleared, fields beyond the layout's are ignored.
void StoreRecord(const RecordLayout& layout, void* record, const std::vector<std::string>& fields);

}  // namespace rt::commatext
