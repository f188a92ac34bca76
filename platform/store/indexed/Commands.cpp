/*
 * Matches a command against each switch name in turn and sets the flag of the one that fits; a
 * command with another name or value changes nothing.
 */
#include "platform/store/indexed/Commands.h"

namespace rt::store {

namespace {

// "NAME=ON", "NAME=1": on; "NAME=OFF", "NAME=0": off.
bool Switch(std::string_view command, std::string_view name, bool& value) {
  // At least one character must follow the equals sign, so "RECOVER=" is refused.
  if (command.size() <= name.size() + 1 || command.substr(0, name.size()) != name || command[name.size()] != '=')
    return false;
  std::string_view v = command.substr(name.size() + 1);
  if (v == "ON" || v == "1") {
    value = true;
    return true;
  }
  if (v == "OFF" || v == "0") {
    value = false;
    return true;
  }
  return false;
}

}  // namespace

bool CommandSwitches::Apply(std::string_view command) {
  return Switch(command, "RECOVER", recover) || Switch(command, "IGNORESTATUS", ignoreStatus) ||
         Switch(command, "FULLBUILD", fullBuild) || Switch(command, "QUICKSCAN", quickScan);
}

}  // namespace rt::store
