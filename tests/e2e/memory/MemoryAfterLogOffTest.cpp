// Orvalis.exe under Wine and Xvfb, read as an attacker reads a program that was left logged off:
// the user logs on, views an account with its password shown, and logs off; then the memory of
// the Wine process that runs the program (/proc/<pid>/mem, every readable region that
// /proc/<pid>/maps lists, freed heap blocks included) holds none of the account's fields, in
// UTF-8 or in UTF-16.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/DesktopEvents.h"
#include "tests/support/win32/ProgramSupport.h"

namespace {

using e2e::Account;
using e2e::FrameTitle;
using e2e::Program;

// Texts that nothing but the data file's account and master record holds.
constexpr char MasterPassword[] = "Mq4vZt8wKpRj";
constexpr char AccountPassword[] = "Pw7xQz3kLm9Yd";
constexpr char AccountName[] = "Nm5rTy2uJhWe";
constexpr char AccountNotes[] = "Nt8bVc6xZaQs remember the PIN";

// The unix path of a Windows path, as Wine maps it.
std::string UnixPath(const std::wstring& path) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return {};
  char* unix = toUnix(path.c_str());
  if (!unix) return {};
  std::string out(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return out;
}

// The unix process that runs the program on this data folder: the one whose mappings include the
// folder's data file. 0 when there is none or more than one.
int UnixProcessOf(const std::wstring& folder) {
  // The kernel names mapped files by their real path: drive C: is a link to the prefix's drive_c.
  std::string dataFile = UnixPath(folder + L"\\Orvalis.TPS");
  if (const std::size_t link = dataFile.find("/dosdevices/c:/"); link != std::string::npos)
    dataFile.replace(link, 15, "/drive_c/");
  if (dataFile.empty()) return 0;
  std::vector<int> found;
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW(L"Z:\\proc\\*", &entry);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::wstring name = entry.cFileName;
    if (name.empty() || !std::all_of(name.begin(), name.end(), iswdigit)) continue;
    if (rt::test::ReadWholeFile(L"Z:\\proc\\" + name + L"\\maps").find(dataFile) != std::string::npos) found.push_back(_wtoi(name.c_str()));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return found.size() == 1 ? found.front() : 0;
}

std::string Utf16Bytes(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

// How often each text occurs in the process's memory, as "<name>" (UTF-8) and "<name> UTF-16";
// texts that do not occur are left out. Regions are read in pieces that overlap by a text's
// length, so nothing is missed or counted twice at their seams.
std::map<std::string, int> Occurrences(int pid, const std::map<std::string, std::string>& texts) {
  std::map<std::string, std::string> needles;
  std::size_t longest = 0;
  for (const auto& [name, text] : texts) {
    needles[name] = text;
    needles[name + " UTF-16"] = Utf16Bytes(text);
    longest = std::max(longest, Utf16Bytes(text).size());
  }
  std::map<std::string, int> counts;
  const std::wstring base = L"Z:\\proc\\" + std::to_wstring(pid);
  std::istringstream maps(rt::test::ReadWholeFile(base + L"\\maps"));
  HANDLE mem = CreateFileW((base + L"\\mem").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (mem == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot open the memory of process " << pid << ": error " << GetLastError();
    return counts;
  }
  constexpr std::size_t Piece = 1 << 20;
  std::vector<char> buffer(Piece + longest);
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms;
    fields >> range >> perms;
    if (perms.empty() || perms[0] != 'r' || line.find("[vvar]") != std::string::npos ||
        line.find("[vsyscall]") != std::string::npos)
      continue;
    const std::size_t dash = range.find('-');
    const std::uint64_t low = std::stoull(range.substr(0, dash), nullptr, 16);
    const std::uint64_t high = std::stoull(range.substr(dash + 1), nullptr, 16);
    for (std::uint64_t at = low; at < high; at += Piece) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(Piece + longest, high - at));
      OVERLAPPED where{};
      where.Offset = static_cast<DWORD>(at);
      where.OffsetHigh = static_cast<DWORD>(at >> 32);
      DWORD got = 0;
      if (!ReadFile(mem, buffer.data(), static_cast<DWORD>(want), &got, &where) || got == 0) continue;
      const std::string_view piece(buffer.data(), got);
      for (const auto& [name, needle] : needles) {
        // Only matches that start inside this piece: the overlap belongs to the next one.
        for (std::size_t p = piece.find(needle); p != std::string_view::npos && p < Piece; p = piece.find(needle, p + 1))
          ++counts[name];
      }
    }
  }
  CloseHandle(mem);
  return counts;
}

std::string Describe(const std::map<std::string, int>& counts) {
  std::string out;
  for (const auto& [name, n] : counts) out += name + ": " + std::to_string(n) + "; ";
  return out.empty() ? "nothing" : out;
}

// The account gets its notes, and the master record shows passwords (in the list and the form).
void AddNotesAndRevealPasswords(const std::wstring& folder) {
  wchar_t home[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, home);
  SetCurrentDirectoryW(folder.c_str());
  rt::StartRuntime();
  UseSettingsFile("Orvalis.INI");
  GlobalErrorReporter.Init();
  BuildFileOwnerKey();
  UseNewThemeCellMap(&NewThemeCellMap);
  InitTables();
  ASSERT_EQ(OVMASAccess->Open(), 0);
  ASSERT_EQ(OVMAS.Handle().SetKeyOrder(MAS_K_MAS_ID), 0);
  ASSERT_EQ(OVMAS.Handle().Next(), 0);
  MAS->RevealPasswords = 1;
  EXPECT_EQ(OVMASAccess->Update(), 0);
  OVMASAccess->Close();
  ASSERT_EQ(OVCATRelations->Open(), 0);
  ASSERT_EQ(OVPAS.Handle().SetKeyOrder(PAS_K_PAS_ID), 0);
  ASSERT_EQ(OVPAS.Handle().Next(), 0);
  PAS->Notes = AccountNotes;
  EXPECT_EQ(OVPASAccess->Update(), 0);
  OVCATRelations->Close();
  KillTables();
  GlobalErrorReporter.Kill();
  SetCurrentDirectoryW(home);
}

