// The kit's hook on a native list view: its header tells of clicks on the headings (left and
// right button) and of widths the user dragged; the kit reads and sets the widths.
#include "platform/kits/listkit/NativeList.h"

#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <map>
#include <mutex>

#include "platform/kits/listkit/XploreList.h"
#include "platform/ui/win32/Win32Backend.h"
#include "platform/ui/win32/Win32.h"

namespace rt::listkit {

namespace {

// Windows tells subclasses apart by procedure and id together, so removing the hook must use this
// same id.
constexpr UINT_PTR HookId = 0x584B;  // the kit's subclass on the list view

HWND ListOf(const Window& w, Control list) { return static_cast<HWND>(win32::ControlHandle(w, list)); }

// The model column of each list-view column: hidden columns are not shown, and a column shown
// under the one before it has no column of its own.
std::vector<int> ShownColumns(const Window& w, Control list) {
  std::vector<int> out;
  const auto& cols = w.Columns(list);
  for (std::size_t i = 0; i < cols.size(); ++i) {
    if (cols[i].hidden) continue;
    if (cols[i].secondLine && !out.empty()) continue;
    out.push_back(static_cast<int>(i) + 1);
  }
  return out;
}

// Made by HookHeadings and freed either there, when the kit lets go, or in ListProc when the list
// view is destroyed. It owns neither the kit nor the window.
struct Hook {
  XploreList* kit;
  Window* window;
  Control list;
};

// The list views hooked, with their hooks (each is used on its own window's thread).
std::mutex hooksMutex;
std::map<HWND, Hook*>& Hooks() {
  static std::map<HWND, Hook*> hooks;
  return hooks;
}

// Gives 0 for an index outside the shown columns, including the -1 of a hit test that found no
// heading.
int ColumnAt(const Hook& h, int item) {
  std::vector<int> shown = ShownColumns(*h.window, h.list);
  return item >= 0 && item < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(item)] : 0;
}

// Sits in front of the list view's own procedure. The header is a child of the list view, so its
// notifications arrive here and not at the window.
LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
  auto* hook = reinterpret_cast<Hook*>(ref);
  // The last message a window gets. The map entry goes before the hook is deleted, so HookHeadings
  // can't find a freed hook if Windows reuses the handle.
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, ListProc, id);
    {
      std::lock_guard lock(hooksMutex);
      Hooks().erase(hwnd);
    }
    delete hook;
    return DefSubclassProc(hwnd, msg, wp, lp);
  }
  if (msg == WM_NOTIFY && hook) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    HWND header = reinterpret_cast<HWND>(SendMessageW(hwnd, LVM_GETHEADER, 0, 0));
    if (hdr && hdr->hwndFrom == header) {
      switch (hdr->code) {
        case HDN_ITEMCLICKW:
        case HDN_ITEMCLICKA: {
          // The list view handles the click first; HeadingClicked then only posts an event, so the
          // sort runs after this notification is finished.
          LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
          int column = ColumnAt(*hook, reinterpret_cast<NMHEADERW*>(lp)->iItem);
          if (column) hook->kit->HeadingClicked(column, false);
          return r;
        }
        case NM_RCLICK: {
          HDHITTESTINFO hit{};
          GetCursorPos(&hit.pt);
          ScreenToClient(header, &hit.pt);
          int item = static_cast<int>(SendMessageW(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
          // Called even when the column is 0: a right click beside the headings still opens the
          // menu, which needs no column.
          hook->kit->HeadingClicked(ColumnAt(*hook, item), true);
          return 1;
        }
        case HDN_ENDTRACKW:
        case HDN_ENDTRACKA: {
          LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
          hook->kit->NativeWidthsChanged();
          return r;
        }
        default: break;
      }
    }
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// Dialog units per pixel of the list, from its size in both measures.
double UnitsPerPixel(const Window& w, Control list, HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  const int px = r.right - r.left;
  const int du = w.UnitsRect(list).width;
  return px > 0 && du > 0 ? static_cast<double>(du) / px : 0.66;
}

}  // namespace

// May be called as often as wanted: TakeEvent does so to catch a list view that was made anew,
// whose new handle has no entry yet. Without a native list it does nothing.
void HookHeadings(Window& w, Control list, XploreList* kit) {
  HWND hwnd = ListOf(w, list);
  if (!hwnd) return;
  std::lock_guard lock(hooksMutex);
  auto it = Hooks().find(hwnd);
  if (!kit) {
    if (it != Hooks().end()) {
      RemoveWindowSubclass(hwnd, ListProc, HookId);
      delete it->second;
      Hooks().erase(it);
    }
    return;
  }
  if (it != Hooks().end()) {
    // Already hooked: only the pointers are renewed, so a handle keeps a single Hook.
    it->second->kit = kit;
    it->second->window = &w;
    return;
  }
  auto* h = new Hook{kit, &w, list};
  // The map takes the hook only if Windows accepted the subclass; otherwise nothing would ever
  // free it.
  if (SetWindowSubclass(hwnd, ListProc, HookId, reinterpret_cast<DWORD_PTR>(h))) Hooks()[hwnd] = h;
  else delete h;
}

bool NativeWidths(const Window& w, Control list, std::vector<int>& widths) {
  HWND hwnd = ListOf(w, list);
  if (!hwnd) return false;
  const double ratio = UnitsPerPixel(w, list, hwnd);
  const std::vector<int> shown = ShownColumns(w, list);
  widths.assign(w.Columns(list).size(), 0);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    int px = static_cast<int>(SendMessageW(hwnd, LVM_GETCOLUMNWIDTH, i, 0));
    // At least 1, so a column dragged shut isn't taken for a hidden one, whose entry stays 0. At
    // 0.667 units per pixel, 90 pixels give 60.
    widths[static_cast<std::size_t>(shown[i] - 1)] = std::max(1, static_cast<int>(std::lround(px * ratio)));
  }
  return true;
}

