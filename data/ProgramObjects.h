#pragma once
// The objects that every thread shares from start-up to shut-down (the error reporter, the INI
// store), and SaveWindowPosition, which every window calls as it closes. The program's start-up
// initialises them and its shut-down releases them.

#include <string_view>

#include "platform/classlib/ErrorReporter.h"
#include "platform/classlib/IniStore.h"

namespace rt {
class Window;
}

// The one error reporter, with the standard messages; initialised before any table opens and
// released last.
extern rt::ErrorReporter GlobalErrorReporter;
// The one INI store, on "Orvalis.INI".
extern rt::IniStore GlobalIniStore;

// Stores a window's position and size under the procedure's section of the store when the
// window is neither hidden nor iconized, and only when X and Y are both at least 0 or the
// window is maximised.
void SaveWindowPosition(rt::IniStore& store, const rt::Window& window, std::string_view procedure);
// The rule alone.
bool KeepsWindowPosition(bool hidden, bool iconized, bool maximized, int x, int y);