class MemoryAfterLogOff : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = e2e::MakeFolder(L"memory");
    e2e::WriteData(folder_, true, MasterPassword,
                   {Account{.description = "Bank", .name = AccountName, .password = AccountPassword}});
    AddNotesAndRevealPasswords(folder_);
  }

  // Logs on with the master password, opens the account in the view form (its password shown),
  // reads the program's memory then (`whileShown`), and logs off with the form still open; true
  // once the frame has closed the account's windows.
  bool ViewTheAccountAndLogOff(Program& program, const std::map<std::string, std::string>& texts,
                               std::map<std::string, int>& whileShown) {
    HWND frame = program.WaitWindow(FrameTitle);
    if (!frame) return Fail("no frame");
    if (!rt::test::PumpUntil([&] { return !IsWindowVisible(frame) && rt::test::TrayIconShown(frame); }))
      return Fail("the frame did not go to the notification area");
    pid_ = UnixProcessOf(folder_);
    if (pid_ == 0) return Fail("the program's unix process was not found");

    // Win+S shows the frame and asks for the master password.
    rt::test::PressKeys({VK_LWIN, 'S'});
    HWND logon = program.WaitWindow(L"Enter Master Password");
    if (!logon || !rt::test::PumpUntil([&] { return GetForegroundWindow() == logon; })) return Fail("no log-on");
    rt::test::TypeText(rt::test::Wide(MasterPassword));
    rt::test::PressKeys({VK_RETURN});
    HWND list = nullptr;
    if (!rt::test::PumpUntil([&] { return (list = rt::test::ChildWithTitle(frame, L"Passwords")) != nullptr; }))
      return Fail("the account list did not open");
    HWND rows = nullptr;
    if (!rt::test::PumpUntil([&] { return rt::test::ListRows(rows = rt::test::ChildOfClass(list, WC_LISTVIEWW)) == 1; }))
      return Fail("the account is not listed");
    if (rt::test::ListCell(rows, 0, 5) != AccountPassword) return Fail("the list does not show the password");

    // Alt+V: the list's "&View" opens the account form read-only, the password in clear.
    if (!rt::test::PumpUntil([&] { return GetForegroundWindow() == frame || rt::test::ToFront(frame); }))
      return Fail("the frame is not in front");
    rt::test::PressKeys({VK_MENU, 'V'});
    HWND form = program.WaitWindow(L"View Password Account");
    if (!form || !rt::test::PumpUntil([&] { return GetForegroundWindow() == form; })) return Fail("no view form");
    whileShown = Occurrences(pid_, texts);

    // The frame's Logoff (Ctrl+O) while the form is open.
    if (!rt::test::ToFront(frame)) return Fail("the frame did not come to the front");
    rt::test::PressKeys({VK_CONTROL, 'O'});
    if (!rt::test::PumpUntil(
            [&] { return !program.Window(L"View Password Account") && !rt::test::ChildWithTitle(frame, L"Passwords"); }))
      return Fail("the log-off left the account's windows open");
    return true;
  }

  bool Fail(const std::string& why) {
    ADD_FAILURE() << why;
    return false;
  }

  // Waits until the texts occur nowhere in the program's memory (the threads that showed them
  // wipe what they held as they end); what was still found when the wait gave up.
  std::map<std::string, int> Remaining(const std::map<std::string, std::string>& texts) {
    std::map<std::string, int> found;
    rt::test::PumpUntil([&] { return (found = Occurrences(pid_, texts)).empty(); });
    return found;
  }

  std::wstring folder_;
  int pid_ = 0;
};

TEST_F(MemoryAfterLogOff, NoFieldOfTheViewedAccountIsLeft) {
  Program program(folder_);
  ASSERT_TRUE(program.Started());
  const std::map<std::string, std::string> texts = {
      {"password", AccountPassword}, {"user name", AccountName}, {"notes", AccountNotes}};
  std::map<std::string, int> whileShown;
  ASSERT_TRUE(ViewTheAccountAndLogOff(program, texts, whileShown));
  // The scan sees the fields while the account is on the screen.
  for (const auto& [name, text] : texts) EXPECT_GT(whileShown[name], 0) << name << " while shown";
  const std::map<std::string, int> found = Remaining(texts);
  EXPECT_TRUE(found.empty()) << "found after the log-off: " << Describe(found);
}

TEST_F(MemoryAfterLogOff, TheMasterPasswordIsNotLeft) {
  Program program(folder_);
  ASSERT_TRUE(program.Started());
  const std::map<std::string, std::string> texts = {{"master password", MasterPassword}};
  std::map<std::string, int> whileShown;
  ASSERT_TRUE(ViewTheAccountAndLogOff(program, texts, whileShown));
  const std::map<std::string, int> found = Remaining(texts);
  EXPECT_TRUE(found.empty()) << "found after the log-off: " << Describe(found);
}

}  // namespace
