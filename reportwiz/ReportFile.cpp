#include "reportwiz/ReportFile.h"

#include <mutex>
#include <string_view>

#include "platform/core/Fields.h"
#include "reportwiz/Dorvik.h"

namespace {
std::mutex nameMutex;
rt::String<1024> fileName("RWReport");
}  // namespace

extern "C" void REPWIZINIT(const char* name) {
  std::lock_guard lock(nameMutex);
  fileName = "RWReport";
  if (name && !rt::IsBlank(name)) fileName = std::string_view(name);
}

std::string ReportFileName() {
  std::lock_guard lock(nameMutex);
  return fileName.Clip();
}
