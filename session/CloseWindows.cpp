#include "session/CloseWindows.h"

#include <chrono>

#include "platform/core/Threads.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Events.h"
#include "platform/ui/Run.h"

namespace {

bool OthersRunning(int self) {
  for (int t = 1; t <= rt::MaxThreads; ++t) {
    if (t != self && rt::ThreadRunning(t)) return true;
  }
  return false;
}

}  // namespace

bool OtherThreadsRunning() { return OthersRunning(rt::ThisThread()); }

bool CloseEveryWindowOf(int thread) { return rt::PostToEveryWindow(rt::EventCloseWindow, thread); }

bool WithdrawWindowsOf(int thread) {
  if (!rt::Withdraw(thread)) return false;
  return rt::PostToEveryWindow(rt::EventCloseDown, thread);
}

bool EndOtherThreads(int timeoutMs) {
  const int self = rt::ThisThread();
  for (int t = 1; t <= rt::MaxThreads; ++t) {
    if (t != self) WithdrawWindowsOf(t);
  }
  return WaitForOtherThreads(timeoutMs);
}

bool WaitForOtherThreads(int timeoutMs) {
  const int self = rt::ThisThread();
  // Waited in real time through the backend, which keeps answering the system for the caller's
  // windows (a list window closing on its thread talks to the frame's window).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (OthersRunning(self)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    rt::CurrentBackend().WaitForWork(self, 10);
  }
  return true;
}
