// Writer processes killed at random instants: every time, the file opens and holds exactly the
// commits made before the kill (the one in flight either fully or not at all), and a writer
// killed while it was making the file or its tables leaves nothing that refuses the next opener.
// The kills come at random instants within the time the work takes on this machine now, and the
// tests go on until they have killed enough writers, however slow the machine is; the seed of the
// random instants is printed, and ORVALIS_TEST_SEED replays it.
//
// A writer is alone with the file, so it never waits for a lock: it names the file by a relative
// path, as the program does, and a lock that it cannot take at once ends it with an error that
// fails the test (a writer stuck on a lock would otherwise only look like one more kill).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "platform/os/File.h"
#include "platform/store/indexed/IndexedDriver.h"
#include "tests/support/Seed.h"
#include "tests/unit/store/StoreFixture.h"
#include "tests/unit/store/UpgradeFixture.h"

using namespace storetest;

namespace {

using Clock = std::chrono::steady_clock;

class Crash : public StoreTest {};

struct Tables {
  Account a;
  Category c;
  rt::Table accounts, counter;
  explicit Tables(const std::string& file)
      : accounts(AccountDecl(file + "\\!Passwords", "owner")), counter(CategoryDecl(file + "\\!Category", "owner")) {
    accounts.SetBuffer(&a);
    counter.SetBuffer(&c);
  }
};

// The writer: each commit adds account n and sets the category "count" to n, in one transaction
// over two tables. It reports each finished commit on the pipe.
[[noreturn]] void Writer(const std::string& file, int from, int to, int report) {
  const std::filesystem::path path(file);
  if (chdir(path.parent_path().c_str()) != 0) _exit(9);
  rt::SetWriteWaitMilliseconds(0);
  Tables t(path.filename().string());
  if (t.accounts.Open() || t.counter.Open()) _exit(2);
  for (int n = from; n <= to; ++n) {
    if (rt::BeginTransaction({&t.accounts, &t.counter}, 0)) _exit(3);
    AccountLayout().Clear(&t.a);
    t.a.Description = "account " + std::to_string(n);
    t.a.Notes = std::string(static_cast<std::size_t>(n % 4096), 'n');
    if (t.accounts.Add()) _exit(4);
    t.counter.SetFileOrder();
    if (t.counter.Next() == 0) {
      t.c.Name = std::to_string(n);
      if (t.counter.Put()) _exit(5);
    } else {
      t.c.Name = std::to_string(n);
      if (t.counter.Add()) _exit(6);
    }
    if (rt::CommitTransaction()) _exit(7);
    if (write(report, &n, sizeof n) != sizeof n) _exit(8);
  }
  _exit(0);
}

// Reads the file back: the number of accounts, checking that they are exactly 1..n and that the
// counter agrees.
int Committed(const std::string& file) {
  if (!std::filesystem::exists(file)) return 0;  // killed before it made the file
  Tables t(file);
  // The writer creates its two tables one after the other, before its first commit: a kill in
  // between leaves a file without the second table (or without either), and no commit.
  const int accountsOpen = t.accounts.Open(rt::ReadOnlyDenyNone);
  const int counterOpen = t.counter.Open(rt::ReadOnlyDenyNone);
  if (accountsOpen == rt::FileNotFound || counterOpen == rt::FileNotFound) {
    if (accountsOpen == 0) {
      EXPECT_EQ(t.accounts.Records(), 0);
    }
    return 0;
  }
  EXPECT_EQ(accountsOpen, 0);
  EXPECT_EQ(counterOpen, 0);
  // Every page is used once: by a tree, by the free space's own pages, or free.
  rt::store::FileUsage usage;
  EXPECT_EQ(rt::store::ExamineFile(file, "owner", usage), 0);
  EXPECT_EQ(usage.doubled, 0u);
  EXPECT_EQ(usage.lost, 0u);
  int n = 0;
  t.accounts.SetKeyOrder(K_PAS_ID);
  while (t.accounts.Next() == 0) {
    ++n;
    EXPECT_EQ(t.a.PAS_ID, n);
    EXPECT_EQ(t.a.Description.Clip(), "account " + std::to_string(n));
    EXPECT_EQ(t.a.Notes.Clip().size(), static_cast<std::size_t>(n % 4096));
  }
  EXPECT_EQ(rt::ErrorCode(), rt::NoRecord);
  EXPECT_EQ(t.accounts.Records(), n);
  t.counter.SetFileOrder();
  if (n > 0) {
    EXPECT_EQ(t.counter.Next(), 0);
    EXPECT_EQ(t.c.Name.Clip(), std::to_string(n));
  } else {
    EXPECT_NE(t.counter.Next(), 0);
  }
  return n;
}

// Forks a child running `body` (which ends with _exit), lets it run for `delay` (for ever when
// negative), then kills it. True when the kill came before the child ended by itself; `exitCode`
// is its code otherwise.
template <typename Body>
bool RunAndKill(Body body, std::chrono::microseconds delay, int& exitCode) {
  pid_t child = fork();
  if (child == 0) body();
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return false;
  }
  if (delay.count() >= 0) {
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return !WIFEXITED(status);
}

TEST_F(Crash, KilledWriterLeavesACommittedPrefix) {
  const std::string file = Path("Orvalis.TPS");
  std::mt19937 random(rt::test::TestSeed());
  // Kills until there were enough of them, some before the writer's first commit. The first
  // writer (which also makes the file) may take much longer than the later ones need for a
  // commit, and the kills come within twice its time: writers that commit fast then get far
  // before each kill, so up to 3,000 commits.
  constexpr int EnoughKills = 30, EnoughEarly = 3, MostRounds = 1000;
  const int most = 3000;
  int done = 0, kills = 0, early = 0, rounds = 0;
  long span = 0;  // microseconds that the first writer took, start to end
  long soonSpan = 0;  // the window of a kill meant to come while the writer still opens the file
  while (done < most && (kills < EnoughKills || early < EnoughEarly) && rounds < MostRounds) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The first writer makes the file and a few commits unhindered; how long it takes tells how
    // fast writers get going on this machine now. Then mostly a while into the commits; every
    // fourth time while the writer still opens the file and its tables.
    const bool first = rounds++ == 0;
    const bool soon = rounds % (early < 3 ? 2 : 4) == 0;
    const long delay = first ? -1 : std::uniform_int_distribution<long>(0, soon ? soonSpan : span * 2)(random);
    const auto started = Clock::now();
    int exitCode = 0;
    const bool killed = RunAndKill(
        [&] {
          close(fds[0]);
          Writer(file, done + 1, first ? 5 : most, fds[1]);
        },
        std::chrono::microseconds(delay), exitCode);
    close(fds[1]);
    if (first) {
      span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
      soonSpan = span / 2;
    }
    int reported = done, n = 0;
    while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    close(fds[0]);
    if (killed) {
      ++kills;
      if (reported == done) ++early;
      // The first writer's time is mostly making the file; a later writer opens it much faster,
      // so a "soon" kill that came after a commit narrows the next ones.
      else if (soon) soonSpan = std::max(soonSpan / 2, 1000L);
    } else {
      ASSERT_EQ(exitCode, 0) << "the writer failed after " << kills << " kills";
    }
    int now = Committed(file);
    ASSERT_GE(now, reported) << "a reported commit was lost";
    ASSERT_LE(now, reported + 1) << "more than the commit in flight appeared";
    ASSERT_GE(now, done);
    done = now;
  }
  // However slow the machine, the writer got on and was cut short many times, some of them
  // before its first commit.
  std::printf("%d commits, %d kills (%d before a commit) in %d rounds; the first writer took %ld us\n", done, kills,
              early, rounds, span);
  EXPECT_GT(done, 0);
  EXPECT_GE(kills, EnoughKills);
  EXPECT_GE(early, EnoughEarly);
}

