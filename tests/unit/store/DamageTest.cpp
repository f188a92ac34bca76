// Damaged files: truncated or with flipped bits, and commits that a power loss cut short. The
// store must answer with an error code, never crash, and never hand out a record it did not store.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/os/File.h"
#include "platform/os/SecureRandom.h"
#include "platform/store/indexed/IndexedDriver.h"
#include "platform/store/indexed/PlainImage.h"
#include "tests/unit/store/StoreFixture.h"

using namespace storetest;

namespace {

class Damage : public StoreTest {
 protected:
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Every record that a read returns must be one of the stored ones; failures must be codes.
  void CheckReadsHonestly(const std::string& path, const std::string& owner, const std::set<std::string>& stored,
                          const std::string& what) {
    Account a;
    rt::Table t(AccountDecl(path + "\\!Passwords", owner));
    t.SetBuffer(&a);
    int rc = t.Open(rt::ReadOnlyDenyNone);
    std::set<int> allowed = {0, rt::InvalidFile, rt::BadOwner, rt::FileNotFound, rt::LayoutDiffers, rt::KeysNeedRebuild};
    EXPECT_TRUE(allowed.count(rc)) << what << ": open gave " << rc;
    if (rc != 0) return;
    for (int key : {0, static_cast<int>(K_Description)}) {
      key == 0 ? t.SetFileOrder() : t.SetKeyOrder(key);
      int steps = 0;
      while ((rc = t.Next()) == 0 && ++steps < 1000) {
        std::string record(reinterpret_cast<const char*>(&a), sizeof a);
        EXPECT_TRUE(stored.count(record)) << what << ": a record that was never stored";
      }
      EXPECT_TRUE(rc == rt::NoRecord || rc == rt::InvalidFile) << what << ": read gave " << rc;
    }
  }
  // The journal beside a store file while it is open.
  static std::string JournalFile(const std::string& path) { return rt::os::FullPath(path) + "-journal"; }
  // Adds accounts "journaled 0".. each in a commit of its own, and gives the journal as it stands
  // before the handle lets the file go (as a power loss would find it).
  std::string Journaled(const std::string& path, int count) {
    Account a;
    rt::Table t(AccountDecl(path + "\\!Passwords", "owner"));
    t.SetBuffer(&a);
    EXPECT_EQ(t.Open(), 0);
    for (int i = 0; i < count; ++i) {
      AccountLayout().Clear(&a);
      a.Description = "journaled " + std::to_string(i);
      EXPECT_EQ(t.Add(), 0);
    }
    return Read(JournalFile(path));
  }
  std::set<std::string> Fill(const std::string& path, const std::string& owner) {
    std::set<std::string> stored;
    Account a;
    rt::Table t(AccountDecl(path + "\\!Passwords", owner));
    t.SetBuffer(&a);
    EXPECT_EQ(t.Open(), 0);
    EXPECT_EQ(rt::BeginTransaction({&t}, 1), 0);
    for (int i = 0; i < 40; ++i) {
      AccountLayout().Clear(&a);
      a.Description = "account " + std::to_string(i);
      a.Notes = std::string(static_cast<std::size_t>(i * 97 % 3000), 'z');
      EXPECT_EQ(t.Add(), 0);
      stored.insert(std::string(reinterpret_cast<const char*>(&a), sizeof a));
    }
    EXPECT_EQ(rt::CommitTransaction(), 0);
    return stored;
  }
};

TEST_F(Damage, TruncatedAndFlippedFilesGiveErrorCodes) {
  for (std::string owner : {"", "owner"}) {
    const std::string path = Path(owner.empty() ? "plain.TPS" : "owned.TPS");
    auto stored = Fill(path, owner);
    const std::string good = Read(path);
    ASSERT_GT(good.size(), 4u * 4096);
    for (std::size_t size : {std::size_t{0}, std::size_t{7}, std::size_t{600}, std::size_t{4096}, std::size_t{4097},
                             good.size() / 2, good.size() - 4096, good.size() - 1}) {
      Write(path, good.substr(0, size));
      CheckReadsHonestly(path, owner, stored, "cut at " + std::to_string(size));
    }
    // A flipped bit in each page, at a few places; the header's bytes one by one.
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < 96; i += 5) places.push_back(i);
    for (std::size_t s : {512u, 530u, 600u, 1024u, 1100u})
      places.push_back(s);
    for (std::size_t page = 4096; page < good.size(); page += 4096)
      for (std::size_t off : {9u, 25u, 1000u}) places.push_back(page + off);
    for (std::size_t at : places) {
      std::string bad = good;
      bad[at] = static_cast<char>(bad[at] ^ 0x20);
      Write(path, bad);
      CheckReadsHonestly(path, owner, stored, "bit flipped at " + std::to_string(at));
    }
    Write(path, good);
    CheckReadsHonestly(path, owner, stored, "restored");
  }
}

