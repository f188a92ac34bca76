// The Win32 backend: the window model's Backend interface, handed on to the parts that do the
// work (windows, controls, the thread's wait, dialogs and services).
#include "platform/ui/win32/Win32Backend.h"

#include <map>
#include <mutex>
#include <tuple>

#include "platform/ui/Backend.h"
#include "platform/ui/win32/Native.h"

#include <objbase.h>

namespace rt {

namespace win32 {

namespace {

// Carries the window model's calls to native windows and controls. Calls about a control look up
// the window's NativeWindow first and do nothing when there is none; what the model holds by then
// is read when OpenNative builds the window. ThreadStarted and ThreadEnded enclose a thread's use
// of the backend, setting up and taking down COM, the message queue and the windows left over. One
// object serves all threads, and its only own state is the cache of base units, which a mutex
// guards.
class Win32Backend final : public Backend {
 public:
  void ThreadStarted(int thread) override {
    NoteOsThread(thread);
    // File dialogs and picture decoding need COM; the thread gets its message queue now.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    MSG m;
    // Looking at the queue creates it, and PM_NOREMOVE leaves a waiting message in place. Until a
    // thread has a queue, messages posted to the thread fail.
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
  }

  void ThreadEnded(int thread) override {
    (void)thread;
    DestroyBuried();
    // Loops over a copy, because Unregister takes the window out of the thread's list during the
    // loop.
    for (NativeWindow* nw : std::vector<NativeWindow*>(ThreadWindows())) {
      // A window the model never closed goes with its thread.
      if (std::unique_ptr<NativeWindow> gone = Unregister(nw); gone && gone->hwnd && IsWindow(gone->hwnd)) {
        // The model is still attached here, unlike after CloseNative, so the window procedure
        // would pass a loss of focus during the destruction on to it.
        ApplyingScope quiet;
        OverwriteEditTexts(*gone);
        DestroyWindow(gone->hwnd);
      }
    }
    ReleaseThreadData();
    CoUninitialize();
  }

  void WaitForWork(int thread, int milliseconds) override { win32::WaitForWork(thread, milliseconds); }
  void Wake(int thread) override { win32::Wake(thread); }

  // Measuring creates a font, so the result is kept per font name, size and system DPI. The lock
  // is held while measuring, so two threads never measure the same key twice.
  BaseUnits UnitsOf(const Window& w) override {
    const WindowDecl& d = w.Declaration();
    int dpi = DpiOf(nullptr);
    std::lock_guard lock(mutex_);
    auto key = std::make_tuple(d.fontName, d.fontSize, dpi);
    auto it = units_.find(key);
    if (it == units_.end()) it = units_.emplace(key, MeasureUnits(d.fontName, d.fontSize, dpi)).first;
    return it->second;
  }

  void WindowOpened(Window& w) override { OpenNative(w); }
  void WindowClosing(Window& w) override { CloseNative(w); }

  void ControlCreated(Window& w, Control c) override {
    NativeWindow* nw = NativeOf(w);
    // Without a native window there is nothing to add to: OpenNative creates the controls the
    // model has by then.
    if (!nw || !nw->hwnd) return;
    ApplyingScope quiet;
    CreateNativeControl(*nw, c);
    switch (w.KindOf(c)) {
      case ControlKind::Menu:
      case ControlKind::Item: BuildMenuBar(*nw); break;
      case ControlKind::Toolbar: BuildToolbar(*nw); RelayoutAll(*nw); break;
      case ControlKind::Button:
        // A toolbar is rebuilt whole for a new button, and the layout follows since its height may
        // change. Buttons elsewhere need only their own native control.
        if (Control p = w.ParentOf(c); p && w.KindOf(p) == ControlKind::Toolbar) {
          BuildToolbar(*nw);
          RelayoutAll(*nw);
        }
        break;
      case ControlKind::Tab:
        if (NativeControl* sheet = SheetOfTab(*nw, c)) SheetRebuild(*nw, *sheet);
        break;
      default: break;
    }
    RefreshStates(*nw);
  }

