/*
 * Fills a buffer from the system's random generator, or refuses every request while
 * SimulateRandomFailure is switched on.
 */
#include "platform/os/SecureRandom.h"

#include <atomic>

#include <windows.h>
#include <bcrypt.h>

namespace rt::os {

namespace {
std::atomic<bool> refuse{false};
}  // namespace

void SimulateRandomFailure(bool fail) { refuse.store(fail); }

bool SecureRandomBytes(void* buffer, std::size_t size) {
  if (refuse.load()) return false;
  auto* p = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    ULONG chunk = size > 0x10000000 ? 0x10000000 : static_cast<ULONG>(size);
    // An earlier chunk may already be filled, so after false the buffer must not be used.
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, p, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
    p += chunk;
    size -= chunk;
  }
  return true;
}

}  // namespace rt::os
