// The filter grammar: precedence, operators, functions, constants, comparison rules, invalid texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "tests/unit/filter/Fixture.h"

namespace filtertest {
namespace {

struct Case {
  const char* text;
  rt::Value expected;
};

// Compiles and computes every case against the bound sample account.
void Check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    rt::Filter f;
    ASSERT_TRUE(f.Compile(c.text)) << "error " << rt::ErrorCode();
    EXPECT_EQ(Describe(f.Compute()), Describe(c.expected));
    EXPECT_EQ(rt::ErrorCode(), rt::NoError);
    EXPECT_EQ(f.Evaluate(), c.expected.IsTrue());
  }
}

using Grammar = BoundAccount;

TEST_F(Grammar, NotBindsOverAndOverOrAndComparisonsBindTighterThanNot) {
  Check({
      {"1 OR 0 AND 0", 1},
      {"(1 OR 0) AND 0", 0},
      {"0 AND 1 OR 1", 1},
      {"0 AND (1 OR 1)", 0},
      {"NOT 0 AND 0", 0},          // (NOT 0) AND 0
      {"NOT (0 AND 0)", 1},
      {"NOT 1 = 2", 1},            // NOT (1 = 2)
      {"NOT 0 OR 1 AND 0", 1},     // (NOT 0) OR (1 AND 0)
      {"NOT NOT 7", 1},
      {"1 = 1 AND 2 > 1 OR 0", 1},
      {"0 OR 0 OR 'x'", 1},
      {"1 AND 1 AND ''", 0},
      {"(1 = 1) = 1", 1},
      {"1 = (1 = 1)", 1},
  });
}

TEST_F(Grammar, EveryComparisonOnNumbers) {
  Check({
      {"2 = 2.0", 1}, {"2 = 3", 0},     {"2 <> 3", 1},  {"2 <> 2", 0},   {"2 > 1", 1},     {"1 > 2", 0},
      {"1 < 2", 1},   {"2 < 1", 0},     {"2 <= 2", 1},  {"3 <= 2", 0},   {"2 => 2", 1},    {"1 => 2", 0},
      {"2 >= 2", 1},  {"1 >= 2", 0},    {"-1 < 0", 1},  {"-0.5 > -1", 1}, {"0.1 = .1", 1}, {"5. = 5", 1},
      {"007 = 7", 1}, {"- 3 = -3", 1},
  });
}

TEST_F(Grammar, TextsRespectCaseAndIgnoreTrailingBlanks) {
  Check({
      {"'abc' = 'abc   '", 1},
      {"'abc' = 'ABC'", 0},
      {"'  abc' = 'abc'", 0},   // leading blanks count
      {"'' = '    '", 1},
      {"'abc' < 'abd'", 1},
      {"'B' < 'a'", 1},         // byte order: capitals first
      {"'10' < '9'", 1},        // two texts compare as texts even when they spell numbers
      {"'ab' < 'abc'", 1},
  });
}

TEST_F(Grammar, ANumberAndATextCompareAsNumbersOnlyWhenTheTextSpellsOne) {
  Check({
      {"'10' > 9", 1},
      {"9 < '10'", 1},
      {"' 10 ' = 10", 1},
      {"'10.0' = 10", 1},
      {"'-2.5' = -2.5", 1},
      {"'abc' > 5", 1},      // as texts: 'abc' against '5'
      {"5 < 'abc'", 1},
      {"'' = 0", 0},         // a blank text is no number
      {"'1e3' = 1000", 0},   // no exponents: compared as texts
      {"'2.5' = 2.5", 1},
  });
}

TEST_F(Grammar, FieldsAreReadByTheirType) {
  Check({
      {"PAS:Wait = 5", 1},
      {"PAS:Watch <> 0", 1},
      {"PAS:Category = 'Personal'", 1},     // a padded STRING compares without its blanks
      {"PAS:Category = 'personal'", 0},
      {"PAS:Amount = 2.5", 1},
      {"PAS:Expires > 79999", 1},           // a date is its day number
      {"PAS:Code = 'A12'", 1},              // a CSTRING
      {"PAS:Delta < 0", 1},                 // a signed SHORT
      {"PAS:Id = '7'", 1},
      {"PAS:Name", rt::Value("O'Brien" + std::string(13, ' '))},
      {"PAS:Wait", 5},
      {"PAS:Amount", 2.5},
  });
}

