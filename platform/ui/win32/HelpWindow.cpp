// The help window: the program's own help, a plain text file in UTF-8 of topics, each starting
// with its id in brackets on a line of its own:
//
//   [BrowseOVPAS]
//   The password list shows ...
//
// The window lists the topics on the left and shows the chosen one on the right. It runs on a
// thread of its own, so it stays open while the windows that asked for it come and go.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/core/Text.h"
#include "platform/ui/win32/Native.h"

namespace rt::win32 {

namespace {

// Shows help topics in a window whose own thread serves requests from the rest of the program.
// OpenHelp puts a request on the heap and posts it to the window; the first call starts the thread
// through HelpWindowHandle and waits until the window handle is published. HelpProc takes the
// request over and Take loads the file if needed, fills the list and picks the text to show. The
// window state is touched on the help thread alone and so needs no lock; the threads share just
// the atomic handle and the posted requests.
struct HelpRequest {
  std::string file;
  std::string topic;
  HelpCommand command = HelpCommand::Topic;
};

// The id is kept without its brackets, the text with CR LF line ends, which a multi-line edit
// control needs to break lines.
struct Topic {
  std::string id;
  std::string text;
};

// A topic's index in topics is also its row in the list box: the box is made without LBS_SORT and
// filled in the same order. Whoever changes one must change the other.
struct HelpState {
  HWND window = nullptr, list = nullptr, text = nullptr;
  HFONT font = nullptr;
  std::string file;
  std::vector<Topic> topics;
};

constexpr int ListId = 10, TextId = 11;

// Written once by the help thread when its window and child controls are ready; stays null when
// the window could not be made.
std::atomic<HWND> helpWindow{nullptr};

// Gives an empty string for a file that can't be opened, the same as for an empty file. Sharing
// for writing lets the file be read while an editor holds it open.
std::string FileBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(f);
  return bytes;
}

std::vector<Topic> ReadTopics(const std::wstring& path) {
  std::vector<Topic> topics;
  std::istringstream in(FileBytes(path));
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    // A byte order mark can stand only at the start of the file. Left in place, it would hide the
    // bracket of a heading on the first line.
    if (first && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    first = false;
    std::string_view t = Clip(line);
    // The size test keeps "[]" as ordinary text. "[BrowseOVPAS]" has 13 characters, so the 11 from
    // position 1 become the id.
    if (t.size() > 2 && t.front() == '[' && t.back() == ']') {
      topics.push_back(Topic{std::string(t.substr(1, t.size() - 2)), {}});
      continue;
    }
    // Lines before the first heading belong to no topic and are dropped.
    if (topics.empty()) continue;
    topics.back().text += line;
    topics.back().text += "\r\n";
  }
  return topics;
}

void ShowText(HelpState& s, const std::string& text) { SetWindowTextW(s.text, Wide(text).c_str()); }

// Serves both requests and clicks. LB_SETCURSEL sends no LBN_SELCHANGE, so this doesn't call
// itself again; the range check also catches the -1 that LB_GETCURSEL gives for no selection.
void ShowTopic(HelpState& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.topics.size())) return;
  SendMessageW(s.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowText(s, s.topics[static_cast<std::size_t>(index)].text);
}

void Take(HelpState& s, const HelpRequest& r) {
  std::wstring path = FindFile(r.file);
  // A file already loaded is not read again, but one that gave no topics is tried anew on each
  // request, so a help file that turns up later is found.
  if (r.file != s.file || s.topics.empty()) {
    s.file = r.file;
    s.topics = path.empty() ? std::vector<Topic>{} : ReadTopics(path);
    SendMessageW(s.list, LB_RESETCONTENT, 0, 0);
    for (const Topic& t : s.topics) SendMessageW(s.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(t.id).c_str()));
  }
  std::string name = r.file.empty() ? std::string("Help") : r.file;
  SetWindowTextW(s.window, Wide(name + " - Help").c_str());
  // Tested before the missing file, so this text appears even when there is no help file.
  if (r.command == HelpCommand::HelpOnHelp) {
    ShowText(s, "Choose a topic in the list on the left to read it.\r\n\r\nThe program's windows open the topic "
                "that belongs to them with their Help button or the F1 key.");
  } else if (path.empty()) {
    ShowText(s, "The help file \"" + name + "\" was not found.");
  } else if (r.command == HelpCommand::Topic && !r.topic.empty()) {
    int found = -1;
    // The search stops at the first match, so of two topics with the same id the earlier one is
    // shown.
    for (std::size_t i = 0; i < s.topics.size() && found < 0; ++i)
      if (SameNoCase(s.topics[i].id, r.topic)) found = static_cast<int>(i);
    if (found >= 0) ShowTopic(s, found);
    else ShowText(s, "There is no help on \"" + r.topic + "\".");
  } else if (!s.topics.empty()) {
    ShowTopic(s, 0);
    if (r.command == HelpCommand::Search) SetFocus(s.list);
  } else {
    ShowText(s, "The help file \"" + name + "\" holds no topics.");
  }
  // SW_SHOW alone would leave a minimized window minimized.
  if (IsIconic(s.window)) ShowWindow(s.window, SW_RESTORE);
  ShowWindow(s.window, SW_SHOW);
  SetForegroundWindow(s.window);
}

