#pragma once
// The program's tables in a scratch folder of their own: the test runs with that folder as the
// current one (the tables' files are named relative to it), the table objects initialised as
// start-up leaves them, message boxes answered at once and recorded, and a fatal message
// recorded instead of ending the process.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "data/DataFileKey.h"
#include "app/ProgramMain.h"
#include "data/Settings.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "logon/NewThemeCellMap.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/core/Clock.h"
#include "platform/core/Date.h"
#include "platform/Runtime.h"
#include "platform/kits/upgrade/UpgradeKit.h"
#include "platform/os/fake/FakeDesktop.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/support/TempDir.h"

namespace datatest {

inline std::vector<rt::TableFile*> AllTables() {
  return {&OVPAS, &OVCAT, &OVMAS, &OVGSD, &OVEF, &OVWRD, &ExPAS, &ExGSD, &TagSet_, &TagFile_, &TagFilePos_, &ByteFile};
}

// Gives up every user and closes every handle of the calling thread.
inline void CloseAll() {
  for (rt::TableFile* t : AllTables()) {
    t->Users() = 0;
    if (t->Handle().IsOpen()) t->Handle().Close();
  }
}

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    rt::SetKeyDerivationIterations(10);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    home_ = std::filesystem::current_path();
    dir_ = rt::test::UniqueTempPath("orvdata-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    UseSettingsFile("Orvalis.INI");

    clock_ = std::make_unique<rt::FakeClock>(rt::DayNumber(2026, 3, 14), 12 * 360000);
    rt::UseClock(clock_.get());
    rt::os::UseDesktop(&desktop_);
    desktop_.SetUserName("jsmith");
    rt::Headless().Reset();
    rt::ErrorReporter::SetFatalHook([this](int id, const std::string& text) { fatal_.emplace_back(id, text); });

    GlobalErrorReporter.Init();
    ForgetInstallationKey();
    BuildFileOwnerKey();
    UseNewThemeCellMap(&NewThemeCellMap);
    InitTables();
    rt::ds_Reset();
    RegisterTablesWithUpgradeKit();
  }

  void TearDown() override {
    CloseAll();
    KillTables();
    GlobalErrorReporter.Kill();
    rt::ds_Reset();
    rt::ErrorReporter::SetFatalHook(nullptr);
    rt::os::UseDesktop(nullptr);
    rt::UseClock(nullptr);
    std::filesystem::current_path(home_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The message boxes shown so far, as "caption: text".
  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& d : rt::Headless().Shown())
      if (d.kind == rt::DialogKind::Message) out.push_back(d.message.caption + ": " + d.message.text);
    return out;
  }
  static std::string LastMessage() {
    auto all = Messages();
    return all.empty() ? std::string() : all.back();
  }
  static void ForgetMessages() { rt::Headless().Reset(); }

  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }

  // Adds categories through the table object.
  static void AddCategories(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      OVCATAccess->PrimeRecord();
      CAT->Category = name;
      ASSERT_EQ(OVCATAccess->Insert(), 0) << name;
    }
  }
  // Adds an account with the defaults and the given category and description; its PAS_ID.
  static int AddAccount(const char* category, const char* description) {
    OVPASAccess->PrimeRecord();
    PAS->Category = category;
    PAS->Description = description;
    EXPECT_EQ(OVPASAccess->Insert(), 0) << description;
    return PAS->PAS_ID;
  }

  std::filesystem::path home_, dir_;
  std::unique_ptr<rt::FakeClock> clock_;
  rt::os::FakeDesktop desktop_;
  std::vector<std::pair<int, std::string>> fatal_;
};

}  // namespace datatest
