// Changes of master password killed at random instants: each change stores the master record,
// then wraps the data file's key under the new password. Whenever the kill comes, a copy of the
// file opens elsewhere after the password stored in it or the one before (the user knows both),
// and once the program has started again at home (and, for a password kept as a verifier, the
// user has logged on with it) the stored one alone opens it.
//
// The conversion of an earlier version's master record at its first log-on, killed at random
// instants: the file always logs on with the same password, and after the next log-on no page of
// it holds the password.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "data/DataFileKey.h"
#include "data/MasterVerifier.h"
#include "tests/support/Seed.h"
#include "tests/unit/data/KeyFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using datatest::CloseAll;
namespace fs = std::filesystem;

std::string PasswordNumber(int n) { return "password " + std::to_string(n); }

// The changer: for each n, the master record gets password n (in clear as an earlier version kept
// it, or as its verifier), then the key is wrapped under it. Reports each finished change on the
// pipe.
[[noreturn]] void Changer(int from, bool verifier, int report) {
  rt::SetWriteWaitMilliseconds(0);
  MasterRecord m{};
  rt::Table t(OVMAS.CurrentDecl());
  t.SetBuffer(&m);
  if (t.Open(rt::ReadWriteDenyNone) != 0) _exit(2);
  for (int n = from;; ++n) {
    if (t.SetKeyOrder(MAS_K_MAS_ID) != 0 || t.Next() != 0) _exit(3);
    m.Password = verifier ? *MasterPasswordToKeep(PasswordNumber(n), false) : PasswordNumber(n);
    if (t.Put() != 0) _exit(4);
    if (KeepDataFileKey(PasswordNumber(n)) != 0) _exit(5);
    if (write(report, &n, sizeof n) != sizeof n) _exit(6);
  }
}

class KeyWrapCrash : public datatest::KeyTest {
 protected:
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
    const bool opened = Unlock(entries, &asked);
    fs::current_path(dir_);
    ForgetInstallationKey();
    UseSettingsFile("Orvalis.INI");
    BuildFileOwnerKey();
    fs::remove_all(other);
    return opened ? asked : -1;
  }

  // The number of the password the master record keeps (one of the candidates); -1 when none.
  static int StoredNumber(std::initializer_list<int> candidates) {
    const std::string stored = StoredMasterPassword();
    for (int n : candidates)
      if (n >= 0 && MasterPasswordMatches(stored, PasswordNumber(n))) return n;
    return -1;
  }

  int copies_ = 0;
};

TEST_F(KeyWrapCrash, AChangeKilledAnywhereLosesNothing) {
  // Each changer is killed at a random instant: after a random number of its changes (zero to
  // two) and then a random part of the time one change takes here, so that the kills fall
  // anywhere in a change however fast or slow the machine is. The rounds go on until there were
  // enough kills and changes.
  std::mt19937 random(rt::test::TestSeed());
  constexpr int EnoughKills = 40, EnoughChanges = 6, MostRounds = 400;
  for (bool verifier : {false, true}) {
    SCOPED_TRACE(verifier ? "kept as a verifier" : "kept in clear");
    CloseAll();
    std::filesystem::remove("Orvalis.TPS");
    ASSERT_EQ(OVMASAccess->Open(), 0);
    OVMASAccess->PrimeRecord();
    MAS->Password = PasswordNumber(0);
    ASSERT_EQ(OVMASAccess->Insert(), 0);
    CloseAll();
    ASSERT_EQ(KeepDataFileKey(PasswordNumber(0)), 0);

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
        Changer(stored + 1, verifier, fds[1]);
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

      const int now = StoredNumber({reported, reported + 1});
      ASSERT_GE(now, reported) << "a finished change was lost";
      ASSERT_LE(now, reported + 1);
      // The stored password, or the one before when the kill came before its wrap was written.
      const int asked = OpenCopy({PasswordNumber(now), PasswordNumber(now - 1)});
      ASSERT_GE(asked, 1) << "round " << rounds << ": the copy does not open with password " << now << " or "
                          << now - 1;
      if (asked == 2) ++between;
      // The next start at home puts the wrap in line with the master record: at once for a password
      // kept in clear, at the log-on (which knows the password) for a verifier.
      int homeAsked = 0;
      ASSERT_TRUE(Unlock({}, &homeAsked));
      ASSERT_EQ(homeAsked, 0);
      if (verifier) {
        ASSERT_EQ(KeepDataFileKey(PasswordNumber(now)), 0);
      }
      ASSERT_EQ(OpenCopy({PasswordNumber(now)}), 1) << "round " << rounds;
      stored = now;
    }
    std::printf("%s: %d changes, %d kills in %d rounds, %d between a master record and its wrap; a change took %ld us\n",
                verifier ? "verifier" : "clear", stored, kills, rounds, between, changeUs);
    EXPECT_GE(kills, EnoughKills);
    EXPECT_GE(stored, EnoughChanges);
  }
}

