// Lists: comctl32 list views in report mode over the model's list source (virtual: the rows are
// asked for as they are shown, so a list of any length costs only its visible rows). A list whose
// cells carry colours, whose rows have two lines or whose selected row has colours of its own is
// drawn by the backend; the others are drawn by the list view itself. Drop lists and combos are
// filled from the same sources.
#include <algorithm>
#include <vector>

#include "platform/core/Text.h"
#include "platform/ui/Keys.h"
#include "platform/ui/win32/ModelAccess.h"
#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

// Carries rows, choice, colours and scroll position from the model to the native lists, and the
// user's actions back. CreateList builds the control and the tables that tie its columns to the
// model's; ListRowsChanged, ListApply and ComboRowsChanged then bring later changes in. ListNotify
// and ListBarScrolled go the other way, and skip input handling while this function returns true,
// so that a change made by the program does not come back as input. Rows and columns count from 1
// in the model and from 0 in the list view, so most crossings add or take away one.
bool Quiet() { return Applying() > 0; }

// Hidden columns count here as well. The answer is needed before the control is made, because it
// decides a window style.
bool NeedsOwnerDraw(const Window& w, Control c) {
  for (const ListColumn& col : w.Columns(c))
    if (col.colors || col.secondLine) return true;
  return w.Get(c, Prop::Color, ColorSelectedText).ToInteger() != ColorNone ||
         w.Get(c, Prop::Color, ColorSelectedFill).ToInteger() != ColorNone;
}

int Rows(const Window& w, Control c) {
  ListSource* s = w.Source(c);
  return s ? s->Rows() : 0;
}

// Measures the list's font and adds two pixels of air. The old font goes back into the device
// context before that is released.
int LineHeight(NativeWindow& nw, NativeControl& nc, HWND list) {
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, FontOf(nw, nc));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return tm.tmHeight + 2;
}

// Fills two parallel tables: columns[i] is the model column shown as view column i, underneath[i]
// the one drawn below it, or 0. With four model columns, the second a second line and the third
// hidden, they become {1, 4} and {2, 0}.
void SetupColumns(NativeWindow& nw, NativeControl& nc, HWND list) {
  // Deleting column 0 moves the others down, so the loop runs until the message fails on an empty
  // list.
  while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  nc.columns.clear();
  nc.underneath.clear();
  const auto& cols = nw.model->Columns(nc.number);
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const ListColumn& col = cols[i];
    const int m = static_cast<int>(i) + 1;
    if (col.hidden) continue;
    // A second line joins the last visible column before it; with none before it, it becomes a
    // column of its own. Two in a row leave only the later one.
    if (col.secondLine && !nc.columns.empty()) {
      nc.underneath.back() = m;
      continue;
    }
    std::wstring heading = Wide(col.heading);
    LVCOLUMNW lvc{};
    lvc.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    lvc.fmt = col.align == 'R' ? LVCFMT_RIGHT : col.align == 'C' ? LVCFMT_CENTER : LVCFMT_LEFT;
    lvc.cx = PxX(nw, col.width);
    lvc.pszText = heading.data();
    // This number comes back in LVN_GETDISPINFOW as iSubItem and is used there as the index into
    // nc.columns.
    lvc.iSubItem = static_cast<int>(nc.columns.size());
    SendMessageW(list, LVM_INSERTCOLUMNW, nc.columns.size(), reinterpret_cast<LPARAM>(&lvc));
    nc.columns.push_back(m);
    nc.underneath.push_back(0);
  }
}

