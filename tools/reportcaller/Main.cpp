// ReportCaller.exe: a small caller of the report wizard library, to try its windows by hand. It
// lists the custom reports of a ledger kept in the folder given on its command line (the current
// folder by default), and shows the report chosen in the print preview, until the list is closed.
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/Runtime.h"
#include "platform/kits/report/ReportPreview.h"
#include "platform/os/win32/Utf16.h"
#include "platform/ui/Run.h"
#include "platform/ui/win32/Win32Backend.h"
#include "tools/reportcaller/ReportCaller.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  if (!rt::StartRuntime()) return 1;
  rt::UseWin32Backend();
  rt::EnterRuntime();
  std::string folder = commandLine && *commandLine ? rt::win32::Utf8(commandLine) : std::string();
  if (folder.empty()) folder = std::filesystem::current_path().string();
  {
    caller::ReportCaller c(folder);
    c.AddLedgerRows();
    for (;;) {
      c.columns.Free();
      c.breaks = BRKGRP{};
      if (c.Browse() == 0) break;
      rt::report::ReportObject report;
      c.BuildReport(report);
      rt::report::PreviewAndPrint(report, c.reportName.Clip());
    }
  }
  rt::LeaveRuntime();
  rt::StopRuntime();
  return 0;
}
