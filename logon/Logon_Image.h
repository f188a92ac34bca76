#pragma once
// Logon:Image: the master password entered by clicking cells of a grid laid over the picture of
// the image theme of GM:RECORD ("Enter Master Password"), modal on its caller's thread. Each cell
// stands for one character of the theme's cell map. Returns the characters clicked (254 at most),
// or "**Cancelled**" when the window was closed in any way but OK, the theme is missing or its
// picture cannot be shown. A prompt that is not blank becomes the title and keeps the dialog
// from closing by itself when the clicks spell the master password. `theme` shows another theme
// than the one of GM:RECORD (a new master password entered on a newly chosen theme).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Secret.h"

rt::SecretString Logon_Image(std::string_view prompt, std::optional<std::int32_t> theme = std::nullopt);

// The text under the picture for an entry of `characters` characters: "Password:  ", one "*" per
// character (64 at most), " (", the count, ")".
std::string ImageEntryText(std::size_t characters);
