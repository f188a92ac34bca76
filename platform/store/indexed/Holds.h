#pragma once
// The record holds that handles of this process keep, known to the whole process.
//
// A hold is a lock on one byte of the file's lock region (HoldByte) taken by the holding handle
// on its own file handle; the operating system ends it with the handle or the process. Within
// the process a hold can also outlive its use: a window that is still open somewhere keeps a
// record held. A reader that recovers held records (the "RECOVER=1" command) releases such a
// hold through this registry: it unlocks the byte on the holder's file handle and forgets the
// entry, and the holder's own release later finds its entry gone and leaves the byte alone.
// Holds of other processes cannot be released: they end with their holder.
//
// Every call takes one lock of the process, so that a holder never closes its file handle while
// a reader unlocks a byte on it.

#include <cstdint>

#include "platform/os/File.h"

namespace rt::store::holds {

// Records that `lock` (the holder's file handle) now holds `byte` of the file `file`.
void Add(const void* file, std::uint64_t byte, os::File* lock);
// The holder gives its hold up: unlocks the byte on `lock` unless a reader released it already.
void Remove(const void* file, std::uint64_t byte, os::File* lock);
// Releases the hold that a handle of this process keeps on `byte` of `file` (the holder keeps
// its handle); false when no handle of this process holds it.
bool Revoke(const void* file, std::uint64_t byte);

}  // namespace rt::store::holds
