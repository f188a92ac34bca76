// Runtime threads on Windows: CreateThread with the stack size as the reservation (a minimum).
#include <windows.h>

#include <memory>

#include "platform/ui/ThreadTable.h"

namespace rt::detail {

namespace {
DWORD WINAPI Run(LPVOID arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return 0;
}
}  // namespace

bool StartOsThread(std::function<void()> body, std::size_t stackSize) {
  auto* arg = new std::function<void()>(std::move(body));
  HANDLE h = CreateThread(nullptr, stackSize, Run, arg, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (h == nullptr) {
    delete arg;
    return false;
  }
  CloseHandle(h);
  return true;
}

}  // namespace rt::detail
