/*
 * Reads and writes single entries of one INI file through a shared rt::IniFile object, made at
 * first use or put in place by UseSettingsFile. One mutex guards both that object and the calls on
 * it. The public functions either take the lock themselves or leave it to Read, never both, since
 * std::mutex cannot be locked twice by the same thread.
 */
#include "data/Settings.h"

#include <memory>
#include <mutex>

#include "platform/core/Fields.h"
#include "platform/core/IniFile.h"

namespace {

constexpr const char* Section = "Installation";
constexpr const char* AsideSection = "Files Written Aside";

std::mutex settingsMutex;
std::unique_ptr<rt::IniFile>& SettingsFile() {
  static std::unique_ptr<rt::IniFile> file;
  return file;
}

// Takes no lock itself: the caller must already hold settingsMutex, or two threads could both
// create the object.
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
  // Tested before the conversion, because an empty value put into the 40-character string would
  // come back as 40 blanks instead of "".
  if (value.empty()) return {};
  rt::String<40> key(value);
  return std::string(key.Raw());
}

std::string ProtectedOwnerKeyText() { return Read("ProtectedOwnerKey"); }

bool SetProtectedOwnerKeyText(std::string_view hex) {
  std::lock_guard lock(settingsMutex);
  return File().SetText(Section, "ProtectedOwnerKey", hex);
}

std::string PackPendingFile() { return Read("PackPending"); }

bool SetPackPendingFile(std::string_view path) {
  std::lock_guard lock(settingsMutex);
  // An empty path removes the entry instead of storing a blank value.
  return path.empty() ? File().DeleteEntry(Section, "PackPending") : File().SetText(Section, "PackPending", path);
}

std::string WordListPassword() {
  const std::string value = Read("WordListPassword");
  return value.empty() ? std::string(DefaultWordListPassword) : value;
}

std::vector<FileAside> FilesAside() {
  std::lock_guard lock(settingsMutex);
  std::vector<FileAside> out;
  for (const std::string& name : File().Entries(AsideSection)) {
    std::string path = File().GetText(AsideSection, name);
    if (!path.empty()) out.push_back({name, std::move(path)});
  }
  return out;
}

bool AddFileAside(std::string_view name, std::string_view path) {
  std::lock_guard lock(settingsMutex);
  return File().SetText(AsideSection, name, path);
}

bool DeleteFileAside(std::string_view name) {
  std::lock_guard lock(settingsMutex);
  return File().DeleteEntry(AsideSection, name);
}
