#pragma once
// The program's tables: each label (OVPAS, OVCAT, ...) is the table with its record buffer, and
// the field prefix (PAS, CAT, ...) names the same object, so that code reads the way the fields
// are named: PAS->Category is PAS:Category of the calling thread's buffer.
//
// OVPAS, OVCAT, OVMAS, OVGSD and the three tag tables have one record buffer and one open state
// per thread; OVEF, OVWRD, ExPAS, ExGSD and ByteFile one for the whole process. The table objects
// that open, read and write them are in TableObjects.h.

#include "data/Records.h"
#include "data/Shared.h"
#include "platform/classlib/TableAccess.h"

// ---- "Orvalis.TPS", under DataFileOwnerKey
extern rt::TableFileOf<PasswordRecord> OVPAS;    // "Orvalis\!Passwords", layout version 2
extern rt::TableFileOf<CategoryRecord> OVCAT;    // "Orvalis\!Category", 2
extern rt::TableFileOf<MasterRecord> OVMAS;      // "Orvalis\!Master", 6
extern rt::TableFileOf<ThemeRecord> OVGSD;       // "Orvalis\!Schemes", 3
// ---- files of their own
extern rt::TableFileOf<EncryptedFileRecord> OVEF;  // the encrypted-file name variable ("OVEF" at start), 3
extern rt::TableFileOf<WordRecord> OVWRD;          // "OVWRD", under the word list's password, 0
extern rt::TableFileOf<PasswordRecord> ExPAS;      // comma-separated, "ExPas.BAS"
extern rt::TableFileOf<ThemeRecord> ExGSD;         // comma-separated, "ExGSD.BAS"
extern rt::TableFileOf<TagSetRecord> TagSet_;      // "TAGSET_", 0
extern rt::TableFileOf<TagFileRecord> TagFile_;    // "TAGFILE_", 0
extern rt::TableFileOf<TagFilePosRecord> TagFilePos_;  // "TAGFILEP", 0
extern rt::TableFileOf<ByteFileRecord> ByteFile;   // raw bytes, the BLOB transfer's file

// The record buffers by field prefix.
inline auto& PAS = OVPAS;
inline auto& CAT = OVCAT;
inline auto& MAS = OVMAS;
inline auto& GSD = OVGSD;
inline auto& EF = OVEF;
inline auto& WRD = OVWRD;
inline auto& EXPAS = ExPAS;
inline auto& EXGSD = ExGSD;
inline auto& TS_ = TagSet_;
inline auto& TF_ = TagFile_;
inline auto& TP_ = TagFilePos_;
inline auto& DOS = ByteFile;

// The BLOB EF:Binary: BLOB 1 of OVEF.
inline constexpr int EF_Binary = 1;

// The keys, numbered from 1 in each table's order.
enum : int {
  PAS_K_PAS_ID = 1, PAS_K_Category, PAS_K_Description, PAS_K_Name, PAS_K_URL, PAS_K_LastChangeDate,
  PAS_K_Expiry, PAS_K_Watch,
};
enum : int { CAT_K_Category = 1 };
enum : int { MAS_K_Path = 1, MAS_K_MAS_ID, MAS_K_GSD_ID };
enum : int { GSD_K_GSD_ID = 1, GSD_K_Description };
enum : int { EF_K_ID = 1, EF_K_Filename, EF_K_Description };
enum : int { WRD_K_ID = 1, WRD_K_Word };
enum : int { TS__TblKey = 1, TS__UsrTblKey, TS__UsrSourceDateKey };
enum : int { TF__PtrKey = 1, TF__ValKey };
enum : int { TP__PosKey = 1, TP__ValKey };

// GM:RECORD: the in-memory copy of the master record that every thread reads its settings from;
// loaded at start and after the master record is saved.
extern Shared<MasterRecord> GM_RECORD;

// DataFileOwnerKey: the 40-character owner key of "Orvalis.TPS" and of every encrypted file
// store, built by BuildFileOwnerKey (TableObjects.h) before the first open.
extern Shared<rt::String<40>> DataFileOwnerKey;
