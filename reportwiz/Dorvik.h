#pragma once
// The exported operations of the report wizard library Dorvik, as its callers see them, and the
// types that cross its interface.
//
// Texts cross the boundary as zero-terminated UTF-8. An optional parameter carries an explicit
// omitted state: an omitted text or reference is a null pointer, an omitted number an
// RWOptional whose `given` is 0. Queues, the break group and the report target are the
// runtime's objects, shared by the caller and the library (both use the one runtime module);
// nothing the library allocates is handed to the caller to free.

#include <cstdint>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/core/Queue.h"
#include "platform/ui/Use.h"

// A row of TQFIELD: one of the caller's sortable fields (71 bytes).
struct SortFieldRow {
  rt::CString<30> DESC;    // the text shown for the field
  rt::CString<40> NAME;    // the field's name as a sort order writes it
  rt::Byte ISSTRING;       // non-zero for a text field (only those sort ignoring case)
  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout(
        "TQF", {RT_FIELD(SortFieldRow, DESC), RT_FIELD(SortFieldRow, NAME), RT_FIELD(SortFieldRow, ISSTRING)},
        sizeof(SortFieldRow));
    return layout;
  }
};
static_assert(sizeof(SortFieldRow) == 71);

// A row of TQRPTFIELD: a report field (78 bytes), in the caller's list of available fields and in
// a report's list of columns.
struct ReportFieldRow {
  rt::CString<30> DESC;    // description and column heading
  rt::Long FLDEQUATE;      // the caller's model control of the field in its report; 0: none
  rt::CString<40> NAME;    // the field's name
  // Available fields: -1 may be totalled or averaged, 0 may not. Columns: -3 averaged,
  // -2 totalled, -1 may be totalled, 0 may not, 1 and 2 the group-break fields of levels 1, 2.
  rt::Long TOTAL;
  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout("TQR",
                                         {RT_FIELD(ReportFieldRow, DESC), RT_FIELD(ReportFieldRow, FLDEQUATE),
                                          RT_FIELD(ReportFieldRow, NAME), RT_FIELD(ReportFieldRow, TOTAL)},
                                         sizeof(ReportFieldRow));
    return layout;
  }
};
static_assert(sizeof(ReportFieldRow) == 78);

// A row of the caller's predefined sort orders: the text shown and the order behind it.
struct PredefinedSortRow {
  rt::String<40> DESC;
  rt::CString<256> ORDER;
  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout(
        "TQP", {RT_FIELD(PredefinedSortRow, DESC), RT_FIELD(PredefinedSortRow, ORDER)}, sizeof(PredefinedSortRow));
    return layout;
  }
};

using TQFIELD = rt::Queue<SortFieldRow>;
using TQRPTFIELD = rt::Queue<ReportFieldRow>;
using TQPREDEFINED = rt::Queue<PredefinedSortRow>;

// The group-break options (9 bytes): index 0 is the first break level, 1 the second; each byte
// 0 or 1.
struct BRKGRP {
  rt::Byte GHEAD[2];       // the group's identifier in its heading
  rt::Byte GFOOT[2];       // ... in its footing
  rt::Byte GPAGE[2];       // a new page after the group
  rt::Byte GTOTAL[2];      // group totals
  rt::Byte GSUPPRESS;      // the detail rows are not printed
};
static_assert(sizeof(BRKGRP) == 9);

// An optional number: `given` 0 means omitted.
struct RWOptional {
  std::int32_t given;
  std::int32_t value;
};
inline RWOptional RWOmitted() { return RWOptional{0, 0}; }
inline RWOptional RWGiven(std::int32_t v) { return RWOptional{1, v}; }

extern "C" {

// Sets the file of the report definitions: "RWReport", or `fileName` when it is given and not
// blank.
void REPWIZINIT(const char* fileName);

// Rebuilds the column list from a format string ("~Name~~Amount~|+|").
void BUILDCQ(const char* format, TQRPTFIELD& all, TQRPTFIELD& columns);

// Places a control of the current report target within the report's width: mode 1 centres it,
// 2 aligns its right edge, 3 stretches it.
void URADJUST(std::int32_t control, std::int32_t width, std::uint8_t mode);

// The custom reports of a view class: lists, adds, copies, modifies, renames and deletes them.
// Returns the chosen definition's number after Select (Columns, Breaks, SortOrder and ReportName
// filled), 0 after Close. `sortOrder` and `reportName` may be null (omitted).
std::int32_t URBROWSE(TQRPTFIELD& all, const char* viewClass, TQFIELD& sortFields, rt::TextRef* sortOrder,
                      TQRPTFIELD& columns, BRKGRP& breaks, rt::TextRef* reportName);

// The report wizard over the caller's fields: 0 cancelled, -1 accepted without saving, else the
// number of the definition saved. `viewClass`, `sortFields` and `sortOrder` may be null.
std::int32_t REPORTWIZARD(TQRPTFIELD& all, RWOptional apply, RWOptional reportId, const char* viewClass,
                          TQFIELD* sortFields, rt::TextRef* sortOrder, TQPREDEFINED& predefined, TQRPTFIELD& columns,
                          BRKGRP& breaks);

// The run-time layout of a custom report in the current report target: the group-break bands,
// the controls of one column (bound to `fieldVar`), and the placing of everything within the
// page width.
void URINIT(BRKGRP& breaks);
void URINITCONTROL(TQRPTFIELD& columns, const rt::Use& fieldVar, const char* fieldName, std::int32_t& totalsBand,
                   std::int32_t headingBand, BRKGRP& breaks, std::int32_t& count);
void URPOST(TQRPTFIELD& columns, std::int32_t headerBand, std::int32_t footerBand, BRKGRP& breaks);

}
