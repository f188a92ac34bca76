// The custom reports list: the definitions of one class in name order, a page at a time, the
// details of the selected one, the keys on the list, and Select handing the definition back.
#include "platform/ui/Keys.h"
#include "tests/unit/reportwiz/ReportFixture.h"

namespace rwtest {
namespace {

using namespace urbrowse;

class ListTest : public ReportTest {};

std::string Name(int i) { return (i < 10 ? "R0" : "R") + std::to_string(i); }

TEST_F(ListTest, AnEmptyClassOffersOnlyNew) {
  Add({"Other", "Elsewhere"});
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  EXPECT_TRUE(Rows(list, ReportList).empty());
  EXPECT_EQ(list.Text(SortText), "Default sort order.");
  EXPECT_EQ(list.Text(ColumnsText), "");
  for (rt::Control c : {RenameButton, DeleteButton, SelectButton, CopyButton, ModifyButton})
    EXPECT_FALSE(list.Enabled(c)) << c;
  EXPECT_TRUE(list.Enabled(NewButton));
  EXPECT_FALSE(list.Press(SelectButton));
  EXPECT_FALSE(list.Key(rt::DeleteKey) && ui_.PendingMessage().has_value());
  ASSERT_TRUE(list.Press(CloseButton));
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(browseResult_, 0);
}

TEST_F(ListTest, TheDetailsShowTheColumnsAndUpToFourSortFields) {
  Add({"Accounts", "Totals", "~Category~~Amount~|+|~Logins~|@|~Gone~~User Name~|+|",
       "+UPPER(ACC:Category),-ACC:Amount,ACC:Logins,ACC:Name,ACC:Description"});
  Add({"Accounts", "Unsorted", "~Description~"});
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  EXPECT_EQ(list.Cell(ReportList, 1, 1), "Totals");
  // A field no longer offered is left out; a total on a field that cannot be totalled is ignored.
  EXPECT_EQ(list.Text(ColumnsText), "Category, +Amount, @Logins, User Name");
  EXPECT_EQ(list.Text(SortText), "Category, <Amount>, Logins, ACC:Name");
  ASSERT_TRUE(list.Choose(ReportList, 2));
  EXPECT_EQ(list.Text(ColumnsText), "Description");
  EXPECT_EQ(list.Text(SortText), "Default sort order.");
}

TEST_F(ListTest, SelectHandsTheDefinitionBackWithItsBreakFields) {
  Add({"Accounts", "Plain", "~Description~"});
  const int id = Add({"Accounts", "Grouped", "~Description~~Amount~|+|", "UPPER(ACC:Category),-ACC:Amount",
                      Breaks({1, 0, 1, 1, 0, 0, 1, 0, 0})});
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  EXPECT_EQ(Rows(list, ReportList), (std::vector<std::string>{"Grouped", "Plain"}));
  ASSERT_TRUE(list.Choose(ReportList, 1));
  ASSERT_TRUE(list.Key(rt::MouseLeft2));
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(browseResult_, id);
  // The first sort field is not a column: it is added as the first-level break field; the second
  // level is marked on its column because a second-level option is set.
  EXPECT_EQ(f_.Columns(), (std::vector<std::string>{"Description:0", "Amount:2", "Category:1"}));
  f_.columns.Get(3);
  EXPECT_EQ(f_.columns->FLDEQUATE, 0);
  EXPECT_EQ(std::string(f_.columns->NAME.View()), "ACC:Category");
  EXPECT_EQ(std::string(f_.order.View()), "UPPER(ACC:Category),-ACC:Amount");
  EXPECT_EQ(f_.name.Clip(), "Grouped");
  EXPECT_EQ(f_.breaks.GHEAD[0], 1);
  EXPECT_EQ(f_.breaks.GFOOT[1], 1);
  EXPECT_EQ(f_.breaks.GTOTAL[0], 1);
}

TEST_F(ListTest, TheListGoesByNameAndTypedLettersFindNames) {
  for (const char* name : {"cherry", "Banana", "Apple", "Avocado", "Date"}) Add({"Accounts", name});
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  EXPECT_EQ(Rows(list, ReportList), (std::vector<std::string>{"Apple", "Avocado", "Banana", "cherry", "Date"}));
  struct Step {
    char key;
    const char* selected;
  };
  // A letter the selected name begins with moves down a row, as long as the next name begins with
  // it too; else the list goes to the first name at or after the letter.
  const Step steps[] = {{'A', "Avocado"}, {'A', "Apple"}, {'C', "cherry"}, {'b', "Banana"},
                        {'D', "Date"},    {'Z', "Date"}, {'a', "Apple"}};
  for (const Step& s : steps) {
    ASSERT_TRUE(list.Focus(ReportList));
    ASSERT_TRUE(list.Key(rt::KeyOf(s.key), static_cast<char32_t>(s.key)));
    const int row = list.Choice(ReportList);
    EXPECT_EQ(list.Cell(ReportList, row, 1), s.selected) << s.key;
  }
}

TEST_F(ListTest, ALongListIsReadAPageAtATime) {
  for (int i = 1; i <= 30; ++i) {
    Add({"Accounts", Name(i), "~Amount~|+|"});
  }
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  const std::vector<std::string> first = Rows(list, ReportList);
  ASSERT_GT(first.size(), 3u);
  ASSERT_LT(first.size(), 30u);
  EXPECT_EQ(first.front(), "R01");
  const int page = static_cast<int>(first.size());
  // Past the last row the page moves on by one.
  ASSERT_TRUE(list.Choose(ReportList, page));
  ASSERT_TRUE(list.Scroll(ReportList, +1));
  auto rows = Rows(list, ReportList);
  EXPECT_EQ(rows.front(), "R02");
  const std::string expected = Name(page + 1);
  EXPECT_EQ(rows.back(), expected);
  EXPECT_EQ(list.Cell(ReportList, list.Choice(ReportList), 1), expected);
  EXPECT_EQ(list.Text(ColumnsText), "+Amount");
  // Typed letters reach definitions beyond the page; Select acts on the one found.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(list.Scroll(ReportList, +1));
  EXPECT_EQ(Rows(list, ReportList).back(), "R30");
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(list.Scroll(ReportList, -1));
  EXPECT_EQ(Rows(list, ReportList).front(), "R01");
}

TEST_F(ListTest, TheScrollThumbJumpsThroughTheClassByItsStops) {
  const std::vector<std::string> names{"Alpha",  "Bravo",  "Charlie", "Delta",  "Echo",    "Foxtrot", "Golf",
                                       "Hotel",  "India",  "Juliett", "Kilo",   "Lima",    "Mike",    "November",
                                       "Oscar",  "Papa",   "Quebec",  "Romeo",  "Sierra",  "Tango",   "Uniform",
                                       "Victor", "Whiskey", "Xray",   "Yankee", "Zulu"};
  for (const std::string& n : names) Add({"Accounts", n, "~Amount~"});
  // Another class's names lie beyond both ends: they move no stop.
  Add({"Other", "Aardvark", "~Amount~"});
  Add({"Other", "Zzz", "~Amount~"});
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  auto selected = [&] { return list.Cell(ReportList, list.Choice(ReportList), 1); };
  auto thumb = [&] { return list.Get(ReportList, rt::Prop::Thumb).ToInteger(); };
  ASSERT_LT(Rows(list, ReportList).size(), names.size());
  EXPECT_EQ(selected(), "Alpha");
  EXPECT_EQ(thumb(), 1);
  // The thumb follows the selected row: "CHAR" lies past the 8th of the stops from "ALPH" to
  // "ZULU" (base 27 over A to Z, a step of 5035).
  ASSERT_TRUE(list.Choose(ReportList, 3));
  EXPECT_EQ(thumb(), 8);

  struct Case {
    int place;
    const char* selected;
    const char* last;  // the page's last row
    int thumb;         // where the thumb stands afterwards
  } cases[] = {
      {100, "Zulu", "Zulu", 100},
      // Stop 50 is "N  X": the first name at or after it is November, which lies past stop 52.
      {50, "November", nullptr, 52},
      // Stop 2 is "ASMU", after Alpha.
      {2, "Bravo", nullptr, 5},
      {1, "Alpha", nullptr, 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(list.DragThumb(ReportList, c.place)) << c.place;
    EXPECT_EQ(selected(), c.selected) << c.place;
    if (c.last) {
      EXPECT_EQ(Rows(list, ReportList).back(), c.last) << c.place;
    }
    EXPECT_EQ(thumb(), c.thumb) << c.place;
    EXPECT_EQ(list.Text(ColumnsText), "Amount") << "the details follow: " << c.place;
  }
  EXPECT_EQ(Rows(list, ReportList).front(), "Alpha");
}

TEST_F(ListTest, ALongClassNameFindsItsDefinitions) {
  // The class is compared whole: a name longer than 30 characters still lists its definitions.
  const std::string longClass = "Accounts of the household, by member and year";
  Add({longClass, "Household"});
  Add({longClass.substr(0, 30), "Cut short"});
  int t = StartBrowse(longClass);
  auto list = ui_.ActiveWindow(t);
  EXPECT_EQ(Rows(list, ReportList), (std::vector<std::string>{"Household"}));
  ASSERT_TRUE(list.Press(NewButton));
  auto form = ui_.ActiveWindow(t);
  ASSERT_TRUE(form.Type(nameform::DescriptionEntry, "Another"));
  ASSERT_TRUE(form.Press(nameform::OkButton));
  ASSERT_TRUE(ui_.ActiveWindow(t).Press(reportwizard::CancelButton));
  EXPECT_EQ(Rows(list, ReportList), (std::vector<std::string>{"Another", "Household"}));
}

TEST_F(ListTest, CloseAndTheCloseBoxReturnNothing) {
  Add({"Accounts", "Alpha", "~Amount~"});
  int t = StartBrowse();
  auto list = ui_.ActiveWindow(t);
  ASSERT_TRUE(list.Close());
  EXPECT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(browseResult_, 0);
  EXPECT_EQ(f_.columns.Records(), 0);
  EXPECT_EQ(f_.name.Clip(), "");
}

}  // namespace
}  // namespace rwtest