TEST_F(Grammar, Functions) {
  Check({
      {"UPPER('abc')", "ABC"},
      {"UPPER('\xC3\xA9t\xC3\xA9 ok')", "\xC3\x89T\xC3\x89 OK"},  // the runtime's upper-casing
      {"UPPER(12)", "12"},
      {"UPPER('')", ""},
      {"UPPER(PAS:Category) = 'PERSONAL'", 1},
      {"SUB('abcdef', 2, 3)", "bcd"},
      {"SUB('abcdef', 1, 0)", ""},
      {"SUB('abcdef', 5, 10)", "ef"},
      {"SUB('abcdef', 7, 1)", ""},
      {"SUB('abcdef', 0, 2)", "a"},       // positions before the first are not there
      {"SUB('abcdef', -1, 3)", "a"},
      {"SUB('abcdef', 2.9, 1.9)", "b"},   // fractions are dropped
      {"SUB(12345, 2, 2)", "23"},
      {"SUB('h\xC3\xA9llo', 2, 2)", "\xC3\xA9"},  // positions count bytes
      {"SUB('h\xC3\xA9llo', 2, 1)", ""},          // never half a character
      {"SUB('h\xC3\xA9llo', 3, 2)", "l"},
      {"SUB(PAS:Category, 1, 3) = 'Per'", 1},
      {"INSTRING('c', 'abcabc', 1, 1)", 3},
      {"INSTRING('c', 'abcabc', 1, 4)", 6},
      {"INSTRING('x', 'abc', 1, 1)", 0},
      {"INSTRING('bc', 'abcabc', 3, 1)", 0},  // only positions 1 and 4 are tried
      {"INSTRING('c', 'abcabc', 3, 3)", 3},
      {"INSTRING('abc', 'abcabc', 3, 2)", 0},
      {"INSTRING('', 'abc', 1, 2)", 2},
      {"INSTRING('c', 'abc', 0, -5)", 3},     // a step or start below 1 counts as 1
      {"INSTRING('a', 'abc', 1, 9)", 0},
      {"INSTRING('BANK', UPPER(PAS:Description), 1, 1)", 4},
      {"ABS(-3)", 3},
      {"ABS(2.5)", 2.5},
      {"ABS('-4')", 4},
      {"ABS('x')", 0},
      {"ABS(PAS:Delta) = 3", 1},
      {"UPPER(SUB('hello', 1, 2))", "HE"},
  });
}

// A reader that knows how many bytes of each text field are in use (a store, as it unpacks a
// record) hands them over, and the filter never reads the blanks after them: every expression gives
// what it gives on the whole record, even where the padding counts (SUB, INSTRING, a field's own
// value), and bytes after those in use may hold anything.
TEST(FilterUsedLengths, TextsReadWithTheirBytesInUseGiveWhatTheWholeFieldsGive) {
  Account plain = SampleAccount();
  Account spaced = SampleAccount();
  spaced.Category = "";
  spaced.Description = "My  Bank   Account   x";
  spaced.Name = "a";
  spaced.Watch = 32;  // a blank's byte, next to padding
  const char* const texts[] = {
      "PAS:Name",
      "UPPER(PAS:Name)",
      "SUB(PAS:Name, 6, 5)",
      "SUB(PAS:Name, 10, 3)",
      "SUB(PAS:Description, 4, 20)",
      "SUB(PAS:Category, 1, 40)",
      "INSTRING(' ', PAS:Name, 1, 1)",
      "INSTRING('', PAS:Name, 1, 15)",
      "INSTRING('n ', PAS:Name, 1, 1)",
      "INSTRING('  ', PAS:Category, 3, 2)",
      "INSTRING('BANK', UPPER(PAS:Description), 1, 1)",
      "INSTRING(PAS:Name, PAS:Description, 1, 1)",
      "INSTRING(SUB(PAS:Name, 1, 1), PAS:Description, 1, 1)",
      "PAS:Category = 'Personal'",
      "PAS:Category > 'Pers'",
      "PAS:Category = ''",
      "PAS:Description",
      "UPPER(PAS:Category) = 'PERSONAL' AND PAS:Watch = 1",
      "PAS:Watch = 32",
      "PAS:Name = 'O''Brien'",
      "PAS:Code = 'A12'",
  };
  for (const Account* record : {&plain, &spaced}) {
    // The bytes in use, and the same record with something else after them.
    std::vector<std::uint32_t> used;
    Account messy = *record;
    auto* bytes = reinterpret_cast<char*>(&messy);
    for (int i = 1; i <= AccountLayout().Count(); ++i) {
      const rt::FieldDecl& f = AccountLayout().Field(i);
      std::uint32_t n = f.size;
      if (f.type == rt::FieldType::String) {
        std::string_view text(reinterpret_cast<const char*>(record) + f.offset, f.size);
        n = static_cast<std::uint32_t>(rt::Clip(text).size());
        std::fill(bytes + f.offset + n, bytes + f.offset + f.size, 'X');
      }
      used.push_back(n);
    }
    for (const char* text : texts) {
      SCOPED_TRACE(text);
      rt::Filter f(text, &AccountLayout());
      ASSERT_TRUE(f.IsValid());
      EXPECT_EQ(Describe(f.Compute(&messy, used.data())), Describe(f.Compute(record)));
      EXPECT_EQ(f.Evaluate(&messy, used.data()), f.Evaluate(record));
    }
  }
}

