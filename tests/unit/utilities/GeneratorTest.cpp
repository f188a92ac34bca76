// The password generator, driven as a user would: its options and lengths, the characters and
// words it draws, where the password goes, and what it does with an empty word list.
#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

#include "accounts/Wizard_GeneratePassword.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"
#include "tests/unit/utilities/WizardsFixture.h"

namespace {

using namespace generate_password;
using rt::test::WindowProbe;

// What the generator left on its thread: PAS:Password of the thread's account buffer (which held
// "old" before) and the response.
struct Outcome {
  std::mutex mutex;
  std::string password;
  int response = 0;
} outcome;

void GeneratorAsTheFormCallsIt() {
  PAS->Password = "old";
  Wizard_GeneratePassword();
  std::lock_guard lock(outcome.mutex);
  outcome.password = PAS->Password.Clip();
  outcome.response = ActionResponse;
}

class Generator : public wizardtest::WizardsTest {
 protected:
  WindowProbe Open() {
    thread_ = ui_->Start(GeneratorAsTheFormCallsIt);
    return ui_->ActiveWindow(thread_);
  }
  // Presses OK and answers every message box; what PAS:Password holds afterwards.
  std::string Ok(WindowProbe& w) {
    EXPECT_TRUE(w.Press(OkButton));
    AnswerUntilEnded(thread_);
    EXPECT_TRUE(ui_->WaitThreadEnded(thread_));
    std::lock_guard lock(outcome.mutex);
    return outcome.password;
  }
  std::string Generate(rt::Control type, int size = 0) {
    WindowProbe w = Open();
    EXPECT_TRUE(w);
    if (type) {
      EXPECT_TRUE(w.Press(type));
    }
    if (size) {
      EXPECT_TRUE(w.Type(SizeSpin, std::to_string(size)));
    }
    return Ok(w);
  }
  static bool AllIn(const std::string& s, std::string_view set) {
    return std::all_of(s.begin(), s.end(), [set](char c) { return set.find(c) != std::string_view::npos; });
  }
  int thread_ = 0;
};

TEST_F(Generator, OpensOnAlphanumericOfSixWithTheSizeEnabled) {
  WindowProbe w = Open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w.Title(), "Generate Password");
  EXPECT_EQ(w.Choice(TypeOption), 4);
  EXPECT_EQ(w.Text(SizeSpin), "6");
  EXPECT_TRUE(w.Enabled(SizeSpin));
  EXPECT_FALSE(w.Enabled(PlusRadio));
  // Joined words take their length from the words: the size gives way to the separator.
  ASSERT_TRUE(w.Press(ConcatenatedRadio));
  EXPECT_FALSE(w.Enabled(SizeSpin));
  EXPECT_TRUE(w.Enabled(HyphenRadio));
  ASSERT_TRUE(w.Press(WordRadio));
  EXPECT_TRUE(w.Enabled(SizeSpin));
  EXPECT_FALSE(w.Enabled(HyphenRadio));
}

TEST_F(Generator, CharactersComeFromTheChosenSetInTheChosenLength) {
  struct Case {
    rt::Control type;
    int size;
    std::size_t length;
    std::string_view set;
  } cases[] = {
      {AlphabetRadio, 3, 3, AlphabetOnlySet},
      {0, 0, 6, AlphanumericSet},
      {AllCharactersRadio, 128, 128, AllCharactersSet},
      {AllCharactersRadio, 500, 128, AllCharactersSet},  // typed past the spin's range
      {AlphanumericRadio, 2, 3, AlphanumericSet},
  };
  for (const Case& c : cases) {
    const std::string password = Generate(c.type, c.size);
    EXPECT_EQ(password.size(), c.length) << c.size;
    EXPECT_TRUE(AllIn(password, c.set)) << password;
    EXPECT_EQ(ui_->Backend().Clipboard(), password);
    EXPECT_EQ(Messages().back(), "Generation Complete: The generated password is " + password + ".");
    std::lock_guard lock(outcome.mutex);
    EXPECT_EQ(outcome.response, rt::RequestCompleted);
  }
}

TEST_F(Generator, EachCharacterIsTheDrawnPositionOfItsSet) {
  {
    rt::ScriptedRandom draws({1, 26, 13});
    EXPECT_EQ(Generate(AlphabetRadio, 3), "azm");
  }
  {
    rt::ScriptedRandom draws({1, 27, 52, 53, 62, 63, 70});
    EXPECT_EQ(GenerateCharacters("All Characters", 7), "aAZ10!(");
    rt::ScriptedRandom more({62});
    EXPECT_EQ(GenerateCharacters("Alphanumeric", 1), "0");
  }
}

// Every character of the pool turns up about as often as every other: none is left out at either
// end of the range and none comes twice as often.
TEST_F(Generator, AllCharactersAreDrawnEvenly) {
  constexpr int Draws = 70 * 400;
  std::array<int, 256> counts{};
  for (int i = 0; i < Draws / 128 + 1; ++i)
    for (unsigned char c : GenerateCharacters("All Characters", 128)) ++counts[c];
  int total = 0;
  for (char c : AllCharactersSet) {
    const int n = counts[static_cast<unsigned char>(c)];
    total += n;
    // 400 expected; 8 standard deviations either side.
    EXPECT_GT(n, 240) << c;
    EXPECT_LT(n, 560) << c;
  }
  int all = 0;
  for (int n : counts) all += n;
  EXPECT_EQ(total, all);  // nothing outside the pool
}