// Two processes with the file open commit in turn: each finds the other's journal records and
// adds its own after them, so that the journal of both, written over the file as it was last
// synced (a power loss), gives back every commit of both in order.
TEST_F(Crash, CommitsOfTwoProcessesFollowEachOtherInTheJournal) {
  const std::string file = Path("Orvalis.TPS");
  auto readAll = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  auto writeAll = [](const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
  {
    // Enough accounts that a commit rewrites only some pages of each tree (the accounts of the
    // two processes fall into different leaves), so that a record of the journal that went
    // missing leaves pages missing.
    Tables t(file);
    ASSERT_EQ(t.accounts.Open(), 0);
    ASSERT_EQ(rt::BeginTransaction({&t.accounts}, 0), 0);
    for (int n = 0; n < 1000; ++n) {
      AccountLayout().Clear(&t.a);
      t.a.Description = "account " + std::to_string(1000 + n * 7919 % 1000);
      ASSERT_EQ(t.accounts.Add(), 0);
    }
    ASSERT_EQ(rt::CommitTransaction(), 0);
  }
  const std::string synced = readAll(file);  // the last handle synced the file
  const std::string journal = rt::os::FullPath(file) + "-journal";
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(toChild[1]);
    close(toParent[0]);
    Tables t(file);
    if (t.accounts.Open()) _exit(2);
    for (int round = 0; round < 3; ++round) {
      char go = 0;
      if (read(toChild[0], &go, 1) != 1) _exit(3);
      AccountLayout().Clear(&t.a);
      t.a.Description = "account " + std::to_string(1100 + 300 * round) + " child";
      if (t.accounts.Add()) _exit(4);
      if (write(toParent[1], &go, 1) != 1) _exit(5);
    }
    _exit(0);  // without letting the file go, as at a power loss
  }
  close(toChild[0]);
  close(toParent[1]);
  std::string records;
  {
    Tables t(file);
    ASSERT_EQ(t.accounts.Open(), 0);
    for (int round = 0; round < 3; ++round) {
      char go = 1;
      ASSERT_EQ(write(toChild[1], &go, 1), 1);
      ASSERT_EQ(read(toParent[0], &go, 1), 1);
      AccountLayout().Clear(&t.a);
      t.a.Description = "account " + std::to_string(1250 + 300 * round) + " parent";
      ASSERT_EQ(t.accounts.Add(), 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    records = readAll(journal);
  }
  close(toChild[1]);
  close(toParent[0]);
  writeAll(file, synced);
  writeAll(journal, records);
  Tables t(file);
  ASSERT_EQ(t.accounts.Open(), 0);
  EXPECT_FALSE(t.accounts.LostLatestCommit());
  EXPECT_EQ(t.accounts.Records(), 1006);
  for (int round = 0; round < 3; ++round)
    for (const std::string& who : {std::to_string(1100 + 300 * round) + " child", std::to_string(1250 + 300 * round) + " parent"}) {
      t.a.Description = "account " + who;
      EXPECT_EQ(t.accounts.Get(K_Description), 0) << t.a.Description.Clip();
    }
  for (int order : {0, int{K_PAS_ID}, int{K_Description}}) {
    order == 0 ? t.accounts.SetFileOrder() : t.accounts.SetKeyOrder(order);
    int read = 0, rc = 0;
    while ((rc = t.accounts.Next()) == 0) ++read;
    EXPECT_EQ(rc, rt::NoRecord) << order;
    EXPECT_EQ(read, 1006) << order;
  }
  rt::store::FileUsage usage;
  ASSERT_EQ(rt::store::ExamineFile(file, "owner", usage), 0);
  EXPECT_EQ(usage.lost + usage.doubled, 0u);
}

// A writer killed while it creates the file or a table in it: the next writer opens both tables.
TEST_F(Crash, KilledWhileCreatingLeavesAFileThatOpens) {
  const std::string file = Path("Orvalis.TPS");
  std::mt19937 random(rt::test::TestSeed());
  constexpr int EnoughKills = 30, MostRounds = 400;
  auto create = [&] {
    const std::filesystem::path path(file);
    if (chdir(path.parent_path().c_str()) != 0) _exit(9);
    rt::SetWriteWaitMilliseconds(0);
    Tables t(path.filename().string());
    if (t.accounts.Open() || t.counter.Open()) _exit(2);
    // A transaction over both tables of the new file.
    if (rt::BeginTransaction({&t.accounts, &t.counter}, 0)) _exit(3);
    t.c.Name = "made";
    _exit(t.counter.Add() || rt::CommitTransaction() ? 4 : 0);
  };
  // How long making the file and both tables takes here, now: the kills fall within that.
  auto started = Clock::now();
  int exitCode = 0;
  ASSERT_FALSE(RunAndKill(create, std::chrono::microseconds(-1), exitCode));
  ASSERT_EQ(exitCode, 0);
  auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
  int kills = 0, rounds = 0;
  while (kills < EnoughKills && rounds < MostRounds) {
    ++rounds;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // Half of the rounds on a file that exists without tables.
    if (rounds % 2 == 0) {
      Category c;
      rt::Table other(CategoryDecl(file + "\\!Other", "owner"));
      other.SetBuffer(&c);
      ASSERT_EQ(other.Open(), 0);
    }
    // Mostly before the child is done (its time includes forking and ending it).
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, span.count() * 3 / 4)(random));
    started = Clock::now();
    if (RunAndKill(create, delay, exitCode)) {
      ++kills;
    } else {
      ASSERT_EQ(exitCode, 0);
      span = (span * 3 + std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started)) / 4;
    }
    Tables t(file);
    ASSERT_EQ(t.accounts.Open(), 0) << "after " << kills << " kills";
    ASSERT_EQ(t.counter.Open(), 0) << "after " << kills << " kills";
    EXPECT_EQ(t.accounts.Records(), 0);
    t.c.Name = "after";
    EXPECT_EQ(t.counter.Add(), 0);
  }
  std::printf("%d kills in %d rounds\n", kills, rounds);
  EXPECT_GE(kills, EnoughKills);
}

