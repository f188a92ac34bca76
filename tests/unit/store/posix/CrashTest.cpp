// A writer process killed at random instants: every time, the file opens and holds exactly the
// commits made before the kill (the one in flight either fully or not at all).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "tests/unit/store/StoreFixture.h"

using namespace storetest;

namespace {

class Crash : public StoreTest {};

// The writer: each commit adds account n and sets the category "count" to n, in one transaction
// over two tables. It reports each finished commit on the pipe.
[[noreturn]] void Writer(const std::string& file, int from, int to, int report) {
  Account a;
  Category c;
  rt::Table accounts(AccountDecl(file + "\\!Passwords", "owner"));
  rt::Table counter(CategoryDecl(file + "\\!Category", "owner"));
  accounts.SetBuffer(&a);
  counter.SetBuffer(&c);
  if (accounts.Open() || counter.Open()) _exit(2);
  for (int n = from; n <= to; ++n) {
    if (rt::BeginTransaction({&accounts, &counter}, 5)) _exit(3);
    AccountLayout().Clear(&a);
    a.Description = "account " + std::to_string(n);
    a.Notes = std::string(static_cast<std::size_t>(n % 4096), 'n');
    if (accounts.Add()) _exit(4);
    counter.SetFileOrder();
    if (counter.Next() == 0) {
      c.Name = std::to_string(n);
      if (counter.Put()) _exit(5);
    } else {
      c.Name = std::to_string(n);
      if (counter.Add()) _exit(6);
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
  Account a;
  Category c;
  rt::Table accounts(AccountDecl(file + "\\!Passwords", "owner"));
  rt::Table counter(CategoryDecl(file + "\\!Category", "owner"));
  accounts.SetBuffer(&a);
  counter.SetBuffer(&c);
  // The writer creates its two tables one after the other, before its first commit: a kill in
  // between leaves a file without the second table (or without either), and no commit.
  const int accountsOpen = accounts.Open(rt::ReadOnlyDenyNone);
  const int counterOpen = counter.Open(rt::ReadOnlyDenyNone);
  if (accountsOpen == rt::FileNotFound || counterOpen == rt::FileNotFound) {
    if (accountsOpen == 0) {
      EXPECT_EQ(accounts.Records(), 0);
    }
    return 0;
  }
  EXPECT_EQ(accountsOpen, 0);
  EXPECT_EQ(counterOpen, 0);
  int n = 0;
  accounts.SetKeyOrder(K_PAS_ID);
  while (accounts.Next() == 0) {
    ++n;
    EXPECT_EQ(a.PAS_ID, n);
    EXPECT_EQ(a.Description.Clip(), "account " + std::to_string(n));
    EXPECT_EQ(a.Notes.Clip().size(), static_cast<std::size_t>(n % 4096));
  }
  EXPECT_EQ(rt::ErrorCode(), rt::NoRecord);
  EXPECT_EQ(accounts.Records(), n);
  counter.SetFileOrder();
  if (n > 0) {
    EXPECT_EQ(counter.Next(), 0);
    EXPECT_EQ(c.Name.Clip(), std::to_string(n));
  } else {
    EXPECT_NE(counter.Next(), 0);
  }
  return n;
}

TEST_F(Crash, KilledWriterLeavesACommittedPrefix) {
  const std::string file = Path("Orvalis.TPS");
  std::mt19937 random(std::random_device{}());
  int done = 0, kills = 0;
  while (done < 1000) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      Writer(file, done + 1, 1000, fds[1]);
    }
    close(fds[1]);
    // Let it run a random while, then kill it without warning.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 150000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    int reported = done, n = 0;
    while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    close(fds[0]);
    if (WIFEXITED(status)) ASSERT_EQ(WEXITSTATUS(status), 0) << "the writer failed";
    else ++kills;
    int now = Committed(file);
    ASSERT_GE(now, reported) << "a reported commit was lost";
    ASSERT_LE(now, reported + 1) << "more than the commit in flight appeared";
    ASSERT_GE(now, done);
    done = now;
  }
  EXPECT_GT(kills, 10);
}

}  // namespace
