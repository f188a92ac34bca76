// The word list that ships beside the program opens with the word list's password and holds
// its words numbered 1 to their count, as the generator expects.

#include <set>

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
