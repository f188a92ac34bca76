/*
 * Turns a secret into a text of four parts joined by '$' and later checks a secret against such a
 * text. HashSecret draws a salt, derives the hash and writes both in hex; SecretMatchesHash takes
 * the text apart with Parse, derives again with the salt and count found there, and compares the
 * results. Both go through Derive, so trailing blanks are cut the same way on making and on
 * checking. SameSecretText compares two plain texts without hashing.
 */
#include "data/SecretHash.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/os/Crypto.h"
#include "platform/os/SecureRandom.h"
#include "platform/store/Table.h"

namespace {

// Both sizes are part of the kept form: Parse accepts exactly 32 and 64 hex digits, so changing
// either makes it reject hashes already stored.
constexpr std::size_t SaltSize = 16;
constexpr std::size_t HashSize = 32;

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += Digits[bytes[i] >> 4];
    out += Digits[bytes[i] & 15];
  }
  return out;
}

bool FromHex(std::string_view text, unsigned char* out, std::size_t size) {
  if (text.size() != size * 2) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < size; ++i) {
    int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

// A kept hash taken apart.
struct Parsed {
  std::uint32_t iterations = 0;
  std::array<unsigned char, SaltSize> salt{};
  std::array<unsigned char, HashSize> hash{};
};

// On false, out may be partly filled, so callers use it only after true.
bool Parse(std::string_view kept, std::string_view scheme, std::uint32_t maxIterations, Parsed& out) {
  kept = rt::Clip(kept);
  std::string_view parts[4];
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t end = kept.find('$', start);
    // A fourth '$' would start a fifth part; returning here keeps the write below inside parts.
    if (count == 4) return false;
    parts[count++] = kept.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (count != 4 || parts[0] != scheme) return false;
  const std::string_view digits = parts[1];
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out.iterations);
  // from_chars stops at the first non-digit, so "12x" leaves end short and is refused; a count too
  // big for 32 bits sets ec. The upper limit bounds the work that a kept text can demand of
  // Derive.
  if (ec != std::errc() || end != digits.data() + digits.size() || out.iterations == 0 ||
      out.iterations > maxIterations)
    return false;
  return FromHex(parts[2], out.salt.data(), out.salt.size()) && FromHex(parts[3], out.hash.data(), out.hash.size());
}

bool Derive(std::string_view secret, const unsigned char* salt, std::uint32_t iterations, unsigned char* out) {
  return rt::os::DerivePbkdf2Sha256(rt::Clip(secret), salt, SaltSize, iterations, out, HashSize);
}

}  // namespace

std::string HashSecret(std::string_view scheme, std::string_view secret) {
  std::array<unsigned char, SaltSize> salt{};
  std::array<unsigned char, HashSize> hash{};
  const std::uint32_t iterations = rt::KeyDerivationIterations();
  if (!rt::os::SecureRandomBytes(salt.data(), salt.size())) {
    rt::SetDriverError(0, "No random numbers from the system");
    return {};
  }
  if (!Derive(secret, salt.data(), iterations, hash.data())) {
    rt::SetDriverError(0, "The system refused the key derivation");
    return {};
  }
  std::string kept = std::string(scheme) + "$" + std::to_string(iterations) + "$" + Hex(salt.data(), salt.size()) +
                     "$" + Hex(hash.data(), hash.size());
  rt::os::Wipe(hash.data(), hash.size());
  return kept;
}

bool IsSecretHash(std::string_view kept, std::string_view scheme, std::uint32_t maxIterations) {
  Parsed parsed;
  return Parse(kept, scheme, maxIterations, parsed);
}

bool SecretMatchesHash(std::string_view kept, std::string_view scheme, std::string_view secret,
                       std::uint32_t maxIterations) {
  Parsed parsed;
  if (!Parse(kept, scheme, maxIterations, parsed)) return false;
  std::array<unsigned char, HashSize> got{};
  if (!Derive(secret, parsed.salt.data(), parsed.iterations, got.data())) return false;
  unsigned char difference = 0;
  // Differing bits are gathered with OR: 0x5a against 0x5b leaves 1, which later equal bytes
  // cannot clear.
  for (std::size_t i = 0; i < HashSize; ++i) difference |= static_cast<unsigned char>(parsed.hash[i] ^ got[i]);
  rt::os::Wipe(got.data(), got.size());
  return difference == 0;
}

bool SameSecretText(std::string_view a, std::string_view b) {
  a = rt::Clip(a);
  b = rt::Clip(b);
  // Every byte of the longer text is looked at, whatever the shorter one holds.
  const std::size_t length = std::max(a.size(), b.size());
  // The lengths count on their own because the shorter text reads as zeros past its end: otherwise
  // "ab" would equal "ab" followed by a zero byte.
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    difference |= static_cast<unsigned char>(x ^ y);
  }
  return difference == 0;
}
