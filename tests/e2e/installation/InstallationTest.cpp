// Orvalis.exe under Wine: an installation's data file and its encrypted stores open only with the
// installation's own key, which nothing in the program's or the installation's files gives away;
// the installation opens them again on its next run; and a copy of the data file in a second Wine
// prefix, which never had the key, opens there once its master password is typed.
//
// The second prefix is the test's prefix with "-second" after it, made on first use by
// second-installation.sh, which this test starts as a Unix program (Wine runs those from a
// Windows process) and which drives the program there with xdotool. Screenshots go to
// build/win64/screenshots.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "logon/NewThemeCellMap.h"
#include "platform/os/win32/Utf16.h"
#include "platform/store/indexed/PlainImage.h"
#include "tests/support/win32/ProgramSupport.h"

namespace {

using e2e::Account;
using e2e::FrameTitle;
using e2e::Program;
constexpr const char* Password = "Tr0ub4dor&3";

std::wstring BinFile(const wchar_t* name) { return e2e::BinaryDir() + L"\\bin\\" + name; }

// Every string that the files give away: each run of printable characters (as `strings` shows
// them), every 40 characters in a row of those runs, and the same of what hexadecimal text in
// them decodes to.
void Collect(const std::string& bytes, std::set<std::string>& out) {
  std::string run;
  auto flush = [&] {
    if (run.size() >= 4) out.insert(run);
    for (std::size_t at = 0; at + 40 <= run.size(); ++at) out.insert(run.substr(at, 40));
    for (std::size_t start = 0; start < run.size();) {
      std::size_t end = start;
      while (end < run.size() && std::isxdigit(static_cast<unsigned char>(run[end]))) ++end;
      if (end - start >= 80) {
        std::string decoded;
        for (std::size_t i = start; i + 1 < end; i += 2)
          decoded += static_cast<char>(std::stoi(run.substr(i, 2), nullptr, 16));
        Collect(decoded, out);
      }
      start = end + 1;
    }
    run.clear();
  };
  for (char c : bytes) {
    if (c >= 0x20 && c < 0x7F)
      run += c;
    else
      flush();
  }
  flush();
}

TEST(Installation, AFreshInstallationMakesAKeyThatNothingGivesAwayAndOpensItsFilesOnTheNextRun) {
  const std::wstring folder = e2e::MakeFolder(L"fresh");
  CopyFileW(BinFile(L"OVWRD.TPS").c_str(), (folder + L"\\OVWRD.TPS").c_str(), FALSE);
  {
    // The first run makes the key and the data file.
    Program program(folder);
    ASSERT_TRUE(program.Started());
    ASSERT_NE(program.WaitWindow(FrameTitle), nullptr);
    ASSERT_TRUE(rt::test::PumpUntil(
        [&] { return GetFileAttributesW((folder + L"\\Orvalis.TPS").c_str()) != INVALID_FILE_ATTRIBUTES; }));
  }
  const std::string ini = e2e::ReadWholeFile(folder + L"\\Orvalis.INI");
  EXPECT_NE(ini.find("ProtectedOwnerKey="), std::string::npos) << ini;
  EXPECT_EQ(ini.find("DataFileOwnerKey"), std::string::npos) << "no key in clear";

  // An encrypted file store of the installation, written by the program's own table objects.
  std::string key;
  e2e::InProgramFolder(folder, true, [&] {
    key = std::string(DataFileOwnerKey.Get().Raw());
    OVEF.SetName("letter.txt.ENC");
    ASSERT_EQ(OVEFAccess->Open(), 0);
    OVEFAccess->PrimeRecord();
    EF->Description = "letter";
    ASSERT_EQ(OVEF.Handle().WriteBlob(EF_Binary, 0, "Dear Sir", 8), 0);
    ASSERT_EQ(OVEFAccess->Insert(), 0);
    OVEFAccess->Close();
    OVEF.SetName("OVEF");
  });
  ASSERT_EQ(key.size(), 40u);

  // What an attacker has: the program and its libraries, the installation's folder. Nothing in
  // them opens the data file or the store, and the key is nowhere in them.
  std::set<std::string> tried;
  std::string everything;
  for (const std::wstring& file : {BinFile(L"Orvalis.exe"), BinFile(L"OrvRuntime.dll"), BinFile(L"Tamsel.dll"),
                                   BinFile(L"Dorvik.dll"), folder + L"\\Orvalis.INI", folder + L"\\OVWRD.TPS"}) {
    const std::string bytes = e2e::ReadWholeFile(file);
    ASSERT_FALSE(bytes.empty());
    Collect(bytes, tried);
    everything += bytes;
  }
  EXPECT_EQ(everything.find(key), std::string::npos) << "strings shows the key";
  ASSERT_GT(tried.size(), 1000u);
  for (const wchar_t* file : {L"\\Orvalis.TPS", L"\\letter.txt.ENC"}) {
    const std::string header = e2e::ReadWholeFile(folder + file).substr(0, 4096);
    ASSERT_EQ(header.size(), 4096u);
    std::string opened = header;
    ASSERT_TRUE(rt::store::OpenImage(opened, key)) << "the installation's key opens it";
    for (const std::string& owner : tried) {
      std::string copy = header;
      ASSERT_FALSE(rt::store::OpenImage(copy, owner)) << "opens with \"" << owner << "\"";
    }
  }

  // The next run opens the data file: its frame comes up, with no message before it.
  Program again(folder);
  HWND frame = again.WaitWindow(FrameTitle);
  ASSERT_NE(frame, nullptr);
  // Without a master record yet, the frame stays on the screen, logged off. The frame opens the
  // tables before it shows: a message of theirs would have come by then.
  EXPECT_TRUE(rt::test::PumpUntil([&] { return IsWindowVisible(frame) != FALSE; }));
  for (const wchar_t* message : {L"Data File", L"Open Data File", L"File Access Error"})
    EXPECT_EQ(again.Window(message), nullptr) << rt::win32::Utf8(message);
  EXPECT_TRUE(rt::test::Shot("fresh-installation-restarted.png"));
}

TEST(Installation, AFileCopiedIntoAnotherWinePrefixOpensThereAfterItsMasterPassword) {
  const char* binary = std::getenv("ORVALIS_BINARY_DIR");
  const char* source = std::getenv("ORVALIS_SOURCE_DIR");
  ASSERT_TRUE(binary && source) << "run through ctest, which says where the build is";
  const std::wstring home = e2e::MakeFolder(L"moved-home");
  e2e::WriteData(home, true, Password, {Account{}});

  // The other installation's folder, under the build folder so that both prefixes reach it.
  const std::string unixFolder = std::string(binary) + "/e2e-second-installation";
  const std::wstring folder = e2e::WinePath(unixFolder);
  e2e::RemoveFolder(folder);
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(CopyFileW((home + L"\\Orvalis.TPS").c_str(), (folder + L"\\Orvalis.TPS").c_str(), TRUE));

  const std::string result = unixFolder + "/result.txt";
  rt::test::ScreenshotFolder();  // made
  // The script takes Unix paths.
  std::wstring line = L"Z:\\bin\\bash";
  for (const std::string& arg : {std::string(source) + "/tests/e2e/installation/second-installation.sh", unixFolder,
                                 std::string(Password), std::string("wrong password"), result,
                                 std::string(binary) + "/screenshots"})
    line += L" \"" + rt::test::Wide(arg) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);

