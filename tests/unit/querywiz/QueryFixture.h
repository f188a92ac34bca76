/*
 * Declares the tables of the saved-query file, with helpers to fill and read them, and gives the
 * tests a base class that puts the library into a known state. The declarations carry the same
 * owner key that SetUp hands to the library, so both sides can open one file. A test stores rows
 * with AddAll before the library runs and checks with ReadAll what it left behind. Field lists
 * travel as text: BlockField rows become one block, the library turns it into a queue and then
 * binds the queue to a class. The paths and owner live in the library, not in the fixture, so
 * SetUp has to run before any of this.
 */
#pragma once
// The query wizard library on the headless backend, in a scratch folder of its own (the current
// folder while a test runs), reached through its exported names as any caller reaches it. The
// saved-query file is read and written beside the library through the store with the stored
// layouts, as another program sharing the file would.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/QueryWizardTexts.h"
#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/Runtime.h"
#include "platform/core/Text.h"
#include "platform/store/Table.h"
#include "querywiz/Tamsel.h"
#include "tests/support/TempDir.h"
#include "tests/support/UiDriver.h"

namespace querytest {

// Used on both sides, by the declarations below and by KQ_SETQWOWNER in SetUp. The two must stay
// the same.
inline constexpr const char* OwnerKey = "0123456789abcdefghijABCDEFGHIJ0123456789";

// ---- the stored layouts of "QUERIES.TPS"

struct QueryRow {
  // The rows of ElementRow point back to this number.
  rt::Long QUERYNO;
  rt::String<30> CLASSNAME;
  rt::String<60> DESCRIPTION;
  // 1 for a query kept as typed text, which the wizard opens on its text and not on a list of
  // conditions.
  rt::Byte MANUAL;
  // 1 keeps the query from being applied from the list, though it can still be opened for a
  // change.
  rt::Byte INVALID;
  rt::String<1024> QUERYSTRING;
  // Built once and kept for the whole run, because the declarations store its address. The order
  // of the fields is part of the stored format, and it also gives the numbers used in the keys.
  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout(
        "KQQW_QR",
        {RT_FIELD(QueryRow, QUERYNO), RT_FIELD(QueryRow, CLASSNAME), RT_FIELD(QueryRow, DESCRIPTION),
         RT_FIELD(QueryRow, MANUAL), RT_FIELD(QueryRow, INVALID), RT_FIELD(QueryRow, QUERYSTRING)},
        sizeof(QueryRow));
    return layout;
  }
};

// One condition of a saved query. A query has as many of these rows as it has conditions.
struct ElementRow {
  rt::Long QUERYNO;
  // A field's number in the registry, not its place in a field list. CMPPOINTER is the same for
  // the other field of a comparison, with 0 for none.
  rt::Long FIELDPOINTER;
  rt::Long CMPPOINTER;
  rt::String<3> CONJUNCTION;
  rt::String<80> VALUE;
  rt::Byte MATCHTYPE;
  rt::Byte OPCODE;
  rt::Byte EXPRESSION;
  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout(
        "KQQW_EL",
        {RT_FIELD(ElementRow, QUERYNO), RT_FIELD(ElementRow, FIELDPOINTER), RT_FIELD(ElementRow, CMPPOINTER),
         RT_FIELD(ElementRow, CONJUNCTION), RT_FIELD(ElementRow, VALUE), RT_FIELD(ElementRow, MATCHTYPE),
         RT_FIELD(ElementRow, OPCODE), RT_FIELD(ElementRow, EXPRESSION)},
        sizeof(ElementRow));
    return layout;
  }
};

// The registry: gives each field name of a class the number that the conditions store.
struct FieldRow {
  rt::String<30> CLASSNAME;
  rt::Byte FIELDTYPE;
  rt::String<80> FIELDNAME;
  rt::Short FIELDPOINTER;
  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout("KQQW_FD",
                                         {RT_FIELD(FieldRow, CLASSNAME), RT_FIELD(FieldRow, FIELDTYPE),
                                          RT_FIELD(FieldRow, FIELDNAME), RT_FIELD(FieldRow, FIELDPOINTER)},
                                         sizeof(FieldRow));
    return layout;
  }
};