// Runs `body` in child processes killed at random instants within the time it takes here, until
// it has killed `enough` of them (or ten times as many children ran): before each child `prepare`
// makes the file again, after it `check` reads it.
template <typename Prepare, typename Body, typename Check>
int KillWithin(int enough, Prepare prepare, Body body, Check check) {
  std::mt19937 random(rt::test::TestSeed());
  prepare();
  auto started = Clock::now();
  int exitCode = 0;
  EXPECT_FALSE(RunAndKill(body, std::chrono::microseconds(-1), exitCode));
  EXPECT_EQ(exitCode, 0);
  check();
  auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
  int kills = 0;
  for (int rounds = 0; kills < enough && rounds < enough * 10 && !::testing::Test::HasFailure(); ++rounds) {
    prepare();
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, span.count())(random));
    started = Clock::now();
    if (RunAndKill(body, delay, exitCode)) {
      ++kills;
    } else {
      EXPECT_EQ(exitCode, 0);
      span = (span * 3 + std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started)) / 4;
    }
    check();
  }
  return kills;
}

// A writer killed while it packs (moving every page of the file twice and cutting its end off):
// the file opens with every record, and every page is used once.
TEST_F(Crash, KilledWhilePackingLosesNothing) {
  const std::string source = Path("source.TPS"), file = Path("Orvalis.TPS");
  std::map<int, std::string> kept;
  {
    Tables t(source);
    ASSERT_EQ(t.accounts.Open(), 0);
    ASSERT_EQ(t.counter.Open(), 0);
    t.c.Name = "counter";
    ASSERT_EQ(t.counter.Add(), 0);
    ASSERT_EQ(rt::BeginTransaction({&t.accounts}, 0), 0);
    for (int n = 1; n <= 150; ++n) {
      AccountLayout().Clear(&t.a);
      t.a.Description = "account " + std::to_string(n);
      t.a.Notes = std::string(static_cast<std::size_t>(n * 37 % 2000), 'n');
      ASSERT_EQ(t.accounts.Add(), 0);
      if (n % 3) kept[n] = std::string(reinterpret_cast<const char*>(&t.a), sizeof t.a);
    }
    ASSERT_EQ(rt::CommitTransaction(), 0);
    for (int n = 3; n <= 150; n += 3) {  // one commit each: free space in many pieces
      t.a.PAS_ID = n;
      ASSERT_EQ(t.accounts.Get(K_PAS_ID), 0);
      ASSERT_EQ(t.accounts.Delete(), 0);
    }
  }
  int kills = KillWithin(
      15, [&] { std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing); },
      [&] {
        rt::SetWriteWaitMilliseconds(0);
        Tables t(file);
        _exit(t.accounts.Open() || t.accounts.Pack() ? 2 : 0);
      },
      [&] {
        Tables t(file);
        ASSERT_EQ(t.accounts.Open(), 0);
        ASSERT_EQ(t.counter.Open(), 0);
        std::map<int, std::string> read;
        t.accounts.SetKeyOrder(K_PAS_ID);
        while (t.accounts.Next() == 0) read[t.a.PAS_ID] = std::string(reinterpret_cast<const char*>(&t.a), sizeof t.a);
        EXPECT_TRUE(read == kept) << read.size() << " accounts";
        EXPECT_EQ(t.counter.Records(), 1);
        rt::store::FileUsage usage;
        EXPECT_EQ(rt::store::ExamineFile(file, "owner", usage), 0);
        EXPECT_EQ(usage.doubled, 0u);
        EXPECT_EQ(usage.lost, 0u);
      });
  std::printf("%d kills\n", kills);
  EXPECT_GE(kills, 15);
}

