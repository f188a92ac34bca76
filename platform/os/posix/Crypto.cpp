/*
 * Derives keys, hashes, authenticates, wipes memory and runs AES-256-GCM through OpenSSL,
 * reporting failure as false or a null pointer. The hashing functions keep nothing between calls.
 * The cipher object sets its key once in two contexts, one to seal and one to open, and each call
 * then loads a new nonce. Calls change those contexts, so two Seal calls on one object must not
 * overlap, nor two Open calls.
 */
#include "platform/os/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

namespace rt::os {

bool DerivePbkdf2Sha256(std::string_view password, const unsigned char* salt, std::size_t saltSize,
                        std::uint32_t iterations, unsigned char* out, std::size_t outSize) {
  // OpenSSL takes the count as an int: 2147483647 still passes, while 2147483648 would turn
  // negative in the cast below.
  if (iterations == 0 || iterations > 0x7FFFFFFF) return false;
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltSize),
                           static_cast<int>(iterations), EVP_sha256(), static_cast<int>(outSize), out) == 1;
}

bool Sha256(const void* data, std::size_t size, unsigned char out[32]) {
  return SHA256(static_cast<const unsigned char*>(data), size, out) != nullptr;
}

bool HmacSha256(const void* key, std::size_t keySize, const void* data, std::size_t size, unsigned char out[32]) {
  unsigned int len = 0;
  // Gives OpenSSL a valid address when the key or message is empty and its pointer perhaps null;
  // with length 0 the byte is not read.
  static const unsigned char none = 0;
  return HMAC(EVP_sha256(), keySize ? key : &none, static_cast<int>(keySize),
              size ? static_cast<const unsigned char*>(data) : &none, size, out, &len) != nullptr &&
         len == 32;
}

void Wipe(void* data, std::size_t size) { OPENSSL_cleanse(data, size); }

namespace {

class OpenSslGcm final : public AesGcm {
 public:
  explicit OpenSslGcm(const AesKey& key) : key_(key) {
    enc_ = EVP_CIPHER_CTX_new();
    dec_ = EVP_CIPHER_CTX_new();
    // Stops at the first failure, so neither init is handed a null context.
    ok_ = enc_ && dec_ && EVP_EncryptInit_ex(enc_, EVP_aes_256_gcm(), nullptr, key_.data(), nullptr) == 1 &&
          EVP_DecryptInit_ex(dec_, EVP_aes_256_gcm(), nullptr, key_.data(), nullptr) == 1;
  }
  ~OpenSslGcm() override {
    EVP_CIPHER_CTX_free(enc_);
    EVP_CIPHER_CTX_free(dec_);
    Wipe(key_.data(), key_.size());
  }
  bool ok() const { return ok_; }

  bool Seal(const unsigned char nonce[GcmNonceSize], const void* aad, std::size_t aadSize, const void* in, void* out,
            std::size_t size, unsigned char tag[GcmTagSize]) override {
    int len = 0;
    // Null cipher and key keep what the constructor set. A nonce must not repeat under one key, or
    // GCM loses its protection.
    if (EVP_EncryptInit_ex(enc_, nullptr, nullptr, nullptr, nonce) != 1) return false;
    // A null output marks these bytes as authenticated but not encrypted; GCM needs them before
    // the data.
    if (aadSize && EVP_EncryptUpdate(enc_, nullptr, &len, static_cast<const unsigned char*>(aad), static_cast<int>(aadSize)) != 1)
      return false;
    if (size && EVP_EncryptUpdate(enc_, static_cast<unsigned char*>(out), &len, static_cast<const unsigned char*>(in),
                                  static_cast<int>(size)) != 1)
      return false;
    unsigned char tail[16];
    if (EVP_EncryptFinal_ex(enc_, tail, &len) != 1) return false;
    return EVP_CIPHER_CTX_ctrl(enc_, EVP_CTRL_GCM_GET_TAG, GcmTagSize, tag) == 1;
  }

  bool Open(const unsigned char nonce[GcmNonceSize], const void* aad, std::size_t aadSize, const void* in, void* out,
            std::size_t size, const unsigned char tag[GcmTagSize]) override {
    int len = 0;
    if (EVP_DecryptInit_ex(dec_, nullptr, nullptr, nullptr, nonce) != 1) return false;
    if (aadSize && EVP_DecryptUpdate(dec_, nullptr, &len, static_cast<const unsigned char*>(aad), static_cast<int>(aadSize)) != 1)
      return false;
    if (size && EVP_DecryptUpdate(dec_, static_cast<unsigned char*>(out), &len, static_cast<const unsigned char*>(in),
                                  static_cast<int>(size)) != 1)
      return false;
    unsigned char expected[GcmTagSize];
    std::copy(tag, tag + GcmTagSize, expected);
    if (EVP_CIPHER_CTX_ctrl(dec_, EVP_CTRL_GCM_SET_TAG, GcmTagSize, expected) != 1) return false;
    unsigned char tail[16];
    // The tag is compared only here, after out has been filled: on false those bytes are
    // unauthenticated and must be discarded.
    return EVP_DecryptFinal_ex(dec_, tail, &len) == 1;
  }

 private:
  AesKey key_;
  EVP_CIPHER_CTX* enc_ = nullptr;
  EVP_CIPHER_CTX* dec_ = nullptr;
  bool ok_ = false;
};

}  // namespace

std::unique_ptr<AesGcm> AesGcm::Make(const AesKey& key) {
  auto gcm = std::make_unique<OpenSslGcm>(key);
  // Returning null destroys the half-built object, whose destructor copes because freeing a null
  // context does nothing.
  if (!gcm->ok()) return nullptr;
  return gcm;
}

}  // namespace rt::os