// Differs from ElementRow in one field: the comparison is stored as a text of 40 characters where
// ElementRow has a one-byte code.
struct OldElementRow {
  rt::Long QUERYNO;
  rt::Long FIELDPOINTER;
  rt::Long CMPPOINTER;
  rt::String<3> CONJUNCTION;
  rt::String<80> VALUE;
  rt::Byte MATCHTYPE;
  rt::String<40> OPERATOR;
  rt::Byte EXPRESSION;
  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout(
        "OLDFILE",
        {RT_FIELD(OldElementRow, QUERYNO), RT_FIELD(OldElementRow, FIELDPOINTER),
         RT_FIELD(OldElementRow, CMPPOINTER), RT_FIELD(OldElementRow, CONJUNCTION), RT_FIELD(OldElementRow, VALUE),
         RT_FIELD(OldElementRow, MATCHTYPE), RT_FIELD(OldElementRow, OPERATOR), RT_FIELD(OldElementRow, EXPRESSION)},
        sizeof(OldElementRow));
    return layout;
  }
};

inline rt::TableDecl QueriesDecl(const std::string& file = "QUERIES.TPS") {
  rt::TableDecl d;
  d.label = "KQQW_Queries";
  // The part after the exclamation mark names the table inside the file, so all three declarations
  // share one file.
  d.name = file + "\\!KQQW_Queries";
  d.owner = OwnerKey;
  d.layout = &QueryRow::Layout();
  d.version = 1;
  // Key numbers count the layout's fields from 1: {1} is QUERYNO and {2, 3} is CLASSNAME with
  // DESCRIPTION. The second key is not unique, so two queries of a class may have the same
  // description.
  d.keys = {{"BYQUERYNO", {1}, rt::KeyUnique | rt::KeyPrimary, "By Query Number"},
            {"BYCLASSNAME", {2, 3}, 0, "By Class Name"}};
  return d;
}

inline rt::TableDecl ElementsDecl(const std::string& file = "QUERIES.TPS") {
  rt::TableDecl d;
  d.label = "KQQW_Elements";
  d.name = file + "\\!KQQW_Elements";
  d.owner = OwnerKey;
  d.layout = &ElementRow::Layout();
  d.version = 1;
  // Not unique, as the conditions of one query share its number.
  d.keys = {{"BYQUERYNO", {1}, rt::KeyExcludesBlank, "By Query Number"}};
  return d;
}

inline rt::TableDecl FieldsDecl(const std::string& file = "QUERIES.TPS") {
  rt::TableDecl d;
  d.label = "KQQW_Fields";
  d.name = file + "\\!KQQW_Fields";
  d.owner = OwnerKey;
  d.layout = &FieldRow::Layout();
  d.version = 1;
  // Unique over class, type and name together, so the same field name can be registered for
  // several classes.
  d.keys = {{"BYCLASSNAME", {1, 2, 3}, rt::KeyUnique | rt::KeyPrimary, "By Class Name"}};
  return d;
}

// Every record of a table of the file, in file order.
template <class Row>
std::vector<Row> ReadAll(const rt::TableDecl& decl) {
  std::vector<Row> rows;
  Row buffer;
  rt::Table t(decl);
  t.SetBuffer(&buffer);
  // A file that cannot be opened gives an empty list, the same as an empty table. A test that
  // expects no rows therefore does not prove that the file is there.
  if (t.Open(rt::ReadOnlyDenyNone) != 0) return rows;
  t.SetFileOrder();
  while (t.Next() == 0) rows.push_back(buffer);
  return rows;
}

template <class Row>
void AddAll(const rt::TableDecl& decl, const std::vector<Row>& rows) {
  Row buffer;
  rt::Table t(decl);
  t.SetBuffer(&buffer);
  // ASSERT leaves only this helper, not the test that called it, so the caller goes on after a
  // failure here.
  ASSERT_EQ(t.Open(rt::ReadWriteDenyNone), 0) << decl.name;
  for (const Row& r : rows) {
    buffer = r;
    ASSERT_EQ(t.Add(), 0) << decl.name;
  }
}

// INVALID has no parameter, so a test that needs it sets it on the returned row.
inline QueryRow SavedQuery(int number, const char* className, const char* description, const char* text,
                           int manual = 0) {
  QueryRow r;
  r.QUERYNO = number;
  r.CLASSNAME = className;
  r.DESCRIPTION = description;
  r.MANUAL = static_cast<std::uint8_t>(manual);
  r.QUERYSTRING = text;
  return r;
}

