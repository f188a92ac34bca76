#pragma once
// The real Orvalis.exe under Wine, for the tests of tests/e2e: a data folder made by the test with
// the program's own table objects, the program started in it, its windows found by its process.
// The desktop's side (clicks, keys, other windows' controls, screenshots) is RealWindows.h's.

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "data/DataFileKey.h"
#include "data/ProgramObjects.h"
#include "data/Settings.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/DesktopEvents.h"
#include "logon/NewThemeCellMap.h"
#include "platform/Runtime.h"
#include "platform/store/Table.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/win32/RealWindows.h"

namespace e2e {

// The frame's title.
constexpr wchar_t FrameTitle[] = L"Qel Orvalis";

// A build folder's path as Wine's programs see it (a Unix path through drive Z:).
inline std::wstring WinePath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return rt::test::Wide(path);
}

inline std::wstring BinaryDir() {
  const char* binary = std::getenv("ORVALIS_BINARY_DIR");
  return binary ? WinePath(binary) : L".";
}

// ---- the data folder

struct Account {
  std::string description = "Bank";
  std::string name = "jsmith";
  std::string password = "s3cret";
  std::string pattern;
  std::string action = "[NAME][TAB][PASSWORD][ENTER]";
  int watch = 0;
};

// Removes a folder with everything in it.
inline void RemoveFolder(const std::wstring& folder) {
  SHFILEOPSTRUCTW op{};
  std::wstring from = folder + L'\0';
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NO_UI;
  SHFileOperationW(&op);
}