TEST_F(Generator, AWordOfTheSizeComesFromTheWordList) {
  AddWords({"tree", "apple", "banana", "kiwi", "cherry"});
  {
    rt::ScriptedRandom draws({1, 4, 2});
    EXPECT_EQ(Generate(WordRadio, 5), "apple");
  }
  {
    // No word has 25 letters: after 500 draws the last word read is taken, with a warning.
    rt::ScriptedRandom draws({3});
    const std::string word = Generate(WordRadio, 25);
    EXPECT_TRUE(word == "tree" || word == "apple" || word == "banana" || word == "kiwi" || word == "cherry") << word;
    const auto shown = Messages();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2],
              "Warning: There are no words that size in the database - a random word has been picked.");
    EXPECT_EQ(shown.back(), "Generation Complete: The generated password is " + word + ".");
  }
}

TEST_F(Generator, TwoWordsAreJoinedByTheChosenSeparator) {
  AddWords({"tree", "apple", "banana", "fig", "cherries", "oranges"});
  struct Case {
    rt::Control separator;  // 0: none chosen
    std::initializer_list<int> draws;
    std::string expected;
  } cases[] = {
      {PlusRadio, {1, 2}, "tree+apple"},
      {HyphenRadio, {4, 3, 5, 1}, "banana-tree"},   // "fig" and "cherries" do not fit 4 to 7
      {NumberRadio, {2, 9, 3}, "apple9banana"},
      {PlusRadio, {6, 5, 1}, "oranges+tree"},       // 4 letters and 7 fit, 8 do not
      {0, {1, 1, 2}, "tree1apple"},                // no choice: a digit from 1 to 9
  };
  for (const Case& c : cases) {
    rt::ScriptedRandom draws(c.draws);
    WindowProbe w = Open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w.Press(ConcatenatedRadio));
    if (c.separator) {
      ASSERT_TRUE(w.Press(c.separator));
    }
    EXPECT_EQ(Ok(w), c.expected);
  }
}

TEST_F(Generator, CancelLeavesThePasswordAsItWas) {
  WindowProbe w = Open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w.Press(CancelButton));
  ASSERT_TRUE(ui_->WaitThreadEnded(thread_));
  std::lock_guard lock(outcome.mutex);
  EXPECT_EQ(outcome.password, "old");
  EXPECT_EQ(outcome.response, rt::RequestCancelled);
  EXPECT_TRUE(Messages().empty());
  EXPECT_GT(LastActivity.load(), 0.0);
}

TEST_F(Generator, ASizeOfZeroPutsTheFocusOnTheSize) {
  WindowProbe w = Open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w.Type(SizeSpin, "0"));
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_TRUE(w.Exists());
  EXPECT_EQ(w.FocusControl(), SizeSpin);
  EXPECT_TRUE(Messages().empty());
}

// With no words there is no password: the account's password is not blanked and the clipboard
// is left alone. A word list found nowhere is said so (and none is made).
TEST_F(Generator, AnEmptyWordListGeneratesNothingAndSaysSo) {
  ui_->Backend().SetClipboard("kept");
  struct Case {
    rt::Control type;
    bool listExists;
    const char* said;
  };
  const Case cases[] = {
      {WordRadio, false, "No password was generated: the word list could not be opened."},
      {ConcatenatedRadio, false, "No password was generated: the word list could not be opened."},
      {WordRadio, true, "No password was generated: the word list holds no words."},
      {ConcatenatedRadio, true, "No password was generated: the word list holds no words."},
  };
  for (const Case& c : cases) {
    if (c.listExists && !Exists("OVWRD.TPS")) MakeWordList();
    const rt::Control type = c.type;
    WindowProbe w = Open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w.Press(type));
    ASSERT_TRUE(w.Press(OkButton));
    ASSERT_TRUE(ui_->PendingMessage(thread_));
    EXPECT_EQ(ui_->PendingMessage(thread_)->text, c.said);
    EXPECT_EQ(Exists("OVWRD.TPS"), c.listExists);
    ASSERT_TRUE(ui_->Answer(rt::ButtonOk, thread_));
    EXPECT_TRUE(w.Exists());
    ASSERT_TRUE(w.Press(CancelButton));
    ASSERT_TRUE(ui_->WaitThreadEnded(thread_));
    std::lock_guard lock(outcome.mutex);
    EXPECT_EQ(outcome.password, "old");
    EXPECT_EQ(ui_->Backend().Clipboard(), "kept");
  }
}

TEST_F(Generator, KeepsItsPlaceUnderItsProcedureName) {
  WindowProbe w = Open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w.Move(-20, 30));
  EXPECT_EQ(w.Get(0, rt::Prop::Xpos).ToInteger(), 1);
  ASSERT_TRUE(w.Press(CancelButton));
  ASSERT_TRUE(ui_->WaitThreadEnded(thread_));
  EXPECT_EQ(GlobalIniStore.Fetch("Wizard:GeneratePassword", "XPos"), "1");
  EXPECT_EQ(GlobalIniStore.Fetch("Wizard:GeneratePassword", "YPos"), "30");
}

}  // namespace
