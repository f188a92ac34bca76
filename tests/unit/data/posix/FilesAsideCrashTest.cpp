// Exports and decryptions killed at random instants: whatever the kill interrupted, once the program
// has started again no file beside the export file or the decrypted document holds an account or
// a byte of the document, and the targets are either as they were or complete.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "data/BlobTransfer.h"
#include "data/ExportImport.h"
#include "data/FilesAside.h"
#include "tests/support/Seed.h"
#include "tests/unit/data/DataFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using datatest::CloseAll;
namespace fs = std::filesystem;

constexpr int Accounts = 60;
constexpr const char* Marker = "Secr3t-";  // every account's password begins so

std::string Document() {
  std::string s(200000, '\0');
  std::mt19937 bytes(7);
  for (char& c : s) c = static_cast<char>(bytes());
  return s;
}

// The children: each does its work over and over and reports each finished one on the pipe.
[[noreturn]] void Exporter(int report) {
  for (int n = 1;; ++n) {
    TransferTurn turn(ExPAS);
    ExportAside aside(ExPAS);
    if (!turn.Taken() || !aside.Begin()) _exit(2);
    if (ExPASRelations->Open() != 0 || OVPASRelations->Open() != 0) _exit(3);
    rt::Table& accounts = OVPAS.Handle();
    accounts.SetKeyOrder(PAS_K_PAS_ID);
    while (accounts.Next() == 0) {
      CopyAccountToExport();
      if (ExPASAccess->TryInsert() != 0) _exit(4);
    }
    ExPASRelations->Close();
    OVPASRelations->Close();
    if (!aside.Finish(true)) _exit(5);
    if (write(report, &n, sizeof n) != sizeof n) _exit(6);
  }
}

[[noreturn]] void Decrypter(int report) {
  OVEF.SetName("store.ENC");
  if (OVEFAccess->Open() != 0) _exit(2);
  EF->ID = 1;
  if (OVEFAccess->TryFetch(EF_K_ID) != 0) _exit(3);
  for (int n = 1;; ++n) {
    if (BlobToFile(OVEF, EF_Binary, "Documents/letter.txt") != 1) _exit(4);
    if (write(report, &n, sizeof n) != sizeof n) _exit(5);
  }
}

class FilesAsideCrash : public datatest::DataTest {
 protected:
  void TearDown() override {
    OVEF.SetName("OVEF");
    ByteFile.SetName("");
    DataTest::TearDown();
  }

  // Runs the child until it is killed at a random instant within `span` microseconds of work;
  // false when the child ended by itself (it failed).
  static bool KillAtRandom(void (*work)(int), long long span, std::mt19937& random, int& finished) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      work(fds[1]);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<long long>(0, span)(random)));
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    for (int n = 0; read(fds[0], &n, sizeof n) == sizeof n;) ++finished;
    close(fds[0]);
    return !WIFEXITED(status);
  }

  // How long one piece of the child's work takes here (the time to its first report).
  static long long TimeOfOne(void (*work)(int)) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      work(fds[1]);
    }
    close(fds[1]);
    int n = 0;
    EXPECT_EQ(read(fds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n)) << "the child failed";
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    return span;
  }

  static std::vector<std::string> Files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FilesAsideCrash, AnExportKilledAnywhereLeavesNoAccountBesideTheExportFile) {
  ASSERT_EQ(OVCATRelations->Open(), 0);
  AddCategories({"Personal"});
  for (int i = 0; i < Accounts; ++i) {
    OVPASAccess->PrimeRecord();
    PAS->Category = "Personal";
    PAS->Description = "Account " + std::to_string(i);
    PAS->Password = Marker + std::to_string(i);
    ASSERT_EQ(OVPASAccess->Insert(), 0);
  }
  CloseAll();

  std::mt19937 random(rt::test::TestSeed());
  // Each child exports on top of what the ones before left: the file grows, the work with it.
  const long long span = 3 * TimeOfOne(&Exporter);
  int kills = 0, leftovers = 0, exports = 0, rounds = 0;
  while ((kills < 30 || leftovers < 5) && rounds < 300) {
    ++rounds;
    ASSERT_TRUE(KillAtRandom(&Exporter, span, random, exports)) << "the exporter failed";
    ++kills;
    // The next start.
    leftovers += RemoveLeftoverFiles();
    for (const std::string& name : Files(".")) {
      if (name == "ExPas.BAS" || name.rfind("Orvalis.", 0) == 0) continue;
      ADD_FAILURE() << "round " << rounds << ": " << name << " is left";
    }
    // The export file holds whole exports only.
    const std::string exported = ReadAll("ExPas.BAS");
    std::size_t lines = 0;
    for (char c : exported) lines += c == '\n';
    ASSERT_EQ(lines % Accounts, 0u) << "round " << rounds;
    for (const std::string& name : Files(".")) {
      if (name == "ExPas.BAS") continue;
      ASSERT_EQ(ReadAll(name).find(Marker), std::string::npos) << name;
    }
  }
  std::printf("%d rounds, %d kills, %d exports finished, %d leftovers removed\n", rounds, kills, exports, leftovers);
  EXPECT_GE(kills, 30);
  EXPECT_GE(leftovers, 5) << "kills while an export was written";
}

TEST_F(FilesAsideCrash, ADecryptionKilledAnywhereLeavesNoByteOfTheDocumentBesideIt) {
  const std::string document = Document();
  OVEF.SetName("store.ENC");
  ASSERT_EQ(OVEFAccess->Open(), 0);
  OVEFAccess->PrimeRecord();
  EF->ID = 1;
  ASSERT_EQ(OVEF.Handle().WriteBlob(EF_Binary, 0, document.data(), document.size()), 0);
  ASSERT_EQ(OVEFAccess->Insert(), 0);
  CloseAll();
  fs::create_directories("Documents");

  std::mt19937 random(rt::test::TestSeed());
  const long long span = 2 * TimeOfOne(&Decrypter);
  fs::remove("Documents/letter.txt");
  int kills = 0, leftovers = 0, written = 0, rounds = 0;
  while ((kills < 30 || leftovers < 5) && rounds < 300) {
    ++rounds;
    ASSERT_TRUE(KillAtRandom(&Decrypter, span, random, written)) << "the decryption failed";
    ++kills;
    // The next start.
    leftovers += RemoveLeftoverFiles();
    const auto left = Files("Documents");
    ASSERT_LE(left.size(), 1u) << "round " << rounds << ": " << left.back() << " is left";
    if (!left.empty()) {
      ASSERT_EQ(left[0], "letter.txt");
      ASSERT_TRUE(ReadAll("Documents/letter.txt") == document) << "round " << rounds << ": the document is not whole";
      fs::remove("Documents/letter.txt");
    }
    ASSERT_EQ(ReadAll("Orvalis.INI").find("blob."), std::string::npos) << "round " << rounds;
  }
  std::printf("%d rounds, %d kills, %d documents written, %d leftovers removed\n", rounds, kills, written, leftovers);
  EXPECT_GE(kills, 30);
  EXPECT_GE(leftovers, 5) << "kills while the document was written";
}

}  // namespace
