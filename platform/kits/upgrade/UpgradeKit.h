#pragma once
// The data-file upgrade kit: every table of the program is opened through ds_FileOpen. A table
// registered with ds_UsingFile whose stored layout differs from the declared one is converted
// to the declared layout first and then opened: every record is copied field by field by name
// (a field that the old layout lacks starts blank or zero, one that the new layout lacks is
// dropped), with its BLOBs. Any other table opens as it is.
//
// The conversion never puts data at risk: the converted table is written complete beside the
// old one and only then takes its place; a table stored by a newer layout than the declared one
// is refused with LayoutDiffers and left untouched. A run that ends in the middle of the swap is
// finished by the next open.
//
// Registration, once per process at start-up:
//   rt::ds_AddDriver("Tps", rt::FindDriver(rt::IndexedDriver));
//   rt::ds_IgnoreDriver("AllFiles", 1);
//   rt::ds_UsingFile("PAS", "OVPAS", OVPAS.CurrentDecl(), 2);

#include <string>
#include <string_view>

#include "platform/store/Driver.h"

namespace rt {

// Registers a file driver under a name; tables stored by a registered driver can be converted.
void ds_AddDriver(std::string_view name, DriverFactory driver);
// Records the ignore flag of a group of files ("AllFiles": files that are not registered are
// opened as they are, which this kit does in any case).
void ds_IgnoreDriver(std::string_view label, int flag);
// Registers a table by its label with the layout version of its declaration; from then on
// every table access object (rt::TableAccess) opens its table through ds_FileOpen.
void ds_UsingFile(std::string_view prefix, std::string_view label, const TableDecl& table, int version);
// Forgets every registration (tests).
void ds_Reset();

// Opens a table like Table::Open, converting a registered table whose stored layout differs.
// The result and rt::ErrorCode() read as after a plain open.
int ds_FileOpen(Table& table, int mode);

// Writes an example file of a table's stored structure beside a data file, for the outside
// repair program: "<name up to its first '.'>.tpe" (or "<name>.tpe"). The result: "" done,
// "1" the file cannot be read, "2" it is no file of the indexed store, "3" the example file
// could not be written (rt::ErrorText() says why).
std::string ds_MakeTPE(std::string_view fileName);

}  // namespace rt
