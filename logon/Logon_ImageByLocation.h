#pragma once
// Logon:ImageByLocation: the master password entered as a row of clicks at chosen places on the
// picture of the image theme of GM:RECORD ("Enter Master Password"), modal on its caller's thread.
// Each click adds its two-character position code (logon/PositionCode.h); a click within the
// tolerance of the place that `storedPassword` expects for it takes the stored pair. Returns the
// codes clicked (254 characters at most), or "**Cancelled**" when the window was closed in any way
// but OK, the theme is missing or its picture cannot be shown. A prompt that is not blank becomes
// the title and keeps the dialog from closing by itself when the clicks give the master password.
// `theme` shows another theme than the one of GM:RECORD (a new master password entered on a newly
// chosen theme).
//
// ".\DEBUG.INI", section "Debug", key "Mouse" from 1 to 255 shows the mouse's coordinates and,
// with hints on and a prompt beginning with "R", a red box where the stored password expects each
// click.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Secret.h"

rt::SecretString Logon_ImageByLocation(std::string_view storedPassword, std::string_view prompt,
                                       std::optional<std::int32_t> theme = std::nullopt);
