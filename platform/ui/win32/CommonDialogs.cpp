// The system's file, colour and printer set-up dialogs, owned by the calling thread's window.
#include <array>
#include <mutex>

#include "platform/ui/ThreadTable.h"
#include "platform/ui/win32/Native.h"

#include <commdlg.h>

namespace rt::win32 {

namespace {

UINT_PTR CALLBACK ColourHook(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* cc = reinterpret_cast<CHOOSECOLORW*>(lp);
    if (cc->lCustData) SetWindowTextW(dlg, reinterpret_cast<const wchar_t*>(cc->lCustData));
  }
  return 0;
}

}  // namespace

InDialog::InDialog(bool ownerWaits) {
  ShowPending();
  HWND owner = ownerWaits ? DialogOwner() : nullptr;
  if (owner && (GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_MDICHILD)) {
    child_ = owner;
    // Taken once the dialog's loop runs, after the dialog disabled the frame.
    PostMessageW(child_, MsgDialogShown, 0, 0);
  }
  detail::SetActivity(detail::Activity::Dialog);
}

InDialog::~InDialog() {
  if (child_ && IsWindow(child_)) {
    // A message the dialog's loop did not take any more.
    MSG m;
    PeekMessageW(&m, child_, MsgDialogShown, MsgDialogShown, PM_REMOVE);
    EnableWindow(child_, TRUE);
    // The frame, active again, found the child still disabled and kept the focus for itself: the
    // control that had the focus takes it back.
    NativeWindow* nw = NativeOfHandle(child_);
    if (nw && nw->model) SetNativeFocus(*nw, nw->model->Focus());
  }
  detail::SetActivity(detail::Activity::Running);
}

HWND DialogOwner() {
  auto& ws = ThreadWindows();
  for (auto it = ws.rbegin(); it != ws.rend(); ++it)
    if ((*it)->model && (*it)->hwnd && IsWindow((*it)->hwnd)) return (*it)->hwnd;
  return nullptr;
}

bool RunFileBox(const FileDialogRequest& request, std::string& path) {
  std::wstring filters;
  for (const FileFilter& f : request.filters) {
    filters += Wide(f.name);
    filters.push_back(L'\0');
    filters += Wide(f.pattern);
    filters.push_back(L'\0');
  }
  if (filters.empty()) {
    filters = std::wstring(L"All Files") + L'\0' + L"*.*" + L'\0';
  }
  filters.push_back(L'\0');
  // A file to write gets the extension of the first filter when the user types none.
  std::wstring extension;
  if (!request.filters.empty()) {
    const std::string& p = request.filters.front().pattern;
    if (p.size() > 2 && p[0] == '*' && p[1] == '.' && p.find_first_of("*?;", 2) == std::string::npos)
      extension = Wide(p.substr(2));
  }
  std::vector<wchar_t> buffer(32768, L'\0');
  std::wstring proposed = Wide(request.fileName);
  proposed.copy(buffer.data(), std::min(proposed.size(), buffer.size() - 1));
  std::wstring title = Wide(request.title);
  std::wstring directory = Wide(request.directory);

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = DialogOwner();
  ofn.lpstrFilter = filters.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.lpstrInitialDir = directory.empty() ? nullptr : directory.c_str();
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // The program's files are named relative to the working directory: the dialog must not move it.
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  ofn.Flags |= request.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
  InDialog waiting;
  BOOL ok = request.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!ok) return false;
  path = Utf8(buffer.data());
  return true;
}

bool RunColourBox(const std::string& title, int& colour) {
  static std::mutex mutex;
  static std::array<COLORREF, 16> custom{};
  std::array<COLORREF, 16> mine;
  {
    std::lock_guard lock(mutex);
    mine = custom;
  }
  std::wstring caption = Wide(title);
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = DialogOwner();
  cc.rgbResult = colour >= 0 ? static_cast<COLORREF>(colour & 0xFFFFFF) : 0;
  cc.lpCustColors = mine.data();
  cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
  if (!caption.empty()) {
    cc.Flags |= CC_ENABLEHOOK;
    cc.lpfnHook = ColourHook;
    cc.lCustData = reinterpret_cast<LPARAM>(caption.c_str());
  }
  BOOL ok = [&] {
    InDialog waiting;
    return ChooseColorW(&cc);
  }();
  {
    std::lock_guard lock(mutex);
    custom = mine;
  }
  if (!ok) return false;
  colour = static_cast<int>(cc.rgbResult & 0xFFFFFF);
  return true;
}

bool PerformStdAction(Window& w, StdAction action) {
  (void)w;
  HWND client = MdiClientHandle();
  switch (action) {
    case StdAction::TileWindow:
      if (client) SendMessageW(client, WM_MDITILE, MDITILE_VERTICAL, 0);
      return true;
    case StdAction::CascadeWindow:
      if (client) SendMessageW(client, WM_MDICASCADE, 0, 0);
      return true;
    case StdAction::ArrangeIcons:
      if (client) SendMessageW(client, WM_MDIICONARRANGE, 0, 0);
      return true;
    case StdAction::PrintSetup: {
      // The choice holds for the rest of the run: the next set-up starts from it. A set-up on a
      // second thread while one is open starts from the defaults.
      static std::mutex mutex;
      static HGLOBAL devMode = nullptr, devNames = nullptr;
      static bool open = false;
      PRINTDLGW pd{};
      pd.lStructSize = sizeof pd;
      pd.hwndOwner = DialogOwner();
      pd.Flags = PD_PRINTSETUP;
      bool shared = false;
      {
        std::lock_guard lock(mutex);
        if (!open) {
          open = shared = true;
          pd.hDevMode = devMode;
          pd.hDevNames = devNames;
        }
      }
      BOOL ok = [&] {
        InDialog waiting;
        return PrintDlgW(&pd);
      }();
      std::lock_guard lock(mutex);
      if (shared) {
        open = false;
        devMode = pd.hDevMode;
        devNames = pd.hDevNames;
      } else if (ok) {
        if (pd.hDevMode) GlobalFree(pd.hDevMode);
        if (pd.hDevNames) GlobalFree(pd.hDevNames);
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace rt::win32
