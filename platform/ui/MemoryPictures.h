#pragma once
// Pictures that live in the process's memory under a name, for pictures that must never reach
// the disk (the print preview's page images show account data). Every control that shows a
// picture by name, and ReadImageSize, finds them as they find files; they go when removed or when
// the process ends, however it ends.
//
// A memory picture's name begins with MemoryPictureMark, which no Windows file name can hold, so
// it is never taken for a file nor a file for it. The bytes are kept packed (page images are
// mostly white) and handed out whole.

#include <memory>
#include <string>
#include <string_view>

namespace rt {

inline constexpr std::string_view MemoryPictureMark = "<memory>";

inline bool IsMemoryPicture(std::string_view name) { return name.substr(0, MemoryPictureMark.size()) == MemoryPictureMark; }

// Keeps (or replaces) the picture's bytes (a picture file's, such as a BMP) under the name.
void PutMemoryPicture(std::string_view name, std::string_view bytes);
// The bytes under the name; null when there are none.
std::shared_ptr<const std::string> FindMemoryPicture(std::string_view name);
void RemoveMemoryPicture(std::string_view name);
// How many are kept (for tests).
std::size_t MemoryPictureCount();

}  // namespace rt
