#include "platform/core/Random.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/os/SecureRandom.h"

namespace rt {

struct ScriptedRandom::State {
  std::deque<int> values;
  State* previous = nullptr;
};

namespace {

std::mutex scriptMutex;
ScriptedRandom::State* currentScript = nullptr;  // guarded by scriptMutex

std::uint32_t SecureWord() {
  std::uint32_t w = 0;
  if (!rt::os::SecureRandomBytes(&w, sizeof w)) {
    std::fputs("The operating system refused random numbers.\n", stderr);
    std::abort();
  }
  return w;
}

}  // namespace

int Random(int lo, int hi) {
  if (lo > hi) std::swap(lo, hi);
  {
    std::lock_guard lock(scriptMutex);
    if (currentScript && !currentScript->values.empty()) {
      const int v = currentScript->values.front();
      currentScript->values.pop_front();
      return v < lo ? lo : (v > hi ? hi : v);
    }
  }
  // range = hi - lo + 1, from 1 to 2^32. Words at or above the largest multiple of range that
  // fits in 2^32 are drawn again, so every result is equally likely.
  const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
  const std::uint64_t words = std::uint64_t{1} << 32;
  const std::uint64_t limit = words - words % range;
  std::uint64_t w;
  do {
    w = SecureWord();
  } while (w >= limit);
  return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(w % range));
}

ScriptedRandom::ScriptedRandom(std::initializer_list<int> values) : state_(new State) {
  state_->values.assign(values.begin(), values.end());
  std::lock_guard lock(scriptMutex);
  state_->previous = currentScript;
  currentScript = state_;
}

ScriptedRandom::~ScriptedRandom() {
  {
    std::lock_guard lock(scriptMutex);
    // Scripts end in the reverse order of their start; unlink this one wherever it stands.
    for (State** p = &currentScript; *p; p = &(*p)->previous) {
      if (*p == state_) {
        *p = state_->previous;
        break;
      }
    }
  }
  delete state_;
}

int ScriptedRandom::Remaining() const {
  std::lock_guard lock(scriptMutex);
  return static_cast<int>(state_->values.size());
}

}  // namespace rt