  void ControlDestroyed(Window& w, Control c) override {
    NativeWindow* nw = NativeOf(w);
    if (!nw) return;
    // The sheet is looked up while the tab still exists, and only its number is kept across the
    // destruction. The posted message finds the sheet by that number again, so one that is gone by
    // then is skipped.
    NativeControl* sheet = w.KindOf(c) == ControlKind::Tab ? SheetOfTab(*nw, c) : nullptr;
    Control sheetNumber = sheet ? sheet->number : 0;
    DestroyNativeControl(*nw, c);
    if (sheetNumber) {
      // The model forgets the tab after this call: the sheet is rebuilt once the call is over.
      PostMessageW(nw->hwnd, MsgRebuildSheet, static_cast<WPARAM>(sheetNumber), 0);
    }
  }

  void PropertyChanged(Window& w, Control c, Prop p, int index) override {
    NativeWindow* nw = NativeOf(w);
    if (!nw || !nw->hwnd) return;
    // Control number 0 stands for the window itself.
    if (c == 0) {
      ApplyWindowProp(*nw, p, index);
      return;
    }
    auto it = nw->controls.find(c);
    if (it != nw->controls.end()) ApplyControlProp(*nw, it->second, p, index);
  }

  void RowsChanged(Window& w, Control c) override {
    NativeWindow* nw = NativeOf(w);
    if (!nw) return;
    auto it = nw->controls.find(c);
    if (it == nw->controls.end()) return;
    if (it->second.kind == ControlKind::List) ListRowsChanged(*nw, it->second);
    else if (it->second.kind == ControlKind::DropList || it->second.kind == ControlKind::Combo) ComboRowsChanged(*nw, it->second);
  }

  void FocusChanged(Window& w, Control c) override {
    NativeWindow* nw = NativeOf(w);
    if (!nw) return;
    SetNativeFocus(*nw, c);
    // Focus on no control clears the message with an empty text.
    ShowStatusMessage(*nw, c ? w.Get(c, Prop::Msg).ToText() : std::string());
  }

  void* NativeHandle(const Window& w) override { return HandleOf(w); }
  void Withdraw(int thread) override { WithdrawThread(thread); }

  bool PerformStd(Window& w, StdAction action) override { return PerformStdAction(w, action); }

  int RunMessage(const MessageRequest& request) override { return RunMessageBox(request); }
  bool RunFileDialog(const FileDialogRequest& request, std::string& path) override { return RunFileBox(request, path); }
  bool RunColorDialog(const std::string& title, int& colour) override { return RunColourBox(title, colour); }
  int RunPopup(const std::vector<PopupItem>& items) override { return RunPopupMenu(items); }
  std::uint64_t SetClipboard(const std::string& text) override { return SetClipboardText(text); }
  std::string Clipboard() override { return ClipboardText(); }
  void EmptyClipboardIf(std::uint64_t stamp) override { EmptyClipboardIfStill(stamp); }
  void ShowHelp(const std::string& file, const std::string& topic, HelpCommand command) override {
    OpenHelp(file, topic, command);
  }
  bool RunProgram(const std::string& commandLine) override { return StartProgram(commandLine); }
  void SetBusy(bool busy) override { SetBusyCursor(busy); }
  void Beep() override { MessageBeep(MB_OK); }

 private:
  std::mutex mutex_;
  std::map<std::tuple<std::string, int, int>, BaseUnits> units_;
};

}  // namespace

void* ControlHandle(const Window& w, Control c) { return ControlHandleOf(w, c); }
void* FrameWindow() { return FrameHandle(); }
void* MdiClientWindow() { return MdiClientHandle(); }

}  // namespace win32

void UseWin32Backend() {
  // Static, because UseBackend gets a pointer to it that has to stay valid after this function
  // returns.
  static win32::Win32Backend backend;
  // Runs on the first call only; the control classes are registered before the backend is
  // installed, so no window can open without them.
  static const bool ready = [] {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&icc);
    win32::RegisterClasses();
    return true;
  }();
  (void)ready;
  UseBackend(&backend);
}

}  // namespace rt
