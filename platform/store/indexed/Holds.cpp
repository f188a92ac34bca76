/*
 * Maps each file and lock byte to the handle holding it, so that the holder's Remove or a reader's
 * Revoke, whichever comes first, unlocks the byte and erases the entry.
 */
#include "platform/store/indexed/Holds.h"

#include <map>
#include <mutex>
#include <utility>

namespace rt::store::holds {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::pair<const void*, std::uint64_t>, os::File*> held;
};

// Never destroyed: handles may give their holds up while the process ends.
Registry& TheRegistry() {
  static auto* registry = new Registry;
  return *registry;
}

}  // namespace

void Add(const void* file, std::uint64_t byte, os::File* lock) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.mutex);
  r.held[{file, byte}] = lock;
}

void Remove(const void* file, std::uint64_t byte, os::File* lock) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.mutex);
  auto it = r.held.find({file, byte});
  // After a Revoke another handle may have added its own entry for this byte; comparing handles
  // keeps that newer hold.
  if (it == r.held.end() || it->second != lock) return;  // released by a reader meanwhile
  r.held.erase(it);
  lock->Unlock(byte, 1);
}

bool Revoke(const void* file, std::uint64_t byte) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.mutex);
  auto it = r.held.find({file, byte});
  if (it == r.held.end()) return false;
  // Unlocks before erasing, since the erase invalidates the iterator that names the handle.
  it->second->Unlock(byte, 1);
  r.held.erase(it);
  return true;
}

}  // namespace rt::store::holds