void Layout(HelpState& s) {
  RECT r;
  GetClientRect(s.window, &r);
  // The list is 180 pixels wide at 96 DPI, but never more than a third of the window: at 144 DPI
  // it would be 270, yet a client area 600 wide holds it to 200.
  int listW = std::min<int>(MulDiv(180, DpiOf(s.window), 96), r.right / 3);
  MoveWindow(s.list, 0, 0, listW, r.bottom, TRUE);
  MoveWindow(s.text, listW, 0, r.right - listW, r.bottom, TRUE);
}

LRESULT CALLBACK HelpProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<HelpState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE:
      // Messages that arrive before this one find a null state, hence the tests of s below.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
      break;
    case WM_SIZE:
      if (s && s->list) Layout(*s);
      return 0;
    case WM_COMMAND:
      if (s && LOWORD(wp) == ListId && HIWORD(wp) == LBN_SELCHANGE)
        ShowTopic(*s, static_cast<int>(SendMessageW(s->list, LB_GETCURSEL, 0, 0)));
      return 0;
    case WM_CLOSE:
      // Hiding instead of destroying keeps the published handle valid and the loaded topics in
      // place for the next request.
      ShowWindow(hwnd, SW_HIDE);
      return 0;
    case MsgHelpTopic: {
      // Ownership passes from OpenHelp to this pointer, which frees the request on every way out.
      std::unique_ptr<HelpRequest> r(reinterpret_cast<HelpRequest*>(lp));
      if (s && r) Take(*s, *r);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Windows delivers a window's messages to the thread that created it, so the window is made here
// and the loop below has to run on this same thread.
DWORD WINAPI HelpThread(LPVOID ready) {
  static HelpState state;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = HelpProc;
  wc.hInstance = RuntimeModule();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"OrvalisHelp";
  RegisterClassExW(&wc);
  HWND w = CreateWindowExW(0, wc.lpszClassName, L"Help", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           MulDiv(640, DpiOf(nullptr), 96), MulDiv(480, DpiOf(nullptr), 96), nullptr, nullptr,
                           RuntimeModule(), &state);
  state.window = w;
  if (w) {
    state.font = MakeFont("MS Shell Dlg", 9, FW_NORMAL, DpiOf(w));
    state.list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0, 0, 0, w,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(ListId)), RuntimeModule(), nullptr);
    state.text = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0,
                                 0, 0, w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(TextId)), RuntimeModule(), nullptr);
    SendMessageW(state.list, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    SendMessageW(state.text, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    Layout(state);
  }
  // The handle is stored before the event is set, so the waiting caller finds it, and after the
  // controls are made, so the first request has them to fill. The event is set on failure too, or
  // the caller would sit out its timeout.
  helpWindow.store(w);
  SetEvent(static_cast<HANDLE>(ready));
  if (!w) return 1;
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    // When this returns true the message has already been dispatched and must not be dispatched
    // again.
    if (IsDialogMessageW(w, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}

// Threads that call this at the same time wait until the first has finished the start. A failed
// start is not repeated: later calls get null and OpenHelp does nothing.
HWND HelpWindowHandle() {
  static std::once_flag once;
  std::call_once(once, [] {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE t = CreateThread(nullptr, 0, HelpThread, ready, 0, nullptr);
    if (t) {
      WaitForSingleObject(ready, 10000);
      CloseHandle(t);
    }
    CloseHandle(ready);
  });
  return helpWindow.load();
}

}  // namespace

void OpenHelp(const std::string& file, const std::string& topic, HelpCommand command) {
  HWND w = HelpWindowHandle();
  if (!w) return;
  auto* r = new HelpRequest{file, topic, command};
  // Once posted, the request belongs to the window thread; only a failed post leaves it to be
  // freed here.
  if (!PostMessageW(w, MsgHelpTopic, 0, reinterpret_cast<LPARAM>(r))) delete r;
}

}  // namespace rt::win32
