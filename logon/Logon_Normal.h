#pragma once
// Logon:Normal: the typed entry of the master password ("Enter Master Password"), modal on its
// caller's thread. Returns what was typed (128 characters at most), or "**Cancelled**" when the
// window was closed in any way but OK. A prompt that is not blank becomes the window's title.

#include <string>
#include <string_view>

#include "platform/core/Secret.h"

rt::SecretString Logon_Normal(std::string_view prompt);
