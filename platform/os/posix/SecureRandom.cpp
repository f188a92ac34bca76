/*
 * Fills a buffer from the kernel's random generator, looping because getrandom may return fewer
 * bytes than asked. SimulateRandomFailure sets a process-wide switch that makes later requests
 * fail before they touch the buffer.
 */
#include "platform/os/SecureRandom.h"

#include <atomic>

#include <sys/random.h>

#include <cerrno>

namespace rt::os {

namespace {
std::atomic<bool> refuse{false};
}  // namespace

void SimulateRandomFailure(bool fail) { refuse.store(fail); }

bool SecureRandomBytes(void* buffer, std::size_t size) {
  if (refuse.load()) return false;
  auto* p = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    ssize_t got = getrandom(p, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace rt::os
