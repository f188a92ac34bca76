/*
 * Gives threads their keys and keeps a registry of every live PerThread object, which each joins
 * on construction and leaves on destruction. When a thread ends, its key is passed to all of them.
 */
#include "platform/core/Threads.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace rt {

namespace {
thread_local int threadNumber = 0;
thread_local int foreignKey = 0;
std::atomic<int> nextForeignKey{-1};

// Never destroyed: PerThread objects with static storage may outlive any order of destruction.
std::mutex& RegistryMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<PerThreadBase*>& Registry() {
  static auto* all = new std::vector<PerThreadBase*>;
  return *all;
}
}  // namespace

int ThisThread() { return threadNumber; }
void AdoptThreadNumber(int number) { threadNumber = number; }

int ThreadKey() {
  if (threadNumber != 0) return threadNumber;
  // Counts down from -1, so these keys never meet a runtime number.
  if (foreignKey == 0) foreignKey = nextForeignKey.fetch_sub(1);
  return foreignKey;
}

PerThreadBase::PerThreadBase() {
  std::lock_guard lock(RegistryMutex());
  Registry().push_back(this);
}

PerThreadBase::~PerThreadBase() {
  std::lock_guard lock(RegistryMutex());
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void DiscardThreadData(int threadKey) {
  std::vector<PerThreadBase*> all;
  {
    // Copied so that Discard, which may run destructors, is called without the registry lock.
    std::lock_guard lock(RegistryMutex());
    all = Registry();
  }
  for (auto* p : all) p->Discard(threadKey);
}

}  // namespace rt
