#pragma once
// The raw-bytes driver ("DOS"): a file of bytes without structure, read and written in records
// of the record layout's length. A record's position is its byte offset; records follow one
// another from offset 0, and the last record of a file may be shorter than the others. No keys,
// no owner, no BLOBs; Delete is refused.
//
// Beyond rt::Table, raw files need three things that the table API does not carry: the size of
// the file in bytes, how many bytes the last read delivered, and adding a shorter record.

#include <cstddef>
#include <cstdint>

#include "platform/store/Driver.h"

namespace rt {

// Makes the driver known under the name "DOS" (rt::RawDriver).
void RegisterDosDriver();

// The size in bytes of the file open in `table`; -1 when it is not open with this driver.
std::int64_t RawFileSize(Table& table);
// How many bytes the last read put at the start of the buffer (the record length, or fewer for
// the last record of the file); the rest of the buffer is zeroed. 0 before any read.
std::size_t RawBytesRead(const Table& table);
// Appends the first `length` bytes of the buffer (at most the record length) as one record.
int AddRaw(Table& table, std::size_t length);

}  // namespace rt
