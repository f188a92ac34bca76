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

}  // namespace