// The optional values do not follow the order of the fields: the conjunction comes first, then the
// other field, match type and expression. Condition(1, 6, 3, "1") is query 1, field number 6,
// comparison 3 and the value 1.
inline ElementRow Condition(int query, int field, int opcode, const char* value, const char* conjunction = "",
                            int cmp = 0, int match = 0, int expression = 0) {
  ElementRow r;
  r.QUERYNO = query;
  r.FIELDPOINTER = field;
  r.CMPPOINTER = cmp;
  r.CONJUNCTION = conjunction;
  r.VALUE = value;
  r.MATCHTYPE = static_cast<std::uint8_t>(match);
  r.OPCODE = static_cast<std::uint8_t>(opcode);
  r.EXPRESSION = static_cast<std::uint8_t>(expression);
  return r;
}

// ---- field blocks

struct BlockField {
  // Text throughout, even for numbers, because the block is text. The defaults describe a field of
  // 30 characters.
  std::string description, type = "0", name, picture = "@s30", length = "30", dataType = "1", control = "1",
                           lookup, options;
};

inline std::string Block(const std::vector<BlockField>& fields) {
  std::string block;
  for (const BlockField& f : fields) {
    // This order is the block's format. Each value is followed by a mark, the last and the empty
    // ones too, so a row has nine field marks before its record mark.
    for (const std::string* t : {&f.description, &f.type, &f.name, &f.picture, &f.length, &f.dataType, &f.control,
                                 &f.lookup, &f.options})
      block += *t + FieldBlockFieldMark;
    block += FieldBlockRecordMark;
  }
  return block;
}

inline BlockField TextField(std::string description, std::string name, int length = 30) {
  BlockField f;
  f.description = std::move(description);
  f.name = std::move(name);
  // Picture and length come from one number so that they cannot disagree: 20 gives "@s20" and
  // "20".
  f.picture = "@s" + std::to_string(length);
  f.length = std::to_string(length);
  return f;
}

// A field list made from a block and bound to the registry of a class.
inline void MakeFieldList(KQQW_FieldsQueue& fields, const std::vector<BlockField>& rows,
                          const char* className = "PASSWORDS") {
  // Empties the list first, so that a list used again does not keep its old rows.
  fields.Free();
  std::int32_t err = 0;
  const std::string block = Block(rows);
  KQ_ADDFIELDSQUEUEDATA(&fields, &err, block.c_str());
  ASSERT_EQ(err, 0);
  // Comes after the rows have been added, since it works on those already in the list. It gives
  // them the registry numbers that NumbersByName reads.
  KQ_INITFIELDSQUEUE(&fields, className);
}

// The registry numbers of a field list by name.
inline std::map<std::string, int> NumbersByName(KQQW_FieldsQueue& fields) {
  std::map<std::string, int> out;
  for (int i = 1; i <= fields.Records(); ++i) {
    // Loads row i, counted from 1, into the queue's buffer, which the next line reads. The buffer
    // is left on the last row.
    fields.Get(i);
    out[fields->QWFLDNAME.Clip()] = fields->QWFLDFIELDPOINTER;
  }
  return out;
}

// ---- the fixture: a fresh folder as the current folder, the program's texts, the owner key

class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    // A low count keeps the key derivation quick, which is enough for files that live only as long
    // as a test.
    rt::SetKeyDerivationIterations(2);
    // Has to be noted before the folder changes, as TearDown returns to it.
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    SetQueryWizardTexts();
    KQ_SETQWOWNER(OwnerKey);
    // The paths outlast a single test, so SetUp and TearDown make the same pair of calls, first
    // with the flag and then with no arguments. Neither depends on what the test before left
    // behind.
    const std::uint8_t forget = 2;
    KQQW_FilePath = "";
    KQQW_FileName = "";
    KQ_SETQWFILEPATHS(&forget, nullptr, nullptr);
    KQ_SETQWFILEPATHS(nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    const std::uint8_t forget = 2;
    KQQW_FilePath = "";
    KQQW_FileName = "";
    KQ_SETQWFILEPATHS(&forget, nullptr, nullptr);
    KQ_SETQWFILEPATHS(nullptr, nullptr, nullptr);
    // The fixture's members are destroyed after TearDown, so by the time dir_ goes it is no longer
    // the current folder.
    std::filesystem::current_path(home_);
  }

  rt::test::TempDir dir_{"querywiz"};
  std::filesystem::path home_;
};

}  // namespace querytest
