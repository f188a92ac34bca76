#pragma once
// The encrypted indexed store's driver behind rt::Table (docs/store.md describes the file).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Driver.h"

namespace rt {

std::unique_ptr<TableDriver> MakeIndexedDriver(Table& table);

namespace store {

// How the pages of a store file's newest state are used: for tests, and for telling how much of
// a file is live data.
struct FileUsage {
  std::uint32_t pages = 0;        // the file's pages in that state, the header included
  std::uint32_t live = 0;         // pages of the trees: the catalog and every table's records, BLOBs, keys
  std::uint32_t bookkeeping = 0;  // pages of the free chain and of the list of the last commit's pages
  std::uint32_t free = 0;         // pages that the free chain holds
  std::uint32_t lost = 0;         // pages that nothing names (space that only a pack gives back)
  std::uint32_t doubled = 0;      // pages named twice (a fault: a page both used and free, or used twice)
  std::vector<std::string> paddedTables;  // tables whose keys are still padded (the first format)
};

// Examines the newest committed state of a store file (opening it for the owner when this process
// has it not open). 0, or the error of the open or of a damaged page.
int ExamineFile(const std::string& path, std::string_view owner, FileUsage& out);

// The path of the file that a table name of the indexed store names ("file\!table" or a file
// name; ".TPS" added when the file name has none). False for a name that names no file.
bool StoreFilePath(std::string_view name, std::string& path);
}  // namespace store

}  // namespace rt
