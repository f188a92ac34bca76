/*
 * Keeps a small ledger table, offers its fields to the report wizard library and prints the report
 * that comes back. The constructor fills the queues of fields, sort fields and ready-made orders;
 * Browse and Wizard pass them to the library along with the members that hold the user's choice:
 * columns, breaks and sort order. BuildReport then reads those members, so it belongs after a
 * choice has been made. Rows reach the page through record_, which is both the table's buffer and
 * the storage the printed fields are bound to.
 */
#include "tools/reportcaller/ReportCaller.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Date.h"
#include "platform/core/Picture.h"
#include "platform/core/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Use.h"
#include "reportwiz/ReportControls.h"

namespace caller {

using rt::report::Kind;
using rt::report::Prop;

// The layout is a function-local static because table declarations keep its address: it is built
// on the first call and stays in place until the program ends. Fields are addressed by prefix and
// name, as in "LED:Amount", or by number, where 0 means no such field.
const rt::RecordLayout& LedgerLayout() {
  using R = LedgerRecord;
  static const rt::RecordLayout layout("LED",
                                       {RT_FIELD(R, ID), RT_FIELD(R, Category), RT_FIELD(R, Description),
                                        RT_FIELD(R, Name), RT_FIELD(R, Amount), RT_FIELD(R, Logins)},
                                       sizeof(R));
  return layout;
}

namespace {

// The key's {1} is a field number, the position in LedgerLayout's list, so ID has to stay first
// there.
rt::TableDecl LedgerDecl(const std::string& folder) {
  rt::TableDecl d;
  d.label = "Ledger";
  d.name = folder + "/Ledger";
  d.layout = &LedgerLayout();
  d.version = 1;
  d.keys = {{"K_ID", {1}, rt::KeyUnique | rt::KeyPrimary | rt::KeyExcludesBlank | rt::KeyAutoNumber, "Entry"}};
  return d;
}

// One printable field, tying together its caption, the control that models its look and its name
// in the layout.
struct Field {
  const char* desc;
  rt::Control model;
  const char* name;
  int total;    // -1: may be totalled
  bool text;    // sorts without regard to case
};
// This table feeds the constructor's queues as well as BuildReport's column setup. A new entry
// needs a name that LedgerLayout knows and a model control that BuildReport creates under the same
// number.
const Field Fields[] = {{"Category", CategoryModel, "LED:Category", 0, true},
                        {"Description", DescriptionModel, "LED:Description", 0, true},
                        {"User Name", NameModel, "LED:Name", 0, true},
                        {"Amount", AmountModel, "LED:Amount", -1, false},
                        {"Logins", LoginsModel, "LED:Logins", -1, false}};

}  // namespace

ReportCaller::ReportCaller(const std::string& folder) : decl_(LedgerDecl(folder)), ledger_(decl_) {
  REPWIZINIT((folder + "/RWReport").c_str());
  ledger_.SetBuffer(&record_);
  for (const Field& f : Fields) {
    all->DESC = f.desc;
    all->FLDEQUATE = f.model;
    all->NAME = f.name;
    all->TOTAL = f.total;
    all.Add();
    sortFields->DESC = f.desc;
    sortFields->NAME = f.name;
    sortFields->ISSTRING = f.text ? 1 : 0;
    sortFields.Add();
  }
  // These orders use the syntax SortedRows parses: UPPER(...) ignores case and a leading minus
  // sorts descending.
  predefined->DESC = "By category";
  predefined->ORDER = "UPPER(LED:Category)";
  predefined.Add();
  predefined->DESC = "Largest amounts first";
  predefined->ORDER = "-LED:Amount";
  predefined.Add();
}

ReportCaller::~ReportCaller() { REPWIZINIT(nullptr); }

void ReportCaller::AddLedgerRows() {
  struct Row {
    const char* category;
    const char* description;
    const char* name;
    double amount;
    int logins;
  } rows[] = {{"Banking", "Savings account", "jsmith", 1250.50, 14}, {"Banking", "Credit card", "j.smith", 320.00, 6},
              {"Work", "Timesheets", "smithj", 0.00, 40},           {"Personal", "Mail", "john", 12.99, 120},
              {"Banking", "Brokerage", "jsmith", 8400.00, 2},       {"Personal", "Forum", "jsmith77", 0.00, 35},
              {"Work", "Intranet", "smithj", 45.00, 60}};
  if (ledger_.Open(rt::ReadWriteDenyNone) == rt::FileNotFound) {
    ledger_.Create();
    ledger_.Open(rt::ReadWriteDenyNone);
  }
  // A ledger that already has rows is left alone, so repeated runs do not add the samples again.
  if (ledger_.Records() > 0) {
    ledger_.Close();
    return;
  }
  for (const Row& r : rows) {
    // The one buffer serves each row in turn; clearing it keeps the previous row's values, ID
    // included, out of the next.
    LedgerLayout().Clear(&record_);
    record_.Category = r.category;
    record_.Description = r.description;
    record_.Name = r.name;
    record_.Amount = r.amount;
    record_.Logins = r.logins;
    ledger_.Add();
  }
  ledger_.Close();
}

// The order and the name go in as references to the members, so what the user picks is there for
// BuildReport afterwards.
int ReportCaller::Browse() {
  rt::TextRef order(sortOrder), name(reportName);
  return URBROWSE(all, "Ledger", sortFields, &order, columns, breaks, &name);
}

int ReportCaller::Wizard(RWOptional apply, RWOptional reportId) {
  rt::TextRef order(sortOrder);
  return REPORTWIZARD(all, apply, reportId, "Ledger", &sortFields, &order, predefined, columns, breaks);
}

// Reads the whole ledger into memory and sorts it there by sortOrder. If the table cannot be
// opened the result is empty, and the report then has no detail rows.
std::vector<LedgerRecord> ReportCaller::SortedRows() {
  std::vector<LedgerRecord> rows;
  if (ledger_.Open(rt::ReadOnlyDenyNone) != 0) return rows;
  ledger_.SetFileOrder();
  while (ledger_.Next() == 0) rows.push_back(record_);
  ledger_.Close();
  // The report's order, item by item: "-" descending, "UPPER(...)" without regard to case.
  struct Item {
    int field;
    bool descending, noCase;
  };
  std::vector<Item> items;
  std::string order(rt::Clip(sortOrder.View()));
  // Each pass takes one item up to the next comma. "-LED:Amount,UPPER(LED:Name)" gives Amount
  // descending, then Name without regard to case: the second item has 15 characters, and dropping
  // "UPPER(" and ")" leaves the 8 of "LED:Name". Items naming an unknown field are skipped.
  for (std::size_t from = 0; !order.empty() && from <= order.size();) {
    std::size_t comma = order.find(',', from);
    std::string item = order.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    Item it{0, false, false};
    if (!item.empty() && (item[0] == '-' || item[0] == '+')) {
      it.descending = item[0] == '-';
      item.erase(0, 1);
    }
    if (item.rfind("UPPER(", 0) == 0 && item.size() > 7) {
      it.noCase = true;
      item = item.substr(6, item.size() - 7);
    }
    it.field = LedgerLayout().Find(item);
    if (it.field != 0) items.push_back(it);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // The first item that differs decides. Rows equal on all items compare as false both ways, so
  // the stable sort keeps them in file order, as it does the whole list when there are no items.
  std::stable_sort(rows.begin(), rows.end(), [&](const LedgerRecord& a, const LedgerRecord& b) {
    for (const Item& it : items) {
      const rt::Value x = LedgerLayout().Get(&a, it.field), y = LedgerLayout().Get(&b, it.field);
      int c;
      if (x.IsText()) {
        c = it.noCase ? rt::CompareNoCase(x.ToText(), y.ToText()) : rt::CompareText(x.ToText(), y.ToText());
      } else {
        c = x.ToReal() < y.ToReal() ? -1 : x.ToReal() > y.ToReal() ? 1 : 0;
      }
      if (c != 0) return it.descending ? c > 0 : c < 0;
    }
    return false;
  });
  return rows;
}

// Works in a fixed order: bands and model controls first, then the library's layout calls while r
// is the target, then printing. The vertical positions fit together: the header ends at 500 + 1150
// = 1650, just above the detail area at 1700, which ends at 10300, just above the footer at 10400.
void ReportCaller::BuildReport(rt::report::ReportObject& r) {
  // The page: a header with the title and the column headings, a footer, the detail area.
  r.Set(0, Prop::Xpos, 500);
  r.Set(0, Prop::Ypos, 1700);
  r.Set(0, Prop::Width, 7500);
  r.Set(0, Prop::Height, 8600);
  r.Set(0, Prop::FontSize, 9);
  r.Create(Kind::Header, 0, PageHeader);
  r.Set(PageHeader, Prop::Xpos, 500);
  r.Set(PageHeader, Prop::Ypos, 500);
  r.Set(PageHeader, Prop::Height, 1150);
  r.Create(Kind::String, PageHeader, TitleText);
  r.Set(TitleText, Prop::Text, "Ledger");
  r.Set(TitleText, Prop::Width, 3000);
  r.Set(TitleText, Prop::FontSize, 16);
  r.Set(TitleText, Prop::FontStyle, rt::FontBold);
  r.Set(TitleText, Prop::Justify, "C");
  r.Set(TitleText, Prop::Hide, 0);
  r.Create(Kind::String, PageHeader, NameText);
  r.Set(NameText, Prop::Text, reportName.Clip());
  r.Set(NameText, Prop::Ypos, 330);
  r.Set(NameText, Prop::Width, 4000);
  r.Set(NameText, Prop::FontSize, 11);
  r.Set(NameText, Prop::Justify, "C");
  r.Set(NameText, Prop::Hide, 0);
  r.Create(Kind::Line, PageHeader, HeadingRule);
  r.Set(HeadingRule, Prop::Ypos, 1100);
  r.Set(HeadingRule, Prop::Width, 7500);
  r.Set(HeadingRule, Prop::Hide, 0);
  r.Create(Kind::Footer, 0, PageFooter);
  r.Set(PageFooter, Prop::Xpos, 500);
  r.Set(PageFooter, Prop::Ypos, 10400);
  r.Set(PageFooter, Prop::Height, 200);
  r.Create(Kind::String, PageFooter, FooterText);
  r.Set(FooterText, Prop::Text, "Printed " + rt::FormatDate(rt::Today(), "MMMM d, yyyy"));
  r.Set(FooterText, Prop::Width, 3000);
  r.Set(FooterText, Prop::Hide, 0);
  // The model controls: how each field prints.
  r.Create(Kind::Detail, 0, ModelBand);
  r.Set(ModelBand, Prop::Hide, 1);
  struct Model {
    rt::Control c;
    int width;
    const char* picture;
    const char* justify;
  } models[] = {{CategoryModel, 1200, "@s20", "L"}, {DescriptionModel, 1900, "@s30", "L"}, {NameModel, 1200, "@s20", "L"},
                {AmountModel, 1300, "@n-12.2", "R"}, {LoginsModel, 800, "@n6", "R"}};
  for (const Model& m : models) {
    r.Create(Kind::Field, ModelBand, m.c);
    r.Set(m.c, Prop::Width, m.width);
    r.Set(m.c, Prop::Picture, m.picture);
    r.Set(m.c, Prop::Justify, m.justify);
    r.Set(m.c, Prop::Trim, 1);
  }

  // The library lays the report out in it.
  rt::report::SetTarget(&r);
  URADJUST(TitleText, 3000, 1);
  URADJUST(NameText, 4000, 1);
  URINIT(breaks);
  std::int32_t totals = 0, count = 0;
  // Each field is bound to record_ by address, so a printed band shows whatever record_ holds at
  // that moment.
  LedgerRecord* row = &record_;
  for (const Field& f : Fields) {
    rt::Use use = rt::UseField(LedgerLayout(), [row] { return static_cast<void*>(row); }, f.name);
    URINITCONTROL(columns, use, f.name, totals, PageHeader, breaks, count);
  }
  URPOST(columns, PageHeader, PageFooter, breaks);
  rt::report::SetTarget(nullptr);
  // Read back only after the layout calls, so the rule follows the header's final width instead of
  // the 7500 set above.
  r.Set(HeadingRule, Prop::Width, r.Int(PageHeader, Prop::Width));

  r.Open();
  // SortedRows runs once, before the first pass, and has finished using record_ as its read buffer
  // by then. Each row must be copied into record_ before Print, or the band would repeat the
  // previous one.
  for (const LedgerRecord& l : SortedRows()) {
    record_ = l;
    r.Print(rtlayout::DetailBand);
  }
  // totals starts at 0 and is handed to each URINITCONTROL call; while it is still 0 there is no
  // totals band to print.
  if (totals != 0) r.Print(totals);
  r.Close();
}

}  // namespace caller
