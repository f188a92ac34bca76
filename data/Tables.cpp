/*
 * Builds the program's table objects as globals during static initialisation. Decl turns a label,
 * a file name, a layout and a key list into a declaration, and the wrappers around it add the
 * owner kind or a BLOB count. No table is opened here: the initialiser at the end only attaches
 * the functions that supply the owners, which run at open time.
 */
#include "data/Tables.h"

#include "data/Settings.h"

namespace {

using rt::KeyDecl;
constexpr unsigned Unique = rt::KeyUnique, Primary = rt::KeyPrimary, NoBlanks = rt::KeyExcludesBlank,
                   AutoNumber = rt::KeyAutoNumber;

// Keeps only the address of the layout, so each layout function must return a reference to an
// object that outlives the table. The strings and keys are moved into the declaration.
rt::TableDecl Decl(std::string label, std::string name, const rt::RecordLayout& layout, int version,
                   std::vector<KeyDecl> keys, std::string_view driver = rt::IndexedDriver) {
  rt::TableDecl d;
  d.label = std::move(label);
  d.name = std::move(name);
  d.driver = std::string(driver);
  d.layout = &layout;
  d.version = version;
  d.keys = std::move(keys);
  d.create = true;
  return d;
}

// Reads the shared key on each call, so a key that BuildFileOwnerKey sets after these globals were
// built is still the one used.
std::string OwnerKey() { return std::string(DataFileOwnerKey.Get().Raw()); }

template <class Record>
rt::TableFileOf<Record>& Owned(rt::TableFileOf<Record>& table, std::string (*owner)()) {
  table.SetOwnerSource(owner);
  return table;
}

// The tables under the installation's key, a random key: one HKDF step opens them.
rt::TableDecl UnderInstallationKey(rt::TableDecl d) {
  d.ownerKind = rt::OwnerKind::RandomKey;
  return d;
}

rt::TableDecl WithBlobs(rt::TableDecl d, int blobs) {
  d.blobs = blobs;
  return d;
}

}  // namespace

Shared<MasterRecord> GM_RECORD;
Shared<rt::String<40>> DataFileOwnerKey;

// A key's place in this list is its number in the PAS_K_ enum, so both must change together. The
// braces hold field numbers: K_Category sorts by field 2, then by field 3. NoBlanks leaves a
// record with a blank key field out of the key, so reading along K_Watch passes over the other
// accounts.
rt::TableFileOf<PasswordRecord> OVPAS(
    UnderInstallationKey(Decl("OVPAS", "Orvalis\\!Passwords", PasswordLayout(), 2,
         {{"K_PAS_ID", {1}, Unique | Primary | NoBlanks | AutoNumber, "System ID"},
          {"K_Category", {2, 3}, 0, "Category"},
          {"K_Description", {3}, 0, "Description"},
          {"K_Name", {4}, 0, "Name"},
          {"K_URL", {6}, 0, "URL"},
          {"K_LastChangeDate", {10}, NoBlanks, "Last Changed"},
          {"K_Expiry", {11}, 0, "Expiry"},
          {"K_Watch", {16}, NoBlanks, "Watched accounts only"}})),
    rt::TableFile::OnePerThread);

rt::TableFileOf<CategoryRecord> OVCAT(
    UnderInstallationKey(Decl("OVCAT", "Orvalis\\!Category", CategoryLayout(), 2,
         {{"K_Category", {1}, Unique | Primary | NoBlanks, "Category"}})),
    rt::TableFile::OnePerThread);

// K_Path stands first, so the primary key is number 2 here, not 1 as in the other keyed tables.
rt::TableFileOf<MasterRecord> OVMAS(
    UnderInstallationKey(Decl("OVMAS", "Orvalis\\!Master", MasterLayout(), 6,
         {{"K_Path", {5}, 0, "Path"},
          {"K_MAS_ID", {1}, Unique | Primary | NoBlanks, "Primary ID"},
          {"K_GSD_ID", {2}, NoBlanks, "Link to scheme"}})),
    rt::TableFile::OnePerThread);

