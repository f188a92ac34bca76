// The word list that ships beside the program opens with the word list's password and holds
// its words numbered 1 to their count, as the generator expects.

#include <set>

#include "platform/os/ProgramFolder.h"
#include "tests/unit/data/DataFixture.h"

namespace {

class ShippedWordList : public datatest::DataTest {};

TEST_F(ShippedWordList, OpensAndIsNumberedFromOne) {
  // The build writes it before this test program (see tests/CMakeLists.txt).
  const std::filesystem::path shipped = ORVALIS_WORD_LIST;
  ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
  std::filesystem::copy_file(shipped, "OVWRD.TPS");

  ASSERT_EQ(OVWRDRelations->Open(), 0);
  EXPECT_TRUE(Messages().empty()) << LastMessage();
  rt::Table& words = OVWRD.Handle();
  EXPECT_GE(words.Records(), 300);
  std::set<std::string> seen;
  int expected = 0;
  ASSERT_EQ(words.SetFileOrder(), 0);
  while (words.Next() == 0) {
    EXPECT_EQ(WRD->WRD_ID, ++expected);
    std::string word = rt::Upper(WRD->Word.Clip());
    EXPECT_FALSE(word.empty());
    EXPECT_TRUE(seen.insert(word).second) << word;
  }
  EXPECT_EQ(expected, words.Records());
}

}  // namespace

namespace {

// Where the word list is found: the user's own in the current folder first, else the one that
// ships beside the program (read, never written there); none at all is never made up as an empty
// list, which would hide the shipped one from every later start.
class WordListPlaces : public datatest::DataTest {
 protected:
  void TearDown() override {
    rt::os::UseProgramFolder("");
    datatest::DataTest::TearDown();
  }
};

// A word list of `words` words in a folder.
void WriteWordList(const std::filesystem::path& file, int words) {
  rt::TableDecl decl = OVWRD.CurrentDecl();
  decl.name = file.string();
  WordRecord r{};
  rt::Table list(decl);
  list.SetBuffer(&r);
  ASSERT_EQ(list.Open(), 0);
  for (int i = 1; i <= words; ++i) {
    r.WRD_ID = i;
    r.Word = "word" + std::to_string(i);
    ASSERT_EQ(list.Add(), 0);
  }
  list.Close();
}

TEST_F(WordListPlaces, TheCurrentFolderFirstThenBesideTheProgramAndNeverAnEmptyOneMadeUp) {
  struct Case {
    const char* name;
    int inCurrentFolder;  // words of a list in the current folder, -1 none
    int besideProgram;    // words of a list beside the program, -1 none
    WordListPlace place;
    int opened;           // the open's result
    int words;            // the words it reads
  };
  const Case cases[] = {
      {"only beside the program", -1, 3, WordListPlace::BesideProgram, 0, 3},
      {"the user's own wins", 2, 3, WordListPlace::CurrentFolder, 0, 2},
      {"only the user's own", 2, -1, WordListPlace::CurrentFolder, 0, 2},
      {"none anywhere", -1, -1, WordListPlace::Missing, rt::FileNotFound, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path program = std::filesystem::current_path() / c.name;
    std::filesystem::create_directories(program);
    rt::os::UseProgramFolder((program / "").string());
    std::filesystem::remove("OVWRD.TPS");
    if (c.inCurrentFolder >= 0) WriteWordList("OVWRD.TPS", c.inCurrentFolder);
    if (c.besideProgram >= 0) WriteWordList(program / "OVWRD.TPS", c.besideProgram);
    const auto shipped = c.besideProgram >= 0 ? std::filesystem::last_write_time(program / "OVWRD.TPS")
                                              : std::filesystem::file_time_type{};

    EXPECT_EQ(LocateWordList(), c.place);
    EXPECT_EQ(OVWRDRelations->Open(), c.opened);
    EXPECT_TRUE(Messages().empty()) << LastMessage();
    EXPECT_TRUE(fatal_.empty());
    if (c.opened == 0) {
      EXPECT_EQ(OVWRD.Handle().Records(), c.words);
      // The frame's renumbering and the generator read it; the shipped list is never written.
      OVWRDAccess->PrimeRecord();
      WRD->Word = "added";
      EXPECT_EQ(OVWRDAccess->TryInsert() == 0, c.place == WordListPlace::CurrentFolder);
      OVWRDRelations->Close();
    }
    EXPECT_EQ(std::filesystem::exists("OVWRD.TPS"), c.inCurrentFolder >= 0) << "no list made up in the current folder";
    if (c.besideProgram >= 0) {
      EXPECT_EQ(std::filesystem::last_write_time(program / "OVWRD.TPS"), shipped);
    }
    ForgetMessages();
  }
}

}  // namespace
