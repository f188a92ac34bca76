#pragma once
// Display pictures of the controls: how a bound value is shown ("@s30", "@n_3b", "@d17", "@t3",
// "@p<<# daysp") and how typed text is read back. This is the window runtime's own small picture
// engine; where the core's picture formatting covers a picture, the two must agree.

#include <string>
#include <string_view>

#include "platform/core/Fields.h"
#include "platform/core/Value.h"

namespace rt {

// The text a value shows through a picture; an empty picture shows the value's text.
std::string FormatPicture(const Value& v, std::string_view picture);
// The value of a text typed into a control with a picture, for a field of the given type.
Value DeformatPicture(std::string_view text, std::string_view picture, FieldType type);
// True for pictures of numbers and dates ("@n...", "@d...", "@t...", "@p..."), letter case ignored.
bool IsNumericPicture(std::string_view picture);

}  // namespace rt
