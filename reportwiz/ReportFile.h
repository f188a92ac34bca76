#pragma once
// RWReport, the table of the custom report definitions: its record, its declaration and the
// calling thread's record buffer and handle, opened by the library's windows through a use count.

#include <string>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/store/Table.h"
#include "reportwiz/Dorvik.h"

// One definition (prefix RW, 4605 bytes).
struct ReportRecord {
  rt::Long SYSID;                // the definition's number, 1, 2, 3 ...
  rt::String<128> VIEWCLASS;     // the caller's view class it belongs to
  rt::CString<4096> FORMATSTR;   // the columns: "~Desc~" each, "|+|" totalled, "|@|" averaged
  rt::CString<256> SORTORDER;    // "+Name,-UPPER(Category)"
  rt::String<15> DESC_1;         // DESCRIPTION, the report's name (40 characters) ...
  rt::String<25> DESC_2;         // ... in two parts
  BRKGRP Breaks;                 // BRKGRP, the group-break options
  rt::String<60> NAME;           // FONTGRP: never set or read by the library
  rt::UShort SIZE;
  rt::Byte BOLD;
  rt::Byte ITALIC;
  rt::Long EXTOPT;
  rt::Long EXTID;

  // RW:DESCRIPTION, the two parts as one 40-character text.
  std::string Description() const { return std::string(DESC_1.Raw()) + std::string(DESC_2.Raw()); }
  void SetDescription(std::string_view text);
};
static_assert(sizeof(ReportRecord) == 4605);

const rt::RecordLayout& ReportLayout();

// Key numbers.
enum : int { RW_K__ = 1, RW_K_EXT = 2, RW_K_DESC = 3 };
// Field numbers the library reaches by number.
enum : int { RW_DESCRIPTION_Field = 5 };

// The calling thread's record buffer and handle on RWReport.
ReportRecord& RW();
rt::Table& ReportTable();
// How many of the library's windows on the calling thread have RWReport open.
int ReportFileUsers();

// Opens RWReport for one more window (only the first opens the table, under the current file
// name, and binds the record's fields by name); false when the table could not be opened (the
// warning has been shown; the window does not run).
bool OpenReportFile();
// Gives one window's use back; the last closes the table.
void CloseReportFile();

// The current file name, at most 1024 bytes; "RWReport" until REPWIZINIT names another.
std::string ReportFileName();
