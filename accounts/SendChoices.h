#pragma once
// What the account form and the new-account wizard offer for building an account's send text:
// the three lists of their "&Append" (a key with its modifier) and "A&ppend" (a value of the
// account) buttons, and the tokens those buttons add. The tokens are the key sender's own
// ("[ENTER]", "[CtrlAlt-DELETE]", "[PASSWORD]"), expanded when the account is sent.

#include <string>
#include <string_view>

// The modifier list starts with an empty row: a key without a modifier.
inline constexpr const char* SendModifiers = "|Ctrl|Alt|Shift|CtrlAlt|CtrlShift|AltShift";
inline constexpr const char* SendKeys =
    "a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t|u|v|w|x|y|z|BS|DELETE|DOWN|END|ENTER|ESC|F1|F2|F3|F4|F5|F6|F7|F8|F9|"
    "F10|F11|F12|HOME|INSERT|LEFT|PGDN|PGUP|PLUS|PRINT|RIGHT|SLASH|SPACE|TAB|UP";
inline constexpr const char* SendValues = "NAME|PASSWORD|URL|CATEGORY|DESCRIPTION|CUSTOM1|CUSTOM2|CUSTOM3|NOTES";

// "[CtrlAlt-DELETE]" with a modifier, "[ENTER]" without one.
inline std::string KeyToken(std::string_view modifier, std::string_view key) {
  std::string token(1, '[');
  if (!modifier.empty()) {
    token += modifier;
    token += '-';
  }
  token += key;
  token += ']';
  return token;
}

// "[PASSWORD]".
inline std::string ValueToken(std::string_view value) {
  std::string token(1, '[');
  token += value;
  token += ']';
  return token;
}
