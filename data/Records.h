#pragma once
// The records of the program's tables, field by field in their stored order and widths. Every
// field type packs without gaps, so each struct is exactly its table's record length. The
// layouts (Tables.cpp) describe them to the store, the filters and the export files.

#include <cstddef>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"

// OVPAS (prefix PAS): a password account. ExPAS (prefix EXPAS), the account export file, has the
// same record.
struct PasswordRecord {
  rt::Long PAS_ID;                 // record identifier, auto-numbered
  rt::String<30> Category;         // must exist in OVCAT
  rt::String<60> Description;
  rt::String<128> Name;            // user name
  rt::String<128> Password;
  rt::String<255> URL;             // web address or document
  rt::String<128> Custom1;         // captions: the master record's Custom1..3
  rt::String<128> Custom2;
  rt::String<128> Custom3;
  rt::Date LastChange;
  rt::Date Expires;                // 0: never
  rt::Long ExpiryInterval;         // days
  rt::String<128> TargetWindow;    // title pattern with "*" and "?"; blank: the last foreground window
  rt::String<60> TargetWindowText; // text one of the target's child windows must show
  rt::String<255> Action;          // the text typed into the target, with bracketed tokens
  rt::Byte Watch;                  // 1: sent automatically when its target window opens
  rt::Byte Wait;                   // seconds to wait before typing
  rt::String<4096> Notes;
};
static_assert(sizeof(PasswordRecord) == 5542);

// OVCAT (prefix CAT): a category.
struct CategoryRecord {
  rt::String<30> Category;
};
static_assert(sizeof(CategoryRecord) == 30);

// OVMAS (prefix MAS): the master record. GM:RECORD holds a copy of it (prefix GM).
struct MasterRecord {
  rt::Long MAS_ID;                 // 1
  rt::Long GSD_ID;                 // the image theme of the image log-on
  rt::String<128> Password;        // master password; blank: none
  rt::String<128> EncPassword;     // file-encryption password
  rt::String<255> Path;
  rt::Byte RevealPasswords;
  rt::Byte MonitorInactivity;
  rt::Long InactivityTimeout;      // minutes
  rt::Byte UseMasterPasswordImage;
  rt::Byte PlaySounds;
  rt::String<255> Sound_Click;     // MAS:Sound:Click
  rt::String<255> Sound_Send;      // MAS:Sound:Send
  rt::String<20> Sound_Other;      // MAS:Sound:Other
  rt::String<20> Custom1;          // captions of the accounts' custom fields
  rt::String<20> Custom2;
  rt::String<20> Custom3;
  rt::Long InstallDate;            // day number
};
static_assert(sizeof(MasterRecord) == 1121);

// OVGSD (prefix GSD): an image theme. ExGSD (prefix EXGSD), the theme export file, has the same
// record.
struct ThemeRecord {
  rt::Long GSD_ID;                 // record identifier, auto-numbered
  rt::String<40> Description;
  rt::Byte Columns;                // 1 to 9
  rt::Byte Rows;                   // 1 to 9
  rt::String<255> Image;           // picture file
  rt::String<8> Basis;             // "Grid" or "Location"
  rt::String<20> Style;            // "Actual Size", "Resizable" or "Best Fit"
  rt::Byte ShowGrid;
  rt::Byte ShowHint;
  rt::ULong GridColor;
  rt::String<128> Password;        // the cell map
};
static_assert(sizeof(ThemeRecord) == 463);

// OVEF (prefix EF): the one record of an encrypted file store; the document's bytes are its
// BLOB EF:Binary.
struct EncryptedFileRecord {
  rt::Byte ID;                     // auto-numbered; the document's record has 1
  rt::String<128> Password;        // the file-encryption password when it was stored
  rt::String<80> Description;
  rt::String<255> OriginalFileName;
};
static_assert(sizeof(EncryptedFileRecord) == 464);

// OVWRD (prefix WRD): one word of the generator's word list.
struct WordRecord {
  rt::Long WRD_ID;                 // auto-numbered: 1 to the number of words
  rt::String<20> Word;
};
static_assert(sizeof(WordRecord) == 24);

// TagSet_ (prefix TS_), TagFile_ (TF_), TagFilePos_ (TP_): the tag tables.
struct TagSetRecord {
  rt::Short TBL;
  rt::Long USR;
  rt::String<50> SOURCE;
  rt::Long DATE;
  rt::Long COUNT;
  rt::String<250> DESCRIPTION;
};
static_assert(sizeof(TagSetRecord) == 314);

struct TagFileRecord {
  rt::Long USR;
  rt::Short TBL;
  rt::Long PTR;
  rt::String<10> VAL;
};
static_assert(sizeof(TagFileRecord) == 20);

struct TagFilePosRecord {
  rt::Long USR;
  rt::Short TBL;
  rt::String<256> POS;
  rt::String<10> VAL;
};
static_assert(sizeof(TagFilePosRecord) == 272);

// ByteFile (prefix DOS): the block buffer of the BLOB transfer, one raw record of 65535 bytes.
struct ByteFileRecord {
  rt::String<65535> BYTES;
};
static_assert(sizeof(ByteFileRecord) == 65535);

// The layouts of the records under each prefix that uses them. Each lives for the whole process.
const rt::RecordLayout& PasswordLayout();      // PAS
const rt::RecordLayout& PasswordExportLayout(); // EXPAS
const rt::RecordLayout& CategoryLayout();      // CAT
const rt::RecordLayout& MasterLayout();        // MAS
const rt::RecordLayout& MasterCopyLayout();    // GM
const rt::RecordLayout& ThemeLayout();         // GSD
const rt::RecordLayout& ThemeExportLayout();   // EXGSD
const rt::RecordLayout& EncryptedFileLayout(); // EF
const rt::RecordLayout& WordLayout();          // WRD
const rt::RecordLayout& TagSetLayout();        // TS_
const rt::RecordLayout& TagFileLayout();       // TF_
const rt::RecordLayout& TagFilePosLayout();    // TP_
const rt::RecordLayout& ByteFileLayout();      // DOS
