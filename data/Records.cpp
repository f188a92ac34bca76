/*
 * Builds the layouts that give each record's fields, in stored order, a prefix and a total length.
 * Tables with the same record go through one Make function and differ in the prefix alone. Each
 * accessor builds its layout on the first call and hands out the same object afterwards, so
 * references to it stay good and code that runs before main can already use it. A field added to a
 * struct has to be added to its list here too, at the same place.
 */
#include "data/Records.h"

namespace {

// Serves both PAS and EXPAS, so a changed field reaches the account table and its export file
// together.
rt::RecordLayout MakePasswordLayout(const char* prefix) {
  using R = PasswordRecord;
  return rt::RecordLayout(prefix,
                          {RT_FIELD(R, PAS_ID), RT_FIELD(R, Category), RT_FIELD(R, Description), RT_FIELD(R, Name),
                           RT_FIELD(R, Password), RT_FIELD(R, URL), RT_FIELD(R, Custom1), RT_FIELD(R, Custom2),
                           RT_FIELD(R, Custom3), RT_FIELD(R, LastChange), RT_FIELD(R, Expires),
                           RT_FIELD(R, ExpiryInterval), RT_FIELD(R, TargetWindow), RT_FIELD(R, TargetWindowText),
                           RT_FIELD(R, Action), RT_FIELD(R, Watch), RT_FIELD(R, Wait), RT_FIELD(R, Notes)},
                          sizeof(R));
}

rt::RecordLayout MakeMasterLayout(const char* prefix) {
  using R = MasterRecord;
  // The three sound fields are given their names in text, because a C++ member cannot carry the
  // colon of "Sound:Click".
  return rt::RecordLayout(
      prefix,
      {RT_FIELD(R, MAS_ID), RT_FIELD(R, GSD_ID), RT_FIELD(R, Password), RT_FIELD(R, EncPassword), RT_FIELD(R, Path),
       RT_FIELD(R, RevealPasswords), RT_FIELD(R, MonitorInactivity), RT_FIELD(R, InactivityTimeout),
       RT_FIELD(R, UseMasterPasswordImage), RT_FIELD(R, PlaySounds), RT_FIELD_NAMED(R, Sound_Click, "Sound:Click"),
       RT_FIELD_NAMED(R, Sound_Send, "Sound:Send"), RT_FIELD_NAMED(R, Sound_Other, "Sound:Other"),
       RT_FIELD(R, Custom1), RT_FIELD(R, Custom2), RT_FIELD(R, Custom3), RT_FIELD(R, InstallDate)},
      sizeof(R));
}

rt::RecordLayout MakeThemeLayout(const char* prefix) {
  using R = ThemeRecord;
  // The widths add up to the length passed last: 4+40+1+1+255+8+20+1+1+4+128 = 463 bytes.
  return rt::RecordLayout(prefix,
                          {RT_FIELD(R, GSD_ID), RT_FIELD(R, Description), RT_FIELD(R, Columns), RT_FIELD(R, Rows),
                           RT_FIELD(R, Image), RT_FIELD(R, Basis), RT_FIELD(R, Style), RT_FIELD(R, ShowGrid),
                           RT_FIELD(R, ShowHint), RT_FIELD(R, GridColor), RT_FIELD(R, Password)},
                          sizeof(R));
}

}  // namespace

const rt::RecordLayout& PasswordLayout() {
  static const rt::RecordLayout layout = MakePasswordLayout("PAS");
  return layout;
}

const rt::RecordLayout& PasswordExportLayout() {
  static const rt::RecordLayout layout = MakePasswordLayout("EXPAS");
  return layout;
}

const rt::RecordLayout& CategoryLayout() {
  static const rt::RecordLayout layout("CAT", {RT_FIELD(CategoryRecord, Category)}, sizeof(CategoryRecord));
  return layout;
}

const rt::RecordLayout& MasterLayout() {
  static const rt::RecordLayout layout = MakeMasterLayout("MAS");
  return layout;
}

// Built by the same function as MasterLayout, so the copy has the same fields at the same places
// and only the prefix tells them apart.
const rt::RecordLayout& MasterCopyLayout() {
  static const rt::RecordLayout layout = MakeMasterLayout("GM");
  return layout;
}

const rt::RecordLayout& ThemeLayout() {
  static const rt::RecordLayout layout = MakeThemeLayout("GSD");
  return layout;
}

const rt::RecordLayout& ThemeExportLayout() {
  static const rt::RecordLayout layout = MakeThemeLayout("EXGSD");
  return layout;
}

const rt::RecordLayout& EncryptedFileLayout() {
  using R = EncryptedFileRecord;
  // The fields add up to 1+128+80+255 = 464 bytes; the document's BLOB is not part of the record
  // and so is not listed.
  static const rt::RecordLayout layout(
      "EF", {RT_FIELD(R, ID), RT_FIELD(R, Password), RT_FIELD(R, Description), RT_FIELD(R, OriginalFileName)},
      sizeof(R));
  return layout;
}

const rt::RecordLayout& WordLayout() {
  static const rt::RecordLayout layout("WRD", {RT_FIELD(WordRecord, WRD_ID), RT_FIELD(WordRecord, Word)},
                                       sizeof(WordRecord));
  return layout;
}

const rt::RecordLayout& TagSetLayout() {
  using R = TagSetRecord;
  // The underscore belongs to the prefix itself, here and for the other two tag tables.
  static const rt::RecordLayout layout("TS_",
                                       {RT_FIELD(R, TBL), RT_FIELD(R, USR), RT_FIELD(R, SOURCE), RT_FIELD(R, DATE),
                                        RT_FIELD(R, COUNT), RT_FIELD(R, DESCRIPTION)},
                                       sizeof(R));
  return layout;
}

const rt::RecordLayout& TagFileLayout() {
  using R = TagFileRecord;
  // The order differs from TagSetRecord: there TBL lies at byte 0 and USR at 2, here USR lies at 0
  // and TBL at 4. The lists cannot be copied from one to the other.
  static const rt::RecordLayout layout(
      "TF_", {RT_FIELD(R, USR), RT_FIELD(R, TBL), RT_FIELD(R, PTR), RT_FIELD(R, VAL)}, sizeof(R));
  return layout;
}

const rt::RecordLayout& TagFilePosLayout() {
  using R = TagFilePosRecord;
  static const rt::RecordLayout layout(
      "TP_", {RT_FIELD(R, USR), RT_FIELD(R, TBL), RT_FIELD(R, POS), RT_FIELD(R, VAL)}, sizeof(R));
  return layout;
}

const rt::RecordLayout& ByteFileLayout() {
  // One field spans the whole record, so a block of bytes passes through without being divided.
  static const rt::RecordLayout layout("DOS", {RT_FIELD(ByteFileRecord, BYTES)}, sizeof(ByteFileRecord));
  return layout;
}
