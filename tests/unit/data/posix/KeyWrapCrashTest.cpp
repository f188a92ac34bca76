// Changes of master password killed at random instants: each change stores the master record,
// then wraps the data file's key under the new password. Whenever the kill comes, a copy of the
// file opens elsewhere after the password stored in it or the one before (the user knows both),
// and once the program has started again at home the stored one alone opens it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "data/DataFileKey.h"
#include "platform/os/fake/FakeDataProtection.h"
#include "tests/support/Seed.h"
#include "tests/unit/data/DataFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using datatest::CloseAll;
namespace fs = std::filesystem;

std::string PasswordNumber(int n) { return "password " + std::to_string(n); }

// The master record's password as stored, read with the installation's key; -1 when none.
int StoredNumber() {
  MasterRecord m{};
  rt::Table t(OVMAS.CurrentDecl());
  t.SetBuffer(&m);
  if (t.Open(rt::ReadOnlyDenyNone) != 0 || t.SetKeyOrder(MAS_K_MAS_ID) != 0 || t.Next() != 0) return -1;
  const std::string stored(m.Password.Clip());
  return stored.rfind("password ", 0) == 0 ? std::stoi(stored.substr(9)) : -1;
}

// The changer: for each n, the master record gets password n, then the key is wrapped under it.
// Reports each finished change on the pipe.
[[noreturn]] void Changer(int from, int report) {
  rt::SetWriteWaitMilliseconds(0);
  MasterRecord m{};
  rt::Table t(OVMAS.CurrentDecl());
  t.SetBuffer(&m);
  if (t.Open(rt::ReadWriteDenyNone) != 0) _exit(2);
  for (int n = from;; ++n) {
    if (t.SetKeyOrder(MAS_K_MAS_ID) != 0 || t.Next() != 0) _exit(3);
    m.Password = PasswordNumber(n);
    if (t.Put() != 0) _exit(4);
    if (KeepDataFileKey(PasswordNumber(n)) != 0) _exit(5);
    if (write(report, &n, sizeof n) != sizeof n) _exit(6);
  }
}

class KeyWrapCrash : public datatest::DataTest {
 protected:
  void SetUp() override {
    rt::os::UseDataProtection(&protection_);
    DataTest::SetUp();
  }
  void TearDown() override {
    DataTest::TearDown();
    ForgetInstallationKey();
    rt::os::UseDataProtection(nullptr);
  }
  static bool Unlock(std::vector<std::string> entries, int& asked) {
    asked = 0;
    return UnlockDataFile([&] {
      return static_cast<std::size_t>(asked) < entries.size() ? entries[static_cast<std::size_t>(asked++)]
                                                               : std::string("**Cancelled**");
    });
  }
  // Opens a copy of the data file in a new installation with the entries; how many were asked.
  int OpenCopy(const std::vector<std::string>& entries) {
    const fs::path other = dir_ / ("copy" + std::to_string(++copies_));
    fs::create_directories(other);
    fs::copy_file(dir_ / "Orvalis.TPS", other / "Orvalis.TPS");
    fs::current_path(other);
    ForgetInstallationKey();
    UseSettingsFile("Orvalis.INI");
    BuildFileOwnerKey();
    int asked = 0;
    const bool opened = Unlock(entries, asked);
    fs::current_path(dir_);
    ForgetInstallationKey();
    UseSettingsFile("Orvalis.INI");
    BuildFileOwnerKey();
    fs::remove_all(other);
    return opened ? asked : -1;
  }

  rt::os::FakeDataProtection protection_;
  int copies_ = 0;
};

TEST_F(KeyWrapCrash, AChangeKilledAnywhereLosesNothing) {
  ASSERT_EQ(OVMASAccess->Open(), 0);
  OVMASAccess->PrimeRecord();
  MAS->Password = PasswordNumber(0);
  ASSERT_EQ(OVMASAccess->Insert(), 0);
  CloseAll();
  ASSERT_EQ(KeepDataFileKey(PasswordNumber(0)), 0);

  // Each changer is killed at a random instant: after a random number of its changes (zero to
  // two) and then a random part of the time one change takes here, so that the kills fall
  // anywhere in a change however fast or slow the machine is. The rounds go on until there were
  // enough kills and changes.
  std::mt19937 random(rt::test::TestSeed());
  constexpr int EnoughKills = 40, EnoughChanges = 6, MostRounds = 400;
  long changeUs = 0;  // how long a change takes here, from the changes reported so far
  int stored = 0, kills = 0, rounds = 0, between = 0;
  while ((kills < EnoughKills || stored < EnoughChanges) && rounds < MostRounds) {
    ++rounds;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      Changer(stored + 1, fds[1]);
    }
    ASSERT_GT(child, 0);
    close(fds[1]);
    // The first round waits for a change, to learn how long one takes.
    const int waitFor = changeUs == 0 ? 1 : std::uniform_int_distribution<int>(0, 2)(random);
    int reported = stored, n = 0;
    for (int i = 0; i < waitFor && read(fds[0], &n, sizeof n) == sizeof n; ++i) reported = n;
    if (reported > stored) {
      const long took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
      const long each = took / (reported - stored);
      changeUs = changeUs == 0 ? each : (changeUs * 3 + each) / 4;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<long>(0, changeUs)(random)));
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_FALSE(WIFEXITED(status)) << "the changer failed with " << WEXITSTATUS(status);
    ++kills;
    while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    close(fds[0]);

    const int now = StoredNumber();
    ASSERT_GE(now, reported) << "a finished change was lost";
    ASSERT_LE(now, reported + 1);
    // The stored password, or the one before when the kill came before its wrap was written.
    const int asked = OpenCopy({PasswordNumber(now), PasswordNumber(now - 1)});
    ASSERT_GE(asked, 1) << "round " << rounds << ": the copy does not open with password " << now << " or " << now - 1;
    if (asked == 2) ++between;
    // The next start at home puts the wrap in line with the master record.
    int homeAsked = 0;
    ASSERT_TRUE(Unlock({}, homeAsked));
    ASSERT_EQ(homeAsked, 0);
    ASSERT_EQ(OpenCopy({PasswordNumber(now)}), 1) << "round " << rounds;
    stored = now;
  }
  std::printf("%d changes, %d kills in %d rounds, %d between a master record and its wrap; a change took %ld us\n",
              stored, kills, rounds, between, changeUs);
  EXPECT_GE(kills, EnoughKills);
  EXPECT_GE(stored, EnoughChanges);
}

}  // namespace
