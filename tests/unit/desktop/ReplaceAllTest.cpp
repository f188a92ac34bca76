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
  EXPECT_EQ(text.Raw(), "ab123456");
  text = "ab[P]";
  ReplaceAll(text, "[P]", "12345é", false);   // never half a character: padded instead
  EXPECT_EQ(text.Raw(), "ab12345 ");
}

TEST(ReplaceAll, ACStringKeepsItsDeclaredLengthAndGainsNoBlanks) {
  rt::CString<12> text;
  text = "x[A]y";
  ReplaceAll(text, "[a]", "long value", true);
  EXPECT_EQ(text.View(), "xlong value");   // 11 bytes and the zero
  text = "[A]";
  ReplaceAll(text, "[A]", "b", false);
  EXPECT_EQ(text.View(), "b");
}

}  // namespace
