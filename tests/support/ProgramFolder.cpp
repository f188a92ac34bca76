/*
 * Gives a test its own working folder with the program's tables opened in it, and takes both away
 * again. The constructor switches to the new folder before it names the settings file, because
 * that name is relative, and it makes the tables last; the destructor undoes this from the tables
 * back to the folder. AddAccounts fills the global record buffers CAT and PAS, so it needs the
 * tables of a living ProgramFolder.
 */
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "data/DataFileKey.h"
#include "data/ProgramObjects.h"
#include "data/Settings.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "logon/NewThemeCellMap.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/Runtime.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"
#include "tests/support/TempDir.h"

namespace rt::test {

ProgramFolder::ProgramFolder(std::string_view name) {
  EXPECT_TRUE(rt::StartRuntime());
  rt::SetKeyDerivationIterations(10);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Kept before the current folder changes, as the destructor has to return here.
  home_ = std::filesystem::current_path();
  dir_ = UniqueTempPath(std::string(name) + "-" + (info ? info->name() : "test"));
  std::error_code ec;
  // Clears what an earlier process with the same number may have left; an absent folder is no
  // error here.
  std::filesystem::remove_all(dir_, ec);
  std::filesystem::create_directories(dir_);
  std::filesystem::current_path(dir_);
  UseSettingsFile("Orvalis.INI");
  rt::ErrorReporter::SetFatalHook([](int, const std::string&) {});
  GlobalErrorReporter.Init();
  GlobalIniStore.Init("Orvalis.INI");
  BuildFileOwnerKey();
  UseNewThemeCellMap(&NewThemeCellMap);
  InitTables();
}

ProgramFolder::~ProgramFolder() {
  KillTables();
  GlobalIniStore.Kill();
  GlobalErrorReporter.Kill();
  rt::ErrorReporter::SetFatalHook(nullptr);
  // Left before it is removed: Windows does not delete a folder that is some process's current
  // one.
  std::filesystem::current_path(home_);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

bool AddAccounts(const std::vector<TestAccount>& accounts) {
  if (OVCATRelations->Open() != 0) return false;
  bool stored = true;
  for (const TestAccount& a : accounts) {
    CAT->Category = a.category;
    if (OVCATAccess->TryFetch(CAT_K_Category) != 0) {
      OVCATAccess->PrimeRecord();
      // Set again after PrimeRecord, since the first assignment only served the fetch by key.
      CAT->Category = a.category;
      // After one failed insert the && skips all later inserts, though the loop still runs to its
      // end.
      stored = stored && OVCATAccess->Insert() == 0;
    }
    OVPASAccess->PrimeRecord();
    PAS->Category = a.category;
    PAS->Description = a.description;
    PAS->Name = a.name;
    PAS->Password = a.password;
    PAS->URL = a.url;
    PAS->TargetWindow = a.pattern;
    PAS->Action = a.action;
    PAS->Expires = a.expires;
    PAS->Watch = static_cast<std::uint8_t>(a.watch);
    stored = stored && OVPASAccess->Insert() == 0;
  }
  OVCATRelations->Close();
  return stored;
}

bool CopyFromSources(const std::string& relative, const std::string& file) {
  const char* sources = std::getenv("ORVALIS_SOURCE_DIR");
  if (!sources) return false;
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(sources) / relative / file, file,
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

void StandInFrame(int width, int height) {
  auto w = rt::Window::Open(rt::window("Qel Orvalis", {0, 0, width, height}).frame());
  while (w->Accept()) {
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) {
      // Starts at 2 because the frame is meant to run on thread 1.
      for (int t = 2; t <= rt::MaxThreads; ++t) rt::Post(rt::EventCloseWindow, 0, t);
      w->Close();
    }
  }
}

}  // namespace rt::test
