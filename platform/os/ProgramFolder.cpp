/*
 * Gives the folder a test has set, or else the system's; a mutex guards the override, as the two
 * functions may run on different threads.
 */
#include "platform/os/ProgramFolder.h"

#include <mutex>

namespace rt::os {

std::string SystemProgramFolder();  // posix/ or win32/

namespace {
std::mutex overrideMutex;
std::string overrideFolder;
}  // namespace

std::string ProgramFolder() {
  {
    std::lock_guard lock(overrideMutex);
    if (!overrideFolder.empty()) return overrideFolder;
  }
  return SystemProgramFolder();
}

void UseProgramFolder(std::string_view folder) {
  std::lock_guard lock(overrideMutex);
  overrideFolder = std::string(folder);
  // "/opt/a" becomes "/opt/a/"; an empty text stays empty, which means no override.
  if (!overrideFolder.empty() && overrideFolder.back() != '/' && overrideFolder.back() != '\\')
    overrideFolder += '/';
}

}  // namespace rt::os
