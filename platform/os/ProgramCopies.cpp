#include "platform/os/ProgramCopies.h"

#include <atomic>
#include <cstdint>

#include "platform/core/Text.h"

namespace rt::os {

namespace {
std::atomic<ProgramCopies*> installed{nullptr};

// FNV-1a, 64 bits: the name only has to tell users and files apart, not keep anything secret.
std::uint64_t Hash(std::string_view text, std::uint64_t h) {
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}
}  // namespace

ProgramCopies& CurrentProgramCopies() {
  ProgramCopies* c = installed.load();
  return c ? *c : SystemProgramCopies();
}

void UseProgramCopies(ProgramCopies* copies) { installed.store(copies); }

std::string ProgramCopyName(std::string_view user, std::string_view dataFileIdentity) {
  std::uint64_t h = Hash(Upper(user), 0xCBF29CE484222325ull);
  h = Hash("\n", h);
  h = Hash(dataFileIdentity, h);
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string name = "Local\\Orvalis.";
  for (int shift = 60; shift >= 0; shift -= 4) name += digits[(h >> shift) & 0xF];
  return name;
}

}  // namespace rt::os
