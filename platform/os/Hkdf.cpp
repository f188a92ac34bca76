/*
 * Derives up to 32 bytes from a secret with HKDF over SHA-256: one HMAC keyed with the salt
 * extracts a key, a second one keyed with that expands it over `info`.
 */
#include <cstring>
#include <string>

#include "platform/os/Crypto.h"

namespace rt::os {

bool HkdfSha256(std::string_view secret, const unsigned char* salt, std::size_t saltSize, std::string_view info,
                unsigned char* out, std::size_t outSize) {
  if (outSize > 32) return false;
  unsigned char prk[32], t[32];
  std::string message(info);
  // The number of the output block, which HKDF appends to `info`; a single block gives all of the
  // 32 bytes allowed.
  message += '\x01';
  bool ok = HmacSha256(salt, saltSize, secret.data(), secret.size(), prk) &&
            HmacSha256(prk, sizeof prk, message.data(), message.size(), t);
  if (ok) std::memcpy(out, t, outSize);
  Wipe(prk, sizeof prk);
  Wipe(t, sizeof t);
  return ok;
}

}  // namespace rt::os
