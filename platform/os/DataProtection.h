#pragma once
// Secrets kept for the signed-in user by the operating system: on Windows the data protection
// API (CryptProtectData / CryptUnprotectData, crypt32), which seals bytes under keys of the
// user's profile, so that a blob read by another user, on another machine or after the profile
// was lost, does not open. The program keeps its installation's data-file key this way.
//
// Natively there is no such service: the native build's DataProtection is a stand-in for tests
// only (fake/FakeDataProtection.h), never protection.

#include <string>
#include <string_view>

namespace rt::os {

class DataProtection {
 public:
  virtual ~DataProtection() = default;
  // Seals `secret` for the current user; `purpose` binds the blob to one use (the same text must
  // be given to open it). False when the system refuses.
  virtual bool Protect(std::string_view secret, std::string_view purpose, std::string& blob) = 0;
  // Opens a blob sealed by Protect. False when it was sealed for another user or machine, for
  // another purpose, or is damaged.
  virtual bool Unprotect(std::string_view blob, std::string_view purpose, std::string& secret) = 0;
};

// The system's (Windows), the native stand-in, or the one a test installed.
DataProtection& CurrentDataProtection();
// Tests: puts another in place (null: back to the system's). The object must outlive its use.
void UseDataProtection(DataProtection* protection);
// The system's own.
DataProtection& SystemDataProtection();

}  // namespace rt::os
