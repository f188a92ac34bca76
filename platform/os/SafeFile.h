#pragma once
// Whole-file reading and crash-safe replacing, for small files that are rewritten as a whole
// (the INI store). Paths are UTF-8. Failures leave the runtime's error code (Errors.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt::os {

enum class ReadResult { Read, Missing, Failed };

// Missing: neither the file nor its folder exists (nothing is created).
ReadResult ReadWholeFile(const std::string& path, std::string& bytes);

// Writes the bytes to a new file in the same folder, forces them to the disk and renames the new
// file over `path`: whatever happens, `path` holds either its old or its new contents in full.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// The new files that ReplaceFileContents had not yet renamed over `path` when its process was
// killed: "<path>.<process>-<count>.tmp" beside it. (A copy that is being written is open for its
// writer alone on Windows and is not listed there.)
std::vector<std::string> ReplacementsLeftBeside(const std::string& path);

// Size and last-write time, to notice that another program changed the file.
struct FileStamp {
  bool exists = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the system's own units
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp StampOf(const std::string& path);

}  // namespace rt::os
