// Finding the files that a killed writer left beside the file it was replacing: the names
// SiblingTempName (File.h) and ReplaceFileContents (SafeFile.h) give.
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "platform/os/File.h"
#include "platform/os/SafeFile.h"

namespace rt::os {

namespace {

bool Digits(std::string_view text, bool hex) {
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The middle of "<base>.<middle>.tmp", when a name has that form.
bool Middle(std::string_view name, std::string_view base, std::string_view& middle) {
  constexpr std::string_view Ending = ".tmp";
  if (name.size() <= base.size() + 1 + Ending.size() || name.substr(0, base.size()) != base ||
      name[base.size()] != '.' || name.substr(name.size() - Ending.size()) != Ending)
    return false;
  middle = name.substr(base.size() + 1, name.size() - base.size() - 1 - Ending.size());
  return true;
}

std::filesystem::path FromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The files beside `path` whose names `leftover` takes, as paths in the folder as `path` names it.
std::vector<std::string> FilesBeside(const std::string& path,
                                     const std::function<bool(std::string_view name, std::string_view base)>& leftover) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::vector<std::string> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(FromUtf8(folder.empty() ? std::string(".") : folder), ec), end;
       !ec && it != end; it.increment(ec)) {
    // Our names are plain ASCII; other names are never converted (that could fail).
    std::string name;
    const std::filesystem::path file = it->path().filename();
    for (auto c : file.native()) {
      const auto code = static_cast<unsigned long>(static_cast<std::make_unsigned_t<decltype(c)>>(c));
      name += code > 0 && code < 128 ? static_cast<char>(code) : '\0';
    }
    std::error_code kind;
    if (leftover(name, base) && it->is_regular_file(kind)) found.push_back(folder + name);
  }
  return found;
}

}  // namespace

std::vector<std::string> SiblingTempFiles(const std::string& path) {
  // "<base>.<16 hex digits>.tmp"
  return FilesBeside(path, [](std::string_view name, std::string_view base) {
    std::string_view middle;
    return Middle(name, base, middle) && middle.size() == 16 && Digits(middle, true);
  });
}

std::vector<std::string> ReplacementsLeftBeside(const std::string& path) {
  // "<base>.<process>-<count>.tmp"
  return FilesBeside(path, [](std::string_view name, std::string_view base) {
    std::string_view middle;
    if (!Middle(name, base, middle)) return false;
    const std::size_t dash = middle.find('-');
    return dash != std::string_view::npos && Digits(middle.substr(0, dash), false) &&
           Digits(middle.substr(dash + 1), false);
  });
}

}  // namespace rt::os