// Must run after SetupColumns, since it reads nc.underneath to choose the row height. It may be
// called again: the former image lists are destroyed first.
void SetupImages(NativeWindow& nw, NativeControl& nc, HWND list) {
  if (nc.images) ImageList_Destroy(nc.images);
  if (nc.spacer) ImageList_Destroy(nc.spacer);
  nc.images = nullptr;
  nc.spacer = nullptr;
  nc.iconIndex.clear();
  std::vector<std::string> files = IconFilesOf(*nw.model, nc.number);
  if (!files.empty()) {
    nc.images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, static_cast<int>(files.size()), 0);
    for (const std::string& f : files) {
      HICON icon = LoadIconFile(f, 16);
      // A file that gives no icon still takes a place, so the model's icon numbers stay right: of
      // three files with the second unreadable, the table is {0, -1, 1}.
      nc.iconIndex.push_back(icon ? ImageList_AddIcon(nc.images, icon) : -1);
      if (icon) DestroyIcon(icon);
    }
  }
  nc.lineHeight = LineHeight(nw, nc, list);
  bool twoLines = std::any_of(nc.underneath.begin(), nc.underneath.end(), [](int u) { return u != 0; });
  if (twoLines) {
    // The row height follows the small image list: a blank one two lines high sets it.
    nc.spacer = ImageList_Create(1, 2 * nc.lineHeight + 2, ILC_COLOR, 1, 0);
    // With a line height of 15 the rows get an image 32 pixels high. The real icons are not
    // attached to the list view in this case; ListDrawItem paints them from nc.images itself.
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(nc.spacer));
  } else {
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(nc.images));
  }
}

// Turns the model's icon number, from 1, into an image index. With the table {0, -1, 1}, icon 3
// gives image 1, while icons 0, 2 and 4 give no image.
int ImageOf(NativeControl& nc, int icon) {
  if (icon < 1 || icon > static_cast<int>(nc.iconIndex.size())) return I_IMAGENONE;
  int i = nc.iconIndex[static_cast<std::size_t>(icon - 1)];
  return i < 0 ? I_IMAGENONE : i;
}

void ApplyListColours(NativeWindow& nw, NativeControl& nc) {
  // ListDrawItem asks the model for the colours at each drawing, so a repaint is enough here.
  if (nc.ownerDraw) {
    InvalidateRect(nc.hwnd, nullptr, TRUE);
    return;
  }
  const Window& w = *nw.model;
  int fill = static_cast<int>(w.Get(nc.number, Prop::Color, ColorFill).ToInteger());
  int text = static_cast<int>(w.Get(nc.number, Prop::FontColor).ToInteger());
  // The font colour wins over the list's text colour; with neither set, the system's window text
  // colour is used below.
  if (text == ColorNone) text = static_cast<int>(w.Get(nc.number, Prop::Color, ColorText).ToInteger());
  COLORREF bk = ColourOf(fill, GetSysColor(COLOR_WINDOW));
  SendMessageW(nc.hwnd, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(bk));
  // The background behind the text is set apart from that of the list, and both must match or the
  // cells would stand out as boxes.
  SendMessageW(nc.hwnd, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(bk));
  SendMessageW(nc.hwnd, LVM_SETTEXTCOLOR, 0,
               static_cast<LPARAM>(text == ColorNone ? GetSysColor(COLOR_WINDOWTEXT) : ColourOf(text, 0)));
  InvalidateRect(nc.hwnd, nullptr, TRUE);
}