// An empty folder of the test's own under the temporary folder.
inline std::wstring MakeFolder(const std::wstring& name) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"orvalis-e2e-" + name;
  RemoveFolder(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// A picture theme (theme 1) that the master record asks the picture log-on to use.
struct PictureTheme {
  std::string description;
  std::string image;   // as the theme names it, beside the program
  std::string basis;   // "Grid" or "Location"
  int columns = 3, rows = 3;
  std::uint32_t gridColor = 0x00FFFF;
};

// Runs `body` in `folder` as the program runs there: the folder current and its settings file in
// use (the installation's key read afresh from it); with `tables`, the program's table objects
// made around `body`.
template <typename Body>
void InProgramFolder(const std::wstring& folder, bool tables, Body body) {
  wchar_t home[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, home);
  SetCurrentDirectoryW(folder.c_str());
  rt::StartRuntime();
  ForgetInstallationKey();
  UseSettingsFile("Orvalis.INI");
  if (tables) {
    GlobalErrorReporter.Init();
    BuildFileOwnerKey();
    UseNewThemeCellMap(&NewThemeCellMap);
    InitTables();
  }
  body();
  if (tables) {
    KillTables();
    GlobalErrorReporter.Kill();
  }
  ForgetInstallationKey();
  SetCurrentDirectoryW(home);
}

// Writes "Orvalis.TPS" into the folder with the program's table objects: the master record (none
// when `master` is false; on the picture log-on with `theme`, when given) and the accounts. Files
// made here derive their keys with few rounds, so the program opens them quickly.
inline void WriteData(const std::wstring& folder, bool master, const std::string& password,
                      const std::vector<Account>& accounts, const PictureTheme* theme = nullptr) {
  wchar_t home[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, home);
  SetCurrentDirectoryW(folder.c_str());
  rt::StartRuntime();
  rt::SetKeyDerivationIterations(10);
  UseSettingsFile("Orvalis.INI");
  GlobalErrorReporter.Init();
  BuildFileOwnerKey();
  UseNewThemeCellMap(&NewThemeCellMap);
  InitTables();

  if (theme) {
    OVGSDRelations->Open();
    OVGSDAccess->PrimeRecord();
    GSD->GSD_ID = 1;
    GSD->Description = theme->description;
    GSD->Columns = static_cast<std::uint8_t>(theme->columns);
    GSD->Rows = static_cast<std::uint8_t>(theme->rows);
    GSD->Image = theme->image;
    GSD->Basis = theme->basis;
    GSD->Style = "Actual Size";
    GSD->ShowGrid = 1;
    GSD->ShowHint = 1;
    GSD->GridColor = theme->gridColor;
    GSD->Password = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + std::string(102, 'x');
    EXPECT_EQ(OVGSDAccess->Insert(), 0);
    OVGSDRelations->Close();
  }
  OVMASAccess->Open();
  if (master) {
    OVMASAccess->PrimeRecord();
    MAS->MAS_ID = 1;
    MAS->Password = password;
    MAS->EncPassword = "stamp";
    if (theme) {
      MAS->UseMasterPasswordImage = 1;
      MAS->GSD_ID = 1;
    }
    EXPECT_EQ(OVMASAccess->Insert(), 0);
  }
  OVMASAccess->Close();
  // As the setup wizard does once it has stored the master password: the file keeps its key
  // wrapped under it.
  if (master) KeepDataFileKey(password);

  std::vector<rt::test::TestAccount> stored;
  for (const Account& a : accounts)
    stored.push_back({"Web", a.description, a.name, a.password, "", a.pattern, a.action, 0, a.watch});
  OVCATRelations->Open();
  OVCATAccess->PrimeRecord();
  CAT->Category = "Web";
  OVCATAccess->Insert();
  OVCATRelations->Close();
  EXPECT_TRUE(rt::test::AddAccounts(stored));

  KillTables();
  GlobalErrorReporter.Kill();
  SetCurrentDirectoryW(home);
}

using rt::test::ReadWholeFile;

// ---- the program

class Program {
 public:
  explicit Program(const std::wstring& folder) {
    const std::wstring exe = BinaryDir() + L"\\bin\\Orvalis.exe";
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi_)) {
      pi_ = {};
    }
  }
  ~Program() {
    if (!pi_.hProcess) return;
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(pi_.hProcess, 1);
      WaitForSingleObject(pi_.hProcess, rt::test::WaitLimitMs);
    }
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return pi_.hProcess != nullptr; }
  DWORD ProcessId() const { return pi_.dwProcessId; }
  // The exit code once the program has ended (STILL_ACTIVE while it runs).
  DWORD ExitCode() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(pi_.hProcess, &code);
    return code;
  }
  // Whether the program has ended, waiting for it up to the limit (0: not at all).
  bool Ended(int timeoutMs = rt::test::WaitLimitMs) {
    return WaitForSingleObject(pi_.hProcess, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
  }

  // The program's first top-level window with this title (visible or not), nullptr when none.
  HWND Window(const std::wstring& title) const { return pi_.hProcess ? rt::test::TopWindow(pi_.dwProcessId, title) : nullptr; }
  // The program's top-level windows, for the message of a failed wait.
  std::string Windows() const { return pi_.hProcess ? rt::test::DescribeTopWindows(pi_.dwProcessId) : "(not started)"; }
  // Waits for the program's window with this title; nullptr when it never came.
  HWND WaitWindow(const std::wstring& title) const {
    HWND found = nullptr;
    rt::test::PumpUntil([&] { return (found = Window(title)) != nullptr; });
    return found;
  }
  // Waits until the program's window with this title is on the screen and in front (brought
  // there when `bring`) and ready for keys (WaitReady); nullptr when it never was.
  HWND WaitInFront(const std::wstring& title, bool bring = false) const {
    HWND w = WaitWindow(title);
    if (!w) return nullptr;
    const bool front = bring ? rt::test::ToFront(w) : rt::test::PumpUntil([&] {
      return IsWindowVisible(w) && GetForegroundWindow() == w;
    });
    return front && rt::test::WaitReady(w) ? w : nullptr;
  }
  // Waits for the frame and until it is hidden in the notification area, as the program starts;
  // nullptr when it did not get there.
  HWND FrameInTray() const {
    HWND frame = WaitWindow(FrameTitle);
    if (!frame || !rt::test::PumpUntil([&] { return !IsWindowVisible(frame); })) return nullptr;
    return frame;
  }
  // Waits until the program has no window with this title.
  bool WaitGone(const std::wstring& title) const {
    return rt::test::PumpUntil([&] { return Window(title) == nullptr; });
  }

 private:
  PROCESS_INFORMATION pi_{};
};

