#pragma once
// HotKeyClass registers system-wide hot keys for a window, given as key strings ("WinS"), and
// turns each press into HotKeyEvent for that window's thread, with the pressed key waiting in
// PRESSEDKEYQ. Its window procedure, HotKeyWindowProc, is put in front of the window's own and
// serves the last object initialised; every message goes on to the replaced procedure.

#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "desktop/KeyNames.h"
#include "platform/core/Queue.h"
#include "platform/os/Desktop.h"

class HotKeyClass {
 public:
  using KeyRow = KeyStringRow;   // ID: the hot-key parser's code; KEY: the key string as given

  std::uint8_t ACTIVE = 0;           // keys are registered only while set
  std::uint8_t KEYSREGISTERED = 0;   // set by a registration pass, cleared by an unregistration pass
  rt::os::ProcHandle HWNDPROC = 0;   // the procedure HotKeyWindowProc replaced
  rt::os::WindowHandle HWND = 0;     // the window that owns the hot keys
  rt::Queue<KeyRow> KEYQ;            // one row per key code, ascending; a key's id is its position
  rt::Queue<KeyRow> FAILEDKEYQ;      // keys whose (un)registration failed in the last pass
  KeyNameQueue TRNQ;                 // key names 1 to 92
  rt::Queue<KeyRow> PRESSEDKEYQ;     // pressed keys not yet taken, oldest first

  HotKeyClass() = default;
  HotKeyClass(const HotKeyClass&) = delete;
  HotKeyClass& operator=(const HotKeyClass&) = delete;
  virtual ~HotKeyClass();   // kills the object if that was not done

  virtual void LoadKeyTable(std::size_t tableSize, const unsigned char* table);
  virtual void OnHotKey(std::string_view keyString, int id);   // every press; empty here
  virtual void OnBadKey(std::string_view keyString);           // a key string naming no key; empty here

  // Takes over the calling thread's current window (which must be open).
  void Init();
  void AddKey(std::string_view keyString);
  void Enable();
  void Disable();
  void RegisterKeys();
  void UnregisterKeys();
  int ParseKey(std::string_view keyString) const;
  void Kill();

  // Takes the oldest pressed key out of PRESSEDKEYQ; false when there is none.
  bool TakePressedKey(KeyRow& row);

 private:
  friend rt::os::MessageResult RT_WINDOWPROC HotKeyWindowProc(rt::os::WindowHandle, unsigned, std::uintptr_t,
                                                              std::intptr_t);
  bool initialised_ = false;
  std::mutex pressedMutex_;
};

rt::os::MessageResult RT_WINDOWPROC HotKeyWindowProc(rt::os::WindowHandle window, unsigned message,
                                                     std::uintptr_t wParam, std::intptr_t lParam);
