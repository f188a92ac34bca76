// The record buffers of the tables: a thread's go back to the heap overwritten when the thread
// ends; the wipe at log-off clears the calling thread's buffers and the process's buffers that
// no thread is using, and the handles forget the records they read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/core/Secret.h"
#include "platform/core/Threads.h"
#include "tests/support/HeapWatch.h"
#include "tests/support/HeapWatchOperators.h"
#include "tests/unit/data/DataFixture.h"

namespace datatest {
namespace {

// Short enough for a string's own room: the test's own copies stay on its stack.
constexpr char Password[] = "Pw7xQz3kLm9Yd";
constexpr char Notes[] = "Nt8bVc6xZaQsRp";

class KeptRecords : public DataTest {
 protected:
  // An account holding the texts, stored and read back by the calling thread.
  static void StoreAndReadAccount() {
    ASSERT_EQ(OVCATRelations->Open(), 0);
    AddCategories({"Web"});
    OVPASAccess->PrimeRecord();
    PAS->Category = "Web";
    PAS->Description = "Bank";
    PAS->Password = Password;
    PAS->Notes = Notes;
    ASSERT_EQ(OVPASAccess->Insert(), 0);
    PAS->PAS_ID = 1;
    ASSERT_EQ(OVPASAccess->TryFetch(PAS_K_PAS_ID), 0);
  }

  template <class Record>
  static bool Cleared(const rt::TableFile& file, const Record& buffer) {
    Record cleared;
    file.Layout().Clear(&cleared);
    return std::memcmp(&cleared, &buffer, sizeof cleared) == 0;
  }
};

TEST_F(KeptRecords, AThreadsBuffersAndHandlesGoBackOverwrittenWhenTheThreadEnds) {
  ORVALIS_NEEDS_HEAP_WATCH();
  int key = 0;
  std::thread reader([&] {
    StoreAndReadAccount();
    key = rt::ThreadKey();
    OVCATRelations->Close();
  });
  reader.join();
  rt::test::FreedMemoryWatch freed({Password, Notes});
  // What the window runtime does when one of its threads ends; then the decoded pages go too.
  rt::DiscardThreadData(key);
  rt::WipeKeptSecrets();
  freed.Stop();
  EXPECT_EQ(freed.Found(), "");
}

TEST_F(KeptRecords, TheWipeClearsTheCallingThreadsBuffersAndTheProcessBuffersNobodyUses) {
  StoreAndReadAccount();
  // A process buffer of a table nobody has open (the export's), and one of a table in use.
  *EXPAS = *PAS;
  // The word list's first open looks for it and names it where it was found (beside the test
  // program, in a build that ships one): the name is put back for the tests that follow.
  const std::string wordList(OVWRD.Name());
  ASSERT_EQ(OVWRDAccess->Open(), 0);
  WRD->Word = "Zk3vQ9";
  rt::WipeKeptSecrets();
  EXPECT_TRUE(Cleared(OVPAS, *PAS)) << "the thread's own buffer, with its table still open";
  EXPECT_TRUE(Cleared(ExPAS, *EXPAS)) << "a process buffer nobody uses";
  EXPECT_EQ(WRD->Word.Clip(), "Zk3vQ9") << "a process buffer in use stays as its user left it";
  OVWRDAccess->Close();
  OVWRD.SetName(wordList);
  rt::WipeKeptSecrets();
  EXPECT_TRUE(Cleared(OVWRD, *WRD));
  // The handle kept open has let go of what it read: its order must be set again, and reading
  // goes on normally then.
  EXPECT_NE(OVPAS.Handle().Next(), 0);
  ASSERT_EQ(OVPAS.Handle().SetKeyOrder(PAS_K_PAS_ID), 0);
  ASSERT_EQ(OVPAS.Handle().Next(), 0);
  EXPECT_EQ(PAS->Password.Clip(), Password);
  OVCATRelations->Close();
}

}  // namespace
}  // namespace datatest
