// Imports killed at random points: whenever the kill comes, the accounts stored are the first
// records of the file, each whole, and the data file opens for the next writer.
//
// Each round runs the import (its own procedure, on the headless backend, in slices of a few
// records) in a child process, lets it report each slice on a pipe, and kills it after a randomly
// chosen slice plus a random few milliseconds. The test counts kills, not seconds, and
// prints its seed (ORVALIS_TEST_SEED replays one).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "data/ProgramObjects.h"
#include "platform/classlib/RecordProcessor.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"
#include "tests/support/Seed.h"
#include "tests/support/UiDriver.h"
#include "tests/unit/data/DataFixture.h"
#include "utilities/ImportPasswords.h"

namespace {

namespace fs = std::filesystem;
using datatest::CloseAll;

constexpr int Accounts = 200;
constexpr int SliceRecords = 10;
constexpr int Kills = 20;

// The file's accounts: each with fields of its own, notes of many lengths.
std::string ExportFile() {
  std::string file;
  for (int i = 1; i <= Accounts; ++i) {
    const std::string n = std::to_string(i);
    file += n + ",\"Web\",\"account " + n + "\",\"user " + n + "\",\"password " + n + "\",\"https://" + n +
            ".example\",\"\",\"\",\"\"," + std::to_string(80000 + i) + ",0," + std::to_string(i % 365) +
            ",\"\",\"\",\"[name][tab][password][enter]\"," + std::to_string(i % 2) + "," + std::to_string(i % 10) +
            ",\"" + std::string(static_cast<std::size_t>(i * 37 % 1500), 'n') + "\"\r\n";
  }
  return file;
}

void FrameLoop() {
  auto w = rt::Window::Open(rt::window("Frame", {0, 0, 100, 50}).frame());
  while (w->Accept())
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) w->Close();
}

// The child: the import as the frame starts it, a tick of its window's timer at a time, each
// reported on the pipe before it comes. A message box means the import refused or failed: exit 6.
[[noreturn]] void Importer(int report) {
  rt::test::UiDriver ui(rt::DayNumber(2026, 3, 14));
  rt::RecordProcessor::SetSliceRecords(SliceRecords);
  ui.Start(FrameLoop);
  const int t = ui.Start(ImportPasswords, 25000);
  for (int tick = 0; rt::ThreadRunning(t); ++tick) {
    if (ui.PendingMessage(t)) _exit(6);
    if (write(report, &tick, sizeof tick) != sizeof tick) _exit(5);
    ui.Advance(10);
  }
  _exit(0);
}

class ImportCrash : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    GlobalIniStore.Init("Orvalis.INI");
  }
  void TearDown() override {
    fs::current_path(dir_);
    GlobalIniStore.Kill();
    DataTest::TearDown();
  }

  // The records of the export file, read through its driver.
  static std::vector<PasswordRecord> FileRecords() {
    std::vector<PasswordRecord> out;
    PasswordRecord r{};
    rt::Table file(ExPAS.CurrentDecl());
    file.SetBuffer(&r);
    if (file.Open(rt::ReadOnly) != 0) return out;
    while (file.Next() == 0) out.push_back(r);
    return out;
  }

  // The stored accounts in the order of their identifiers.
  static std::vector<PasswordRecord> StoredAccounts() {
    BuildFileOwnerKey();
    std::vector<PasswordRecord> out;
    PasswordRecord r{};
    rt::Table accounts(OVPAS.CurrentDecl());
    accounts.SetBuffer(&r);
    EXPECT_EQ(accounts.Open(rt::ReadOnlyDenyNone), 0);
    accounts.SetKeyOrder(PAS_K_PAS_ID);
    while (accounts.Next() == 0) out.push_back(r);
    EXPECT_EQ(rt::ErrorCode(), rt::NoRecord);
    return out;
  }
};

TEST_F(ImportCrash, AnImportKilledAnywhereLeavesAPrefixOfTheFileEachAccountWhole) {
  ASSERT_EQ(OVCATAccess->Open(), 0);
  AddCategories({"Web"});
  CloseAll();
  WriteAll("ExPas.BAS", ExportFile());
  const std::vector<PasswordRecord> expected = FileRecords();
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(Accounts));
  const fs::path templ = dir_ / "template";
  fs::create_directories(templ);
  for (const char* f : {"Orvalis.TPS", "Orvalis.INI", "ExPas.BAS"}) fs::copy_file(dir_ / f, templ / f);

  std::mt19937 random(rt::test::TestSeed());
  const int ticks = Accounts / SliceRecords + 1;

  int kills = 0, finished = 0, rounds = 0, stored = 0, partial = 0;
  while (kills < Kills && rounds < 8 * Kills) {
    ++rounds;
    const fs::path round = dir_ / ("round" + std::to_string(rounds));
    fs::copy(templ, round);
    fs::current_path(round);
    const int killAfter = std::uniform_int_distribution<int>(0, ticks)(random);
    const int delay = std::uniform_int_distribution<int>(0, 5000)(random);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      Importer(fds[1]);
    }
    ASSERT_GT(child, 0);
    close(fds[1]);
    // Waits for the chosen slice to be reported (or the child to end), then kills.
    int tick = -1, n = 0;
    while (tick < killAfter && read(fds[0], &n, sizeof n) == sizeof n) tick = n;
    if (tick >= killAfter) {
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
      kill(child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0)
        << "round " << rounds << ": the importer failed with " << WEXITSTATUS(status);
    WIFEXITED(status) ? ++finished : ++kills;

    const std::vector<PasswordRecord> accounts = StoredAccounts();
    ASSERT_LE(accounts.size(), expected.size());
    for (std::size_t i = 0; i < accounts.size(); ++i) {
      ASSERT_EQ(accounts[i].PAS_ID, static_cast<int>(i + 1)) << "round " << rounds;
      ASSERT_EQ(std::memcmp(reinterpret_cast<const char*>(&accounts[i]) + sizeof(rt::Long),
                            reinterpret_cast<const char*>(&expected[i]) + sizeof(rt::Long),
                            sizeof(PasswordRecord) - sizeof(rt::Long)),
                0)
          << "round " << rounds << ": account " << i + 1 << " is not the file's record " << i + 1;
    }
    if (WIFEXITED(status)) {
      ASSERT_EQ(accounts.size(), expected.size()) << "round " << rounds;
    }
    if (!WIFEXITED(status) && !accounts.empty() && accounts.size() < expected.size()) ++partial;
    stored += static_cast<int>(accounts.size());
    // The next writer opens the file and adds to it.
    ASSERT_EQ(OVPASAccess->Open(), 0) << "round " << rounds;
    OVPASAccess->PrimeRecord();
    PAS->Category = "Web";
    EXPECT_EQ(OVPASAccess->Insert(), 0) << "round " << rounds;
    CloseAll();

    fs::current_path(dir_);
    fs::remove_all(round);
  }
  std::printf("%d rounds: %d kills (%d in the middle of the import), %d imports finished, %d accounts stored\n",
              rounds, kills, partial, finished, stored);
  EXPECT_GE(kills, Kills);
  EXPECT_GE(partial, Kills / 3) << "too few kills came while the import was storing";
}

}  // namespace