// Takes the model's choice, from 1; anything lower clears the selection. The scope keeps the
// resulting LVN_ITEMCHANGED from reaching the model as a choice by the user.
void SelectRow(NativeControl& nc, int choice) {
  ApplyingScope quiet;
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  if (choice >= 1) {
    int current = static_cast<int>(SendMessageW(nc.hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    // Leaves before LVM_ENSUREVISIBLE too, so a repeated choice doesn't scroll the list back to a
    // row the user has scrolled away from.
    if (current == choice - 1) return;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(nc.hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(choice - 1), reinterpret_cast<LPARAM>(&item));
    SendMessageW(nc.hwnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(choice - 1), FALSE);
  } else {
    item.state = 0;
    // Item -1 stands for all items.
    SendMessageW(nc.hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  }
}

// The list view's own notion of where a column's cell lies in a row.
// Where each column of a row starts and, last, where the last one ends. Asked of the list view
// once a row: a message to it costs much under Wine, and asking for every column before each
// cell made a row of 19 columns take 40 ms to draw.
std::vector<int> ColumnEdges(NativeControl& nc, const RECT& row) {
  // Holds one entry more than there are columns. A row starting at 0 with columns 100 and 50 wide
  // gives {0, 100, 150}.
  std::vector<int> edges(nc.columns.size() + 1, row.left);
  for (std::size_t i = 0; i < nc.columns.size(); ++i)
    edges[i + 1] = edges[i] + static_cast<int>(SendMessageW(nc.hwnd, LVM_GETCOLUMNWIDTH, i, 0));
  return edges;
}

// The cell reaches from its own edge to the next, so column must be below edges.size() - 1.
RECT CellRect(const std::vector<int>& edges, const RECT& row, std::size_t column) {
  return RECT{edges[column], row.top, edges[column + 1], row.bottom};
}

UINT AlignOf(const ListColumn& col) {
  return col.align == 'R' ? DT_RIGHT : col.align == 'C' ? DT_CENTER : DT_LEFT;
}

}  // namespace

HWND CreateList(NativeWindow& nw, NativeControl& nc, DWORD child) {
  const Window& w = *nw.model;
  nc.ownerDraw = NeedsOwnerDraw(w, nc.number);
  // With LVS_OWNERDATA the control stores no cell contents; it learns the row count from
  // ListRowsChanged and asks ListNotify for each cell. This style can't be switched on after
  // creation.
  DWORD style = child | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA;
  if (nc.ownerDraw) style |= LVS_OWNERDRAWFIXED;
  bool headings = false;
  // One visible column with a heading is enough to show the header; a heading on a hidden column
  // doesn't count.
  for (const ListColumn& col : w.Columns(nc.number)) headings = headings || (!col.hidden && !col.heading.empty());
  if (!headings) style |= LVS_NOCOLUMNHEADER;
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style, 0, 0, 0, 0, nw.hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(nc.id)), RuntimeModule(), nullptr);
  if (!list) return nullptr;
  // LVS_EX_SUBITEMIMAGES is what lets columns other than the first show an icon.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES | LVS_EX_DOUBLEBUFFER);
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(nw, nc)), FALSE);
  SetupColumns(nw, nc, list);
  SetupImages(nw, nc, list);
  return list;
}

// The cleared pointers make a second call do nothing.
void ListRelease(NativeControl& nc) {
  if (nc.images) ImageList_Destroy(nc.images);
  if (nc.spacer) ImageList_Destroy(nc.spacer);
  nc.images = nullptr;
  nc.spacer = nullptr;
}

void ListRowsChanged(NativeWindow& nw, NativeControl& nc) {
  if (!nc.hwnd) return;
  ApplyingScope quiet;
  int rows = Rows(*nw.model, nc.number);
  // The count is set before the selection, because the choice may be a row that the old count did
  // not reach. LVSICF_NOSCROLL keeps the scroll position.
  SendMessageW(nc.hwnd, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows), LVSICF_NOSCROLL);
  InvalidateRect(nc.hwnd, nullptr, TRUE);
  SelectRow(nc, static_cast<int>(nw.model->Get(nc.number, Prop::Choice).ToInteger()));
  ApplyListColours(nw, nc);
}

