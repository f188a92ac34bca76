/*
 * Lists the temporary files left beside a file by walking its folder and keeping the regular files
 * whose names have the form base, 16 hex digits, ".tmp". A folder that cannot be read gives an
 * empty list, not an error.
 */
#include <filesystem>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "platform/os/File.h"

namespace rt::os {

namespace {

// "<base>.<16 hex digits>.tmp", as SiblingTempName makes them.
bool SiblingOf(std::string_view name, std::string_view base) {
  constexpr std::size_t Digits = 16;
  constexpr std::string_view Ending = ".tmp";
  // The exact length comes first, so the later cuts and the index stay in range: for "a.ini" it is
  // 5 + 1 + 16 + 4 = 26.
  if (name.size() != base.size() + 1 + Digits + Ending.size() || name.substr(0, base.size()) != base ||
      name[base.size()] != '.' || name.substr(name.size() - Ending.size()) != Ending)
    return false;
  // Capital hex digits do not count.
  for (char c : name.substr(base.size() + 1, Digits))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::filesystem::path FromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

std::vector<std::string> SiblingTempFiles(const std::string& path) {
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
      // The '\0' put for any other character keeps such a name from matching a plain ASCII base.
      name += code > 0 && code < 128 ? static_cast<char>(code) : '\0';
    }
    std::error_code kind;
    // The result keeps the folder as `path` spells it. When the file's kind cannot be read, the
    // file is left out.
    if (SiblingOf(name, base) && it->is_regular_file(kind)) found.push_back(folder + name);
  }
  return found;
}

}  // namespace rt::os
