// Display pictures and picture sizes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Date.h"
#include "platform/ui/ImageSize.h"
#include "platform/ui/Picture.h"

namespace {

// The pictures themselves are the core's; these are what controls add to them.
TEST(Picture, ControlsShowTextsWithoutTheirPaddingAndReadTypedTextAsTheFieldsType) {
  // The picture "@s3" cuts "abcdef" to "abc", and the two pictures ending in b show 0 as empty
  // text. With "@p<<# daysp" the value 5 fills only the last of three digit places, so two spaces
  // stand before "5 days".
  struct Shown {
    rt::Value v;
    const char* picture;
    const char* shown;
  } shown[] = {
      {"Personal   ", "@s30", "Personal"},
      {"plain  ", "", "plain"},
      {"abcdef", "@s3", "abc"},
      {0, "@n_3b", ""},
      {0, "@d17b", ""},
      {5, "@p<<# daysp", "  5 days"},
  };
  for (const Shown& c : shown) EXPECT_EQ(rt::FormatPicture(c.v, c.picture), c.shown) << c.picture;

  // The field's type, not the picture alone, settles what comes back: "42" under "@n3" is the
  // number 42 for a Long but the text "42" for a String. For a Long, empty text and text such as
  // "x" read as 0.
  struct Read {
    const char* text;
    const char* picture;
    rt::FieldType type;
    rt::Value value;
  } read[] = {
      {"42", "@n3", rt::FieldType::Long, 42},
      {"", "@n_3b", rt::FieldType::Long, 0},
      {"x", "@n3", rt::FieldType::Long, 0},
      {"42", "@n3", rt::FieldType::String, "42"},
      {"12", "@s10", rt::FieldType::String, "12"},
      {"12", "@s10", rt::FieldType::Long, 12},
      {" 30 days", "@p<<# daysp", rt::FieldType::Long, 30},
      {"1.5", "@n5.1", rt::FieldType::Real, 1.5},
  };
  for (const Read& c : read)
    EXPECT_EQ(rt::DeformatPicture(c.text, c.picture, c.type), c.value) << c.picture << " " << c.text;

  // A date typed as the picture shows it reads back as its day number.
  const int day = rt::DayNumber(2024, 3, 5);
  EXPECT_EQ(rt::DeformatPicture(rt::FormatPicture(day, "@d17"), "@d17", rt::FieldType::Date).ToInteger(), day);
  // The letter after @ counts in either case, and a date picture is numeric because its value is a
  // day number.
  EXPECT_TRUE(rt::IsNumericPicture("@N3"));
  EXPECT_TRUE(rt::IsNumericPicture("@d17"));
  EXPECT_FALSE(rt::IsNumericPicture("@s20"));
  EXPECT_FALSE(rt::IsNumericPicture(""));
}

std::vector<unsigned char> Bytes(std::initializer_list<int> b) {
  std::vector<unsigned char> v;
  for (int x : b) v.push_back(static_cast<unsigned char>(x));
  return v;
}

// GIF stores its size low byte first, so 0x5E, 0x01 is 0x015E, or 350. PNG and JPEG store the high
// byte first, and JPEG gives the height before the width. The BMP case stores its height as -21,
// which marks top-down rows and must come back as 21.
TEST(ImageSize, ReadsTheSizeFromEachFormatsHeader) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    int width, height;
  } cases[] = {
      {"gif", Bytes({'G', 'I', 'F', '8', '9', 'a', 0x5E, 0x01, 0x2C, 0x01}), 350, 300},
      {"png", Bytes({0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 1, 0x5E, 0, 0, 0, 0x20}),
       350, 32},
      {"jpeg", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0x01, 0x5E, 0x01, 0x2C, 3}), 300, 350},
      {"jpeg with fill bytes", Bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xC2, 0, 11, 8, 0, 10, 0, 20, 3}), 20, 10},
      {"bmp stored top-down", Bytes({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 35, 0, 0, 0,
                                     0xEB, 0xFF, 0xFF, 0xFF, 1, 0}),
       35, 21},
      // Damaged or unknown: no size.
      {"truncated gif", Bytes({'G', 'I', 'F', '8', '9', 'a', 0x5E}), 0, 0},
      {"jpeg without a frame", Bytes({0xFF, 0xD8, 0xFF, 0xDA, 0, 4, 0, 0}), 0, 0},
      {"jpeg with a zero length", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0}), 0, 0},
      {"gif of width 0", Bytes({'G', 'I', 'F', '8', '9', 'a', 0, 0, 5, 0}), 0, 0},
      {"text", Bytes({'h', 'e', 'l', 'l', 'o'}), 0, 0},
      {"empty", {}, 0, 0},
  };
  for (const Case& c : cases) {
    // For the empty case data() may be null with length 0, so that pair has to give 0 by 0 as
    // well.
    rt::ImageSize s = rt::ImageSizeOf(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(s.width, c.width) << c.name;
    EXPECT_EQ(s.height, c.height) << c.name;
  }
  EXPECT_FALSE(rt::ReadImageSize("no such file.bmp").known());
}

}  // namespace
