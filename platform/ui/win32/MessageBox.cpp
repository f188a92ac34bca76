// The message box: our own dialog, because the runtime's boxes offer any set of the buttons OK,
// Yes, No, Abort, Retry, Ignore and Cancel with any of them as the default, which the system's
// message box cannot. It is a real dialog ("#32770") owned by the calling thread's active window,
// with the standard icon, the text and the buttons in that order.
//
// The text is laid out and drawn by the box itself, line by line, and each line is as wide as it
// comes out when drawn: under Wine a line is drawn a few pixels longer than the font's measure
// (GetTextExtentPoint, DrawText's DT_CALCRECT) says, and a system static sized by that measure cut
// the end of its longest line.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Run.h"
#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

constexpr int ButtonIdBase = 1000;
constexpr int TextId = 900;
constexpr int IconId = 901;
constexpr const wchar_t* BoxPropName = L"Orvalis.MessageBox";

// One line of the text as laid out, and the width it takes when drawn.
struct TextLine {
  std::wstring text;
  int width = 0;
};

struct Box {
  const MessageRequest* request = nullptr;
  std::vector<int> buttons;  // the offered buttons, in their order
  int result = 0;
  HFONT font = nullptr;
  std::vector<TextLine> lines;
  int lineHeight = 0;
};

// Where each character of a run of text ends, measured with the font selected into the DC.
std::vector<int> Ends(HDC dc, const std::wstring& s) {
  std::vector<int> ends(s.size());
  if (s.empty()) return ends;
  int fit = 0;
  SIZE size{};
  GetTextExtentExPointW(dc, s.c_str(), static_cast<int>(s.size()), 0, &fit, ends.data(), &size);
  return ends;
}

// A tab moves to the next multiple of eight characters.
std::wstring ExpandTabs(const std::wstring& s) {
  std::wstring out;
  for (wchar_t c : s) {
    if (c != L'\t') {
      out += c;
      continue;
    }
    do out += L' ';
    while (out.size() % 8);
  }
  return out;
}

// Breaks the text into lines no wider than `limit`: at the line ends of the text, then at spaces;
// a word wider than the limit by itself is broken between characters.
std::vector<TextLine> LayOut(HDC dc, const std::wstring& text, int limit) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.pop_back();
    paragraph = ExpandTabs(paragraph);
    do {
      std::vector<int> ends = Ends(dc, paragraph);
      std::size_t fit = 0;
      while (fit < ends.size() && ends[fit] <= limit) ++fit;
      std::size_t take = paragraph.size(), next = paragraph.size();
      if (fit < paragraph.size()) {
        // The last space within the limit (or the one right after it) ends the line; without
        // one, the word is broken where the limit falls, one character at least.
        std::size_t space = paragraph.rfind(L' ', fit);
        if (space != std::wstring::npos && space > 0) {
          take = space;
          next = space;
          while (next < paragraph.size() && paragraph[next] == L' ') ++next;
        } else {
          take = next = std::max<std::size_t>(fit, 1);
        }
      }
      while (take > 0 && paragraph[take - 1] == L' ') --take;
      TextLine line;
      line.text = paragraph.substr(0, take);
      line.width = DrawnWidth(dc, line.text);
      lines.push_back(std::move(line));
      paragraph.erase(0, next);
    } while (!paragraph.empty());
    start = end + 1;
  }
  return lines;
}

// The width the caption needs: its text in the caption font, the caption's icon and close box.
int CaptionWidth(HWND dlg, const std::wstring& caption, int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return 0;
  metrics.lfCaptionFont.lfHeight = MulDiv(metrics.lfCaptionFont.lfHeight, dpi, 96);
  HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
  HDC dc = GetDC(dlg);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(dlg, dc);
  DeleteObject(font);
  const int buttons = MulDiv(GetSystemMetrics(SM_CXSIZE), dpi, 96);
  return size.cx + 2 * buttons + MulDiv(24, dpi, 96);
}

const wchar_t* ButtonText(int b) {
  switch (b) {
    case ButtonOk: return L"OK";
    case ButtonYes: return L"&Yes";
    case ButtonNo: return L"&No";
    case ButtonAbort: return L"&Abort";
    case ButtonRetry: return L"&Retry";
    case ButtonIgnore: return L"&Ignore";
    case ButtonCancel: return L"Cancel";
    default: return L"?";
  }
}

