#pragma once
// The table objects: for every table a TableAccess object (open, read, insert, update, delete,
// defaults of a new record, field checks, error messages that name the table) and a
// TableRelations object (related tables, the referential rules, opening and closing the table
// with its related tables). Each is held in a global reference from InitTables to KillTables.
//
//   OVCATRelations->Open();                       // opens OVCAT, and OVPAS with it
//   CAT->Category = "Banking";
//   if (OVCATAccess->TryFetch(CAT_K_Category) == 0) ...
//   OVPASAccess->PrimeRecord();  PAS->Description = "Bank";  OVPASAccess->Insert();
//   OVCATRelations->Close();

#include <string>

#include "data/Tables.h"
#include "platform/classlib/TableAccess.h"
#include "platform/classlib/TableRelations.h"

extern rt::TableAccess* OVCATAccess;
extern rt::TableAccess* OVPASAccess;
extern rt::TableAccess* OVMASAccess;
extern rt::TableAccess* ExGSDAccess;
extern rt::TableAccess* OVGSDAccess;
extern rt::TableAccess* OVEFAccess;
extern rt::TableAccess* OVWRDAccess;
extern rt::TableAccess* ExPASAccess;
extern rt::TableAccess* TagSet_Access;
extern rt::TableAccess* TagFile_Access;
extern rt::TableAccess* TagFilePos_Access;

extern rt::TableRelations* OVCATRelations;
extern rt::TableRelations* OVPASRelations;
extern rt::TableRelations* OVMASRelations;
extern rt::TableRelations* ExGSDRelations;
extern rt::TableRelations* OVGSDRelations;
extern rt::TableRelations* OVEFRelations;
extern rt::TableRelations* OVWRDRelations;
extern rt::TableRelations* ExPASRelations;
extern rt::TableRelations* TagSet_Relations;
extern rt::TableRelations* TagFile_Relations;
extern rt::TableRelations* TagFilePos_Relations;

// Where a new image theme's cell map comes from (its 128 characters): the log-on side passes its
// maker in at start-up, before InitTables. Until then a new theme's cell map is blank.
void UseNewThemeCellMap(std::string (*make)());

// Creates every table object and relation object (GlobalErrorReporter must be initialised);
// opens no table. Called once by ProgramMain.
void InitTables();
// Releases them in the order InitTables made them.
void KillTables();

// Sets DataFileOwnerKey: the installation's key (data/DataFileKey.h), the same value on every
// run; blank while it cannot be had, and the tables under it then refuse to open. Hands it to the
// query wizard library for its file. Called first at start-up and again before each open of
// OVCAT, OVPAS, OVMAS and OVGSD.
void BuildFileOwnerKey();

// Where the generator's word list is: "OVWRD.TPS" in the current folder when it holds one (a list
// of the user's own), else the one that ships beside the program. OVWRD's name is pointed at it
// before each first open; the one beside the program is opened for reading only (a program's
// folder need not be writable). A word list found nowhere is not created: an empty one in the
// current folder would hide the shipped list from every later start.
enum class WordListPlace { CurrentFolder, BesideProgram, Missing };
WordListPlace LocateWordList();

// The user name that Windows reports for the current user (at most 40 bytes): the default user
// name of a new account. A failed query gives the name of the last one that succeeded, or "".
std::string GetNetworkUserName();

// The web address that a new account starts with.
inline constexpr const char* PlaceholderURL = "https://www.example.com";
