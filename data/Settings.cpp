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

std::string Read(const char* entry, const char* fallback) {
  std::lock_guard lock(settingsMutex);
  auto& file = SettingsFile();
  if (!file) file = std::make_unique<rt::IniFile>("Orvalis.INI");
  std::string value = file->GetText(Section, entry, fallback);
  // A blank value would leave the files without owner, so unencrypted: it counts as not set.
  return value.find_first_not_of(' ') == std::string::npos ? std::string(fallback) : value;
}

}  // namespace

void UseSettingsFile(const std::string& path) {
  std::lock_guard lock(settingsMutex);
  SettingsFile() = std::make_unique<rt::IniFile>(path);
}

std::string DataFileOwnerKeySetting() {
  rt::String<40> key(Read("DataFileOwnerKey", DefaultDataFileOwnerKey));
  return std::string(key.Raw());
}

std::string WordListPassword() { return Read("WordListPassword", DefaultWordListPassword); }
