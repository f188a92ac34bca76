#pragma once
// The list kit's reach into a window's native list (win32/NativeList.cpp): clicks on the column
// headings and the user's changes of the column widths reach the kit, and the kit reads and sets
// the widths. Without native windows (headless, natively) these do nothing and report false.
// Widths are in dialog units, one per column of the list's declaration (hidden columns included,
// their entries left as they are).

#include <vector>

#include "platform/ui/Window.h"

namespace rt {
class XploreList;
}

namespace rt::listkit {

// On the window's thread. Hooks the list's native control (again when the backend made it anew);
// a null kit takes the hook off.
void HookHeadings(Window& w, Control list, XploreList* kit);
bool NativeWidths(const Window& w, Control list, std::vector<int>& widths);
void SetNativeWidths(const Window& w, Control list, const std::vector<int>& widths);
// Fits each column to its contents and heading; false when there is no native list.
bool AutoSizeNative(const Window& w, Control list);
// Shows a column's heading as the model now has it (the backend leaves changed headings alone).
void ShowNativeHeading(const Window& w, Control list, int listColumn);

}  // namespace rt::listkit
