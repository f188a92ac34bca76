/*
 * Picks the installed protection or the system's through one atomic pointer.
 */
#include "platform/os/DataProtection.h"

#include <atomic>

namespace rt::os {

namespace {
std::atomic<DataProtection*> installed{nullptr};
}  // namespace

DataProtection& CurrentDataProtection() {
  // Loaded once, so the check and the use see the same pointer.
  DataProtection* p = installed.load();
  return p ? *p : SystemDataProtection();
}

void UseDataProtection(DataProtection* protection) { installed.store(protection); }

}  // namespace rt::os
