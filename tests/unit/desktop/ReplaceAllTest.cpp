/*
 * Checks two replacement functions on texts of fixed declared length. ReplaceAll works from the
 * right and takes a flag for letter case, while ReplaceAllNoCase works from the left and ignores
 * case. The cases cover tokens inside their own replacement, empty tokens, and results too long
 * for the text, both for blank-padded strings and for zero-terminated ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/ReplaceAll.h"

namespace {

struct ReplaceCase {
  std::string text;
  const char* token;
  const char* replacement;
  bool ignoreCase;
  std::string result;
};

// Going left from each match, the search does not meet the text it has just inserted, so a
// replacement that holds the token cannot repeat without end.
TEST(ReplaceAll, ReplacesRightToLeftInAFixedLengthText) {
  const ReplaceCase cases[] = {
      {"[NAME][TAB]", "[NAME]", "joe[NAME]", false, "joe[NAME][TAB]"},   // inserted once
      {"a[name]b[NAME]", "[NAME]", "X", true, "aXbX"},
      {"a[name]b[NAME]", "[NAME]", "X", false, "a[name]bX"},
      {"[N][N][N]", "[N]", "", false, ""},
      {"xx[T]", "[T]", "0123456789", false, "xx0123456789"},
      {"[T]", "", "boom", false, "[T]"},                                  // an empty token replaces nothing
  };
  for (const ReplaceCase& c : cases) {
    rt::String<20> text;
    text = c.text;
    ReplaceAll(text, c.token, c.replacement, c.ignoreCase);
    EXPECT_EQ(text.Clip(), c.result) << c.text << " / " << c.token;
  }
}

TEST(ReplaceAll, AReplacementLongerThanTheRoomLeftIsCutAtTheTextsLength) {
  rt::String<8> text;
  text = "ab[P]cd";
  ReplaceAll(text, "[P]", "123456", false);
  // "ab" and the six digits fill all 8 bytes, so the "cd" behind the token is pushed out.
  EXPECT_EQ(text.Raw(), "ab123456");
  text = "ab[P]";
  // Two bytes are taken by "ab" and five by the digits; the one left is too small for the two-byte
  // letter.
  ReplaceAll(text, "[P]", "12345é", false);   // never half a character: padded instead
  EXPECT_EQ(text.Raw(), "ab12345 ");
}

TEST(ReplaceAll, ACStringKeepsItsDeclaredLengthAndGainsNoBlanks) {
  rt::CString<12> text;
  text = "x[A]y";
  ReplaceAll(text, "[a]", "long value", true);
  // The full result would be 12 bytes, so the "y" is lost.
  EXPECT_EQ(text.View(), "xlong value");   // 11 bytes and the zero
  text = "[A]";
  ReplaceAll(text, "[A]", "b", false);
  EXPECT_EQ(text.View(), "b");
}

}  // namespace

namespace {

// Letter case is ignored in finding the token, but the replacement goes in as written.
TEST(ReplaceAllNoCase, ReplacesFromTheStartAndGoesOnAfterWhatItInserted) {
  struct Case {
    std::string text;
    const char* token;
    const char* replacement;
    std::string result;
  };
  const Case cases[] = {
      {"&Description:", "&", "", "Description:"},
      {"a&b&c&", "&", "", "abc"},
      {"@prompt must be @PROMPT", "@Prompt", "\"Name\"", "\"Name\" must be \"Name\""},
      {"[N]", "[n]", "[N][N]", "[N][N]"},          // the replacement holds the token: inserted once
      {"xAx", "a", "aa", "xaax"},
      {"none here", "@TIP", "tip", "none here"},
      {"[T]", "", "boom", "[T]"},                   // an empty token replaces nothing
      {"ä-Ä", "Ä", "o", "o-o"},                     // letters beyond ASCII in either case
  };
  for (const Case& c : cases) {
    rt::String<24> text;
    text = c.text;
    ReplaceAllNoCase(text, c.token, c.replacement);
    EXPECT_EQ(text.Clip(), c.result) << c.text << " / " << c.token;
  }
}

TEST(ReplaceAllNoCase, KeepsTheTextsDeclaredLength) {
  rt::String<10> text;
  text = "ab@Xcd";
  ReplaceAllNoCase(text, "@x", "1234567890");
  // "ab" leaves room for 8 of the 10 digits, and nothing of "cd" remains.
  EXPECT_EQ(text.Raw(), "ab12345678");
  rt::CString<8> c;
  c = "@x@x";
  ReplaceAllNoCase(c, "@X", "abc");
  // Six bytes fit in the 7 that an 8-byte zero-terminated string can hold.
  EXPECT_EQ(c.View(), "abcabc");
}

}  // namespace
