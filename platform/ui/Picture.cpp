#include "platform/ui/Picture.h"

#include <cctype>

#include "platform/core/Picture.h"
#include "platform/core/Text.h"

namespace rt {

namespace {

// The picture's letter, without regard to case and to its optional "@".
char KindOf(std::string_view picture) {
  if (!picture.empty() && picture[0] == '@') picture.remove_prefix(1);
  return picture.empty() ? 0 : static_cast<char>(std::tolower(static_cast<unsigned char>(picture[0])));
}

}  // namespace

bool IsNumericPicture(std::string_view picture) {
  const char k = KindOf(picture);
  return k == 'n' || k == 'd' || k == 't' || k == 'p';
}

std::string FormatPicture(const Value& v, std::string_view picture) {
  // A text shows without the blanks that pad its field, so the caret stands after what is seen.
  const char k = KindOf(picture);
  if (picture.empty() || k == 's') return std::string(Clip(picture.empty() ? v.ToText() : Format(v, picture)));
  return Format(v, picture);
}

Value DeformatPicture(std::string_view text, std::string_view picture, FieldType type) {
  Value v = picture.empty() ? Value(std::string(text)) : Deformat(text, picture);
  switch (type) {
    case FieldType::String:
    case FieldType::CString:
    case FieldType::Group: return Value(v.ToText());
    case FieldType::Real: return Value(v.ToReal());
    default: return v.IsText() ? Value(v.ToInteger()) : v;
  }
}

}  // namespace rt