LPCWSTR StandardIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Exclamation: return IDI_EXCLAMATION;
    case MessageIcon::Information: return IDI_INFORMATION;
    case MessageIcon::Question: return IDI_QUESTION;
    case MessageIcon::Hand: return IDI_HAND;
    default: return nullptr;
  }
}

UINT BeepOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Exclamation: return MB_ICONEXCLAMATION;
    case MessageIcon::Information: return MB_ICONINFORMATION;
    case MessageIcon::Question: return MB_ICONQUESTION;
    case MessageIcon::Hand: return MB_ICONHAND;
    default: return MB_OK;
  }
}

// The in-memory template of an empty dialog with a caption and the dialog font; the controls are
// made in WM_INITDIALOG, measured in pixels.
std::vector<WORD> Template(const std::wstring& caption) {
  std::vector<WORD> t;
  auto dword = [&](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  auto text = [&](const std::wstring& s) {
    for (wchar_t c : s) t.push_back(static_cast<WORD>(c));
    t.push_back(0);
  };
  dword(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  dword(WS_EX_DLGMODALFRAME);
  t.push_back(0);  // controls
  t.push_back(0);  // x
  t.push_back(0);  // y
  t.push_back(100);
  t.push_back(50);
  t.push_back(0);  // no menu
  t.push_back(0);  // the standard class
  text(caption);
  t.push_back(8);
  text(L"MS Shell Dlg");
  return t;
}

void Layout(HWND dlg, Box& box) {
  const MessageRequest& r = *box.request;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0));
  const int dpi = DpiOf(dlg);
  auto px = [dpi](int v) { return MulDiv(v, dpi, 96); };
  const int margin = px(12);

  HICON icon = nullptr;
  if (LPCWSTR id = StandardIcon(r.icon)) icon = LoadIconW(nullptr, id);
  const int iconSize = icon ? GetSystemMetrics(SM_CXICON) : 0;

  std::wstring text = Wide(r.text);
  HDC dc = GetDC(dlg);
  HGDIOBJ old = SelectObject(dc, font);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int limit = std::min<int>(px(480), (work.right - work.left) * 2 / 3);
  box.font = font;
  box.lines = LayOut(dc, text, limit);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  box.lineHeight = tm.tmHeight;
  int textW = 0;
  for (const TextLine& line : box.lines) textW = std::max(textW, line.width);
  const int textHeight = static_cast<int>(box.lines.size()) * box.lineHeight;
  int buttonW = px(75);
  for (int b : box.buttons) {
    RECT br{0, 0, 0, 0};
    DrawTextW(dc, ButtonText(b), -1, &br, DT_CALCRECT | DT_SINGLELINE);
    buttonW = std::max<int>(buttonW, br.right + px(16));
  }
  SelectObject(dc, old);
  ReleaseDC(dlg, dc);
  const int buttonH = px(23), gap = px(6);

  const int textX = margin + (icon ? iconSize + margin : 0);
  const int textH = std::max<int>(textHeight, iconSize);
  const int buttonsW = static_cast<int>(box.buttons.size()) * buttonW + (static_cast<int>(box.buttons.size()) - 1) * gap;
  const int captionW = std::min<int>(CaptionWidth(dlg, Wide(r.caption), dpi), work.right - work.left);
  const int clientW = std::max({textX + textW + margin, buttonsW + 2 * margin, captionW});
  const int clientH = margin + textH + margin + buttonH + margin;

  if (icon) {
    HWND iconWnd = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin, iconSize, iconSize,
                                   dlg, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IconId)), nullptr, nullptr);
    SendMessageW(iconWnd, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  }
  // The text keeps its words as the window's text (for readers of the screen); the box draws it.
  int textTop = margin + (textH - textHeight) / 2;
  HWND textWnd = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOPREFIX, textX,
                                 textTop, textW, textHeight, dlg, reinterpret_cast<HMENU>(static_cast<INT_PTR>(TextId)),
                                 nullptr, nullptr);
  SendMessageW(textWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  int x = (clientW - buttonsW) / 2;
  const int y = clientH - margin - buttonH;
  HWND focus = nullptr;
  for (int b : box.buttons) {
    const bool isDefault = b == r.defaultButton;
    HWND h = CreateWindowExW(0, L"BUTTON", ButtonText(b), WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                             x, y, buttonW, buttonH, dlg, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ButtonIdBase + b)),
                             nullptr, nullptr);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (isDefault) focus = h;
    x += buttonW + gap;
  }

  RECT outer{0, 0, clientW, clientH};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(dlg, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(dlg, GWL_EXSTYLE)));
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  RECT over = work;
  if (HWND owner = GetWindow(dlg, GW_OWNER); owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &over);
  int left = std::max<int>(work.left, std::min<int>(over.left + ((over.right - over.left) - w) / 2, work.right - w));
  int top = std::max<int>(work.top, std::min<int>(over.top + ((over.bottom - over.top) - h) / 2, work.bottom - h));
  SetWindowPos(dlg, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);

  // Without Cancel and with a choice to make, the box cannot be closed without a button.
  const bool closable = (r.buttons & ButtonCancel) || box.buttons.size() == 1;
  if (!closable) EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  SendMessageW(dlg, DM_SETDEFID, static_cast<WPARAM>(ButtonIdBase + r.defaultButton), 0);
  if (focus) SetFocus(focus);
}

