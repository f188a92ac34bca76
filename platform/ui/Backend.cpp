/*
 * Keeps one process-wide backend pointer, atomic so threads can read it during an install; null
 * selects the headless backend.
 */
#include "platform/ui/Backend.h"

#include <atomic>

#include "platform/ui/headless/HeadlessBackend.h"

namespace rt {

namespace {
std::atomic<Backend*> installed{nullptr};
}

Backend& CurrentBackend() {
  Backend* b = installed.load();
  return b ? *b : Headless();
}

void UseBackend(Backend* backend) { installed.store(backend); }

}  // namespace rt