TEST_F(Grammar, TextsTheQueryWizardBuilds) {
  Check({
      {"UPPER(PAS:Category) = 'PERSONAL' AND PAS:Watch <> 0", 1},
      {"SUB(PAS:Description,1,2) = 'My' OR PAS:Wait > 9", 1},
      {"SUB(UPPER(PAS:Description),1,2) <> 'MY'", 0},
      {"INSTRING('BANK',UPPER(PAS:Description),1,1)", 4},
      {"NOT INSTRING('BANK',UPPER(PAS:Description),1,1) AND PAS:Watch = 0", 0},
      {"ABS(PAS:Delta) => 3", 1},
      {"PAS:Expires <= 80000 AND PAS:Wait => 5", 1},
      {"(PAS:Wait > 5) OR (PAS:Watch <> 0)", 1},
      {"((PAS:Wait > 5) AND (PAS:Watch <> 0)) OR (PAS:Code = 'A12')", 1},
      {"UPPER(PAS:Name) = 'O''BRIEN'", 1},
  });
}

TEST_F(Grammar, WordsNamesAndFunctionsIgnoreCaseAndBlanksMayBeAnyWhiteSpace) {
  Check({
      {"pas:category = 'Personal'", 1},
      {"Pas:WAIT = 5", 1},
      {"upper(pas:category) = 'PERSONAL'", 1},
      {"Sub('abc', 1, 1) = 'a'", 1},
      {"instring('b', 'abc', 1, 1) = 2", 1},
      {"abs(-1) = 1", 1},
      {"1 and 0 Or 1", 1},
      {"NoT 0", 1},
      {"PAS:Wait=5", 1},
      {"UPPER ( PAS:Category )='PERSONAL'", 1},
      {"PAS:Wait\r\n=\t5\n", 1},
  });
  rt::Filter padded((std::string("PAS:Wait = 5") + std::string(1012, ' ')));  // a STRING(1024) as stored
  EXPECT_TRUE(padded.Evaluate());
}

TEST_F(Grammar, QuotedTexts) {
  Check({
      {"'it''s'", "it's"},
      {"''''", "'"},
      {"''", ""},
      {"'a''''b'", "a''b"},
      {"'AND OR NOT ( ) ,'", "AND OR NOT ( ) ,"},
      {"'line\nbreak'", "line\nbreak"},
  });
}

TEST_F(Grammar, InvalidTextsSetBadFilterAndEvaluateNothing) {
  const char* texts[] = {
      "(1 = 1",       "1 = 1)",      "((1)",          ")(",           "()",            "PAS:Nope = 1",
      "Unknown = 1",  "Wait = 5",    "FOO(1)",        "PAS:Wait(1)",  "UPPER 'a'",     "1 =",
      "1 AND",        "1 OR",        "NOT",           "NOT NOT",      "AND 1",         "1 OR OR 1",
      "'abc",         "'it's'",      "1 = = 1",       "1 == 1",       "1 != 1",        "1 =< 2",
      "1 = 1 = 1",    "1 2",         "'a' 'b'",       "PAS:Wait PAS:Watch", "UPPER()", "UPPER(1, 2)",
      "SUB('a', 1)",  "SUB('a', 1, 2, 3)", "INSTRING('a', 'b', 1)", "ABS(1, 2)", "(1, 2)", "1, 2",
      "1 = NOT 0",    "-PAS:Wait",   "--1",           "1 - 1",        "1 + 1",         "2 * 3",
      "\"a\" = 'a'",  "@",           "1.2.3",         "5abc",         "\xC3\xA9 = 1",  "1 = 1;",
      "UPPER('a'",    "UPPER('a'))", "UPPER(,'a')",   "SUB('a',,1)",  "-",             "1 = -'a'",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    rt::ClearError();
    rt::Filter f;
    EXPECT_FALSE(f.Compile(text));
    EXPECT_EQ(rt::ErrorCode(), rt::BadFilter);
    EXPECT_FALSE(f.IsValid());
    EXPECT_FALSE(f.IsEmpty());
    rt::ClearError();
    EXPECT_FALSE(f.Evaluate(&account));
    EXPECT_EQ(rt::ErrorCode(), rt::BadFilter);
    EXPECT_EQ(Describe(f.Compute()), Describe(0));
  }
  // A zero byte is no character of a filter (inside quotes every byte stands for itself).
  rt::Filter zero(std::string_view("1 = 1\0", 6));
  EXPECT_FALSE(zero.IsValid());
  rt::Filter quotedZero(std::string_view("'a\0b' <> 'a'", 12));
  EXPECT_TRUE(quotedZero.Evaluate());
}