// Makes or removes the separate bar so that it matches the model; it is wanted only when Immediate
// and VScroll are both true. When bar and model already agree it returns at once, so it can be
// called after any change of either.
void ListScrollBar(NativeWindow& nw, NativeControl& nc) {
  const Window& w = *nw.model;
  const bool wanted = nc.hwnd && w.Get(nc.number, Prop::Immediate).IsTrue() && w.Get(nc.number, Prop::VScroll).IsTrue();
  if (wanted == (nc.buddy != nullptr)) return;
  if (!wanted) {
    DestroyWindow(nc.buddy);
    nc.buddy = nullptr;
    PlaceControl(nw, nc);
    return;
  }
  // The list holds a page of rows: its own scroll bar could only scroll the page. This one stands
  // for the whole order, its thumb from 1 (top) to 100 (bottom).
  nc.buddy = CreateWindowExW(0, WC_SCROLLBARW, L"", WS_CHILD | WS_CLIPSIBLINGS | SBS_VERT, 0, 0, 0, 0, nw.hwnd,
                             nullptr, RuntimeModule(), nullptr);
  if (!nc.buddy) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  // The page size stays 0, so the thumb can reach 100 itself; a page of 10 would stop it at 91.
  si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  si.nMin = 1;
  si.nMax = 100;
  si.nPos = static_cast<int>(w.Get(nc.number, Prop::Thumb).ToInteger());
  SetScrollInfo(nc.buddy, SB_CTL, &si, FALSE);
  // Puts the bar directly behind its list in the window order; its place and size are left alone
  // here.
  SetWindowPos(nc.buddy, nc.hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EnableWindow(nc.buddy, nc.enabled);
  ShowWindow(nc.buddy, nc.shown ? SW_SHOWNA : SW_HIDE);
  PlaceControl(nw, nc);
}

// The result tells whether the bar belongs to a list, not whether anything moved: during a change
// by the program it is still true, though the request is dropped.
bool ListBarScrolled(NativeWindow& nw, HWND bar, int request, int position) {
  NativeControl* nc = nullptr;
  for (auto& [c, x] : nw.controls)
    if (x.kind == ControlKind::List && x.buddy == bar) nc = &x;
  if (!nc) return false;
  if (Quiet()) return true;
  Window& w = *nw.model;
  switch (request) {
    case SB_THUMBTRACK: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS;
      // While the thumb is dragged its place is read from the bar, and the position argument is
      // used only for the final SB_THUMBPOSITION.
      if (GetScrollInfo(bar, SB_CTL, &si)) w.InputThumb(nc->number, si.nTrackPos);
      break;
    }
    case SB_THUMBPOSITION: w.InputThumb(nc->number, position); break;
    // The arrows and the page areas move the list as its arrow and page keys do.
    case SB_LINEUP:
    case SB_LINEDOWN:
    case SB_PAGEUP:
    case SB_PAGEDOWN: {
      const WPARAM vk = request == SB_LINEUP ? VK_UP : request == SB_LINEDOWN ? VK_DOWN : request == SB_PAGEUP ? VK_PRIOR : VK_NEXT;
      // The list view handles these as real keys and sends LVN_KEYDOWN for them, so a click on the
      // down arrow with the last row chosen also asks the model for more rows.
      SendMessageW(nc->hwnd, WM_KEYDOWN, vk, 0);
      SendMessageW(nc->hwnd, WM_KEYUP, vk, 0);
      break;
    }
    case SB_ENDSCROLL:
      // Working the list's scroll bar is working the list: it keeps the keyboard.
      if (nw.model && GetFocus() == bar) SetFocus(nc->hwnd);
      break;
    default: break;
  }
  return true;
}

void ListApply(NativeWindow& nw, NativeControl& nc, Prop p, int index) {
  if (!nc.hwnd) return;
  Window& w = *nw.model;
  switch (p) {
    case Prop::Choice: SelectRow(nc, static_cast<int>(w.Get(nc.number, Prop::Choice).ToInteger())); break;
    case Prop::Thumb:
      if (nc.buddy) SetScrollPos(nc.buddy, SB_CTL, static_cast<int>(w.Get(nc.number, Prop::Thumb).ToInteger()), TRUE);
      break;
    case Prop::Immediate:
    case Prop::VScroll: ListScrollBar(nw, nc); break;
    case Prop::Color:
    case Prop::FontColor:
      // A list that already draws its own rows needs only the repaint below.
      if (!nc.ownerDraw && (index == ColorSelectedFill || index == ColorSelectedText) && NeedsOwnerDraw(w, nc.number)) {
        // Colours of the selected row need the backend's drawing: the list is made again.
        Control c = nc.number;
        // Read before the window is destroyed, as the focus is lost with it.
        bool focused = GetFocus() == nc.hwnd;
        DestroyNativeControl(nw, c);
        CreateNativeControl(nw, c);
        RefreshStates(nw);
        // The control is looked up again by its number, because nc refers to the one just
        // destroyed. For the same reason the branch returns without touching nc.
        auto it = nw.controls.find(c);
        if (focused && it != nw.controls.end() && it->second.hwnd) {
          ApplyingScope quiet;
          SetFocus(it->second.hwnd);
        }
        return;
      }
      ApplyListColours(nw, nc);
      break;
    case Prop::FontName:
    case Prop::FontSize:
    case Prop::FontStyle:
      SetupColumns(nw, nc, nc.hwnd);
      // The new font changes the line height and with it the blank image that sets the height of
      // two-line rows.
      SetupImages(nw, nc, nc.hwnd);
      InvalidateRect(nc.hwnd, nullptr, TRUE);
      break;
    default: break;
  }
}

