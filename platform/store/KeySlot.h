#pragma once
// Key slots: a small place in the header of an indexed store file that is read and written
// without the file's owner. A program whose file key is kept elsewhere (by the operating system
// for one user) keeps there a copy of it wrapped under a secret the user knows, so that the file
// can still be opened where that other place is gone. The store keeps the bytes and says nothing
// about them: what they hold, and how it is protected, is the caller's.
//
// Two slots, each with a sequence number and a checksum: a write goes into the slot that does not
// hold the newest bytes, so a write cut short (a kill, a power loss) leaves the newest bytes
// before it readable, and the write before that stays readable too until KeepNewestKeySlot. Slot
// writes are synced at once; they take a lock of their own, never the store's writer lock, and
// never touch what the store's commits write.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// The most bytes one slot holds.
inline constexpr std::size_t KeySlotCapacity = 466;

// `name` names the file as a table declaration does ("Orvalis\!Passwords", "Orvalis", "x.TPS").
// Results: 0, or FileNotFound, InvalidFile (not a store file), BadName, FileLocked (another
// writer of the slots did not finish within two seconds), DriverError.

// The slots' bytes, newest first: none, one, or two (the newest and the one written before it).
int ReadKeySlots(std::string_view name, std::vector<std::string>& newestFirst);
// Writes `bytes` (at most KeySlotCapacity, else BadName) as the newest; the slot that held the
// newest keeps it as the one before.
int WriteKeySlot(std::string_view name, std::string_view bytes);
// Empties the slot of the bytes written before the newest, so only the newest is left.
int KeepNewestKeySlot(std::string_view name);

}  // namespace rt
