#pragma once
// A small caller of the report wizard library, as a program that prints custom reports would be
// written: it keeps a ledger table, hands the library its fields, lets the user pick or design a
// report in the library's windows, and builds the report at run time through the library's
// layout operations before printing it through the print preview.

#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/kits/report/ReportObject.h"
#include "platform/store/Table.h"
#include "reportwiz/Dorvik.h"

namespace caller {

// The ledger (prefix LED).
struct LedgerRecord {
  rt::Long ID;
  rt::String<20> Category;
  rt::String<30> Description;
  rt::String<20> Name;
  rt::Real Amount;
  rt::Long Logins;
};
const rt::RecordLayout& LedgerLayout();

// The caller's report: its page header (also the band of the column headings) and footer, and
// the model controls of the printable fields in a band it never prints.
enum : rt::Control {
  PageHeader = 1,
  PageFooter,
  ModelBand,
  TitleText,
  NameText,
  HeadingRule,
  FooterText,
  CategoryModel = 10,
  DescriptionModel,
  NameModel,
  AmountModel,
  LoginsModel,
};

class ReportCaller {
 public:
  // The ledger and the report definitions live in `folder` (an absolute path).
  explicit ReportCaller(const std::string& folder);
  ~ReportCaller();

  // Fills an empty ledger with the fixture's rows.
  void AddLedgerRows();

  // The library's windows over the ledger's fields (URBROWSE, REPORTWIZARD).
  int Browse();
  int Wizard(RWOptional apply, RWOptional reportId);

  // Builds the report of the chosen columns, breaks and sort order in `report` and prints it
  // over the ledger (opened and closed: its pages are ready).
  void BuildReport(rt::report::ReportObject& report);

  TQRPTFIELD all;
  TQFIELD sortFields;
  TQPREDEFINED predefined;
  TQRPTFIELD columns;
  BRKGRP breaks{};
  rt::CString<256> sortOrder;
  rt::String<40> reportName;

 private:
  std::vector<LedgerRecord> SortedRows();

  rt::TableDecl decl_;
  LedgerRecord record_{};
  rt::Table ledger_;
};

}  // namespace caller