TEST_F(KeyWrapCrash, AConversionKilledAnywhereLogsOnWithTheSamePassword) {
  const std::string password = "Tr0ub4dor&3";
  // An earlier version's data file: the password in clear (stored twice), the key wrapped under it.
  ASSERT_EQ(OVMASAccess->Open(), 0);
  OVMASAccess->PrimeRecord();
  MAS->Password = password;
  ASSERT_EQ(OVMASAccess->Insert(), 0);
  MAS->InactivityTimeout = 20;
  ASSERT_EQ(OVMASAccess->Update(), 0);
  ASSERT_EQ(OVCATRelations->Open(), 0);
  AddCategories({"Personal"});
  for (int i = 0; i < 40; ++i) AddAccount("Personal", ("Account " + std::to_string(i)).c_str());
  CloseAll();
  ASSERT_EQ(KeepDataFileKey(password), 0);
  std::filesystem::copy_file("Orvalis.TPS", "earlier.bak");

  std::mt19937 random(rt::test::TestSeed());
  // How long an uncut conversion takes here: the kills fall anywhere within it.
  auto convert = [&] {
    const pid_t child = fork();
    if (child == 0) _exit(SettleMasterPassword(password, false) ? 0 : 7);
    return child;
  };
  auto restore = [] {
    std::filesystem::remove("Orvalis.TPS-journal");
    std::filesystem::copy_file("earlier.bak", "Orvalis.TPS", std::filesystem::copy_options::overwrite_existing);
  };
  restore();
  const auto started = Clock::now();
  const pid_t first = convert();
  int status = 0;
  while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();

  int kills = 0, before = 0, after = 0, rounds = 0;
  while ((before < 5 || after < 5 || kills < 30) && rounds < 300) {
    ++rounds;
    restore();
    const pid_t child = convert();
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<long long>(0, span)(random)));
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
    } else {
      ++kills;
    }

    const std::string stored = StoredMasterPassword();
    ASSERT_TRUE(MasterPasswordMatches(stored, password)) << "round " << rounds << ": " << stored;
    ++(IsMasterPasswordVerifier(stored) ? after : before);
    // A copy elsewhere opens after the same password; at home the start asks nothing.
    ASSERT_EQ(OpenCopy({password}), 1) << "round " << rounds;
    int homeAsked = 0;
    ASSERT_TRUE(Unlock({}, &homeAsked));
    ASSERT_EQ(homeAsked, 0);
    // The next log-on finishes the conversion: no page holds the password any more.
    ASSERT_TRUE(SettleMasterPassword(password, false));
    CloseAll();
    ASSERT_TRUE(IsMasterPasswordVerifier(StoredMasterPassword()));
    ASSERT_EQ(FilesHolding(password), std::vector<std::string>{"earlier.bak"}) << "round " << rounds;
    ASSERT_EQ(OpenCopy({password}), 1) << "round " << rounds;
  }
  std::printf("%d rounds, %d kills: %d before the record was converted, %d after\n", rounds, kills, before, after);
  EXPECT_GE(kills, 30);
  EXPECT_GE(before, 5);
  EXPECT_GE(after, 5);
}

}  // namespace
