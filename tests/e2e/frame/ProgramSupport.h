#pragma once
// The real Orvalis.exe under Wine: a data folder made by the test with the program's own table
// objects, the program started in it, its windows found by its process, keys pressed on the
// desktop.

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
#include "logon/NewThemeCellMap.h"
#include "platform/Runtime.h"
#include "platform/store/Table.h"
#include "tests/gui/desktop/GuiSupport.h"

namespace e2e {

// A build folder's path as Wine's programs see it (a Unix path through drive Z:).
inline std::wstring WinePath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return gui::Wide(path);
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

// An empty folder of the test's own under the temporary folder.
inline std::wstring MakeFolder(const std::wstring& name) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"orvalis-e2e-" + name;
  SHFILEOPSTRUCTW op{};
  std::wstring from = folder + L'\0';
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NO_UI;
  SHFileOperationW(&op);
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

  OVCATRelations->Open();
  OVCATAccess->PrimeRecord();
  CAT->Category = "Web";
  OVCATAccess->Insert();
  for (const Account& a : accounts) {
    OVPASAccess->PrimeRecord();
    PAS->Category = "Web";
    PAS->Description = a.description;
    PAS->Name = a.name;
    PAS->Password = a.password;
    PAS->TargetWindow = a.pattern;
    PAS->Action = a.action;
    PAS->Watch = static_cast<std::uint8_t>(a.watch);
    OVPASAccess->Insert();
  }
  OVCATRelations->Close();

  KillTables();
  GlobalErrorReporter.Kill();
  SetCurrentDirectoryW(home);
}

inline std::string ReadFile(const std::wstring& path) {
  std::string text;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buffer[512];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    fclose(f);
  }
  return text;
}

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
      WaitForSingleObject(pi_.hProcess, 5000);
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
  bool Ended(int timeoutMs) { return WaitForSingleObject(pi_.hProcess, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0; }

  // The program's first top-level window with this title (visible or not), nullptr when none.
  HWND Window(const std::wstring& title) const {
    struct Search {
      DWORD pid;
      const std::wstring* title;
      HWND found;
    } s{pi_.dwProcessId, &title, nullptr};
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
          auto* search = reinterpret_cast<Search*>(p);
          DWORD pid = 0;
          GetWindowThreadProcessId(h, &pid);
          wchar_t text[256] = {};
          GetWindowTextW(h, text, 256);
          if (pid == search->pid && *search->title == text) {
            search->found = h;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
  }

  HWND WaitWindow(const std::wstring& title, int timeoutMs = 30000) const {
    HWND found = nullptr;
    gui::PumpUntil([&] { return (found = Window(title)) != nullptr; }, timeoutMs);
    return found;
  }

 private:
  PROCESS_INFORMATION pi_{};
};

// A child window of a window by its title (any depth), nullptr when none.
inline HWND ChildWithTitle(HWND parent, const std::wstring& title) {
  struct Search {
    const std::wstring* title;
    HWND found;
  } s{&title, nullptr};
  EnumChildWindows(
      parent,
      [](HWND h, LPARAM p) -> BOOL {
        auto* search = reinterpret_cast<Search*>(p);
        wchar_t text[256] = {};
        GetWindowTextW(h, text, 256);
        if (*search->title == text) {
          search->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// The first descendant of a window with this class (only a visible one when asked), nullptr
// when none.
inline HWND ChildOfClass(HWND parent, const wchar_t* cls, bool visibleOnly = false) {
  struct Search {
    const wchar_t* cls;
    bool visibleOnly;
    HWND found;
  } s{cls, visibleOnly, nullptr};
  EnumChildWindows(
      parent,
      [](HWND h, LPARAM p) -> BOOL {
        auto* search = reinterpret_cast<Search*>(p);
        wchar_t name[64] = {};
        GetClassNameW(h, name, 64);
        if (lstrcmpiW(name, search->cls) == 0 && (!search->visibleOnly || IsWindowVisible(h))) {
          search->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// The text of a cell (row and column from 0) of a list view of another process.
inline std::string ListCell(HWND list, int row, int column) {
  if (!list) return {};
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return {};
  constexpr int Chars = 256;
  auto* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + Chars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
  std::string text;
  if (remote) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
    item.cchTextMax = Chars;
    WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
    DWORD_PTR n = 0;
    SendMessageTimeoutW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote),
                        SMTO_ABORTIFHUNG, 2000, &n);
    wchar_t buffer[Chars] = {};
    ReadProcessMemory(process, remote + sizeof(LVITEMW), buffer, sizeof buffer - sizeof(wchar_t), nullptr);
    text = gui::Utf8(buffer);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return text;
}

inline int ListRows(HWND list) {
  if (!list) return -1;
  DWORD_PTR n = 0;
  SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &n);
  return static_cast<int>(n);
}

// True while the notification area holds the program's icon (only an existing icon can be
// modified).
inline bool TrayIconShown(HWND owner, UINT id = 101) {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = owner;
  nid.uID = id;
  nid.uFlags = NIF_TIP;
  lstrcpyW(nid.szTip, L"Orvalis");
  return Shell_NotifyIconW(NIM_MODIFY, &nid);
}

// ---- keys on the desktop

using gui::PressKeys;

// A left click at a point of the screen.
inline void Click(POINT at) {
  SetCursorPos(at.x, at.y);
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof(INPUT));
}

inline void TypeText(const std::wstring& text) {
  std::vector<INPUT> in;
  for (wchar_t c : text) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wScan = c;
    i.ki.dwFlags = KEYEVENTF_UNICODE;
    in.push_back(i);
    i.ki.dwFlags |= KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

}  // namespace e2e
