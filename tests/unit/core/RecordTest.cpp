/*
 * Checks how a record struct is laid out in bytes and how a RecordLayout reaches its fields by
 * name or number, then how rt::Value converts between numbers, text and truth. SampleLayout
 * describes Sample once and the record tests share it; the records themselves are local to each
 * test. Fields are numbered from 1 in the order listed, which leaves 0 as the answer of Find for
 * an unknown name.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/core/Layout.h"

namespace {

struct Sample {
  rt::Long Id;
  rt::String<6> Name;
  rt::Byte Flag;
  rt::Date When;
  rt::CString<5> Code;
  rt::Real Amount;
};

const rt::RecordLayout& SampleLayout() {
  static const rt::RecordLayout layout("SAM", {RT_FIELD(Sample, Id), RT_FIELD(Sample, Name), RT_FIELD(Sample, Flag),
                                               RT_FIELD(Sample, When), RT_FIELD_NAMED(Sample, Code, "Co:de"),
                                               RT_FIELD(Sample, Amount)},
                                       sizeof(Sample));
  return layout;
}

TEST(Record, FieldsPackWithoutGaps) {
  // 28 bytes in all: ordinary alignment would pad after Flag and before Amount, and the layout's
  // length would no longer match.
  EXPECT_EQ(sizeof(Sample), 4u + 6 + 1 + 4 + 5 + 8);
  EXPECT_EQ(SampleLayout().Length(), sizeof(Sample));
}

TEST(Record, StringsArePaddedCutOnCharactersAndCompareWithoutTrailingBlanks) {
  Sample s;
  EXPECT_EQ(s.Name.Raw(), "      ");
  s.Name = "Bank";
  EXPECT_EQ(s.Name.Raw(), "Bank  ");
  EXPECT_TRUE(s.Name == "Bank");
  EXPECT_FALSE(s.Name == "bank");
  s.Name = "abcde\xC3\xA9";  // "abcdeé" is 7 bytes: the é does not fit and is left out whole
  EXPECT_EQ(s.Name.Raw(), "abcde ");
  s.Code = "toolong";
  // One of the five bytes is kept for the terminator, so four characters remain.
  EXPECT_EQ(s.Code.View(), "tool");
}

TEST(Record, GenericAccessByNameAndNumber) {
  const auto& layout = SampleLayout();
  Sample s;
  layout.Clear(&s);
  EXPECT_EQ(layout.Find("SAM:Name"), 2);
  EXPECT_EQ(layout.Find("name"), 2);
  EXPECT_EQ(layout.Find("sam:co:de"), 5);
  EXPECT_EQ(layout.Find("Other"), 0);
  EXPECT_EQ(layout.FullName(5), "SAM:Co:de");

  layout.Set(&s, 1, rt::Value("42"));
  layout.Set(&s, 2, rt::Value("Card"));
  // 257 - 256 leaves 1, the value expected in Flag below.
  layout.Set(&s, 3, rt::Value(257));  // wraps like a BYTE assignment
  layout.Set(&s, 6, rt::Value(2.5));
  EXPECT_EQ(s.Id, 42);
  EXPECT_TRUE(s.Name == "Card");
  EXPECT_EQ(s.Flag, 1);
  EXPECT_EQ(layout.Get(&s, 6).ToReal(), 2.5);
  // When is still as Clear left it, since no Set touched field 4.
  EXPECT_TRUE(layout.IsBlankOrZero(&s, 4));
  EXPECT_FALSE(layout.IsBlankOrZero(&s, 2));
}

TEST(Value, ConversionsAndTruth) {
  struct Case { rt::Value v; std::int64_t i; std::string text; bool truth; };
  const Case cases[] = {
      {rt::Value(0), 0, "0", false},      {rt::Value("  "), 0, "  ", false},
      {rt::Value("12ab"), 12, "12ab", true}, {rt::Value(3.75), 3, "3.75", true},
      {rt::Value(-2.0), -2, "-2", true},  {rt::Value(""), 0, "", false},
  };
  // Text converts by its leading digits, so "12ab" gives 12, while 3.75 loses its fraction; blank
  // text counts as false.
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.ToInteger(), c.i) << c.text;
    EXPECT_EQ(c.v.ToText(), c.text);
    EXPECT_EQ(c.v.IsTrue(), c.truth) << c.text;
  }
  EXPECT_TRUE(rt::Value::LooksNumeric(" -1.5 "));
  EXPECT_FALSE(rt::Value::LooksNumeric("1.5.2"));
  EXPECT_FALSE(rt::Value::LooksNumeric(""));
}

}  // namespace
