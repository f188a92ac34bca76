// Orvalis.exe's entry point: start the runtime with real windows, run the program on thread 1,
// stop the runtime.
#include <windows.h>

#include "app/ProgramMain.h"
#include "platform/Runtime.h"
#include "platform/ui/Run.h"
#include "platform/ui/win32/Win32Backend.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (!rt::StartRuntime()) return 1;
  rt::UseWin32Backend();
  rt::EnterRuntime();
  ProgramMain();
  rt::LeaveRuntime();
  rt::StopRuntime();
  return 0;
}
