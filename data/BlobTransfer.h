#pragma once
// Moving the bytes of a file on disk into a BLOB of a table's record and back, through the raw
// byte file ByteFile in blocks of 65535 bytes. Neither routine shows a message: the caller
// reports failures. One transfer runs at a time in the process.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/classlib/TableAccess.h"

// Reads the whole file (name cut at 255 bytes) into BLOB `blob` (from 1) of the calling thread's
// record of `table`, which must be open. Returns the number of bytes stored, or 0 when nothing
// was stored: a missing or unreadable file (never created by the attempt), or an empty one.
std::int32_t FileToBlob(rt::TableFile& table, int blob, std::string_view fileName);

// Writes BLOB `blob` of the calling thread's record of `table` to the file (name cut at 255
// bytes). The bytes go to a new file beside it, which replaces the named file only once all of
// them are written, so a failure leaves an existing file as it was. Returns 1 when the file was
// written (an empty BLOB gives an empty file), else 0.
std::uint8_t BlobToFile(rt::TableFile& table, int blob, std::string_view fileName);

// The size of ByteFile's blocks.
inline constexpr std::size_t ByteBlockSize = 65535;

// The blocks the last transfer moved through ByteFile, in order, by their sizes in bytes: the
// blocks FileToBlob read, or the blocks BlobToFile wrote. A file of N bytes takes N / 65535
// blocks, rounded up, the last one holding what is left.
std::vector<std::size_t> LastTransferBlocks();
