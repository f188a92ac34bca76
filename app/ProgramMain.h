#pragma once
// The body of the program: start-up, the frame, shut-down.

#include <functional>
#include <string_view>

#include "data/ProgramObjects.h"

// Start-up in its order, then the frame (Main) until it returns, then shut-down in its order.
// Called once by the process's entry point, on thread 1. A second copy started by the same user
// on the same data file ("Orvalis.TPS" of the working folder) calls the running copy's frame
// forward and returns at once, having started nothing.
void ProgramMain();

// Registers the tables that the upgrade kit converts when their stored layout is older, with
// their layout versions (the export files are not among them). ProgramMain does it once per
// process.
void RegisterTablesWithUpgradeKit();

// For tests: the procedure that ProgramMain runs in place of Main (null: Main), and an observer
// that hears the name of each step of start-up and shut-down as it is taken.
void UseFrameProcedure(void (*frame)());
void ObserveProgramSteps(std::function<void(std::string_view step)> observer);