// Returns true for notifications dealt with here; result is left as the caller set it.
bool ListNotify(NativeWindow& nw, NativeControl& nc, NMHDR* hdr, LRESULT& result) {
  Window& w = *nw.model;
  switch (hdr->code) {
    case LVN_GETDISPINFOW: {
      auto* di = reinterpret_cast<NMLVDISPINFOW*>(hdr);
      LVITEMW& item = di->item;
      int row = item.iItem + 1;
      // A cell outside the column table is left unfilled, which also covers a list with no visible
      // columns.
      if (item.iSubItem < 0 || item.iSubItem >= static_cast<int>(nc.columns.size())) return true;
      int column = nc.columns[static_cast<std::size_t>(item.iSubItem)];
      if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        nc.cellText = Wide(w.CellText(nc.number, row, column));
        // lstrcpynW cuts the text to the list view's buffer and counts the closing zero in
        // cchTextMax.
        lstrcpynW(item.pszText, nc.cellText.c_str(), item.cchTextMax);
      }
      if (item.mask & LVIF_IMAGE) {
        const auto& cols = w.Columns(nc.number);
        ListSource* src = w.Source(nc.number);
        bool icon = column >= 1 && column <= static_cast<int>(cols.size()) && cols[static_cast<std::size_t>(column - 1)].icon;
        item.iImage = icon && src ? ImageOf(nc, src->CellIcon(row, column)) : I_IMAGENONE;
      }
      return true;
    }
    case LVN_ITEMCHANGED: {
      auto* lv = reinterpret_cast<NMLISTVIEW*>(hdr);
      // An item of -1 reports a change to all rows at once and names no row to choose.
      if (Quiet() || lv->iItem < 0 || !(lv->uChanged & LVIF_STATE)) return true;
      // Moving the selection reports the row left as well as the row entered; only the step from
      // unselected to selected counts.
      if ((lv->uNewState & LVIS_SELECTED) && !(lv->uOldState & LVIS_SELECTED)) {
        int row = lv->iItem + 1;
        if (row != w.Get(nc.number, Prop::Choice).ToInteger()) w.InputChoose(nc.number, row);
        // The model has the last word. If the user clicks row 5 and the model stays at 3, the
        // selection goes back to row 3.
        if (nw.model && w.Get(nc.number, Prop::Choice).ToInteger() != row)
          SelectRow(nc, static_cast<int>(w.Get(nc.number, Prop::Choice).ToInteger()));
      }
      return true;
    }
    case NM_DBLCLK:
      if (!Quiet() && Rows(w, nc.number) > 0) {
        // The focus moves first, so that the double-click key goes to this list and not to the
        // control that had it before.
        if (w.Focus() != nc.number) w.InputFocus(nc.number);
        w.InputKey(MouseLeft2);
      }
      return true;
    case LVN_BEGINDRAG: {
      auto* lv = reinterpret_cast<NMLISTVIEW*>(hdr);
      if (!Quiet() && lv->iItem >= 0) BeginRowDrag(nw, nc, lv->iItem + 1, lv->ptAction);
      return true;
    }
    case LVN_KEYDOWN: {
      // A list that loads its rows page by page asks for more at its ends.
      auto* kd = reinterpret_cast<NMLVKEYDOWN*>(hdr);
      if (Quiet() || !w.Get(nc.number, Prop::Immediate).IsTrue()) return true;
      int rows = Rows(w, nc.number);
      int choice = static_cast<int>(w.Get(nc.number, Prop::Choice).ToInteger());
      // The notification comes before the list view acts on the key, so choice is still the old
      // row. With 20 rows, Down asks for more at row 20 but not at row 19; an empty list asks too.
      if ((kd->wVKey == VK_DOWN || kd->wVKey == VK_NEXT) && (rows == 0 || choice >= rows)) w.InputScroll(nc.number, 1);
      else if ((kd->wVKey == VK_UP || kd->wVKey == VK_PRIOR) && choice <= 1) w.InputScroll(nc.number, -1);
      return true;
    }
    default: (void)result; return false;
  }
}

