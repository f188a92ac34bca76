// Rows dragged out of a list and dropped on another list of the same window. The list view says
// when the user starts to drag one of its rows (LVN_BEGINDRAG); from then on the window holds the
// mouse (SetCapture) and moves the row's picture with it (the image list's drag functions, drawn
// over the window), until the button is released: over a list that takes the rows, the model gets
// the drop with the row under the mouse; anywhere else, or on Esc or when another window takes the
// mouse, nothing happens.
#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

// The list of the window under a point of the screen (its header and edges included), 0 when none.
Control ListAt(NativeWindow& nw, POINT screen) {
  for (HWND h = WindowFromPoint(screen); h && h != nw.hwnd; h = GetParent(h)) {
    NativeControl* nc = ControlOfHandle(nw, h);
    if (nc) return nc->kind == ControlKind::List ? nc->number : 0;
  }
  return 0;
}

// The row of a list view under a point of the screen (from 1), 0 below its last row or over its
// heading.
int RowAt(HWND list, POINT screen) {
  ScreenToClient(list, &screen);
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  if (count <= 0) return 0;
  const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  RECT first{};
  first.left = LVIR_BOUNDS;
  if (!SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(top), reinterpret_cast<LPARAM>(&first))) return 0;
  const int height = first.bottom - first.top;
  if (height <= 0 || screen.y < first.top) return 0;
  const int row = top + (screen.y - first.top) / height;
  return row < count ? row + 1 : 0;
}

// Where the drag image goes: relative to the window's whole rectangle, as the image list's drag
// functions count.
POINT InWindow(NativeWindow& nw, POINT screen) {
  RECT r{};
  GetWindowRect(nw.hwnd, &r);
  return POINT{screen.x - r.left, screen.y - r.top};
}

bool Accepts(NativeWindow& nw, POINT screen) {
  const Control target = ListAt(nw, screen);
  return target != 0 && nw.model && nw.model->TakesDrop(nw.drag.source, target) && nw.model->IsVisible(target) &&
         nw.model->IsEnabled(target);
}

// Ends the drag; with `drop`, the rows go to the list under the point.
void EndDrag(NativeWindow& nw, bool drop, POINT screen) {
  const RowDrag drag = nw.drag;
  nw.drag = RowDrag{};
  ImageList_DragLeave(nw.hwnd);
  ImageList_EndDrag();
  if (drag.image) ImageList_Destroy(drag.image);
  if (GetCapture() == nw.hwnd) ReleaseCapture();
  auto source = nw.controls.find(drag.source);
  if (source != nw.controls.end() && source->second.hwnd) {
    // The list view took the press for the start of a drag of its own; its release ends that.
    POINT at = drag.start;
    SendMessageW(source->second.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  }
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  if (!drop || !nw.model) return;
  const Control target = ListAt(nw, screen);
  auto it = nw.controls.find(target);
  if (target == 0 || it == nw.controls.end()) return;
  const int row = RowAt(it->second.hwnd, screen);
  POINT client = screen;
  ScreenToClient(nw.hwnd, &client);
  const POINT origin = ClientOrigin(nw);
  nw.model->InputMouse(DuX(nw, client.x - origin.x), DuY(nw, client.y - origin.y));
  nw.model->InputDrop(drag.source, drag.row, target, row);
}

}  // namespace

void BeginRowDrag(NativeWindow& nw, NativeControl& list, int row, POINT inList) {
  if (nw.drag.source != 0 || !nw.model || nw.model->Get(list.number, Prop::DragId).ToText().empty()) return;
  POINT corner{};
  HIMAGELIST image = reinterpret_cast<HIMAGELIST>(
      SendMessageW(list.hwnd, LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&corner)));
  nw.drag.source = list.number;
  nw.drag.row = row;
  nw.drag.start = inList;
  nw.drag.image = image;
  POINT screen = inList;
  ClientToScreen(list.hwnd, &screen);
  if (image) {
    // The picture keeps its place under the mouse as the press found it.
    ImageList_BeginDrag(image, 0, inList.x - corner.x, inList.y - corner.y);
    const POINT at = InWindow(nw, screen);
    ImageList_DragEnter(nw.hwnd, at.x, at.y);
  }
  SetCapture(nw.hwnd);
}

bool RowDragMessage(NativeWindow& nw, UINT msg, WPARAM wp, LPARAM lp) {
  if (nw.drag.source == 0) return false;
  (void)wp;
  POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_MOUSEMOVE: {
      ClientToScreen(nw.hwnd, &screen);
      if (nw.drag.image) {
        const POINT at = InWindow(nw, screen);
        ImageList_DragMove(at.x, at.y);
      }
      SetCursor(LoadCursorW(nullptr, Accepts(nw, screen) ? IDC_ARROW : IDC_NO));
      return true;
    }
    case WM_LBUTTONUP:
      ClientToScreen(nw.hwnd, &screen);
      EndDrag(nw, true, screen);
      return true;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the drag is over without a drop.
      if (reinterpret_cast<HWND>(lp) != nw.hwnd) EndDrag(nw, false, screen);
      return false;
    case WM_SETCURSOR: return true;
    default: return false;
  }
}

bool CancelRowDrag(NativeWindow& nw) {
  if (nw.drag.source == 0) return false;
  EndDrag(nw, false, POINT{});
  return true;
}

}  // namespace rt::win32
