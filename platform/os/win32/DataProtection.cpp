// The data protection API of Windows: blobs sealed for the signed-in user.
#include "platform/os/DataProtection.h"

#include <windows.h>

#include <wincrypt.h>

#include "platform/os/Crypto.h"

namespace rt::os {

namespace {

DATA_BLOB BlobOf(std::string_view bytes) {
  DATA_BLOB b;
  b.cbData = static_cast<DWORD>(bytes.size());
  b.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  return b;
}

class WindowsDataProtection final : public DataProtection {
 public:
  bool Protect(std::string_view secret, std::string_view purpose, std::string& blob) override {
    DATA_BLOB in = BlobOf(secret), entropy = BlobOf(purpose), out{};
    // UI forbidden: a program that starts at log-on never stops to ask the user anything here.
    if (!CryptProtectData(&in, nullptr, purpose.empty() ? nullptr : &entropy, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out))
      return false;
    blob.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return true;
  }

  bool Unprotect(std::string_view blob, std::string_view purpose, std::string& secret) override {
    DATA_BLOB in = BlobOf(blob), entropy = BlobOf(purpose), out{};
    if (!CryptUnprotectData(&in, nullptr, purpose.empty() ? nullptr : &entropy, nullptr, nullptr,
                            CRYPTPROTECT_UI_FORBIDDEN, &out))
      return false;
    secret.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    Wipe(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
  }
};

}  // namespace

DataProtection& SystemDataProtection() {
  static WindowsDataProtection protection;
  return protection;
}

}  // namespace rt::os