// Paints one whole row, cell by cell: background, icon, text, second line, border. Later steps
// draw over earlier ones, so the order matters.
void ListDrawItem(NativeWindow& nw, NativeControl& nc, DRAWITEMSTRUCT* di) {
  const Window& w = *nw.model;
  const int row = static_cast<int>(di->itemID) + 1;
  const bool selected = (di->itemState & ODS_SELECTED) != 0;
  const auto& cols = w.Columns(nc.number);
  ListSource* src = w.Source(nc.number);
  HDC dc = di->hDC;
  HGDIOBJ oldFont = SelectObject(dc, FontOf(nw, nc));
  SetBkMode(dc, TRANSPARENT);

  auto colour = [&](int index, COLORREF fallback) {
    return ColourOf(static_cast<int>(w.Get(nc.number, Prop::Color, index).ToInteger()), fallback);
  };
  int fontColour = static_cast<int>(w.Get(nc.number, Prop::FontColor).ToInteger());
  const COLORREF listFill = colour(ColorFill, GetSysColor(COLOR_WINDOW));
  // The same order of precedence as in ApplyListColours, so both kinds of list show the same text
  // colour.
  const COLORREF listText = fontColour != ColorNone ? ColourOf(fontColour, 0) : colour(ColorText, GetSysColor(COLOR_WINDOWTEXT));
  const COLORREF selFill = colour(ColorSelectedFill, GetSysColor(COLOR_HIGHLIGHT));
  const COLORREF selText = colour(ColorSelectedText, GetSysColor(COLOR_HIGHLIGHTTEXT));

  RECT rowRect = di->rcItem;
  const std::vector<int> edges = ColumnEdges(nc, rowRect);
  HPEN border = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DLIGHT));
  for (std::size_t i = 0; i < nc.columns.size(); ++i) {
    const int m = nc.columns[i];
    const ListColumn& col = cols[static_cast<std::size_t>(m - 1)];
    RECT cell = CellRect(edges, rowRect, i);
    COLORREF fill = selected ? selFill : listFill;
    COLORREF text = selected ? selText : listText;
    // Colours of the single cell go over those of the list or the selection, which serve as the
    // fallback for each one.
    if (col.colors && src) {
      CellColors cc = src->Colors(row, m);
      if (selected) {
        fill = ColourOf(cc.selectedFill, fill);
        text = ColourOf(cc.selectedText, text);
      } else {
        fill = ColourOf(cc.fill, fill);
        text = ColourOf(cc.text, text);
      }
    }
    HBRUSH b = CreateSolidBrush(fill);
    FillRect(dc, &cell, b);
    DeleteObject(b);
    SetTextColor(dc, text);

    RECT line1 = cell;
    line1.left += 3;
    line1.right -= 3;
    // With a second line, the first takes only the upper part: at a line height of 15, a cell from
    // 40 to 72 has its first line at 40 to 55 and its second from 55 down.
    line1.bottom = nc.underneath[i] ? cell.top + nc.lineHeight : cell.bottom;
    if (col.icon && src && nc.images) {
      int image = ImageOf(nc, src->CellIcon(row, m));
      if (image != I_IMAGENONE)
        ImageList_Draw(nc.images, image, dc, line1.left, line1.top + (line1.bottom - line1.top - 16) / 2, ILD_TRANSPARENT);
      // The room for the icon is kept even when this row has none, so the texts of a column line
      // up. In a cell starting at 100 the icon stands at 103 and the text at 121.
      line1.left += 18;
    }
    std::wstring t = Wide(w.CellText(nc.number, row, m));
    // DT_NOPREFIX shows an ampersand as it is, instead of underlining the next letter.
    DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &line1,
              AlignOf(col) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (int under = nc.underneath[i]) {
      RECT line2 = cell;
      line2.left += 3;
      line2.right -= 3;
      line2.top = cell.top + nc.lineHeight;
      std::wstring t2 = Wide(w.CellText(nc.number, row, under));
      DrawTextW(dc, t2.c_str(), static_cast<int>(t2.size()), &line2,
                AlignOf(cols[static_cast<std::size_t>(under - 1)]) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (col.rightBorder) {
      // The former pen is selected back after the line, since a pen still selected can't be
      // deleted at the end.
      HGDIOBJ oldPen = SelectObject(dc, border);
      MoveToEx(dc, cell.right - 1, cell.top, nullptr);
      LineTo(dc, cell.right - 1, cell.bottom);
      SelectObject(dc, oldPen);
    }
  }
  // The rest of the row right of the last column.
  if (!nc.columns.empty()) {
    RECT last = CellRect(edges, rowRect, nc.columns.size() - 1);
    // This part takes the list's own background even in the selected row, so the highlight ends
    // with the last column.
    if (last.right < rowRect.right) {
      RECT rest{last.right, rowRect.top, rowRect.right, rowRect.bottom};
      HBRUSH b = CreateSolidBrush(listFill);
      FillRect(dc, &rest, b);
      DeleteObject(b);
    }
  }
  DeleteObject(border);
  // Drawn after the cells, whose backgrounds would otherwise cover it.
  if ((di->itemState & ODS_FOCUS) && GetFocus() == nc.hwnd) DrawFocusRect(dc, &rowRect);
  SelectObject(dc, oldFont);
}

// Unlike the virtual list, a combo keeps its own strings, so a change of rows empties it and adds
// every row again. Redrawing is off meanwhile, to avoid a repaint for each row added.
void ComboRowsChanged(NativeWindow& nw, NativeControl& nc) {
  if (!nc.hwnd) return;
  ApplyingScope quiet;
  const Window& w = *nw.model;
  ListSource* src = w.Source(nc.number);
  int column = SourceColumnOf(w, nc.number);
  SendMessageW(nc.hwnd, WM_SETREDRAW, FALSE, 0);
  SendMessageW(nc.hwnd, CB_RESETCONTENT, 0, 0);
  int rows = src ? src->Rows() : 0;
  for (int r = 1; r <= rows; ++r) {
    std::wstring t = Wide(Clip(src->Cell(r, column).ToText()));
    SendMessageW(nc.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  }
  SendMessageW(nc.hwnd, CB_SETMINVISIBLE, 10, 0);
  int choice = static_cast<int>(w.Get(nc.number, Prop::Choice).ToInteger());
  // Choice 3 selects entry 2; choice 0 becomes -1, which clears the selection.
  SendMessageW(nc.hwnd, CB_SETCURSEL, static_cast<WPARAM>(choice - 1), 0);
  if (nc.kind == ControlKind::Combo) {
    std::wstring t = Wide(w.Get(nc.number, Prop::Text).ToText());
    // Must follow CB_SETCURSEL, which writes the chosen row into the edit field; the model's text
    // may differ from every row.
    SetWindowTextW(nc.hwnd, t.c_str());
  }
  SendMessageW(nc.hwnd, WM_SETREDRAW, TRUE, 0);
  // Needed because nothing was painted while redrawing was off, and switching it on does not
  // repaint by itself.
  InvalidateRect(nc.hwnd, nullptr, TRUE);
}

}  // namespace rt::win32