// A power loss during a commit. The commit is on the disk once its journal record is: writes of
// the commit after that may be lost, and the next opener writes the record into the file again.
// A power loss before that leaves the state before the commit. A disk that acknowledged the
// journal record and still lost it (and one of the pages in the file) gives the state before the
// commit too, and the opener says that it passed over the latest one.
TEST_F(Damage, APowerLossKeepsEveryCommitWhoseJournalRecordIsOnTheDisk) {
  struct Case {
    const char* what;
    int pass, drop;  // writes of the commit that reach the disk, then writes that never do
    bool arrives, told;
  } cases[] = {
      {"nothing of the commit reached the disk", 0, 1000, false, false},
      {"the journal's pages but not its head block", 1, 1000, false, false},
      {"the journal record and nothing after it", 2, 1000, true, false},
      {"the journal record and a part of the pages in the file", 3, 1000, true, false},
      {"the journal record lost with a page, the meta stored", 0, 3, false, true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("Orvalis" + std::to_string(round++) + ".TPS");
    auto stored = Fill(path, "owner");
    const std::string journal = JournalFile(path);
    std::string fileAtLoss, journalAtLoss;
    {
      Account a;
      rt::Table t(AccountDecl(path + "\\!Passwords", "owner"));
      t.SetBuffer(&a);
      ASSERT_EQ(t.Open(), 0);
      AccountLayout().Clear(&a);
      a.Description = "arrives";
      rt::os::SimulateLostWrites(c.pass, c.drop);
      EXPECT_EQ(t.Add(), 0);
      rt::os::SimulateLostWrites(0, 0);
      // The disk as the power loss leaves it: what the writes that were not lost put there.
      fileAtLoss = Read(path);
      journalAtLoss = Read(journal);
    }
    Write(path, fileAtLoss);
    Write(journal, journalAtLoss);
    {
      Account a;
      rt::Table t(AccountDecl(path + "\\!Passwords", "owner"));
      t.SetBuffer(&a);
      ASSERT_EQ(t.Open(), 0);
      EXPECT_EQ(t.LostLatestCommit(), c.told);
      EXPECT_EQ(t.Records(), c.arrives ? 41 : 40);
      a.Description = "arrives";
      EXPECT_EQ(t.Get(K_Description), c.arrives ? 0 : rt::RecordNotFound);
      a.Description = "account 39";
      EXPECT_EQ(t.Get(K_Description), 0);
      // The file goes on taking commits.
      AccountLayout().Clear(&a);
      a.Description = "after";
      ASSERT_EQ(t.Add(), 0);
    }
    rt::store::FileUsage usage;
    ASSERT_EQ(rt::store::ExamineFile(path, "owner", usage), 0);
    EXPECT_EQ(usage.lost + usage.doubled, 0u);
    // The next opener hears of no loss: the state that the last open fell back to was committed
    // again, and the journal is gone with the last handle.
    EXPECT_FALSE(std::filesystem::exists(journal));
    Account a;
    rt::Table t(AccountDecl(path + "\\!Passwords", "owner"));
    t.SetBuffer(&a);
    ASSERT_EQ(t.Open(), 0);
    EXPECT_FALSE(t.LostLatestCommit());
    EXPECT_EQ(t.Records(), c.arrives ? 42 : 41);
  }
}

// A journal damaged anywhere: the replay stops at the first record that does not read whole, so
// the file opens with the commits before it, in order, and never with a page of a damaged record.
TEST_F(Damage, ADamagedJournalReplaysTheCommitsBeforeTheDamage) {
  const std::string path = Path("Orvalis.TPS");
  Fill(path, "owner");
  const std::string synced = Read(path);  // the file as its last sync left it
  const std::string journal = JournalFile(path);
  const std::string records = Journaled(path, 5);
  ASSERT_GE(records.size(), 5u * 2 * 4096);
  // Where each record begins: a head of 328 bytes and 42 for each page it counts (bytes 24 to
  // 27), whose last two say how many bytes of the page follow the head; then zeros up to the
  // next block.
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < records.size();) {
    starts.push_back(at);
    const auto* head = reinterpret_cast<const unsigned char*>(records.data() + at);
    const std::size_t count = head[24] | head[25] << 8;
    std::size_t length = 328 + 42 * count;
    for (std::size_t i = 0; i < count; ++i) length += head[328 + 42 * i + 40] | head[328 + 42 * i + 41] << 8;
    at += (length + 4095) / 4096 * 4096;
  }
  ASSERT_EQ(starts.size(), 5u);
  std::vector<std::size_t> places;
  for (std::size_t at = 0; at < records.size(); at += 4096)
    for (std::size_t off : {0u, 9u, 17u, 25u, 29u, 40u, 70u, 300u, 330u, 2000u}) places.push_back(at + off);
  places.push_back(records.size() - 1);
  for (std::size_t at : places) {
    SCOPED_TRACE(at);
    std::string bad = records;
    bad[at] = static_cast<char>(bad[at] ^ 0x04);
    Write(path, synced);
    Write(journal, bad);
    Account a;
    rt::Table t(AccountDecl(path + "\\!Passwords", "owner"));
    t.SetBuffer(&a);
    ASSERT_EQ(t.Open(), 0);
    int present = 0;
    bool gap = false;
    for (int i = 0; i < 5; ++i) {
      a.Description = "journaled " + std::to_string(i);
      const int rc = t.Get(K_Description);
      ASSERT_TRUE(rc == 0 || rc == rt::RecordNotFound) << rc;
      if (rc == 0) {
        EXPECT_FALSE(gap) << "commit " << i << " replayed after one that was not";
        ++present;
      } else {
        gap = true;
      }
    }
    EXPECT_EQ(t.Records(), 40 + present);
    // Every byte of a record counts: the replay ends with the record before the damaged one.
    const auto damaged = std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1;
    EXPECT_EQ(present, damaged);
  }
}

