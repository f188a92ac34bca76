#include "data/Settings.h"

#include <memory>
#include <mutex>

#include "platform/core/Fields.h"
#include "platform/core/IniFile.h"

namespace {

constexpr const char* Section = "Installation";

std::mutex settingsMutex;
std::unique_ptr<rt::IniFile>& SettingsFile() {
  static std::unique_ptr<rt::IniFile> file;
  return file;
}

rt::IniFile& File() {
  auto& file = SettingsFile();
  if (!file) file = std::make_unique<rt::IniFile>("Orvalis.INI");
  return *file;
}

// The entry's value; a blank one counts as none, "".
std::string Read(const char* entry) {
  std::lock_guard lock(settingsMutex);
  std::string value = File().GetText(Section, entry);
  return value.find_first_not_of(' ') == std::string::npos ? std::string() : value;
}

}  // namespace

void UseSettingsFile(const std::string& path) {
  std::lock_guard lock(settingsMutex);
  SettingsFile() = std::make_unique<rt::IniFile>(path);
}

std::string AdministratorOwnerKey() {
  const std::string value = Read("DataFileOwnerKey");
  if (value.empty()) return {};
  rt::String<40> key(value);
  return std::string(key.Raw());
}

std::string ProtectedOwnerKeyText() { return Read("ProtectedOwnerKey"); }

bool SetProtectedOwnerKeyText(std::string_view hex) {
  std::lock_guard lock(settingsMutex);
  return File().SetText(Section, "ProtectedOwnerKey", hex);
}

std::string WordListPassword() {
  const std::string value = Read("WordListPassword");
  return value.empty() ? std::string(DefaultWordListPassword) : value;
}