// A writer killed during a small commit that follows a large rewrite, and so moves the pages above
// the space that the rewrite left free down into it: the file reads as before, with the small
// commit or without it, and every page is used once.
TEST_F(Crash, KilledWhileMovingPagesDownLosesNothing) {
  const std::string source = Path("source.TPS"), file = Path("Orvalis.TPS");
  std::map<int, std::string> kept;
  {
    Tables t(source);
    ASSERT_EQ(t.accounts.Open(), 0);
    ASSERT_EQ(t.counter.Open(), 0);
    ASSERT_EQ(rt::BeginTransaction({&t.accounts}, 0), 0);
    for (int n = 1; n <= 200; ++n) {
      AccountLayout().Clear(&t.a);
      t.a.Description = "account " + std::to_string(n);
      t.a.Notes = UnpackableNotes(n, 0);
      ASSERT_EQ(t.accounts.Add(), 0);
    }
    ASSERT_EQ(rt::CommitTransaction(), 0);
    ASSERT_EQ(rt::BeginTransaction({&t.accounts}, 0), 0);
    t.accounts.SetFileOrder();
    while (t.accounts.Next() == 0) {
      t.a.Notes = UnpackableNotes(t.a.PAS_ID, 1);
      t.a.Description = "changed " + std::to_string(t.a.PAS_ID);
      ASSERT_EQ(t.accounts.Put(), 0);
      kept[t.a.PAS_ID] = std::string(reinterpret_cast<const char*>(&t.a), sizeof t.a);
    }
    ASSERT_EQ(rt::CommitTransaction(), 0);
  }
  rt::store::FileUsage rewritten;
  ASSERT_EQ(rt::store::ExamineFile(source, "owner", rewritten), 0);
  ASSERT_GE(rewritten.free * 3, rewritten.pages) << "the rewrite left its old pages free";
  int kills = KillWithin(
      15, [&] { std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing); },
      [&] {
        rt::SetWriteWaitMilliseconds(0);
        Tables t(file);
        if (t.accounts.Open() || t.counter.Open()) _exit(2);
        t.c.Name = "after";
        _exit(t.counter.Add() ? 3 : 0);
      },
      [&] {
        rt::store::FileUsage usage;
        EXPECT_EQ(rt::store::ExamineFile(file, "owner", usage), 0);
        EXPECT_EQ(usage.doubled, 0u);
        EXPECT_EQ(usage.lost, 0u);
        Tables t(file);
        ASSERT_EQ(t.accounts.Open(), 0);
        ASSERT_EQ(t.counter.Open(), 0);
        std::map<int, std::string> read;
        for (int order : {int{K_PAS_ID}, int{K_Description}}) {
          read.clear();
          t.accounts.SetKeyOrder(order);
          while (t.accounts.Next() == 0)
            read[t.a.PAS_ID] = std::string(reinterpret_cast<const char*>(&t.a), sizeof t.a);
          EXPECT_TRUE(read == kept) << read.size() << " accounts in order " << order;
        }
        EXPECT_LE(t.counter.Records(), 1);
        if (t.counter.Records() == 1) {
          // The small commit is there, and with it the pages moved down.
          EXPECT_LT(usage.free * 8, usage.pages) << usage.free << " of " << usage.pages << " pages free";
        }
      });
  std::printf("%d kills\n", kills);
  EXPECT_GE(kills, 15);
}

