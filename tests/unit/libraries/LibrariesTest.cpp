// The two libraries' first operations: the query wizard's store of display texts and the report
// wizard's definition file name. Natively the libraries are linked in and their stores can be
// read back; the Windows build reaches them only through their exported names.

#include <gtest/gtest.h>

#include <string>

#include "data/QueryWizardTexts.h"
#include "querywiz/Tamsel.h"
#include "reportwiz/Dorvik.h"

#ifndef _WIN32
#include "querywiz/DisplayTexts.h"
#include "reportwiz/ReportFile.h"
#endif

namespace {

#ifndef _WIN32

// Stored texts are padded with blanks to their id's width; this strips them so that a test can
// compare the bare text. A text of blanks only becomes empty.
std::string Clip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(DisplayTexts, TextsAreCutOrPaddedToTheirIdsWidth) {
  struct Case {
    int id;
    std::string given;
    std::size_t width;
    std::string kept;
  };
  // Width belongs to the id, not to the text. For id 106 the 25 characters given are cut to 15,
  // the ampersand counted like any other character; "Go Back" under id 104 is padded from 7 to 60.
  const Case cases[] = {
      {1, std::string(31, 'a'), 30, std::string(30, 'a')},  // an operation name keeps 30 characters
      {33, "Invalid Query", 40, "Invalid Query"},
      {38, std::string(400, 'b'), 350, std::string(350, 'b')},
      {104, "Go Back", 60, "Go Back"},
      {106, "< &Back to where you were", 15, "< &Back to wher"},
      {303, "Custom Query...", 60, "Custom Query..."},
      {7, "Beginnt mit äöü", 30, "Beginnt mit äöü"},
  };
  for (const Case& c : cases) {
    KQ_SETQWDISPLAYTEXT(c.id, c.given.c_str());
    EXPECT_EQ(DisplayText(c.id).size(), c.width) << c.id;
    EXPECT_EQ(Clip(DisplayText(c.id)), c.kept) << c.id;
  }
  // Replaces the 30 a's stored for id 1 by the table above; ComparisonName reads that same entry.
  KQ_SETQWDISPLAYTEXT(1, "Is Equal To");  // the last text wins
  EXPECT_EQ(Clip(ComparisonName(1)), "Is Equal To");
}

TEST(DisplayTexts, SizesAreNumbersAndTwoLineTextsSplitAtTheBar) {
  // A text that is not a number, or is empty, gives size 0.
  const std::pair<const char*, int> sizes[] = {{"10", 10}, {"8", 8}, {"large", 0}, {"", 0}, {"255", 255}};
  for (auto [given, kept] : sizes) {
    KQ_SETQWDISPLAYTEXT(72, given);
    EXPECT_EQ(DisplayTextSize(72), kept) << given;
  }
  EXPECT_EQ(DisplayText(72), "") << "a size id holds no text";

  KQ_SETQWDISPLAYTEXT(161, "Compare Using|Absolute Values");
  EXPECT_EQ(Clip(DisplayText(161)), "Compare Using");
  EXPECT_EQ(Clip(DisplayTextSecondLine(161)), "Absolute Values");
  EXPECT_EQ(DisplayTextSecondLine(161).size(), 40u);
  // Without a bar the whole text stays in the first line, and the second line is blank.
  KQ_SETQWDISPLAYTEXT(162, "Compare Using Case Sensitive Matching");
  EXPECT_EQ(Clip(DisplayText(162)), "Compare Using Case Sensitive Matching");
  EXPECT_EQ(Clip(DisplayTextSecondLine(162)), "");
  // The second line begins after the first bar and is cut to 40 characters, which drops five z's
  // and the "|b" behind them.
  KQ_SETQWDISPLAYTEXT(161, ("a|" + std::string(45, 'z') + "|b").c_str());
  EXPECT_EQ(DisplayTextSecondLine(161), std::string(40, 'z'));
}

TEST(DisplayTexts, UnknownIdsChangeNothing) {
  // These ids lie below, between and above the known ones. An unknown id reads back as a string of
  // length 0, whereas a known id without text reads back as blanks.
  for (int id : {0, -5, 13, 30, 43, 70, 81, 99, 128, 150, 172, 199, 222, 229, 245, 299, 304, 100000}) {
    KQ_SETQWDISPLAYTEXT(id, "anything");
    EXPECT_EQ(DisplayText(id), "") << id;
  }
  KQ_SETQWDISPLAYTEXT(231, nullptr);  // no text at all counts as an empty one
  // The null text still leaves id 231 its full width of 120.
  EXPECT_EQ(DisplayText(231), std::string(120, ' '));
}

TEST(DisplayTexts, TheProgramHandsOverItsTexts) {
  SetQueryWizardTexts();
  // The text of id 34 comes back with its bar in place: splitting applies to certain ids, not to
  // every text that holds a bar.
  const std::pair<int, const char*> some[] = {
      {1, "Is Equal To"},        {12, "Is NOT Checked"},   {34, "The query you have designed is invalid.|Please review your query and correct the problem."},
      {71, "MS Sans Serif"},     {100, ""},                {127, "O&R"},
      {161, "Compare Using Absolute Values"},            {171, "Query Wizard"},
      {208, "Cl&ose"},           {242, "&OK"},             {303, "Custom Query..."}};
  for (auto [id, text] : some) EXPECT_EQ(Clip(DisplayText(id)), text) << id;
  EXPECT_EQ(DisplayTextSize(80), 12);
  EXPECT_EQ(DisplayTextSize(244), 8);
}

TEST(ReportFile, TheNameIsRWReportUnlessOneIsGiven) {
  struct Case {
    const char* given;  // null: omitted
    const char* name;
  };
  // Null, empty and blank all give the default name, and a path is kept whole. The last row
  // follows "Other" on purpose: an omitted name goes back to RWReport instead of keeping the
  // previous one.
  const Case cases[] = {{nullptr, "RWReport"}, {"   ", "RWReport"}, {"C:\\Reports\\Mine.TPS", "C:\\Reports\\Mine.TPS"},
                        {"", "RWReport"},      {"Other", "Other"},   {nullptr, "RWReport"}};
  for (const Case& c : cases) {
    REPWIZINIT(c.given);
    EXPECT_EQ(ReportFileName(), c.name) << (c.given ? c.given : "(omitted)");
  }
}

#endif

// Through the libraries' exported names, as the program calls them.
TEST(Libraries, TheExportedOperationsTakeAnyInput) {
  SetQueryWizardTexts();
  KQ_SETQWDISPLAYTEXT(-1, nullptr);
  // The temporary string lives only until the end of this statement, so the library may use the
  // pointer during the call but not afterwards. The same holds for the long report name below.
  KQ_SETQWDISPLAYTEXT(38, std::string(5000, 'x').c_str());
  REPWIZINIT(nullptr);
  REPWIZINIT(std::string(3000, 'r').c_str());
  REPWIZINIT("");
  // Nothing is read back, since the exported names offer no way to do so; the test passes when
  // every call returns.
  SUCCEED();
}

}  // namespace
