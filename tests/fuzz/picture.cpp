// Typed texts read under pictures and patterns, and pictures applied to values: whatever the
// bytes, nothing may crash, read out of bounds or loop for long.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Picture.h"
#include "platform/core/Wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line is the picture or pattern, the rest the text.
  const std::size_t eol = input.find('\n');
  const std::string_view picture = input.substr(0, eol);
  const std::string_view text = eol == std::string_view::npos ? std::string_view{} : input.substr(eol + 1);

  rt::Deformat(text, picture);
  rt::Format(rt::Value(text), picture);
  rt::Format(rt::Value(-1234.5678), picture);
  rt::DeformatDate(text, picture);
  rt::DeformatTime(text);
  rt::FormatDate(static_cast<int>(size) * 997 + 4, picture);
  rt::FormatTime(static_cast<int>(size) * 12345, picture);
  rt::WildMatch(text, picture, size % 2 == 0);
  return 0;
}
