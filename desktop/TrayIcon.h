#pragma once
// TrayIconClass shows a window's icon in the notification area, hides the window there when it
// is iconized and shows it again on request. The owner's window procedure (TrayWindowProc.h)
// turns the icon's callback message into program events and re-adds the icon when the taskbar
// is re-created (TaskbarCreatedMessage()).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Fields.h"
#include "platform/os/Desktop.h"

class TrayIconClass {
 public:
  // What the notification area shows of the tip.
  static constexpr std::size_t TipCharacters = 63;

  std::uint8_t ACTIVE = 0;              // no operation uses it
  std::uint8_t ALWAYSREFRESH = 0;       // no operation uses it
  std::uint8_t MINIMIZETOTASKBAR = 0;   // set: iconizing is left to the window runtime
  std::uint8_t NOSUBCLASSING = 0;       // set: no event handlers either
  rt::os::WindowHandle HWND = 0;        // the owner window
  rt::os::ProcHandle HWNDPROC = 0;      // the owner's procedure at initialisation (kept)
  rt::os::TrayIconData NID;             // the notification-icon data last sent
  std::int32_t UID = 0;
  rt::CString<256> ICON;                // the icon's resource name
  rt::CString<256> TIP;                 // the tip

  TrayIconClass() = default;
  TrayIconClass(const TrayIconClass&) = delete;
  TrayIconClass& operator=(const TrayIconClass&) = delete;
  virtual ~TrayIconClass();   // kills the object if that was not done

  virtual void HideToTray();
  virtual void RestoreWindow();
  virtual void OnClick();         // the owner's; empty here
  virtual void OnDoubleClick();   // the owner's; empty here
  virtual void OnRightClick();    // the owner's; empty here

  // Takes over the calling thread's current window and adds the icon.
  void Init(std::int32_t uid, bool minimizeToTaskbar, bool noSubclassing, std::string_view icon, std::string_view tip);
  // Adds the icon; the system's answer.
  bool AddIcon(std::string_view icon, std::string_view tip);
  std::string GetIcon() const { return std::string(ICON.View()); }
  std::string GetTip() const { return std::string(TIP.View()); }
  void Kill();

 private:
  void FillNid();
  bool Handlers() const { return !MINIMIZETOTASKBAR && !NOSUBCLASSING; }

  bool initialised_ = false;
  int handlers_[3] = {0, 0, 0};
};

// The number of the registered window message "TaskbarCreated" (0 before any icon was
// initialised), which the owner's procedure compares incoming messages with.
unsigned TaskbarCreatedMessage();