// Draws the lines as laid out, each by the same call that took its width.
void PaintText(HWND dlg, const Box& box, const DRAWITEMSTRUCT& di) {
  HDC dc = di.hDC;
  auto brush = reinterpret_cast<HBRUSH>(DefWindowProcW(dlg, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                        reinterpret_cast<LPARAM>(di.hwndItem)));
  FillRect(dc, &di.rcItem, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(dc, box.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  int y = di.rcItem.top;
  for (const TextLine& line : box.lines) {
    RECT r{di.rcItem.left, y, di.rcItem.right, y + box.lineHeight};
    if (!line.text.empty()) DrawTextW(dc, line.text.c_str(), static_cast<int>(line.text.size()), &r, LineFormat);
    y += box.lineHeight;
  }
  SelectObject(dc, old);
}

INT_PTR CALLBACK BoxProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      box = reinterpret_cast<Box*>(lp);
      SetPropW(dlg, BoxPropName, reinterpret_cast<HANDLE>(1));
      if (Withdrawn()) {
        // Withdrawn while the box was being made: it never shows.
        EndDialog(dlg, DeclinedAnswer(box->request->buttons));
        return FALSE;
      }
      Layout(dlg, *box);
      if (!GetWindow(dlg, GW_OWNER)) SetForegroundWindow(dlg);
      MessageBeep(BeepOf(box->request->icon));
      return FALSE;  // the focus is set
    case WM_COMMAND: {
      int id = LOWORD(wp);
      if (id == IDCANCEL) {
        // Esc or the close box: Cancel when it is offered, else the only button.
        if (box->request->buttons & ButtonCancel) EndDialog(dlg, ButtonCancel);
        else if (box->buttons.size() == 1) EndDialog(dlg, box->buttons.front());
        return TRUE;
      }
      if (id > ButtonIdBase) {
        int b = id - ButtonIdBase;
        if (std::find(box->buttons.begin(), box->buttons.end(), b) != box->buttons.end()) EndDialog(dlg, b);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (!box || di->CtlID != TextId) return FALSE;
      PaintText(dlg, *box, *di);
      return TRUE;
    }
    case MsgWithdraw:
      // The thread was withdrawn (log-off, the program's end): the box ends as declined.
      EndDialog(dlg, DeclinedAnswer(box->request->buttons));
      return TRUE;
    case WM_DESTROY:
      RemovePropW(dlg, BoxPropName);
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

bool IsMessageBox(HWND h) { return GetPropW(h, BoxPropName) != nullptr; }

int RunMessageBox(const MessageRequest& request) {
  Box box;
  box.request = &request;
  for (int b = ButtonOk; b <= ButtonCancel; b <<= 1)
    if (request.buttons & b) box.buttons.push_back(b);
  if (box.buttons.empty()) box.buttons.push_back(ButtonOk);
  MessageRequest fixed = request;
  if (std::find(box.buttons.begin(), box.buttons.end(), fixed.defaultButton) == box.buttons.end())
    fixed.defaultButton = box.buttons.front();
  box.request = &fixed;
  std::vector<WORD> t = Template(Wide(request.caption));
  InDialog waiting;
  INT_PTR r = DialogBoxIndirectParamW(RuntimeModule(), reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), DialogOwner(), BoxProc,
                                      reinterpret_cast<LPARAM>(&box));
  return r > 0 ? static_cast<int>(r) : fixed.defaultButton;
}

}  // namespace rt::win32