rt::TableFileOf<ThemeRecord> OVGSD(
    UnderInstallationKey(Decl("OVGSD", "Orvalis\\!Schemes", ThemeLayout(), 3,
         {{"K_GSD_ID", {1}, Unique | Primary | NoBlanks | AutoNumber, "System ID"},
          {"K_Description", {2}, Unique | NoBlanks, "Scheme description"}})),
    rt::TableFile::OnePerThread);

rt::TableFileOf<EncryptedFileRecord> OVEF(
    WithBlobs(UnderInstallationKey(Decl("OVEF", "OVEF", EncryptedFileLayout(), 3,
                   {{"K_ID", {1}, Unique | Primary | NoBlanks | AutoNumber, "ID"},
                    {"K_Filename", {4}, NoBlanks, "Filename"},
                    {"K_Description", {3}, NoBlanks, "Description"}})),
              1),
    rt::TableFile::OnePerProcess);

rt::TableFileOf<WordRecord> OVWRD(Decl("OVWRD", "OVWRD", WordLayout(), 0,
                                       {{"K_ID", {1}, Unique | Primary | NoBlanks | AutoNumber, "ID"},
                                        {"K_Word", {2}, Unique | NoBlanks, "Word"}}),
                                  rt::TableFile::OnePerProcess);

// Shares the record type of OVPAS but has a layout of its own and no keys, so it cannot be read
// through one.
rt::TableFileOf<PasswordRecord> ExPAS(Decl("ExPAS", "ExPas.BAS", PasswordExportLayout(), 0, {}, rt::CommaDriver),
                                      rt::TableFile::OnePerProcess);

rt::TableFileOf<ThemeRecord> ExGSD(Decl("ExGSD", "ExGSD.BAS", ThemeExportLayout(), 0, {}, rt::CommaDriver),
                                   rt::TableFile::OnePerProcess);

rt::TableFileOf<TagSetRecord> TagSet_(
    Decl("TagSet_", "TAGSET_", TagSetLayout(), 0,
         {{"TblKey", {1}, Unique | Primary, "TS_:TblKey"},
          {"UsrTblKey", {2, 1}, NoBlanks, "TS_:UsrTblKey"},
          {"UsrSourceDateKey", {2, 3, 4}, NoBlanks, "TS_:UsrSourceDateKey"}}),
    rt::TableFile::OnePerThread);

// Both keys lead with fields 1 and 2, so records that agree in these lie together in either order.
rt::TableFileOf<TagFileRecord> TagFile_(Decl("TagFile_", "TAGFILE_", TagFileLayout(), 0,
                                             {{"PtrKey", {1, 2, 3}, Unique | Primary | NoBlanks, "TF_:PtrKey"},
                                              {"ValKey", {1, 2, 4}, NoBlanks, "TF_:ValKey"}}),
                                        rt::TableFile::OnePerThread);

rt::TableFileOf<TagFilePosRecord> TagFilePos_(
    Decl("TagFilePos_", "TAGFILEP", TagFilePosLayout(), 0,
         {{"PosKey", {1, 2, 3}, Unique | Primary | NoBlanks, "TP_:PosKey"},
          {"ValKey", {1, 2, 4}, NoBlanks, "TP_:ValKey"}}),
    rt::TableFile::OnePerThread);

rt::TableFileOf<ByteFileRecord> ByteFile(Decl("ByteFile", "", ByteFileLayout(), 0, {}, rt::RawDriver),
                                         rt::TableFile::OnePerProcess);

namespace {
// The owners, taken at every open: the data file's owner key, and the word list's password.
const bool ownersSet = [] {
  // Must stay below the table definitions: globals of one file are built from top to bottom, and
  // these calls need tables that exist. A new table under the installation's key needs its line
  // here too.
  Owned(OVPAS, &OwnerKey);
  Owned(OVCAT, &OwnerKey);
  Owned(OVMAS, &OwnerKey);
  Owned(OVGSD, &OwnerKey);
  Owned(OVEF, &OwnerKey);
  Owned(OVWRD, &WordListPassword);
  return true;
}();
}  // namespace
