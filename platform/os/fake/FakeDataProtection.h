#pragma once
// A data protection service for tests, in every build, and the native build's stand-in (the
// native build has no such service and ships nothing). Not protection: its keys live in this
// object's memory, one per user name, drawn when the user is first seen, and die with it.
//
// A test switches users (SetUser) to play a second Windows account or a restored profile, whose
// blobs of the first user do not open, and can make the service refuse (Refuse).

#include <map>
#include <mutex>
#include <string>

#include "platform/os/Crypto.h"
#include "platform/os/DataProtection.h"

namespace rt::os {

class FakeDataProtection final : public DataProtection {
 public:
  FakeDataProtection() = default;
  ~FakeDataProtection() override;

  bool Protect(std::string_view secret, std::string_view purpose, std::string& blob) override;
  bool Unprotect(std::string_view blob, std::string_view purpose, std::string& secret) override;

  // The user whose keys seal and open blobs from now on ("user" at first).
  void SetUser(std::string user);
  // While set, every call fails as when the system refuses.
  void Refuse(bool refuse);
  int Calls() const;

 private:
  bool KeyOf(const std::string& user, AesKey& key);

  mutable std::mutex mutex_;
  std::string user_ = "user";
  std::map<std::string, AesKey> keys_;
  bool refuse_ = false;
  int calls_ = 0;
};

}  // namespace rt::os
