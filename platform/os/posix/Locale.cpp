/*
 * Returns fixed month-first date and twelve-hour time patterns, whatever the system's locale.
 */
#include "platform/os/Locale.h"

namespace rt::os {

std::string ShortDatePattern() { return "M/d/yyyy"; }
std::string ShortTimePattern() { return "h:mm tt"; }

}  // namespace rt::os