void SetNativeWidths(const Window& w, Control list, const std::vector<int>& widths) {
  HWND hwnd = ListOf(w, list);
  if (!hwnd) return;
  const double ratio = UnitsPerPixel(w, list, hwnd);
  const std::vector<int> shown = ShownColumns(w, list);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::size_t m = static_cast<std::size_t>(shown[i] - 1);
    // 0 or less means no width was given, so the column keeps the one it has.
    if (m >= widths.size() || widths[m] <= 0) continue;
    int px = static_cast<int>(std::lround(widths[m] / ratio));
    // Sets only widths that differ, which avoids needless redrawing.
    if (SendMessageW(hwnd, LVM_GETCOLUMNWIDTH, i, 0) != px) SendMessageW(hwnd, LVM_SETCOLUMNWIDTH, i, MAKELPARAM(px, 0));
  }
}

bool AutoSizeNative(const Window& w, Control list) {
  HWND hwnd = ListOf(w, list);
  if (!hwnd) return false;
  const std::size_t n = ShownColumns(w, list).size();
  // Windows measures the columns itself, and stretches the last one over the space left in the
  // list.
  for (std::size_t i = 0; i < n; ++i) SendMessageW(hwnd, LVM_SETCOLUMNWIDTH, i, LVSCW_AUTOSIZE_USEHEADER);
  return true;
}

void ShowNativeHeading(const Window& w, Control list, int listColumn) {
  HWND hwnd = ListOf(w, list);
  if (!hwnd) return;
  const std::vector<int> shown = ShownColumns(w, list);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != listColumn) continue;
    // A named, writable copy, because pszText is not const and must stay valid while the message
    // is sent.
    std::wstring text = win32::Wide(w.Get(list, Prop::Heading, listColumn).ToText());
    LVCOLUMNW column{};
    // Only the text is marked as given, so the column's width and alignment stay as they are.
    column.mask = LVCF_TEXT;
    column.pszText = text.data();
    SendMessageW(hwnd, LVM_SETCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    return;
  }
}

}  // namespace rt::listkit
