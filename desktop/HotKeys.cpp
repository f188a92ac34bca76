/*
 * Turns key strings into registered system hot keys and hands each press to the window's own code.
 * Init loads the name table and installs the window procedure, so it must run before AddKey can
 * look up a name. AddKey keeps the parsed codes in KEYQ, whose row positions serve as the hot-key
 * ids. HotKeyWindowProc maps an id back to its row, queues a copy under pressedMutex_ and posts an
 * event, after which TakePressedKey can collect the row.
 */
#include "desktop/HotKeys.h"

#include <atomic>
#include <string>

#include "desktop/DesktopEvents.h"
#include "desktop/WindowRuntimeLink.h"
#include "desktop/WindowSubclass.h"

using rt::os::CurrentDesktop;

namespace {
std::atomic<HotKeyClass*> current{nullptr};   // the object HotKeyWindowProc serves
WindowSubclass subclass(&HotKeyWindowProc);
}  // namespace

HotKeyClass::~HotKeyClass() {
  if (initialised_) Kill();
}

void HotKeyClass::LoadKeyTable(std::size_t tableSize, const unsigned char* table) {
  LoadKeyNames(TRNQ, tableSize, table);
}

void HotKeyClass::OnHotKey(std::string_view, int) {}
void HotKeyClass::OnBadKey(std::string_view) {}

void HotKeyClass::Init() {
  KEYQ.Free();
  FAILEDKEYQ.Free();
  {
    std::lock_guard lock(pressedMutex_);
    PRESSEDKEYQ.Free();
  }
  const auto table = HotKeyTable();
  LoadKeyTable(table.size(), table.data());
  HWND = CurrentWindowRuntime().CurrentWindow();
  HWNDPROC = subclass.Install(HWND);
  current.store(this);
  initialised_ = true;
}

int HotKeyClass::ParseKey(std::string_view keyString) const { return ParseKeyString(keyString, TRNQ, HotKeyBits); }

void HotKeyClass::AddKey(std::string_view keyString) {
  const int code = ParseKey(keyString);
  if (code == 0) {
    OnBadKey(keyString);
    return;
  }
  // Ids are row positions, so a row inserted in sorted order shifts the ids after it. Registered
  // keys are therefore released under their old ids first and registered again below.
  UnregisterKeys();
  KEYQ->ID = code;
  if (!KEYQ.GetByKey("ID")) {
    KEYQ->ID = code;
    KEYQ->KEY = keyString;
    KEYQ.AddSorted("ID");
  }
  RegisterKeys();
}

void HotKeyClass::Enable() {
  ACTIVE = 1;
  RegisterKeys();
}

void HotKeyClass::Disable() {
  // Must come before ACTIVE is cleared, because UnregisterKeys does nothing while it is 0.
  UnregisterKeys();
  ACTIVE = 0;
}

void HotKeyClass::RegisterKeys() {
  if (KEYQ.Records() == 0 || !ACTIVE) return;
  FAILEDKEYQ.Free();
  auto& desktop = CurrentDesktop();
  for (int i = 1; i <= KEYQ.Records(); ++i) {
    KEYQ.Get(i);
    const auto code = static_cast<unsigned>(KEYQ->ID.Get());
    // Modifiers sit above the key byte: "WinS" parses to 0x853, which splits into modifiers 0x8
    // and virtual key 0x53.
    if (!desktop.RegisterHotKey(HWND, i, (code >> 8) & 0xFF, code & 0xFF)) {
      FAILEDKEYQ.Buffer() = KEYQ.Buffer();
      FAILEDKEYQ.Add();
    }
  }
  KEYSREGISTERED = 1;
}

void HotKeyClass::UnregisterKeys() {
  if (KEYQ.Records() == 0 || !ACTIVE) return;
  FAILEDKEYQ.Free();
  auto& desktop = CurrentDesktop();
  for (int i = 1; i <= KEYQ.Records(); ++i) {
    if (!desktop.UnregisterHotKey(HWND, i)) {
      KEYQ.Get(i);
      FAILEDKEYQ.Buffer() = KEYQ.Buffer();
      FAILEDKEYQ.Add();
    }
  }
  KEYSREGISTERED = 0;
}

void HotKeyClass::Kill() {
  Disable();
  KEYQ.Free();
  FAILEDKEYQ.Free();
  TRNQ.clear();
  {
    std::lock_guard lock(pressedMutex_);
    PRESSEDKEYQ.Free();
  }
  subclass.Remove(HWND);
  HotKeyClass* self = this;
  // Clears the pointer only if it still names this object, so one initialised later goes on being
  // served.
  current.compare_exchange_strong(self, nullptr);
  initialised_ = false;
}

bool HotKeyClass::TakePressedKey(KeyRow& row) {
  std::lock_guard lock(pressedMutex_);
  if (!PRESSEDKEYQ.Get(1)) return false;
  row = PRESSEDKEYQ.Buffer();
  PRESSEDKEYQ.Delete();
  return true;
}

rt::os::MessageResult RT_WINDOWPROC HotKeyWindowProc(rt::os::WindowHandle window, unsigned message,
                                                     std::uintptr_t wParam, std::intptr_t lParam) {
  HotKeyClass* self = current.load();
  if (message == rt::os::msg::HotKey && self != nullptr && self->HWND == window) {
    const int id = wParam <= 0x7FFFFFFF ? static_cast<int>(wParam) : 0;
    HotKeyClass::KeyRow row;
    if (id >= 1 && id <= self->KEYQ.Records() && self->KEYQ.Get(id)) {
      row = self->KEYQ.Buffer();
    } else {
      // An id outside KEYQ still yields a row, with code 0 and lParam in decimal as its key.
      row.ID = 0;
      row.KEY = std::to_string(lParam);
    }
    {
      std::lock_guard lock(self->pressedMutex_);
      self->PRESSEDKEYQ.Buffer() = row;
      self->PRESSEDKEYQ.Add();
    }
    // Called with pressedMutex_ released, so an override may call TakePressedKey, which locks the
    // same non-recursive mutex.
    self->OnHotKey(row.KEY.Clip(), id);
    // A window procedure runs on its window's thread: thread 0, the poster's own, is the window's.
    CurrentWindowRuntime().Post(HotKeyEvent, 0);
  }
  return subclass.CallNext(window, message, wParam, lParam);
}
