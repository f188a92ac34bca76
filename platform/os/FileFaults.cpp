/*
 * Lets tests make chosen file writes get lost and chosen reads come back damaged. Two process-wide
 * counters, set by the Simulate functions, decide call by call which ones are hit.
 */
#include "platform/os/FileFaults.h"

#include <atomic>

#include "platform/os/File.h"

namespace rt::os {

namespace {

// A fault left to come: after `toPass` more calls, the next `toHit` are hit.
struct Fault {
  std::atomic<int> toPass{-1};
  std::atomic<int> toHit{0};

  // With Set(2, 1) the first two calls return false, the third true and later ones false. While
  // nothing is left to hit, no passes are used up.
  bool Hits() {
    if (toHit.load() <= 0) return false;
    int pass = toPass.load();
    while (pass > 0) {
      if (toPass.compare_exchange_weak(pass, pass - 1)) return false;
    }
    // Threads that get here together may take the count below zero; only those that took a
    // positive count are hit.
    return toHit.fetch_sub(1) > 0;
  }
  void Set(int pass, int hit) {
    // Stored first, so that a fault that was idle starts counting with the new pass count.
    toPass.store(pass);
    toHit.store(hit);
  }
};

Fault lostWrites;
Fault damagedReads;

}  // namespace

namespace faults {

bool WriteLost() { return lostWrites.Hits(); }

void DamageRead(void* data, std::size_t size) {
  // An empty read has no byte to damage and does not use up the count.
  if (size == 0 || !damagedReads.Hits()) return;
  auto* p = static_cast<unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = static_cast<unsigned char>(~p[i]);
}

}  // namespace faults

void SimulateLostWrites(int pass, int drop) { lostWrites.Set(pass, drop); }

void SimulateDamagedReads(int pass, int damage) { damagedReads.Set(pass, damage); }

}  // namespace rt::os
