/*
 * Manages the three tables of the saved-query file for the whole library: their names, their
 * record buffers and the count of their users. Names are built on first demand or through
 * KQ_SETQWFILEPATHS, and a new name reaches a table when TableUse next opens it. TableUse sets
 * name and owner, has a conditions table of the older layout rewritten by ConvertOldElements, then
 * opens the table and counts itself in. The record buffers are global, so a caller must take what
 * it needs from a record before another routine reads the same table.
 */
#include "querywiz/QueryFiles.h"

#include <map>
#include <optional>
#include <string_view>

#include "platform/core/Errors.h"
#include "platform/core/Secret.h"
#include "platform/core/Text.h"
#include "platform/store/Table.h"
#include "platform/ui/Dialogs.h"
#include "querywiz/DisplayTexts.h"
#include "querywiz/Library.h"
#include "querywiz/TableSupport.h"
#include "querywiz/Tamsel.h"

namespace tamsel {

QueryRecord KQQW_QR;
ElementRecord KQQW_EL;
FieldRecord KQQW_FD;

// The position of a field in this list is its number in the key declarations: the class key {2, 3}
// means CLASSNAME, then DESCRIPTION. A field inserted in front shifts these numbers, and the keys
// must follow.
const rt::RecordLayout& QueryRecord::Layout() {
  static const rt::RecordLayout layout(
      "KQQW_QR",
      {RT_FIELD(QueryRecord, QUERYNO), RT_FIELD(QueryRecord, CLASSNAME), RT_FIELD(QueryRecord, DESCRIPTION),
       RT_FIELD(QueryRecord, MANUAL), RT_FIELD(QueryRecord, INVALID), RT_FIELD(QueryRecord, QUERYSTRING)},
      sizeof(QueryRecord));
  return layout;
}

const rt::RecordLayout& ElementRecord::Layout() {
  static const rt::RecordLayout layout(
      "KQQW_EL",
      {RT_FIELD(ElementRecord, QUERYNO), RT_FIELD(ElementRecord, FIELDPOINTER), RT_FIELD(ElementRecord, CMPPOINTER),
       RT_FIELD(ElementRecord, CONJUNCTION), RT_FIELD(ElementRecord, VALUE), RT_FIELD(ElementRecord, MATCHTYPE),
       RT_FIELD(ElementRecord, OPCODE), RT_FIELD(ElementRecord, EXPRESSION)},
      sizeof(ElementRecord));
  return layout;
}

const rt::RecordLayout& FieldRecord::Layout() {
  static const rt::RecordLayout layout(
      "KQQW_FD",
      {RT_FIELD(FieldRecord, CLASSNAME), RT_FIELD(FieldRecord, FIELDTYPE), RT_FIELD(FieldRecord, FIELDNAME),
       RT_FIELD(FieldRecord, FIELDPOINTER)},
      sizeof(FieldRecord));
  return layout;
}

// Apart from OPERATOR the field names equal those of ElementRecord, which lets the conversion copy
// by name; OPERATOR holds a text where the current layout has the number OPCODE.
const rt::RecordLayout& OldElementRecord::Layout() {
  static const rt::RecordLayout layout(
      "OLDFILE",
      {RT_FIELD(OldElementRecord, QUERYNO), RT_FIELD(OldElementRecord, FIELDPOINTER),
       RT_FIELD(OldElementRecord, CMPPOINTER), RT_FIELD(OldElementRecord, CONJUNCTION),
       RT_FIELD(OldElementRecord, VALUE), RT_FIELD(OldElementRecord, MATCHTYPE), RT_FIELD(OldElementRecord, OPERATOR),
       RT_FIELD(OldElementRecord, EXPRESSION)},
      sizeof(OldElementRecord));
  return layout;
}

namespace {

// ---- names

struct Names {
  bool built = false;
  std::string queries, elements, fields;
  // The caller's variables, when it gave them.
  std::optional<rt::TextRef> path, file;
};
Names& State() {
  static Names names;
  return names;
}

// With the path "C:\DATA" and a blank file name the queries table becomes
// "C:\DATA\QUERIES.TPS\!KQQW_Queries". The path is written back to KQQW_FilePath with its closing
// backslash.
void Build() {
  Names& n = State();
  // One variable from the caller is enough to replace both settings: the one not given becomes
  // blank, so the file name falls back to the default.
  if (n.path || n.file) {
    KQQW_FilePath = n.path ? n.path->Text() : std::string_view();
    KQQW_FileName = n.file ? n.file->Text() : std::string_view();
  }
  std::string base = KQQW_FilePath.Clip();
  if (!rt::IsBlank(base) && base.back() != '\\') base += '\\';
  KQQW_FilePath = base;
  base += KQQW_FileName.IsBlank() ? std::string("QUERIES.TPS") : KQQW_FileName.Clip();
  base += "\\!";
  n.queries = base + "KQQW_Queries";
  n.elements = base + "KQQW_Elements";
  n.fields = base + "KQQW_Fields";
  n.built = true;
}

const std::string& NameOf(std::string Names::*which) {
  if (!State().built) Build();
  return State().*which;
}

// ---- tables

rt::TableDecl Decl(const char* label, const rt::RecordLayout& layout, int version, std::vector<rt::KeyDecl> keys) {
  rt::TableDecl d;
  d.label = label;
  d.layout = &layout;
  d.version = version;
  d.keys = std::move(keys);
  return d;
}

// The saved queries' records hold what the user looked for (a condition's value, the filter), a
// password perhaps: they are overwritten at log-off and at the end while no window of the wizard
// has the tables open.
void WipeQueryRecords();

rt::Table& MakeTable(rt::TableDecl decl, void* buffer) {
  // Never destroyed: the library may be unloaded after the runtime has let its files go.
  auto* table = new rt::Table(std::move(decl));
  table->SetBuffer(buffer);
  // The initialiser of a local static runs once, so the wipe is registered a single time however
  // many tables are made.
  static const bool wipes = (rt::AddSecretWipe(&WipeQueryRecords), true);
  (void)wipes;
  return *table;
}

std::map<const rt::Table*, int>& Counts() {
  static std::map<const rt::Table*, int> counts;
  return counts;
}

// Tables are told apart by address. Whatever is not one of the first two is taken for the fields
// table, so pass one of the library's three tables.
std::string NameFor(const rt::Table& table) {
  if (&table == &KQQW_Queries()) return QueriesTableName();
  if (&table == &KQQW_Elements()) return ElementsTableName();
  return FieldsTableName();
}

}  // namespace

// The class key is not unique: two saved queries of one class may carry the same description.
rt::Table& KQQW_Queries() {
  static rt::Table& t = MakeTable(
      Decl("KQQW_Queries", QueryRecord::Layout(), 1,
           {{"BYQUERYNO", {1}, rt::KeyUnique | rt::KeyPrimary, "By Query Number"},
            {"BYCLASSNAME", {2, 3}, 0, "By Class Name"}}),
      &KQQW_QR);
  return t;
}

rt::Table& KQQW_Elements() {
  static rt::Table& t =
      MakeTable(Decl("KQQW_Elements", ElementRecord::Layout(), 1,
                     {{"BYQUERYNO", {1}, rt::KeyExcludesBlank, "By Query Number"}}),
                &KQQW_EL);
  return t;
}

rt::Table& KQQW_Fields() {
  static rt::Table& t = MakeTable(Decl("KQQW_Fields", FieldRecord::Layout(), 1,
                                       {{"BYCLASSNAME", {1, 2, 3}, rt::KeyUnique | rt::KeyPrimary, "By Class Name"}}),
                                  &KQQW_FD);
  return t;
}

namespace {
void WipeQueryRecords() {
  rt::Table* tables[] = {&KQQW_Queries(), &KQQW_Elements()};
  // Both tables are tested before anything is wiped, since an open table may still have a user
  // working in its record buffer.
  for (rt::Table* t : tables)
    if (t->IsOpen()) return;
  rt::WipeBytes(&KQQW_QR, sizeof KQQW_QR);
  rt::WipeBytes(&KQQW_EL, sizeof KQQW_EL);
  for (rt::Table* t : tables) t->ForgetRecords();
}
}  // namespace

std::string QueriesTableName() { return NameOf(&Names::queries); }
std::string ElementsTableName() { return NameOf(&Names::elements); }
std::string FieldsTableName() { return NameOf(&Names::fields); }

// Given variables are remembered, and Build reads them again whenever it runs. Without variables,
// mode 0 or no mode rebuilds the names at once, and mode 2 forgets the remembered variables.
extern "C" void KQ_SETQWFILEPATHS(const std::uint8_t* mode, rt::TextRef* path, rt::TextRef* fileName) {
  Names& n = State();
  if (path || fileName) {
    if (path) n.path.emplace(*path);
    if (fileName) n.file.emplace(*fileName);
    // Another mode just remembers the variables; names built earlier stay in use until the next
    // build.
    if (!mode || *mode == 0) Build();
    return;
  }
  if (!mode || *mode == 0) {
    Build();
    return;
  }
  if (*mode == 2) {
    n.path.reset();
    n.file.reset();
  }
  // After mode 2 no variable is left, so this builds only names that were never built and
  // otherwise keeps the present ones.
  if (!n.built || n.path || n.file) Build();
}

void BuildQueryFileNames(std::uint8_t mode) { KQ_SETQWFILEPATHS(&mode, nullptr, nullptr); }

int& UsersOf(rt::Table& table) { return Counts()[&table]; }

TableUse::TableUse(rt::Table& table) : table_(table) {
  int& users = UsersOf(table);
  // The second test covers a table that was closed although users are still counted: it is opened
  // again for the new user.
  if (users == 0 || !table.IsOpen()) {
    table.SetName(NameFor(table));
    table.SetOwner(QueryFileOwner());
    // A trial open shows which layout is stored. The table is closed again in both cases below,
    // because the conversion replaces it and OpenTable opens it itself; another error is left for
    // OpenTable to meet.
    if (&table == &KQQW_Elements()) {
      // A conditions table of the older layout is converted before it is used.
      const int rc = table.Open(rt::ReadWriteDenyNone);
      if (rc == rt::LayoutDiffers) {
        table.Close();
        ConvertOldElements();
      } else if (rc == rt::NoError) {
        table.Close();
      }
    }
    // On failure the count is left alone and ok_ stays false, so the destructor does not count
    // down a use that never began.
    if (OpenTable(table) != rt::NoError) return;
  }
  ++users;
  ok_ = true;
}

TableUse::~TableUse() {
  if (!ok_) return;
  int& users = UsersOf(table_);
  if (--users <= 0) {
    users = 0;
    table_.Close();
  }
}

// A name's place in the list gives its code, so the order must not change: "Begins With" is the
// seventh and yields 7. Capitals must match; trailing blanks are ignored.
int OperatorCode(std::string_view name) {
  static const char* const names[] = {"Is Equal To",
                                      "Is NOT Equal To",
                                      "Is Greater Than",
                                      "Is Less Than",
                                      "Is Greater Than or Equal To",
                                      "Is Less Than or Equal To",
                                      "Begins With",
                                      "Contains",
                                      "Does NOT Begin With",
                                      "Does NOT Contain",
                                      "Is Checked",
                                      "Is Not Checked"};
  const std::string_view clipped = rt::Clip(name);
  for (int code = 1; code <= 12; ++code)
    if (clipped == names[code - 1]) return code;
  return 0;
}

// Copies the records into a second table with "Tmp" added to its name, and gives it the real name
// once the old one is removed. The old table is not touched until the copy is complete.
void ConvertOldElements() {
  const std::string name = ElementsTableName();
  rt::TableDecl oldDecl = KQQW_Elements().Decl();
  oldDecl.label = "OLDFILE";
  oldDecl.name = name;
  oldDecl.owner = QueryFileOwner();
  oldDecl.layout = &OldElementRecord::Layout();
  oldDecl.version = 0;
  oldDecl.create = false;
  oldDecl.keys = {{"BYQUERYNO", {1}, rt::KeyExcludesBlank, "By Query Number"}};
  OldElementRecord oldRecord;
  rt::Table old(oldDecl);
  old.SetBuffer(&oldRecord);

  rt::TableDecl newDecl = KQQW_Elements().Decl();
  newDecl.name = name + "Tmp";
  newDecl.owner = QueryFileOwner();
  ElementRecord newRecord;
  rt::Table fresh(newDecl);
  fresh.SetBuffer(&newRecord);

  // The error text is taken first, as closing and removing the tables could replace it.
  auto fail = [&] {
    const std::string text = rt::ErrorText();
    old.Close();
    fresh.Close();
    fresh.Remove();
    rt::Message("Error Converting Elements File - " + text);
  };
  // The old table may have been stored with other keys as well: open it as it is stored.
  if (old.OpenAsStored(rt::ReadWriteDenyNone) != 0) return fail();
  const rt::RecordLayout& stored = old.Layout();
  // The stored layout may differ in length from OldElementRecord, so the buffer is sized by what
  // was found on opening.
  std::vector<unsigned char> oldBytes(stored.Length());
  old.SetBuffer(oldBytes.data());
  // A temporary table left by an interrupted conversion is cleared away before the new one is
  // created.
  fresh.Remove();
  if (fresh.Create() != 0 || fresh.Open(rt::ReadWriteDenyWrite) != 0) return fail();
  // Reading in file order reaches records that the key leaves out because their query number is
  // blank.
  if (old.SetFileOrder() != 0) return fail();
  for (int rc = old.Next(); rc != rt::NoRecord; rc = old.Next()) {
    if (rc != 0) return fail();
    // Starting from an empty record keeps values of the previous one out of fields that the stored
    // layout does not have.
    newRecord = ElementRecord{};
    rt::RecordLayout::CopyByName(stored, oldBytes.data(), ElementRecord::Layout(), &newRecord);
    const int op = stored.Find("OPERATOR");
    newRecord.OPCODE = static_cast<std::uint8_t>(op ? OperatorCode(stored.Get(oldBytes.data(), op).ToText()) : 0);
    if (fresh.Add() != 0) return fail();
  }
  old.Close();
  fresh.Close();
  if (old.Remove() != 0 || fresh.Rename(name) != 0) {
    rt::Message("Error Converting Elements File - " + rt::ErrorText());
    return;
  }
}

}  // namespace tamsel
