/*
 * Scrolls a window's controls by the mouse wheel by putting its own window procedure in front of
 * the existing one. Init collects the targets, registers the window and installs the procedure;
 * Kill undoes this. For a wheel message the procedure finds the object in the registry, stores
 * turns and mouse position in it and calls ScrollUp or ScrollDown, which end in Scroll. Other
 * messages go on to the previous procedure.
 */
#include "querywiz/MouseWheel.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/ui/Events.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WheelTarget.h"

namespace tamsel {

namespace {

constexpr unsigned MouseWheelMessage = 0x020A;  // WM_MOUSEWHEEL

struct Registered {
  MouseWheelClass* object = nullptr;   // null: the procedure only passes messages on
  rt::os::ProcHandle previous = 0;
};

std::mutex registryMutex;
std::map<rt::os::WindowHandle, Registered>& Registry() {
  static std::map<rt::os::WindowHandle, Registered> registry;
  return registry;
}

bool IsTargetKind(rt::ControlKind k) {
  return k == rt::ControlKind::Text || k == rt::ControlKind::List || k == rt::ControlKind::Combo ||
         k == rt::ControlKind::DropList;
}

}  // namespace

rt::os::MessageResult RT_WINDOWPROC MouseWheelWindowProc(rt::os::WindowHandle window, unsigned message,
                                                         std::uintptr_t wParam, std::intptr_t lParam) {
  // The row is copied so that the lock is free before anything is called. Scrolling or a previous
  // procedure can bring further messages into this function on the same thread, and locking a
  // std::mutex twice there would not work.
  Registered row;
  bool found = false;
  {
    std::lock_guard lock(registryMutex);
    auto it = Registry().find(window);
    if (it != Registry().end()) {
      row = it->second;
      found = true;
    }
  }
  rt::os::Desktop& desktop = rt::os::CurrentDesktop();
  if (!found) return desktop.DefaultProc(window, message, wParam, lParam);
  if (message == MouseWheelMessage && row.object) {
    // The wheel movement is the signed high word of wParam: 0xFF88 gives -120, one notch down.
    const int delta = static_cast<std::int16_t>((static_cast<std::uint32_t>(wParam) >> 16) & 0xFFFF);
    // Rounds to whole notches of 120: 120 gives 1, 180 gives 2, and anything below 60 gives 0, so
    // nothing scrolls.
    row.object->TURNS = (std::abs(delta) + 60) / 120;
    // Screen coordinates are signed, since a monitor left of or above the main one has negative
    // positions.
    int x = static_cast<std::int16_t>(static_cast<std::uint32_t>(lParam) & 0xFFFF);
    int y = static_cast<std::int16_t>((static_cast<std::uint32_t>(lParam) >> 16) & 0xFFFF);
    if (ScreenToWindowClient(window, x, y)) row.object->SetMousePosition(x, y);
    if (delta < 0) row.object->ScrollDown();
    else row.object->ScrollUp();
    return 1;
  }
  return row.previous != 0 ? desktop.CallProc(row.previous, window, message, wParam, lParam)
                           : desktop.DefaultProc(window, message, wParam, lParam);
}

MouseWheelClass::~MouseWheelClass() { Kill(); }

void MouseWheelClass::Init(rt::Window& window) {
  const auto handle = reinterpret_cast<rt::os::WindowHandle>(window.NativeHandle());
  std::lock_guard lock(registryMutex);
  window_ = &window;
  TARGETQ.clear();
  for (rt::Control c = window.NextControl(0); c != 0; c = window.NextControl(c)) {
    if (!IsTargetKind(window.KindOf(c))) continue;
    if (window.Get(c, rt::Prop::VScroll).IsTrue() || window.Get(c, rt::Prop::HScroll).IsTrue()) TARGETQ.push_back(c);
  }
  // When the window is already registered, HWND is not set here, so Kill of this object leaves the
  // other object's registration alone.
  if (handle == 0 || Registry().count(handle) != 0) return;
  rt::os::Desktop& desktop = rt::os::CurrentDesktop();
  const rt::os::ProcHandle previous = desktop.WindowProcOf(handle);
  // The row goes in before the procedure is installed; without it, a message would go to the
  // default procedure instead of the previous one.
  Registry()[handle] = Registered{this, previous};
  HWND = handle;
  HWNDPROC = previous;
  desktop.SetWindowProc(handle, rt::os::ProcOf(MouseWheelWindowProc));
}

void MouseWheelClass::Kill() {
  std::lock_guard lock(registryMutex);
  TARGETQ.clear();
  if (HWND != 0) {
    auto it = Registry().find(HWND);
    if (it != Registry().end() && it->second.object == this) {
      rt::os::Desktop& desktop = rt::os::CurrentDesktop();
      // The old procedure is put back only while ours is still the outermost. Otherwise restoring
      // it would cut out the procedure installed on top.
      if (desktop.WindowProcOf(HWND) == rt::os::ProcOf(MouseWheelWindowProc)) {
        desktop.SetWindowProc(HWND, HWNDPROC);
        Registry().erase(it);
      } else {
        // Subclassed again after us: our procedure stays in the chain and passes on.
        it->second.object = nullptr;
      }
    }
  }
  // Cleared so that a second Kill, such as the one from the destructor, finds nothing to undo.
  HWND = 0;
  HWNDPROC = 0;
  window_ = nullptr;
}

rt::Control MouseWheelClass::FindTarget() {
  return window_ ? rt::WheelTarget(*window_, TARGETQ, mouseKnown_, mouseX_, mouseY_) : 0;
}

void MouseWheelClass::ScrollUp() { Scroll(-1); }
void MouseWheelClass::ScrollDown() { Scroll(+1); }

void MouseWheelClass::Scroll(int direction) {
  // The target is chosen once, so all turns of one message move the same control even if the focus
  // changes on the way.
  const rt::Control target = FindTarget();
  if (target == 0) return;
  rt::Window& w = *window_;
  const rt::ControlKind kind = w.KindOf(target);
  rt::os::Desktop& desktop = rt::os::CurrentDesktop();
  for (int i = 0; i < TURNS; ++i) {
    if (kind == rt::ControlKind::Text) {
      // Simulated keys go to the control with the focus, so the text box must be selected before
      // they are sent.
      w.Select(target);
      const unsigned vk = direction > 0 ? rt::DownKey : rt::UpKey;
      const unsigned scan = desktop.ScanCode(vk);
      const rt::os::InputEvent keys[] = {rt::os::InputEvent::KeyDown(vk, scan), rt::os::InputEvent::KeyUp(vk, scan)};
      desktop.SendInput(keys);
    } else if (w.Get(target, rt::Prop::Immediate).IsTrue()) {
      w.Post(direction > 0 ? rt::EventScrollDown : rt::EventScrollUp, target);
    } else {
      // The choice is read again on each turn, so three turns down from row 5 ask for 6, 7 and 8.
      w.InputChoose(target, w.Choice(target) + direction);
    }
  }
}

}  // namespace tamsel
