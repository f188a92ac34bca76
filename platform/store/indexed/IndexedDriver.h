#pragma once
// The encrypted indexed store's driver behind rt::Table (docs/store.md describes the file).

#include <memory>
#include <string>
#include <string_view>

#include "platform/store/Driver.h"

namespace rt {

std::unique_ptr<TableDriver> MakeIndexedDriver(Table& table);

namespace store {
// The path of the file that a table name of the indexed store names ("file\!table" or a file
// name; ".TPS" added when the file name has none). False for a name that names no file.
bool StoreFilePath(std::string_view name, std::string& path);
}  // namespace store

}  // namespace rt
