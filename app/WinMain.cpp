// Orvalis.exe's entry point: start the runtime, run the program, stop the runtime.
#include <windows.h>

#include "data/ProgramMain.h"
#include "platform/core/Runtime.h"
#include "platform/ui/win32/Win32Backend.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  rt::UseWin32Backend();
  if (!rt::StartRuntime()) return 1;
  ProgramMain();
  rt::StopRuntime();
  return 0;
}
