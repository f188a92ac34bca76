/*
 * Chooses between an installed desktop and the system's by an atomic pointer, null meaning the
 * system's.
 */
#include "platform/os/Desktop.h"

#include <atomic>

namespace rt::os {

namespace {
std::atomic<Desktop*> installed{nullptr};
}  // namespace

Desktop& CurrentDesktop() {
  Desktop* d = installed.load();
  return d ? *d : SystemDesktop();
}

void UseDesktop(Desktop* desktop) { installed.store(desktop); }

}  // namespace rt::os
