#include "platform/Runtime.h"

#include <atomic>

#include "platform/store/basic/BasicDriver.h"
#include "platform/store/dos/DosDriver.h"

namespace rt {

namespace {
std::atomic<bool> started{false};
}

bool StartRuntime() {
  // The drivers of plain files: comma-separated text and raw bytes.
  RegisterBasicDriver();
  RegisterDosDriver();
  started.store(true);
  return true;
}

void StopRuntime() { started.store(false); }

bool RuntimeStarted() { return started.load(); }

}  // namespace rt
