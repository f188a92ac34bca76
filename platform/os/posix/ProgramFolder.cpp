/*
 * Finds the running executable's folder through /proc/self/exe and keeps the trailing slash:
 * /opt/app/run gives /opt/app/, and a failed read gives an empty string.
 */
#include "platform/os/ProgramFolder.h"

#include <unistd.h>

#include <string>

namespace rt::os {

std::string SystemProgramFolder() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(n));
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace rt::os
