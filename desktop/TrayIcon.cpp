/*
 * Puts a window's icon in the notification area and hides or shows the window with it. Init takes
 * the calling thread's current window, adds the icon and, unless one of its two flags forbids it,
 * registers three event handlers that lead to HideToTray and RestoreWindow. Kill takes the
 * handlers and the icon away again, and initialised_ turns a Kill without a preceding Init into a
 * no-op. The registered number of the taskbar broadcast is shared by all icons of the program.
 */
#include "desktop/TrayIcon.h"

#include <atomic>

#include "desktop/DesktopEvents.h"
#include "desktop/WindowRuntimeLink.h"
#include "platform/core/Text.h"

using rt::os::CurrentDesktop;
using rt::os::ShowCommand;

namespace {

std::atomic<unsigned> taskbarCreated{0};

// Window events of the runtime that the icon takes over.
constexpr int RestoreEvent = 0x222;
constexpr int IconizeEvent = 0x224;
constexpr int IconizedEvent = 0x234;

// The first n characters of a UTF-8 text.
std::string_view FirstCharacters(std::string_view s, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < s.size() && count < n; ++count) {
    // The lead byte counts as the character and the loop below steps over its continuation bytes
    // (10xxxxxx), so a cut never splits a character: "éa" is C3 A9 61, and n = 1 ends with at = 2.
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  }
  return s.substr(0, at);
}

}  // namespace

unsigned TaskbarCreatedMessage() { return taskbarCreated.load(); }

TrayIconClass::~TrayIconClass() {
  // The handlers registered by Init capture this, so they must be gone before the object is.
  if (initialised_) Kill();
}

void TrayIconClass::OnClick() {}
void TrayIconClass::OnDoubleClick() {}
void TrayIconClass::OnRightClick() {}

void TrayIconClass::Init(std::int32_t uid, bool minimizeToTaskbar, bool noSubclassing, std::string_view icon,
                         std::string_view tip) {
  auto& runtime = CurrentWindowRuntime();
  NOSUBCLASSING = noSubclassing;
  HWND = runtime.CurrentWindow();
  HWNDPROC = CurrentDesktop().WindowProcOf(HWND);
  UID = uid;
  MINIMIZETOTASKBAR = minimizeToTaskbar;
  // Set whatever AddIcon answers, so that Kill also removes the handlers when the icon could not
  // be added.
  initialised_ = true;
  AddIcon(icon, tip);
  if (Handlers()) {
    // Each handler consumes the event: the window is hidden instead of shown as an icon.
    handlers_[0] = runtime.AddEventHandler(HWND, RestoreEvent, [this] {
      RestoreWindow();
      return WindowRuntimeLink::ConsumeEvent;
    });
    handlers_[1] = runtime.AddEventHandler(HWND, IconizeEvent, [this] {
      HideToTray();
      return WindowRuntimeLink::ConsumeEvent;
    });
    handlers_[2] = runtime.AddEventHandler(HWND, IconizedEvent, [this] {
      HideToTray();
      return WindowRuntimeLink::ConsumeEvent;
    });
  }
  // The system gives one number per message name, so a second icon stores the same value again.
  taskbarCreated.store(CurrentDesktop().RegisterMessage("TaskbarCreated"));
}

void TrayIconClass::FillNid() {
  NID.window = HWND;
  NID.id = static_cast<unsigned>(UID);
  NID.callbackMessage = TrayCallbackMessage;
  NID.icon = CurrentDesktop().LoadProgramIcon(ICON.View());
  NID.tip = std::string(FirstCharacters(TIP.View(), TipCharacters));
}

bool TrayIconClass::AddIcon(std::string_view icon, std::string_view tip) {
  // "name.ico" names the resource "name_ico".
  std::string name(rt::Clip(icon));
  // "app.ico" has 7 characters, so index 3 is the dot and the name becomes "app_ico". At least 5
  // characters are asked for so that something stands before the dot.
  if (name.size() >= 5 && name[name.size() - 4] == '.') name[name.size() - 4] = '_';
  ICON = name;
  TIP = rt::Clip(tip);
  FillNid();
  return CurrentDesktop().AddTrayIcon(NID);
}

void TrayIconClass::HideToTray() {
  auto& desktop = CurrentDesktop();
  desktop.ShowWindow(HWND, ShowCommand::Hide);
  if (desktop.IsIconic(HWND)) {
    // Out of the iconized state, which shows the window again: hide it once more.
    desktop.ShowWindow(HWND, ShowCommand::Restore);
    desktop.ShowWindow(HWND, ShowCommand::Hide);
  }
  // The runtime counts a window the user iconized as iconized until told otherwise.
  CurrentWindowRuntime().ClearIconized(HWND);
}

void TrayIconClass::RestoreWindow() {
  auto& desktop = CurrentDesktop();
  CurrentWindowRuntime().ClearIconized(HWND);
  // Show alone would leave a minimised window minimised, so it is restored first.
  if (desktop.IsIconic(HWND)) desktop.ShowWindow(HWND, ShowCommand::Restore);
  desktop.ShowWindow(HWND, ShowCommand::Show);
  if (desktop.Foreground() != HWND) desktop.SetForeground(HWND);
}

void TrayIconClass::Kill() {
  if (!initialised_) return;
  // Both flags are public and are read again here: they must still have their values from Init, or
  // the handlers stay registered.
  if (Handlers()) {
    for (int& id : handlers_) {
      if (id != 0) CurrentWindowRuntime().RemoveEventHandler(id);
      // 0 means no registration, so a later Init and Kill cannot remove an old id again.
      id = 0;
    }
  }
  FillNid();
  CurrentDesktop().DeleteTrayIcon(NID.window, NID.id);
  initialised_ = false;
}
