/*
 * Runs rt::WildMatch over a table of texts and patterns, each with letter case respected and
 * ignored, then over long texts where a careless matcher would take far too long. A star stands
 * for any run of characters, even an empty one, and a question mark for exactly one UTF-8
 * character.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Wildcard.h"

namespace {

TEST(Wildcard, MatchesStarsAndQuestionMarks) {
  // The last two fields are the results expected with the third argument of WildMatch false and
  // true.
  struct Case { const char* text; const char* pattern; bool exact; bool noCase; };
  const Case cases[] = {
      {"Online Bank - Browser", "*Bank*", true, true},
      {"Online bank - Browser", "*Bank*", false, true},
      {"My Bank", "*Bank", true, true},
      {"Bank of Somewhere", "Bank*", true, true},
      {"Bank of Somewhere", "*Bank", false, false},
      {"Untitled - Notepad", "Untitled - Notepad", true, true},
      {"Untitled - Notepad", "untitled - notepad", false, true},
      {"abc", "a?c", true, true},
      {"ac", "a?c", false, false},
      {"abc", "", false, false},
      {"", "", true, true},
      {"", "*", true, true},
      {"", "?", false, false},
      {"anything", "*", true, true},
      {"anything", "**", true, true},
      {"abc", "*?*?*?", true, true},
      {"ab", "*?*?*?", false, false},
      {"mississippi", "m*iss*ppi", true, true},
      {"mississippi", "m*iss*ppix", false, false},
      {"Title   ", "Title", true, true},          // trailing blanks ignored on both sides
      {"Title", "Title   ", true, true},
      {"Title x", "Title", false, false},
      {"caf\xC3\xA9", "caf?", true, true},        // ? is one character, not one byte
      {"caf\xC3\xA9", "caf??", false, false},
      {"\xC3\xA9t\xC3\xA9", "?t?", true, true},
      {"CAF\xC3\x89", "caf\xC3\xA9", false, true},  // Latin-1 letters upper-case too
      {"a*b", "a*b", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::WildMatch(c.text, c.pattern, false), c.exact) << c.text << " ~ " << c.pattern;
    EXPECT_EQ(rt::WildMatch(c.text, c.pattern, true), c.noCase) << c.text << " ~ " << c.pattern << " (no case)";
  }
}

TEST(Wildcard, ManyStarsDoNotBacktrackExponentially) {
  // Ten letters can be placed among 20000 in roughly 10^36 ways, so a matcher that tried each
  // before giving up on the missing b would never finish.
  const std::string text(20000, 'a');
  EXPECT_FALSE(rt::WildMatch(text, "*a*a*a*a*a*a*a*a*a*a*b", false));
  // The same pattern must still succeed when the b is there, at the very end.
  EXPECT_TRUE(rt::WildMatch(text + "b", "*a*a*a*a*a*a*a*a*a*a*b", true));
  EXPECT_FALSE(rt::WildMatch(text, "*?*?*?*?*?*?*?*?*?*?b", false));
}

}  // namespace
