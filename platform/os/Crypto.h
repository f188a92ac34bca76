#pragma once
// Cryptography from the operating system: CNG (bcrypt.dll) in the Windows builds, OpenSSL's
// libcrypto natively. Both pass the same published test vectors (tests/unit/store).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace rt::os {

using AesKey = std::array<unsigned char, 32>;
constexpr std::size_t GcmNonceSize = 12;
constexpr std::size_t GcmTagSize = 16;

// PBKDF2-HMAC-SHA256 with a 32-byte result. False when the system refuses.
bool DerivePbkdf2Sha256(std::string_view password, const unsigned char* salt, std::size_t saltSize,
                        std::uint32_t iterations, unsigned char* out, std::size_t outSize);

// SHA-256 of some bytes.
bool Sha256(const void* data, std::size_t size, unsigned char out[32]);

// HMAC-SHA256 of some bytes under a key.
bool HmacSha256(const void* key, std::size_t keySize, const void* data, std::size_t size, unsigned char out[32]);

// HKDF-SHA256 (RFC 5869), one extract and one expand step, for up to 32 bytes: a key from key
// material that is random already and needs no stretching.
bool HkdfSha256(std::string_view secret, const unsigned char* salt, std::size_t saltSize, std::string_view info,
                unsigned char* out, std::size_t outSize);

// AES-256-GCM with one key, set up once and used for many messages. Not for use by two threads
// at once: each thread keeps its own (see GcmPool in the store).
class AesGcm {
 public:
  // Null when the system cannot set up the key.
  static std::unique_ptr<AesGcm> Make(const AesKey& key);
  virtual ~AesGcm() = default;

  // Encrypts `size` bytes from `in` to `out` (which may be the same buffer) and writes the tag;
  // `aad` is authenticated too. With size 0 it only authenticates the AAD (GMAC).
  virtual bool Seal(const unsigned char nonce[GcmNonceSize], const void* aad, std::size_t aadSize,
                    const void* in, void* out, std::size_t size, unsigned char tag[GcmTagSize]) = 0;
  // Decrypts and checks the tag; false when the tag does not match (out is then undefined).
  virtual bool Open(const unsigned char nonce[GcmNonceSize], const void* aad, std::size_t aadSize,
                    const void* in, void* out, std::size_t size, const unsigned char tag[GcmTagSize]) = 0;
};

// Overwrites secrets so that the compiler cannot drop the write.
void Wipe(void* data, std::size_t size);

}  // namespace rt::os