  // A Unix program's handle is not one to wait on: the script says when it is done.
  const std::wstring resultFile = e2e::WinePath(result);
  ASSERT_TRUE(rt::test::PumpUntil(
      [&] { return GetFileAttributesW(resultFile.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20 * rt::test::WaitLimitMs))
      << "the second installation did not finish";
  std::map<std::string, std::string> seen;
  std::istringstream lines(e2e::ReadWholeFile(resultFile));
  for (std::string l; std::getline(lines, l);) {
    const std::size_t eq = l.find('=');
    seen[l.substr(0, eq)] = eq == std::string::npos ? "" : l.substr(eq + 1);
  }
  EXPECT_EQ(seen["prefix"], "1") << "the second prefix could not be made";
  EXPECT_EQ(seen["explained"], "1") << "the program did not say that it needs the master password";
  EXPECT_EQ(seen["asked"], "1");
  EXPECT_EQ(seen["refused"], "1") << "a wrong password was not refused";
  EXPECT_EQ(seen["asked_again"], "1");
  EXPECT_EQ(seen["opened"], "1") << "the right password did not open the file";
  EXPECT_EQ(seen["frame"], "1");
  EXPECT_EQ(seen.count("second_asked"), 0u) << "the next start asked again";
  EXPECT_EQ(seen["second_frame"], "1");
  EXPECT_TRUE(seen.count("done"));

  // The key kept there is the file's, protected; nothing of it in clear.
  const std::string ini = e2e::ReadWholeFile(folder + L"\\Orvalis.INI");
  EXPECT_NE(ini.find("ProtectedOwnerKey="), std::string::npos);
  EXPECT_EQ(ini.find("DataFileOwnerKey"), std::string::npos);
}

}  // namespace