// An older copy of the file put back in its place while a journal of the newer one lies beside
// it (a backup restored after a crash): the journal's records follow a state that the copy does
// not hold, so they are not written into it, and the copy opens as it was.
TEST_F(Damage, AJournalIsNotReplayedIntoAnOlderCopyOfItsFile) {
  const std::string path = Path("Orvalis.TPS");
  auto stored = Fill(path, "owner");
  const std::string backup = Read(path);
  const std::string journal = JournalFile(path);
  {
    Account a;
    rt::Table t(AccountDecl(path + "\\!Passwords", "owner"));
    t.SetBuffer(&a);
    ASSERT_EQ(t.Open(), 0);
    AccountLayout().Clear(&a);
    a.Description = "after the backup";
    ASSERT_EQ(t.Add(), 0);
  }
  const std::string records = Journaled(path, 3);
  ASSERT_FALSE(records.empty());
  Write(path, backup);
  Write(journal, records);
  {
    Account a;
    rt::Table t(AccountDecl(path + "\\!Passwords", "owner"));
    t.SetBuffer(&a);
    ASSERT_EQ(t.Open(), 0);
    EXPECT_EQ(t.Records(), 40);
    a.Description = "journaled 0";
    EXPECT_EQ(t.Get(K_Description), rt::RecordNotFound);
  }
  CheckReadsHonestly(path, "owner", stored, "the copy");
  rt::store::FileUsage usage;
  ASSERT_EQ(rt::store::ExamineFile(path, "owner", usage), 0);
  EXPECT_EQ(usage.lost + usage.doubled, 0u);
}

