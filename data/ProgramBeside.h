#pragma once
// Outside programs that ship beside this one (the repair program, the backup program) are
// started by their full path in the program's folder, never looked for in the current folder or
// along the search path, where a planted program of the same name could be found first.
//
//   StartProgramBeside("QelBack.EXE", "Orvalis.TPS", "The backup program", "Backup / Restore");

#include <string>
#include <string_view>

// The full path of a file beside the program; "" when the program's folder is not known.
std::string BesideProgram(std::string_view file);

// Starts `file` from the program's folder with the arguments, without waiting. When it is not
// there, or cannot be started, a message under `caption` says so, naming it by `what`; false then.
bool StartProgramBeside(std::string_view file, std::string_view arguments, std::string_view what,
                        std::string_view caption);
