/*
 * Provides AES-GCM, PBKDF2, SHA-256 and HMAC-SHA-256 through Windows CNG. The first call that
 * needs an algorithm opens all three provider handles, which stay open for the life of the
 * process. A handle that could not be opened stays null, and the functions that depend on it then
 * report failure each time, with no second attempt. AesGcm::Make builds a key object on the shared
 * AES provider and hands it out only if the key was generated.
 */
#include "platform/os/Crypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <vector>

namespace rt::os {

namespace {

// The algorithm providers are opened once per process and shared (CNG allows that across
// threads); a key object belongs to one AesGcm.
struct Providers {
  BCRYPT_ALG_HANDLE aes = nullptr;
  BCRYPT_ALG_HANDLE hmac = nullptr;
  BCRYPT_ALG_HANDLE sha = nullptr;
  // Each provider is opened on its own, so losing one leaves the others usable.
  Providers() {
    if (BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&aes, BCRYPT_AES_ALGORITHM, nullptr, 0))) {
      if (!BCRYPT_SUCCESS(BCryptSetProperty(aes, BCRYPT_CHAINING_MODE, (PUCHAR)BCRYPT_CHAIN_MODE_GCM,
                                            sizeof(BCRYPT_CHAIN_MODE_GCM), 0))) {
        // Keys take their chaining mode from the provider, so one that refuses GCM is closed and
        // treated as missing.
        BCryptCloseAlgorithmProvider(aes, 0);
        aes = nullptr;
      }
    } else {
      aes = nullptr;
    }
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&hmac, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG)))
      hmac = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&sha, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) sha = nullptr;
  }
};

Providers& Algorithms() {
  // C++ makes threads that arrive during the first call wait until the constructor has finished,
  // so no caller sees half-opened handles.
  static Providers providers;
  return providers;
}

class CngGcm final : public AesGcm {
 public:
  // A constructor cannot return failure, so the outcome is kept in ok_ for Make to check. Passing
  // no key object buffer leaves its memory to CNG, which frees it in BCryptDestroyKey.
  explicit CngGcm(const AesKey& key) {
    BCRYPT_ALG_HANDLE aes = Algorithms().aes;
    if (!aes) return;
    ok_ = BCRYPT_SUCCESS(BCryptGenerateSymmetricKey(aes, &key_, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                                    static_cast<ULONG>(key.size()), 0));
  }
  ~CngGcm() override {
    if (ok_) BCryptDestroyKey(key_);
  }
  bool ok() const { return ok_; }

  // The caller must never use a nonce twice with the same key, since GCM then loses both secrecy
  // and authenticity; nothing here checks for it. The output is exactly as long as the input, and
  // the tag is delivered separately and must be kept for Open.
  bool Seal(const unsigned char nonce[GcmNonceSize], const void* aad, std::size_t aadSize, const void* in, void* out,
            std::size_t size, unsigned char tag[GcmTagSize]) override {
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
    BCRYPT_INIT_AUTH_MODE_INFO(info);
    info.pbNonce = const_cast<PUCHAR>(nonce);
    info.cbNonce = GcmNonceSize;
    info.pbAuthData = static_cast<PUCHAR>(const_cast<void*>(aad));
    info.cbAuthData = static_cast<ULONG>(aadSize);
    info.pbTag = tag;
    info.cbTag = GcmTagSize;
    ULONG done = 0;
    unsigned char dummy = 0;
    PUCHAR input = size ? static_cast<PUCHAR>(const_cast<void*>(in)) : &dummy;
    PUCHAR output = size ? static_cast<PUCHAR>(out) : nullptr;
    return BCRYPT_SUCCESS(BCryptEncrypt(key_, size ? input : nullptr, static_cast<ULONG>(size), &info, nullptr, 0,
                                        output, static_cast<ULONG>(size), &done, 0));
  }

