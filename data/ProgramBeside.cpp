/*
 * Ties outside programs to the program's own folder: BesideProgram makes the full path, and
 * StartProgramBeside checks it, runs it and turns either failure into a message.
 */
#include "data/ProgramBeside.h"

#include "platform/os/File.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/Dialogs.h"

std::string BesideProgram(std::string_view file) {
  const std::string folder = rt::os::ProgramFolder();
  // No separator is added here, so the folder text must already end in one.
  return folder.empty() ? std::string() : folder + std::string(file);
}

bool StartProgramBeside(std::string_view file, std::string_view arguments, std::string_view what,
                        std::string_view caption) {
  const std::string program = BesideProgram(file);
  if (program.empty() || !rt::os::FileExists(program)) {
    rt::Message(std::string(what) + " " + std::string(file) + " was not found beside this program.",
                std::string(caption), rt::MessageIcon::Exclamation);
    return false;
  }
  // The quotes keep a path with blanks together as one word; the arguments stay outside them and
  // split as the caller wrote them.
  if (!rt::RunProgram("\"" + program + "\" " + std::string(arguments))) {
    rt::Message(std::string(what) + " " + program + " could not be started.", std::string(caption),
                rt::MessageIcon::Exclamation);
    return false;
  }
  return true;
}
