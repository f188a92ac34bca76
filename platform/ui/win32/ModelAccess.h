#pragma once
// What the backend reads of the model beyond its numbered properties: the declaration behind a
// control (menus and their separators, a list's icon files) and the column a drop list shows.

#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace rt::win32 {

// The declaration of a control, nullptr for one made at run time.
const ControlDecl* DeclOf(const Window& w, Control c);
// The icon files of a list, in icon-number order.
std::vector<std::string> IconFilesOf(const Window& w, Control c);
// The source column a drop list or combo shows.
int SourceColumnOf(const Window& w, Control c);

// One entry of a menu or toolbar: a control, or a separator (number 0).
struct MenuEntry {
  Control number = 0;
};
// The entries on a menu, toolbar or the menu bar (parent 0), in field order: the declared ones
// still in existence with their separators, then those made at run time.
std::vector<MenuEntry> EntriesOf(const Window& w, Control parent);

}  // namespace rt::win32
