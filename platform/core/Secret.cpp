#include "platform/core/Secret.h"

#include <algorithm>
#include <mutex>

namespace rt {

namespace {
// Never destroyed: parts of the program may add their routines from static objects of their own.
std::mutex& WipesMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<void (*)()>& Wipes() {
  static auto* all = new std::vector<void (*)()>;
  return *all;
}
}  // namespace

void AddSecretWipe(void (*wipe)()) {
  std::lock_guard lock(WipesMutex());
  auto& all = Wipes();
  if (wipe && std::find(all.begin(), all.end(), wipe) == all.end()) all.push_back(wipe);
}

void WipeKeptSecrets() {
  std::vector<void (*)()> all;
  {
    std::lock_guard lock(WipesMutex());
    all = Wipes();
  }
  for (auto* wipe : all) wipe();
}

}  // namespace rt
