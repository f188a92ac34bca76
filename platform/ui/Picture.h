#pragma once
// Display pictures of the controls: how a bound value is shown and how typed text is read back,
// through the core's picture engine (platform/core/Picture.h), with what controls add: texts show
// without the blanks that pad their fields, and typed text is read back as the field's type.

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
