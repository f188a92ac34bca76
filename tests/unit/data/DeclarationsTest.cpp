// The program's own table declarations (data/Tables.cpp) as stored files depend on them: names,
// drivers, layout versions, record lengths and every key with its components, flags and
// description; and the upgrade kit's registration of each indexed table under its version.

#include <memory>
#include <sstream>

#include "tests/unit/data/DataFixture.h"

namespace {

using datatest::CloseAll;
using datatest::DataTest;

// A key as "name: components / flags / description", the components by field name.
std::string KeyText(const rt::TableFile& table, const rt::KeyDecl& key) {
  // Components are field numbers, turned into names through the table's own layout, so a key that
  // points at a different field shows up as changed text. OVPAS's second key, for example, becomes
  // "K_Category: Category Description / dups / Category".
  std::ostringstream out;
  out << key.name << ":";
  for (int c : key.components) out << " " << table.Layout().Field(c).name;
  out << " /";
  // The flags are written in this fixed order because the expected texts are compared verbatim. A
  // key that isn't unique ends with "dups", so even one without any other flag, such as K_Expiry,
  // has something between the slashes.
  if (key.Unique()) out << " unique";
  if (key.Primary()) out << " primary";
  if (key.ExcludesBlank()) out << " noblanks";
  if (key.AutoNumber()) out << " auto";
  if (!key.Unique()) out << " dups";
  out << " / " << key.description;
  return out.str();
}

// One expected row; the tables below are initialised by position, so the order of these members
// matters.
struct Declared {
  rt::TableFile* table;
  std::string label, name, driver;
  int version;
  std::size_t length;
  int fields;
  std::vector<std::string> keys;
};

// Runs without the fixture, since it only reads declarations. Name() can be changed at run time
// through SetName, so tests that rename a table must put the old name back or the comparison here
// depends on the order of the tests.
TEST(Declarations, TablesKeepTheirNamesVersionsLengthsAndKeys) {
  const std::string tps(rt::IndexedDriver), basic(rt::CommaDriver), dos(rt::RawDriver);
  const Declared tables[] = {
      {&OVPAS, "OVPAS", "Orvalis\\!Passwords", tps, 2, 5542, 18,
       {"K_PAS_ID: PAS_ID / unique primary noblanks auto / System ID",
        "K_Category: Category Description / dups / Category", "K_Description: Description / dups / Description",
        "K_Name: Name / dups / Name", "K_URL: URL / dups / URL",
        "K_LastChangeDate: LastChange / noblanks dups / Last Changed", "K_Expiry: Expires / dups / Expiry",
        "K_Watch: Watch / noblanks dups / Watched accounts only"}},
      {&OVCAT, "OVCAT", "Orvalis\\!Category", tps, 2, 30, 1,
       {"K_Category: Category / unique primary noblanks / Category"}},
      {&OVMAS, "OVMAS", "Orvalis\\!Master", tps, 6, 1121, 17,
       {"K_Path: Path / dups / Path", "K_MAS_ID: MAS_ID / unique primary noblanks / Primary ID",
        "K_GSD_ID: GSD_ID / noblanks dups / Link to scheme"}},
      {&OVGSD, "OVGSD", "Orvalis\\!Schemes", tps, 3, 463, 11,
       {"K_GSD_ID: GSD_ID / unique primary noblanks auto / System ID",
        "K_Description: Description / unique noblanks / Scheme description"}},
      {&OVEF, "OVEF", "OVEF", tps, 3, 464, 4,
       {"K_ID: ID / unique primary noblanks auto / ID", "K_Filename: OriginalFileName / noblanks dups / Filename",
        "K_Description: Description / noblanks dups / Description"}},
      {&OVWRD, "OVWRD", "OVWRD", tps, 0, 24, 2,
       {"K_ID: WRD_ID / unique primary noblanks auto / ID", "K_Word: Word / unique noblanks / Word"}},
      {&ExPAS, "ExPAS", "ExPas.BAS", basic, 0, 5542, 18, {}},
      {&ExGSD, "ExGSD", "ExGSD.BAS", basic, 0, 463, 11, {}},
      {&TagSet_, "TagSet_", "TAGSET_", tps, 0, 314, 6,
       {"TblKey: TBL / unique primary / TS_:TblKey", "UsrTblKey: USR TBL / noblanks dups / TS_:UsrTblKey",
        "UsrSourceDateKey: USR SOURCE DATE / noblanks dups / TS_:UsrSourceDateKey"}},
      {&TagFile_, "TagFile_", "TAGFILE_", tps, 0, 20, 4,
       {"PtrKey: USR TBL PTR / unique primary noblanks / TF_:PtrKey",
        "ValKey: USR TBL VAL / noblanks dups / TF_:ValKey"}},
      {&TagFilePos_, "TagFilePos_", "TAGFILEP", tps, 0, 272, 4,
       {"PosKey: USR TBL POS / unique primary noblanks / TP_:PosKey",
        "ValKey: USR TBL VAL / noblanks dups / TP_:ValKey"}},
      {&ByteFile, "ByteFile", "", dos, 0, 65535, 1, {}},
  };
  for (const Declared& d : tables) {
    SCOPED_TRACE(d.label);
    EXPECT_EQ(d.table->Label(), d.label);
    EXPECT_EQ(d.table->Name(), d.name);
    EXPECT_EQ(d.table->Driver(), d.driver);
    EXPECT_EQ(d.table->Version(), d.version);
    EXPECT_EQ(d.table->Layout().Length(), d.length);
    EXPECT_EQ(d.table->Layout().Count(), d.fields);
    // Comparing whole lists makes a missing, extra or reordered key fail, not just an altered one.
    std::vector<std::string> keys;
    for (const rt::KeyDecl& k : d.table->Keys()) keys.push_back(KeyText(*d.table, k));
    EXPECT_EQ(keys, d.keys);
  }
  // Checked apart from the rows, which have no column for blobs.
  EXPECT_EQ(OVEF.CurrentDecl().blobs, 1);
}

// A table of the declaration's name as an older program stored it, under the declared version:
// the first field, then one that has since been dropped.
void StoreOlderLayout(rt::TableFile& table) {
  // Fields are numbered from 1. The first is moved to offset 0 and the dropped one follows it
  // directly: for OVCAT, whose single field fills its 30 bytes, "Retired" starts at 30 and the old
  // record is 40 bytes long.
  const rt::RecordLayout& layout = table.Layout();
  rt::FieldDecl first = layout.Field(1);
  first.offset = 0;
  const rt::FieldDecl retired{"Retired", rt::FieldType::String, first.size, 10};
  // A declaration holds only a plain pointer to its layout, so the layouts are kept until the
  // program ends; growth of the list moves the owning pointers, not the layouts.
  static std::vector<std::unique_ptr<rt::RecordLayout>> kept;
  kept.push_back(std::make_unique<rt::RecordLayout>(layout.Prefix(), std::vector<rt::FieldDecl>{first, retired},
                                                    first.size + retired.size));
  // Name, driver, version and owner stay as declared, so only the layout tells the stored table
  // from the current one. The keys must go because their components may number fields this layout
  // lacks.
  rt::TableDecl old = table.CurrentDecl();
  old.layout = kept.back().get();
  old.keys.clear();
  old.blobs = 0;
  rt::Table stored(old);
  std::vector<char> buffer(first.size + retired.size, '\0');
  stored.SetBuffer(buffer.data());
  ASSERT_EQ(stored.Open(rt::ReadWriteDenyNone), 0);
  // One zeroed record, which the conversion has to carry over.
  ASSERT_EQ(stored.Add(), 0);
  ASSERT_EQ(stored.Close(), 0);
}

// The fixture's set-up has already registered the tables with the kit when a test body starts.
class Registration : public DataTest {};

TEST_F(Registration, EveryIndexedTableIsConvertedFromAnOlderLayoutUnderItsVersion) {
  // The two export tables and ByteFile are left out: they use other drivers and have no keys.
  rt::TableFile* registered[] = {&OVPAS, &OVCAT, &OVMAS, &OVGSD, &OVEF, &OVWRD, &TagSet_, &TagFile_, &TagFilePos_};
  for (rt::TableFile* table : registered) {
    SCOPED_TRACE(table->Label());
    StoreOlderLayout(*table);
    rt::Table& handle = table->Handle();
    handle.SetName(table->Name());
    // The owner as every open through the table objects gives it (each test's installation has
    // a key of its own).
    handle.SetOwner(table->CurrentDecl().owner, table->CurrentDecl().ownerKind);
    ASSERT_EQ(rt::ds_FileOpen(handle, rt::ReadWriteDenyNone), 0) << rt::ErrorText();
    // The older table was stored under this same version, so it is the successful open that shows
    // the conversion; these checks confirm that version and record came through it.
    EXPECT_EQ(handle.StoredVersion(), table->Version());
    EXPECT_EQ(handle.Records(), 1);
    CloseAll();
  }
  // Unregistered, the kit would have left the older layout alone.
  rt::ds_Reset();
  // The loop left a converted OVCAT in this file, which OVPAS, OVMAS and OVGSD share. It has to go
  // before the older layout can be stored afresh, and the handles were closed first.
  std::filesystem::remove("Orvalis.TPS");
  StoreOlderLayout(OVCAT);
  EXPECT_NE(rt::ds_FileOpen(OVCAT.Handle(), rt::ReadWriteDenyNone), 0);
  CloseAll();
}

}  // namespace
