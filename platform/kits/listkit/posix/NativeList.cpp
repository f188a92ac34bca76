// No native lists here: the kit keeps the widths itself.
#include "platform/kits/listkit/NativeList.h"

namespace rt::listkit {

void HookHeadings(Window&, Control, XploreList*) {}
bool NativeWidths(const Window&, Control, std::vector<int>&) { return false; }
void SetNativeWidths(const Window&, Control, const std::vector<int>&) {}
bool AutoSizeNative(const Window&, Control) { return false; }
void ShowNativeHeading(const Window&, Control, int) {}

}  // namespace rt::listkit
