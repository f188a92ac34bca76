#pragma once
// The folder of the running program, where the files that ship beside it lie (a repair tool, the
// help file). Paths are UTF-8 and end with the folder separator.

#include <string>
#include <string_view>

namespace rt::os {

// The folder of the program's executable; "" when the system does not say.
std::string ProgramFolder();
// Tests: another folder in its place ("" goes back to the real one).
void UseProgramFolder(std::string_view folder);

}  // namespace rt::os