  // Succeeds only with the nonce, aad and tag that belong to this ciphertext under this key. When
  // it returns false, the contents of out must not be used.
  bool Open(const unsigned char nonce[GcmNonceSize], const void* aad, std::size_t aadSize, const void* in, void* out,
            std::size_t size, const unsigned char tag[GcmTagSize]) override {
    if (size == 0) {
      // Some CNG implementations do not check the tag when there is nothing to decrypt: compute
      // the expected tag and compare it ourselves.
      unsigned char expected[GcmTagSize];
      // Sealing no data gives the tag over the nonce and aad alone, which is what a genuine empty
      // message carries.
      if (!Seal(nonce, aad, aadSize, nullptr, nullptr, 0, expected)) return false;
      unsigned char diff = 0;
      // Gathers the differences of all bytes instead of stopping at the first, so the time taken
      // does not tell how many matched. 0x41 against 0x43 leaves 0x02 in diff, and no later byte
      // can clear it.
      for (std::size_t i = 0; i < GcmTagSize; ++i) diff |= static_cast<unsigned char>(expected[i] ^ tag[i]);
      return diff == 0;
    }
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
    BCRYPT_INIT_AUTH_MODE_INFO(info);
    info.pbNonce = const_cast<PUCHAR>(nonce);
    info.cbNonce = GcmNonceSize;
    info.pbAuthData = static_cast<PUCHAR>(const_cast<void*>(aad));
    info.cbAuthData = static_cast<ULONG>(aadSize);
    // Decryption only reads the tag; the cast is there because the structure has one non-const
    // field for both directions.
    info.pbTag = const_cast<PUCHAR>(tag);
    info.cbTag = GcmTagSize;
    ULONG done = 0;
    return BCRYPT_SUCCESS(BCryptDecrypt(key_, size ? static_cast<PUCHAR>(const_cast<void*>(in)) : nullptr,
                                        static_cast<ULONG>(size), &info, nullptr, 0,
                                        size ? static_cast<PUCHAR>(out) : nullptr, static_cast<ULONG>(size), &done, 0));
  }

 private:
  BCRYPT_KEY_HANDLE key_ = nullptr;
  bool ok_ = false;
};

}  // namespace

std::unique_ptr<AesGcm> AesGcm::Make(const AesKey& key) {
  auto gcm = std::make_unique<CngGcm>(key);
  if (!gcm->ok()) return nullptr;
  return gcm;
}

// PBKDF2 uses the password as an HMAC key in each iteration, which is why this takes the HMAC
// provider and not the plain hash one.
bool DerivePbkdf2Sha256(std::string_view password, const unsigned char* salt, std::size_t saltSize,
                        std::uint32_t iterations, unsigned char* out, std::size_t outSize) {
  BCRYPT_ALG_HANDLE hmac = Algorithms().hmac;
  if (!hmac || iterations == 0) return false;
  // An empty view may have a null data pointer, so an empty password is passed as a real address
  // with length 0.
  unsigned char empty = 0;
  return BCRYPT_SUCCESS(BCryptDeriveKeyPBKDF2(
      hmac, password.empty() ? &empty : reinterpret_cast<PUCHAR>(const_cast<char*>(password.data())),
      static_cast<ULONG>(password.size()), const_cast<PUCHAR>(salt), static_cast<ULONG>(saltSize), iterations, out,
      static_cast<ULONG>(outSize), 0));
}

bool Sha256(const void* data, std::size_t size, unsigned char out[32]) {
  BCRYPT_ALG_HANDLE sha = Algorithms().sha;
  if (!sha) return false;
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!BCRYPT_SUCCESS(BCryptCreateHash(sha, &hash, nullptr, 0, nullptr, 0, 0))) return false;
  bool ok = BCRYPT_SUCCESS(BCryptHashData(hash, static_cast<PUCHAR>(const_cast<void*>(data)), static_cast<ULONG>(size), 0)) &&
            BCRYPT_SUCCESS(BCryptFinishHash(hash, out, 32, 0));
  // Reached on success and failure alike, so the hash object is not leaked when one of the steps
  // above fails.
  BCryptDestroyHash(hash);
  return ok;
}

// The provider was opened with the HMAC flag, and that is what makes BCryptCreateHash accept a
// key.
bool HmacSha256(const void* key, std::size_t keySize, const void* data, std::size_t size, unsigned char out[32]) {
  BCRYPT_ALG_HANDLE hmac = Algorithms().hmac;
  if (!hmac) return false;
  // Gives CNG a real address when the key or the data is empty; with length 0 its value is not
  // read.
  unsigned char none = 0;
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!BCRYPT_SUCCESS(BCryptCreateHash(hmac, &hash, nullptr, 0,
                                       keySize ? static_cast<PUCHAR>(const_cast<void*>(key)) : &none,
                                       static_cast<ULONG>(keySize), 0)))
    return false;
  bool ok = BCRYPT_SUCCESS(BCryptHashData(hash, size ? static_cast<PUCHAR>(const_cast<void*>(data)) : &none,
                                          static_cast<ULONG>(size), 0)) &&
            BCRYPT_SUCCESS(BCryptFinishHash(hash, out, 32, 0));
  BCryptDestroyHash(hash);
  return ok;
}

// A plain memset on memory that is not read again may be optimised away; SecureZeroMemory is not.
void Wipe(void* data, std::size_t size) { SecureZeroMemory(data, size); }

}  // namespace rt::os