// Presses Win+S over the notepad until the program takes it, and waits for the program's window
// with this title that it brings; nullptr when none came. The program registers its hot keys while
// it starts: until then the keys reach the notepad, which then shows an "s" (taken out again).
inline HWND PressWinSOver(const Program& program, rt::test::Notepad& notepad, const std::wstring& title) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    SetWindowTextW(notepad.edit, L"");
    if (!rt::test::ToFront(notepad.window)) return nullptr;
    rt::test::PressKeys({VK_LWIN, 'S'});
    HWND found = nullptr;
    rt::test::PumpUntil([&] { return (found = program.Window(title)) != nullptr || !rt::test::TextOf(notepad.edit).empty(); });
    if (found) return found;
  }
  return nullptr;
}

// The text under the picture of a picture log-on ("Password:  ** (2)").
inline std::string PasswordShown(HWND dialog) {
  std::string shown;
  EnumChildWindows(
      dialog,
      [](HWND h, LPARAM p) -> BOOL {
        const std::string text = rt::test::TextOf(h);
        if (text.rfind("Password:", 0) != 0) return TRUE;
        *reinterpret_cast<std::string*>(p) = text;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// Clicks a picture log-on and waits until it counts the click as its `count`th; false when it
// never did.
inline bool ClickCounted(HWND dialog, POINT at, int count) {
  if (!rt::test::Click(at)) return false;
  const std::string want = "(" + std::to_string(count) + ")";
  return rt::test::PumpUntil([&] {
    const std::string shown = PasswordShown(dialog);
    return shown.size() >= want.size() && shown.compare(shown.size() - want.size(), want.size(), want) == 0;
  });
}

// What the frame's status bar shows, its parts joined by " | " (for a test's message).
inline std::string FrameStatus(HWND frame) {
  std::string all;
  for (const std::string& text : rt::test::StatusTexts(rt::test::ChildOfClass(frame, STATUSCLASSNAMEW)))
    all += (all.empty() ? "" : " | ") + text;
  return all;
}

// Waits until the frame's status bar names this window as the default target: the frame looks at
// the window in front once a second (its timer), and has done so, with its watch, since that
// window came in front. With `keepInFront`, the window is brought in front again whenever
// something else took its place meanwhile (the program's own windows at its start).
inline bool WaitDefaultTarget(HWND frame, HWND window, bool keepInFront = false) {
  const std::string title = rt::test::TextOf(window);
  return rt::test::PumpUntil([&] {
    if (keepInFront && GetForegroundWindow() != window) SetForegroundWindow(window);
    for (const std::string& text : rt::test::StatusTexts(rt::test::ChildOfClass(frame, STATUSCLASSNAMEW)))
      if (text == "Default target: " + title) return true;
    return false;
  });
}

// Waits until the frame's timer has come round (it looks at the window in front and watches for
// the accounts' windows once a second): a window of the test's own comes in front and the frame
// notes it. With `window`, that window then comes in front again and is noted too: whatever the
// frame does on its timer has been done at least once with `window` in front.
inline bool WaitFrameTick(HWND frame, HWND window = nullptr) {
  static int marks = 0;
  const std::wstring mark = L"Orvalis test mark " + std::to_wstring(++marks);
  HWND marker = rt::test::MakeWindow(mark.c_str(), nullptr, 600, 500, 200, 60);
  const bool noted = marker && WaitDefaultTarget(frame, marker, true);
  if (marker) DestroyWindow(marker);
  if (!noted || !window) return noted;
  return rt::test::ToFront(window) && WaitDefaultTarget(frame, window);
}

// The notification area's menu of the program's frame, opened as a right click on its icon does;
// nullptr when it did not show.
inline HWND OpenTrayMenu(HWND frame) {
  PostMessageW(frame, TrayCallbackMessage, 101, WM_RBUTTONUP);
  HWND menu = nullptr;
  rt::test::PumpUntil([&] { return (menu = rt::test::ShownMenu()) != nullptr; });
  return menu;
}

}  // namespace e2e
