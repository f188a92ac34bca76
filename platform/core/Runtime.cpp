/*
 * Holds one process-wide atomic flag: starting sets it, stopping clears it, a query reads it.
 */
#include "platform/core/Runtime.h"

#include <atomic>

namespace rt {

namespace {
std::atomic<bool> started{false};
}

bool StartRuntime() {
  started.store(true);
  return true;
}

void StopRuntime() { started.store(false); }

bool RuntimeStarted() { return started.load(); }

}  // namespace rt
