#pragma once
// The user's date and time formats, as patterns of the Windows kind ("M/d/yyyy", "dd.MM.yyyy",
// "h:mm tt"): read from the user's locale on Windows, fixed natively so that tests are stable.

#include <string>

namespace rt::os {

std::string ShortDatePattern();
std::string ShortTimePattern();

}  // namespace rt::os
