#pragma once
// The data-file repair without its windows: the tables that the repair window lists, and the five
// actions on one of them. The window (utilities/Repair.cpp) tags rows and runs an action on each
// tagged table in turn.
//
//   for (const RepairRow& row : RepairTables()) ... row.description ...
//   RunRepairAction(RepairAction::Build, "OVPAS", [](int percent) { ... the progress bar ... });
//
// Every action works on a handle of its own on the table (its file declaration, the owner
// password for the encrypted ones), closed when the action ends; the program's table objects and
// their record buffers are left alone. The actions show their own messages.

#include <functional>
#include <string>
#include <vector>

enum class RepairAction { Build, Pack, Release, Fix, Info };

// "Build", "Pack", "Release", "Fix", "Info".
const char* RepairActionName(RepairAction action);

// One row of the repair window's list.
struct RepairRow {
  std::string tag;          // "1" when tagged, blank when not (2 characters)
  int icon = 0;             // the tag icon: 1 tagged, 0 not
  std::string description;  // "Passwords" (40 characters)
  std::string label;        // "OVPAS" (255 characters)
  std::string encrypted;    // "1" for the tables with an owner password
  std::string file;         // the file that holds the table: "Orvalis.TPS", "ExPas.BAS"
  std::string result;       // what the last action did to it ("Packed"), blank before any
};

// The program's tables as the repair window lists them, sorted by description; rows with the
// same description keep the order of their labels (the export file first).
std::vector<RepairRow> RepairTables();

// The share of the work done, 0 to 100, as an action goes.
using RepairProgress = std::function<void(int percent)>;

// How an action on one table ended.
enum class RepairOutcome {
  Done,     // built, packed, released, opened; for Fix: the repair program was started
  NoFile,   // the table's file does not exist: passed over
  Failed,   // it could not be done (a message has said why, except for Info)
  NotDone,  // refused or declined: Fix on an encrypted table, or the user said No
};

// What a row of the list shows after an action: "Keys built", "Packed", "Released", "Repair
// started", "Opened"; "No file", "Failed", "Not done".
std::string RepairResultText(RepairAction action, RepairOutcome outcome);

// The file name of the file that holds a label's table as the next action finds it ("" for an
// unknown label).
std::string RepairFileOf(const std::string& label);

// Runs an action on the table of a label:
// - Build: opens it for itself, rebuilds every key (reporting the share of records read, then of
//   keys built); Pack: opens it so and packs it; Release: opens it so and reads every record,
//   releasing each that a handle of this program holds. A table whose file does not exist is
//   passed over; one that cannot be opened shows "File Access Error".
// - Fix: refuses an encrypted table; asks before working on a table inside a multi-table file;
//   writes the example file of its structure and starts the outside repair program beside this
//   program on it, without waiting.
// - Info: opens it for reading and closes it again; nothing is reported.
// The tables of the data file that the frame keeps open while it runs cannot be had alone: for
// them an open that others exclude falls back to one shared with the other openers (every
// action commits as one transaction, so the frame's reads see the table before or after it).
RepairOutcome RunRepairAction(RepairAction action, const std::string& label, const RepairProgress& progress = {});

// Tests: hears each action as it starts on a table (null: nobody).
void ObserveRepairActions(std::function<void(RepairAction action, const std::string& label)> observer);

// The outside repair program's file name, looked for in the program's folder.
inline constexpr const char* RepairProgramName = "tpsfix.exe";
