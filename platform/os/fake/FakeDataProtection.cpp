/*
 * Seals secrets with AES-GCM under a random key per user name, so that a blob opens only for the
 * user and the purpose it was made with. Protect and Unprotect both fetch the current user's key
 * through KeyOf, under one mutex that also guards the user, the refusal flag and the call count.
 */
#include "platform/os/fake/FakeDataProtection.h"

#include <cstring>

#include "platform/os/SecureRandom.h"

namespace rt::os {

namespace {
constexpr char Magic[8] = {'F', 'a', 'k', 'e', 'D', 'P', 'A', '1'};
// A blob is the magic, the nonce and the tag, then the ciphertext, which is as long as the secret.
constexpr std::size_t Head = sizeof Magic + GcmNonceSize + GcmTagSize;
}  // namespace

FakeDataProtection::~FakeDataProtection() {
  for (auto& [user, key] : keys_) Wipe(key.data(), key.size());
}

// Needs mutex_ held. When no random bytes come, nothing is stored, so a later call tries again.
bool FakeDataProtection::KeyOf(const std::string& user, AesKey& key) {
  auto it = keys_.find(user);
  if (it == keys_.end()) {
    AesKey fresh;
    if (!SecureRandomBytes(fresh.data(), fresh.size())) return false;
    it = keys_.emplace(user, fresh).first;
  }
  key = it->second;
  return true;
}

bool FakeDataProtection::Protect(std::string_view secret, std::string_view purpose, std::string& blob) {
  std::lock_guard lock(mutex_);
  // Refused and failed calls count too.
  ++calls_;
  AesKey key;
  if (refuse_ || !KeyOf(user_, key)) return false;
  auto gcm = AesGcm::Make(key);
  // This wipes the local copy; the key itself stays in keys_ until the destructor.
  Wipe(key.data(), key.size());
  std::string out(Head + secret.size(), '\0');
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  std::memcpy(p, Magic, sizeof Magic);
  // The nonce must be in place before Seal uses it. The purpose is authenticated but not stored,
  // so Unprotect has to be given the same one. On failure `blob` keeps its old value.
  if (!gcm || !SecureRandomBytes(p + sizeof Magic, GcmNonceSize) ||
      !gcm->Seal(p + sizeof Magic, purpose.data(), purpose.size(), secret.data(), p + Head, secret.size(),
                 p + sizeof Magic + GcmNonceSize))
    return false;
  blob = std::move(out);
  return true;
}

bool FakeDataProtection::Unprotect(std::string_view blob, std::string_view purpose, std::string& secret) {
  std::lock_guard lock(mutex_);
  ++calls_;
  AesKey key;
  // The size is checked before the magic is read and before Head is subtracted below. A user not
  // seen before gets a fresh key here, under which another user's blob does not open.
  if (refuse_ || blob.size() < Head || std::memcmp(blob.data(), Magic, sizeof Magic) != 0 || !KeyOf(user_, key))
    return false;
  auto gcm = AesGcm::Make(key);
  Wipe(key.data(), key.size());
  const auto* p = reinterpret_cast<const unsigned char*>(blob.data());
  std::string out(blob.size() - Head, '\0');
  if (!gcm || !gcm->Open(p + sizeof Magic, purpose.data(), purpose.size(), p + Head, out.data(), out.size(),
                         p + sizeof Magic + GcmNonceSize)) {
    // Bytes decrypted before the tag proved wrong must not stay in memory.
    Wipe(out.data(), out.size());
    return false;
  }
  secret = std::move(out);
  return true;
}

void FakeDataProtection::SetUser(std::string user) {
  std::lock_guard lock(mutex_);
  user_ = std::move(user);
}

void FakeDataProtection::Refuse(bool refuse) {
  std::lock_guard lock(mutex_);
  refuse_ = refuse;
}

int FakeDataProtection::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace rt::os