TEST_F(Grammar, ABlankTextIsNoConditionAndHoldsForEveryRecord) {
  for (const char* text : {"", "   ", " \t\r\n "}) {
    SCOPED_TRACE(text);
    rt::SetError(rt::BadFilter);
    rt::Filter f;
    EXPECT_TRUE(f.Compile(text));
    EXPECT_EQ(rt::ErrorCode(), rt::NoError);
    EXPECT_TRUE(f.IsValid());
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_TRUE(f.Evaluate());
    EXPECT_EQ(Describe(f.Compute()), Describe(""));
  }
  rt::Filter never;  // never compiled: empty as well
  EXPECT_TRUE(never.IsEmpty());
  EXPECT_TRUE(never.Evaluate());
}

TEST_F(Grammar, ARecompiledFilterForgetsItsFormerState) {
  rt::Filter f("(1");
  EXPECT_FALSE(f.IsValid());
  EXPECT_TRUE(f.Compile("PAS:Wait = 5"));
  EXPECT_EQ(rt::ErrorCode(), rt::NoError);
  EXPECT_TRUE(f.Evaluate());
  EXPECT_FALSE(f.Compile("PAS:Wait = "));
  EXPECT_FALSE(f.Evaluate());
  rt::Filter moved = std::move(f);
  EXPECT_FALSE(moved.IsValid());
  EXPECT_TRUE(moved.Compile("PAS:Wait = 5"));
  f = std::move(moved);
  EXPECT_TRUE(f.Evaluate());
}

TEST(FilterNesting, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  auto nested = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  // 100 levels hold (a combined query nests one level per combination); one more is refused.
  EXPECT_TRUE(rt::Filter(nested(100, "(", "1", ")")).Evaluate());
  EXPECT_TRUE(rt::Filter(nested(50, "(NOT ", "0", ")")).IsValid());
  EXPECT_TRUE(rt::Filter(nested(100, "ABS(", "-1", ")")).Evaluate());
  for (const std::string& text : {nested(101, "(", "1", ")"), nested(200000, "(", "", ""),
                                  nested(200000, "NOT ", "1", ""), nested(200000, "UPPER(", "'a'", ")")}) {
    rt::Filter f(text);
    EXPECT_FALSE(f.IsValid());
    EXPECT_EQ(rt::ErrorCode(), rt::BadFilter);
  }
  // Long flat chains are no nesting at all.
  std::string chain = "1";
  for (int i = 0; i < 20000; ++i) chain += " AND 1 = 1 OR 0";
  EXPECT_TRUE(rt::Filter(chain).Evaluate());
}

TEST(FilterText, QuoteDoublesInnerQuotesSoTypedTextStaysOneConstant) {
  struct { const char* text; const char* quoted; } cases[] = {
      {"", "''"},
      {"Bank", "'Bank'"},
      {"it's", "'it''s'"},
      {"''", "''''''"},
      {"x' OR 'a' = 'a", "'x'' OR ''a'' = ''a'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rt::FilterQuote(c.text), c.quoted);
    // The quoted constant reads back as exactly the typed text, whatever it holds.
    std::string typed = c.text;
    rt::BindScope scope;
    ASSERT_TRUE(rt::Bind("LOC:Typed", [&] { return rt::Value(typed); }));
    rt::Filter f("LOC:Typed = " + rt::FilterQuote(c.text));
    EXPECT_TRUE(f.Evaluate());
    typed = "something else";
    EXPECT_FALSE(f.Evaluate());
  }
}

TEST(FilterText, AndJoinsInParenthesesAndABlankFilterAddsNothing) {
  struct { const char* a; const char* b; const char* joined; } cases[] = {
      {"A = 1", "B = 2", "(A = 1) AND (B = 2)"},
      {"A = 1   ", "B = 2  ", "(A = 1) AND (B = 2)"},
      {"", "B = 2", "B = 2"},
      {"A = 1", "   ", "A = 1"},
      {"", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::FilterAnd(c.a, c.b), c.joined);
  // The parentheses keep an OR in either part from swallowing the other.
  EXPECT_TRUE(rt::Filter("1 OR 1 AND 0").Evaluate());
  EXPECT_FALSE(rt::Filter(rt::FilterAnd("1 OR 1", "0")).Evaluate());
  EXPECT_FALSE(rt::Filter(rt::FilterAnd("0", "1 OR 1")).Evaluate());
}

}  // namespace
}  // namespace filtertest
