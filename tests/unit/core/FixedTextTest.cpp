#include <gtest/gtest.h>

#include "platform/core/Fields.h"

namespace {

TEST(FixedText, OrderingRespectsCaseAndIgnoresTrailingBlanks) {
  rt::String<8> bank("Bank"), bankLower("bank"), bat("Bat");
  rt::String<4> shortBank("Bank");
  rt::CString<10> cBank("Bank   ");
  EXPECT_TRUE(bank == shortBank);
  EXPECT_TRUE(bank == cBank);
  EXPECT_TRUE(cBank == bank);
  EXPECT_TRUE(bank != bankLower);
  EXPECT_TRUE(bank < bankLower);  // byte order: capitals first
  EXPECT_TRUE(bank < bat);
  EXPECT_TRUE(bat > cBank);
  EXPECT_TRUE(bank <= "Bank  ");
  EXPECT_TRUE("Ba" < bank);
  EXPECT_TRUE(bank < std::string("Bank!"));
  EXPECT_FALSE(bank < "Bank");
}

TEST(FixedText, TextRefReachesAnyFixedField) {
  rt::String<6> s;
  rt::CString<6> c;
  struct Case { std::string_view in; std::string_view stringRaw; std::string_view cstringView; };
  const Case cases[] = {
      {"ab", "ab    ", "ab"},
      {"abcdef", "abcdef", "abcde"},
      {"abcd\xC3\xA9", "abcd\xC3\xA9", "abcd"},  // é does not fit the CSTRING's 5 bytes: left out whole
      {"", "      ", ""},
  };
  for (const auto& k : cases) {
    rt::TextRef rs(s), rc(c);
    rs = k.in;
    rc = k.in;
    EXPECT_EQ(s.Raw(), k.stringRaw) << k.in;
    EXPECT_EQ(c.View(), k.cstringView) << k.in;
    EXPECT_EQ(rs.Size(), 6u);
    EXPECT_EQ(rc.Capacity(), 5u);
    EXPECT_TRUE(rs == k.in);
    EXPECT_TRUE(rs == s);
    EXPECT_FALSE(rs < k.in);
  }
  // An empty view without any data clears a field.
  s = "x";
  c = "x";
  s = std::string_view{};
  c = std::string_view{};
  rt::TextRef{s} = std::string_view{};
  EXPECT_EQ(s.Raw(), "      ");
  EXPECT_EQ(c.View(), "");

  // Assigning a field's own text to it (a shifted piece of itself) is safe.
  rt::String<8> t("abcdefgh");
  rt::TextRef rt8(t);
  rt8 = t.Raw().substr(2);
  EXPECT_EQ(t.Raw(), "cdefgh  ");
  EXPECT_EQ(rt8.Clip(), "cdefgh");
}

// Clipping passes long padding many blanks at a time: the last byte that is not a blank is found
// wherever it lies against those steps, and blanks inside the text stay.
TEST(FixedText, ClipFindsTheLastByteThatIsNotABlank) {
  for (std::size_t width : {0u, 1u, 7u, 31u, 32u, 33u, 63u, 64u, 65u, 100u, 129u, 4096u}) {
    EXPECT_EQ(rt::Clip(std::string(width, ' ')), "") << width;
    for (std::size_t last = 0; last < width; ++last) {
      std::string s(width, ' ');
      s[0] = 'a';
      s[last] = 'z';
      const std::string_view clipped = rt::Clip(s);
      ASSERT_EQ(clipped.size(), last + 1) << width << " " << last;
      EXPECT_EQ(clipped.data(), s.data());
    }
  }
  EXPECT_EQ(rt::Clip(std::string("a b") + std::string(40, ' ')), "a b");
  EXPECT_EQ(rt::Clip("\t "), "\t");
  rt::String<4096> note("Recovery codes kept offline.");
  EXPECT_EQ(note.Clip(), "Recovery codes kept offline.");
}

}  // namespace
