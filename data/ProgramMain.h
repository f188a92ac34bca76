#pragma once
// The body of the program: start-up, the frame, shut-down. Also the objects that every thread
// shares from start-up to shut-down, and SaveWindowPosition.

#include <functional>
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

// Start-up in its order, then the frame (Main) until it returns, then shut-down in its order.
// Called once by the process's entry point, on thread 1. A second copy started by the same user
// on the same data file ("Orvalis.TPS" of the working folder) calls the running copy's frame
// forward and returns at once, having started nothing.
void ProgramMain();

// Registers the tables that the upgrade kit converts when their stored layout is older, with
// their layout versions (the export files are not among them). ProgramMain does it once per
// process.
void RegisterTablesWithUpgradeKit();

// Stores a window's position and size under the procedure's section of the store when the
// window is neither hidden nor iconized, and only when X and Y are both at least 0 or the
// window is maximised.
void SaveWindowPosition(rt::IniStore& store, const rt::Window& window, std::string_view procedure);
// The rule alone.
bool KeepsWindowPosition(bool hidden, bool iconized, bool maximized, int x, int y);

// For tests: the procedure that ProgramMain runs in place of Main (null: Main), and an observer
// that hears the name of each step of start-up and shut-down as it is taken.
void UseFrameProcedure(void (*frame)());
void ObserveProgramSteps(std::function<void(std::string_view step)> observer);
