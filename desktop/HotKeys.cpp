#include "desktop/HotKeys.h"

#include <algorithm>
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
  KEYQ.clear();
  FAILEDKEYQ.clear();
  PRESSEDKEYQ.clear();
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
  UnregisterKeys();
  auto at = std::lower_bound(KEYQ.begin(), KEYQ.end(), code, [](const KeyRow& r, int c) { return r.ID < c; });
  if (at == KEYQ.end() || at->ID != code) {
    KeyRow row;
    row.ID = code;
    row.KEY = keyString;
    KEYQ.insert(at, row);
  }
  RegisterKeys();
}

void HotKeyClass::Enable() {
  ACTIVE = 1;
  RegisterKeys();
}

void HotKeyClass::Disable() {
  UnregisterKeys();
  ACTIVE = 0;
}

void HotKeyClass::RegisterKeys() {
  if (KEYQ.empty() || !ACTIVE) return;
  FAILEDKEYQ.clear();
  auto& desktop = CurrentDesktop();
  for (std::size_t i = 0; i < KEYQ.size(); ++i) {
    const auto code = static_cast<unsigned>(KEYQ[i].ID);
    if (!desktop.RegisterHotKey(HWND, static_cast<int>(i + 1), (code >> 8) & 0xFF, code & 0xFF)) {
      FAILEDKEYQ.push_back(KEYQ[i]);
    }
  }
  KEYSREGISTERED = 1;
}

void HotKeyClass::UnregisterKeys() {
  if (KEYQ.empty() || !ACTIVE) return;
  FAILEDKEYQ.clear();
  auto& desktop = CurrentDesktop();
  for (std::size_t i = 0; i < KEYQ.size(); ++i) {
    if (!desktop.UnregisterHotKey(HWND, static_cast<int>(i + 1))) FAILEDKEYQ.push_back(KEYQ[i]);
  }
  KEYSREGISTERED = 0;
}

void HotKeyClass::Kill() {
  Disable();
  KEYQ.clear();
  FAILEDKEYQ.clear();
  TRNQ.clear();
  {
    std::lock_guard lock(pressedMutex_);
    PRESSEDKEYQ.clear();
  }
  subclass.Remove(HWND);
  HotKeyClass* self = this;
  current.compare_exchange_strong(self, nullptr);
  initialised_ = false;
}

bool HotKeyClass::TakePressedKey(KeyRow& row) {
  std::lock_guard lock(pressedMutex_);
  if (PRESSEDKEYQ.empty()) return false;
  row = PRESSEDKEYQ.front();
  PRESSEDKEYQ.erase(PRESSEDKEYQ.begin());
  return true;
}

rt::os::MessageResult RT_WINDOWPROC HotKeyWindowProc(rt::os::WindowHandle window, unsigned message,
                                                     std::uintptr_t wParam, std::intptr_t lParam) {
  HotKeyClass* self = current.load();
  if (message == rt::os::msg::HotKey && self != nullptr && self->HWND == window) {
    const auto id = static_cast<std::size_t>(wParam);
    HotKeyClass::KeyRow row;
    if (id >= 1 && id <= self->KEYQ.size()) {
      row = self->KEYQ[id - 1];
    } else {
      row.KEY = std::to_string(lParam);
    }
    {
      std::lock_guard lock(self->pressedMutex_);
      self->PRESSEDKEYQ.push_back(row);
    }
    self->OnHotKey(row.KEY.Clip(), static_cast<int>(id));
    // A window procedure runs on its window's thread: thread 0, the poster's own, is the window's.
    CurrentWindowRuntime().Post(HotKeyEvent, 0);
  }
  return subclass.CallNext(window, message, wParam, lParam);
}