// A writer killed during its first open of a file whose keys are padded (the first format), while
// that open rewrites them: the file reads as before, upgraded or not, and the next open goes on.
TEST_F(Crash, KilledWhileUpgradingKeysLosesNothing) {
  const char* sources = std::getenv("ORVALIS_SOURCE_DIR");
  const std::filesystem::path fixture =
      std::filesystem::path(sources ? sources : "") / "tests/unit/store/data/Padded.TPS";
  if (!sources || !std::filesystem::exists(fixture)) GTEST_SKIP() << "tests/unit/store/data is out of reach";
  const std::string file = Path("Padded.TPS");
  const auto kept = PaddedKept();
  int kills = KillWithin(
      15, [&] { std::filesystem::copy_file(fixture, file, std::filesystem::copy_options::overwrite_existing); },
      [&] {
        rt::SetWriteWaitMilliseconds(0);
        Account a;
        Category c;
        rt::Table accounts(AccountDecl(file + "\\!Passwords", PaddedOwner));
        rt::Table cats(CategoryDecl(file + "\\!Category", PaddedOwner));
        accounts.SetBuffer(&a);
        cats.SetBuffer(&c);
        _exit(accounts.Open() || cats.Open() ? 2 : 0);
      },
      [&] {
        {
          rt::Table t(AccountDecl(file + "\\!Passwords", PaddedOwner));
          ASSERT_EQ(t.Open(rt::ReadOnlyDenyNone), 0);
          CheckPaddedAccounts(t, kept, "read only");
        }
        rt::store::FileUsage usage;
        EXPECT_EQ(rt::store::ExamineFile(file, PaddedOwner, usage), 0);
        EXPECT_EQ(usage.doubled, 0u);
        rt::Table t(AccountDecl(file + "\\!Passwords", PaddedOwner));
        ASSERT_EQ(t.Open(), 0);
        CheckPaddedAccounts(t, kept, "written");
      });
  std::printf("%d kills\n", kills);
  EXPECT_GE(kills, 15);
}

}  // namespace