// Where no journal can be made beside the file (here a folder stands in its place), commits go
// into the file and are synced there, as they were before there was a journal.
TEST_F(Damage, CommitsGoOnWhereNoJournalCanBeMade) {
  const std::string path = Path("Orvalis.TPS");
  auto stored = Fill(path, "owner");
  std::filesystem::create_directory(JournalFile(path));
  {
    Account a;
    rt::Table t(AccountDecl(path + "\\!Passwords", "owner"));
    t.SetBuffer(&a);
    ASSERT_EQ(t.Open(), 0);
    for (int i = 0; i < 3; ++i) {
      AccountLayout().Clear(&a);
      a.Description = "without a journal " + std::to_string(i);
      ASSERT_EQ(t.Add(), 0);
      stored.insert(std::string(reinterpret_cast<const char*>(&a), sizeof a));
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(JournalFile(path)));
  Account a;
  rt::Table t(AccountDecl(path + "\\!Passwords", "owner"));
  t.SetBuffer(&a);
  ASSERT_EQ(t.Open(), 0);
  EXPECT_EQ(t.Records(), 43);
  t.Close();
  CheckReadsHonestly(path, "owner", stored, "without a journal");
}

// A key entry too short to end in a record number (damage behind a valid seal) is reported as
// damage when auto-numbering reads the key's last entry, never read outside the entry.
TEST_F(Damage, AKeyEntryTooShortForARecordNumberIsDamage) {
  const std::string path = Path("plain.TPS");
  {
    Account a;
    rt::Table t(AccountDecl(path + "\\!Passwords"));
    t.SetBuffer(&a);
    ASSERT_EQ(t.Open(), 0);
    AccountLayout().Clear(&a);
    ASSERT_EQ(t.Add(), 0);
  }
  std::string image = Read(path);
  ASSERT_TRUE(rt::store::OpenImage(image));
  // The leaf of K_PAS_ID: one entry (sharing nothing with a key before it), the number 1 (sign
  // bit flipped) and record 1, and no value.
  const std::string entry("\x06\x01\x00\x00\x0c\x80\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00", 18);
  std::size_t at = image.find(entry);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(image.find(entry, at + 1), std::string::npos);
  // Three bytes that, read as the end of an eight-byte record number, would name record 1.
  image.replace(at, entry.size(), std::string("\x06\x01\x00\x00\x03\x00\x00\x01\x00", 9) + std::string(9, '\0'));
  ASSERT_TRUE(rt::store::SealImage(image));
  Write(path, image);
  Account a;
  rt::Table t(AccountDecl(path + "\\!Passwords"));
  t.SetBuffer(&a);
  ASSERT_EQ(t.Open(), 0);
  AccountLayout().Clear(&a);
  EXPECT_EQ(t.Add(), rt::InvalidFile);
}

// Without random numbers from the system nothing is sealed (a nonce used twice would give the key
// away): the write fails with the system's refusal, the file keeps its last commit, and writing
// works again once the system gives random numbers.
TEST_F(Damage, NoRandomNumbersNoCommit) {
  const std::string path = Path("Orvalis.TPS");
  Account a;
  rt::Table t(AccountDecl(path + "\\!Passwords", "owner"));
  t.SetBuffer(&a);
  ASSERT_EQ(t.Open(), 0);
  AccountLayout().Clear(&a);
  a.Description = "first";
  ASSERT_EQ(t.Add(), 0);
  struct Refuse {
    Refuse() { rt::os::SimulateRandomFailure(true); }
    ~Refuse() { rt::os::SimulateRandomFailure(false); }
  };
  {
    Refuse refuse;
    AccountLayout().Clear(&a);
    a.Description = "second";
    EXPECT_EQ(t.Add(), rt::DriverError);
    EXPECT_EQ(rt::FileErrorText(), "No random numbers from the system");
    Category c;
    rt::Table other(CategoryDecl(Path("new.TPS")));
    other.SetBuffer(&c);
    EXPECT_EQ(other.Open(), rt::DriverError);
    EXPECT_FALSE(std::filesystem::exists(Path("new.TPS")));
  }
  EXPECT_EQ(t.Records(), 1);
  a.Description = "second";
  EXPECT_EQ(t.Get(K_Description), rt::RecordNotFound);
  AccountLayout().Clear(&a);
  a.Description = "second";
  EXPECT_EQ(t.Add(), 0);
  EXPECT_EQ(t.Records(), 2);
}

}  // namespace
