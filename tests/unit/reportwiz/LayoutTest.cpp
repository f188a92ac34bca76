// The run-time layout of a custom report in a report of the caller's: the group-break bands, the
// controls copied from the model controls, their places within the page width and the turn to
// landscape; then the report printed over a few rows, with its breaks and totals.
#include <map>

#include "platform/kits/report/ReportObject.h"
#include "tests/unit/reportwiz/ReportFixture.h"

namespace rwtest {
namespace {

using namespace rtlayout;
using rt::report::Kind;
using rt::report::Prop;

// The caller's own controls have low numbers, well below the bands from 500 and the detail
// controls from 1000 that are made at run time.
enum : rt::Control { PageHeader = 1, PageFooter = 2, ModelBand = 3, Title = 4 };

// The one row buffer that the report's controls are bound to. Print() fills it anew for each row,
// so it must live as long as the report.
struct Row {
  rt::String<20> category;
  rt::String<30> description;
  rt::Long amount;
  rt::Long logins;
};

// Plays the caller of the layout. SetUp() makes a report with model controls, a test adds its
// columns with Column(), Lay() creates and places the controls, and Print() runs rows through the
// result. Model widths and the like must be changed before Lay(), which copies them.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    // A portrait page: 7500 wide with 500 on either side, the page header from 500 to 1500, the
    // detail area from there to 10000, and the footer below it at 10200. Lines() relies on these
    // limits.
    r_.Set(0, Prop::Xpos, 500);
    r_.Set(0, Prop::Ypos, 1500);
    r_.Set(0, Prop::Width, 7500);
    r_.Set(0, Prop::Height, 8500);
    r_.Create(Kind::Header, 0, PageHeader);
    r_.Set(PageHeader, Prop::Xpos, 500);
    r_.Set(PageHeader, Prop::Ypos, 500);
    r_.Set(PageHeader, Prop::Height, 1000);
    r_.Create(Kind::Footer, 0, PageFooter);
    r_.Set(PageFooter, Prop::Xpos, 500);
    r_.Set(PageFooter, Prop::Ypos, 10200);
    r_.Set(PageFooter, Prop::Height, 300);
    r_.Create(Kind::String, PageHeader, Title);
    r_.Set(Title, Prop::Text, "Accounts");
    r_.Set(Title, Prop::Width, 3000);
    r_.Set(Title, Prop::Hide, 0);
    // The model controls, in a band the caller never prints.
    r_.Create(Kind::Detail, 0, ModelBand);
    r_.Set(ModelBand, Prop::Hide, 1);
    // Number, width, picture and justification. The columns point to these numbers, and the
    // expected places in the tests are sums of these widths.
    Model(10, 1500, "@s20", "L");
    Model(11, 2500, "@s30", "L");
    Model(13, 1000, "@n9", "R");
    Model(14, 800, "@n6", "R");
    // The layout calls are not given a report; they work on the current target. TearDown() clears
    // it, so that no pointer to this test's report is left behind.
    rt::report::SetTarget(&r_);
  }
  void TearDown() override { rt::report::SetTarget(nullptr); }

  void Model(rt::Control c, int width, const char* picture, const char* justify) {
    r_.Create(Kind::Field, ModelBand, c);
    r_.Set(c, Prop::Width, width);
    r_.Set(c, Prop::Picture, picture);
    r_.Set(c, Prop::Justify, justify);
    r_.Set(c, Prop::FontStyle, 700);
  }

  // The total code is positive for a break level (1 or 2), 0 for a field that can't be totalled,
  // -1 for no total, -2 for a sum and -3 for an average.
  void Column(const char* desc, int model, const char* name, int total) {
    columns_->DESC = desc;
    columns_->FLDEQUATE = model;
    columns_->NAME = name;
    columns_->TOTAL = total;
    columns_.Add();
  }

  // The caller's part: the bands, each printable field's controls, the places.
  void Lay(BRKGRP b) {
    // The order is fixed: URINIT makes the bands, URINITCONTROL puts the controls into them, and
    // URPOST gives them their places once all are there.
    breaks_ = b;
    URINIT(breaks_);
    const std::pair<const char*, rt::Use> fields[] = {{"ACC:Category", rt::Use(row_.category)},
                                                      {"ACC:Description", rt::Use(row_.description)},
                                                      {"ACC:Amount", rt::Use(row_.amount)},
                                                      {"ACC:Logins", rt::Use(row_.logins)}};
    // Called for all four fields, chosen or not. A field is matched to its columns by name, and
    // one without a column adds nothing to count_.
    for (const auto& [name, use] : fields) URINITCONTROL(columns_, use, name, totals_, PageHeader, breaks_, count_);
    URPOST(columns_, PageHeader, PageFooter, breaks_);
  }

  void Print(std::initializer_list<std::tuple<const char*, const char*, int, int>> rows) {
    r_.Open();
    for (const auto& [category, description, amount, logins] : rows) {
      row_.category = category;
      row_.description = description;
      row_.amount = amount;
      row_.logins = logins;
      r_.Print(DetailBand);
    }
    // totals_ stays 0 when no column is totalled, and then there is no band to print.
    if (totals_ != 0) r_.Print(totals_);
    r_.Close();
  }

  // The texts of a page below the page header, in printing order, each line's texts joined by "|".
  std::vector<std::string> Lines(int page) {
    // Sorting by height turns the items of a page into lines from top to bottom, whatever order
    // the controls were made in.
    std::map<int, std::string> byY;
    for (const rt::preview::PageItem& i : r_.Pages().at(static_cast<std::size_t>(page)).items) {
      if (i.kind == rt::preview::PageItem::Kind::Line) {
        // A rule shows as "--", so two totals side by side give "--|--".
        byY[i.y] += byY[i.y].empty() ? "--" : "|--";
        continue;
      }
      // Leaves out the texts of the page header and footer by their height. An underlined text is
      // marked with a trailing underscore.
      if (i.kind != rt::preview::PageItem::Kind::Text || i.y < 1500 || i.y > 10000) continue;
      byY[i.y] += (byY[i.y].empty() ? "" : "|") + i.text + (i.underline ? "_" : "");
    }
    std::vector<std::string> out;
    for (auto& [y, line] : byY) out.push_back(line);
    return out;
  }

  // Collects the headings that the layout put into the page header, passing over the caller's
  // title and the headings that were hidden.
  std::vector<std::string> Headings() {
    std::vector<std::string> out;
    for (rt::Control c : r_.ChildrenOf(PageHeader))
      if (c != Title && !r_.Get(c, Prop::Hide).IsTrue()) out.push_back(r_.Get(c, Prop::Text).ToText());
    return out;
  }

  rt::test::UiDriver ui_;
  rt::report::ReportObject r_;
  Row row_;
  TQRPTFIELD columns_;
  BRKGRP breaks_{};
  std::int32_t totals_ = 0, count_ = 0;
};

// The plain case: no flags, so the detail band lies directly on the report and no break, group
// header or group footer exists.
TEST_F(LayoutTest, WithoutBreaksOnlyTheDetailBandIsMade) {
  Column("Category", 10, "ACC:Category", 0);
  Column("Amount", 13, "ACC:Amount", -1);
  Lay({});
  EXPECT_EQ(r_.KindOf(DetailBand), Kind::Detail);
  EXPECT_EQ(r_.ParentOf(DetailBand), 0);
  for (rt::Control c : {500, 501, 502, 503, 504, 505, 507}) EXPECT_FALSE(r_.Exists(c)) << c;
  EXPECT_EQ(totals_, 0);
  EXPECT_EQ(count_, 2);
  // Each column: its detail control copied from the model, its heading at the foot of the header.
  struct Expect {
    rt::Control n;
    int x, width;
    const char* picture;
    const char* justify;
  };
  // The first column starts at 10, and the next follows after the width of the one before and a
  // gap of 125: 10 + 1500 + 125 = 1635. The heading stands at the same place as its column.
  for (const Expect& e : {Expect{1000, 10, 1500, "@s20", "L"}, Expect{1001, 10 + 1500 + 125, 1000, "@n9", "R"}}) {
    EXPECT_EQ(r_.KindOf(e.n), Kind::Field);
    EXPECT_EQ(r_.ParentOf(e.n), DetailBand);
    EXPECT_EQ(r_.Int(e.n, Prop::Xpos), e.x);
    EXPECT_EQ(r_.Int(e.n, Prop::Ypos), 5);
    EXPECT_EQ(r_.Int(e.n, Prop::Width), e.width);
    EXPECT_EQ(r_.Get(e.n, Prop::Picture).ToText(), e.picture);
    EXPECT_EQ(r_.Get(e.n, Prop::Justify).ToText(), e.justify);
    EXPECT_EQ(r_.Int(e.n, Prop::FontStyle), 700);
    EXPECT_FALSE(r_.Get(e.n, Prop::Hide).IsTrue());
    EXPECT_EQ(r_.ParentOf(e.n + HeadingOffset), PageHeader);
    EXPECT_EQ(r_.Int(e.n + HeadingOffset, Prop::Ypos), 750);
    EXPECT_EQ(r_.Int(e.n + HeadingOffset, Prop::Xpos), e.x);
  }
  EXPECT_EQ(Headings(), (std::vector<std::string>{"Category", "Amount"}));
  columns_.Get(1);
  EXPECT_EQ(columns_->FLDEQUATE, 1000) << "a column takes its detail control's number";
  EXPECT_FALSE(r_.Get(0, Prop::Landscape).IsTrue());
  Print({{"Bank", "Savings", 120, 3}, {"Home", "Mail", 5, 9}});
  ASSERT_EQ(r_.Pages().size(), 1u);
  EXPECT_EQ(Lines(0), (std::vector<std::string>{"Bank|120", "Home|5"}));
}

// The fifth flag alone makes a first-level break whose footer 502 is there just to turn the page.
// It has no group header, and the detail band moves inside the break.
TEST_F(LayoutTest, APageAfterEachFirstLevelGroup) {
  Column("Category", 10, "ACC:Category", 1);
  Column("Description", 11, "ACC:Description", -1);
  Lay(Breaks({0, 0, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(r_.KindOf(500), Kind::Break);
  EXPECT_FALSE(r_.Exists(501));
  EXPECT_EQ(r_.KindOf(502), Kind::Footer);
  EXPECT_TRUE(r_.Get(502, Prop::PageAfter).IsTrue());
  EXPECT_FALSE(r_.Exists(503));
  EXPECT_EQ(r_.ParentOf(DetailBand), 500);
  Print({{"Bank", "Savings", 1, 1}, {"Bank", "Card", 2, 1}, {"Home", "Mail", 3, 1}});
  // Two groups, two pages: the page turn asked for after "Home" adds no empty third page, because
  // nothing is printed after it.
  ASSERT_EQ(r_.Pages().size(), 2u);
  EXPECT_EQ(Lines(0), (std::vector<std::string>{"Bank|Savings", "Bank|Card"}));
  EXPECT_EQ(Lines(1), (std::vector<std::string>{"Home|Mail"}));
}

// With the details suppressed, a group is represented by its footer, which holds the identifier
// and the totals side by side.
TEST_F(LayoutTest, SuppressedDetailPrintsOneLinePerGroup) {
  Column("Category", 10, "ACC:Category", 1);
  Column("Description", 11, "ACC:Description", -1);
  Column("Amount", 13, "ACC:Amount", -2);
  Lay(Breaks({0, 0, 1, 0, 0, 0, 1, 0, 1}));
  // The detail rows print nothing; a column that is neither a break nor totalled is dropped.
  EXPECT_TRUE(r_.ChildrenOf(DetailBand).empty());
  columns_.Get(2);
  EXPECT_EQ(columns_->FLDEQUATE, 0);
  columns_.Get(3);
  // The total's number is built on the model's number here, 13 plus an offset, since there is no
  // detail control to build on.
  EXPECT_EQ(columns_->FLDEQUATE, 13) << "a suppressed column keeps its model's number";
  EXPECT_EQ(r_.ParentOf(FirstFootId), 502);
  EXPECT_EQ(r_.ParentOf(13 + FirstTotalOffset), 502);
  // A rule has the number of its total times RuleFactor. The group line does without one, while
  // the grand total keeps it.
  EXPECT_FALSE(r_.Exists((13 + FirstTotalOffset) * RuleFactor));
  EXPECT_EQ(r_.ParentOf((13 + GrandTotalOffset) * RuleFactor), GrandTotalBand);
  EXPECT_EQ(totals_, GrandTotalBand);
  EXPECT_EQ(Headings(), (std::vector<std::string>{"Category", "Amount"}));
  // The identifier's heading makes room: the total stands after it.
  EXPECT_EQ(r_.Int(FirstFootIdHeading, Prop::Xpos), 0);
  // The identifier has taken the place of the first column, 1500 wide from 10, so the total begins
  // after it and the gap.
  EXPECT_EQ(r_.Int(13 + FirstTotalOffset, Prop::Xpos), 10 + 1500 + 125);
  EXPECT_EQ(r_.Int(502, Prop::Height), 0) << "a suppressed footer keeps to its contents";
  Print({{"Bank", "Savings", 100, 1}, {"Bank", "Card", 20, 1}, {"Home", "Mail", 3, 1}});
  // 100 + 20 = 120 for Bank and 3 for Home, then one rule and the grand total of 123. Three rows
  // went in and two group lines came out.
  EXPECT_EQ(Lines(0), (std::vector<std::string>{"Bank|120", "Home|3", "--", "123"}));
}

// The second break lies inside the first and the detail band inside the second: 500, 503, detail.
// A change of category therefore ends both groups, the inner one first.
TEST_F(LayoutTest, TwoLevelsWithHeadingsFootingsAndTotals) {
  Column("Category", 10, "ACC:Category", 1);
  Column("Description", 11, "ACC:Description", 2);
  Column("Amount", 13, "ACC:Amount", -2);
  Column("Logins", 14, "ACC:Logins", -3);
  Lay(Breaks({1, 0, 0, 1, 0, 0, 1, 1, 0}));
  EXPECT_EQ(r_.ParentOf(503), 500);
  EXPECT_EQ(r_.ParentOf(DetailBand), 503);
  EXPECT_FALSE(r_.Exists(504));
  EXPECT_EQ(r_.ParentOf(FirstHeadId), 501);
  EXPECT_EQ(r_.Int(FirstHeadId, Prop::Ypos), 5) << "its level has totals";
  // The underline is one bit of the style and is added to the weight copied from the model, so the
  // test masks it out rather than comparing the whole number.
  EXPECT_EQ(r_.Int(FirstHeadId, Prop::FontStyle) & rt::report::FontUnderline, rt::report::FontUnderline);
  EXPECT_EQ(r_.ParentOf(SecondFootId), 505);
  EXPECT_EQ(r_.Int(502, Prop::Height), 350);
  EXPECT_EQ(r_.Int(505, Prop::Height), 350);
  // Equal widths matter because the totals are placed at the x of their detail controls.
  for (rt::Control band : {501, 502, 505}) EXPECT_EQ(r_.Int(band, Prop::Width), r_.Int(DetailBand, Prop::Width));
  // Amount and Logins: detail controls 1002 and 1003, totals at both levels and for the report.
  for (rt::Control n : {1002, 1003}) {
    for (int offset : {FirstTotalOffset, SecondTotalOffset, GrandTotalOffset}) {
      EXPECT_EQ(r_.Int(n + offset, Prop::Xpos), r_.Int(n, Prop::Xpos)) << n + offset;
      EXPECT_EQ(r_.Int(n + offset, Prop::Tally), DetailBand);
      EXPECT_TRUE(r_.Exists((n + offset) * RuleFactor));
    }
    // Where a total starts again: at the outer break for level 1, at the inner one for level 2,
    // and not at all for the grand total.
    EXPECT_EQ(r_.Int(n + FirstTotalOffset, Prop::Reset), 500);
    EXPECT_EQ(r_.Int(n + SecondTotalOffset, Prop::Reset), 503);
    EXPECT_EQ(r_.Int(n + GrandTotalOffset, Prop::Reset), 0);
  }
  EXPECT_EQ(r_.Int(1002 + FirstTotalOffset, Prop::Total), rt::report::TotalSum);
  EXPECT_EQ(r_.Int(1003 + FirstTotalOffset, Prop::Total), rt::report::TotalAverage);
  Print({{"Bank", "Card", 10, 2}, {"Bank", "Card", 20, 4}, {"Bank", "Savings", 5, 6}, {"Home", "Mail", 1, 1}});
  // Amounts are summed and logins averaged. Bank|Card gives 30 and (2+4)/2 = 3; Bank as a whole
  // gives 35 and (2+4+6)/3 = 4, taken over the rows and not over the averages of the inner groups.
  // The grand average, 13/4 = 3.25, prints as 3 because the picture has no decimals.
  EXPECT_EQ(Lines(0), (std::vector<std::string>{
                          "Bank_",                                  // first-level heading, underlined
                          "Bank|Card|10|2", "Bank|Card|20|4",       // details
                          "--|--", "Bank|Card|30|3",                // second-level footing: identifiers, totals
                          "Bank|Savings|5|6", "--|--", "Bank|Savings|5|6",
                          "--|--", "35|4",                          // first-level totals
                          "Home_", "Home|Mail|1|1", "--|--", "Home|Mail|1|1", "--|--", "1|1",
                          "--|--", "36|3"}));                       // grand totals
}

// The first answer to columns that are too wide is to turn the page. Here that is enough, so
// nothing is hidden and the user sees no message.
TEST_F(LayoutTest, ColumnsThatDoNotFitTurnThePageThenAreLeftOut) {
  r_.Set(11, Prop::Width, 4000);
  Column("Category", 10, "ACC:Category", 0);
  Column("Description", 11, "ACC:Description", 0);
  Column("Amount", 13, "ACC:Amount", -1);
  Column("Logins", 14, "ACC:Logins", -1);
  Lay({});
  // 10 + 1625 + 4125 = 5760 fits 7500; Amount to 6760 fits; Logins to 7685 does not: landscape.
  EXPECT_TRUE(r_.Get(0, Prop::Landscape).IsTrue());
  // Turning moves 2500 from the height to the width: 7500 becomes 10000 and 8500 becomes 6000. The
  // page footer moves up by as much, from 10200 to 7700.
  EXPECT_EQ(r_.Int(0, Prop::Width), 10000);
  EXPECT_EQ(r_.Int(0, Prop::Height), 6000);
  EXPECT_EQ(r_.Int(PageHeader, Prop::Width), 10000);
  EXPECT_EQ(r_.Int(PageFooter, Prop::Ypos), 7700);
  EXPECT_EQ(r_.Int(PageFooter, Prop::Width), 10000);
  EXPECT_EQ(r_.Int(DetailBand, Prop::Width), 12500);
  // The places don't change with the turn: 10 + 1625 + 4125 + 1125 = 6885.
  EXPECT_EQ(r_.Int(1003, Prop::Xpos), 6885);
  EXPECT_FALSE(r_.Get(1003, Prop::Hide).IsTrue());
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(r_.PageWidth(), 11000);
}

// The page turns at the second column already, and the remaining ones are then measured against
// 10000. All four fit, so none is hidden.
TEST_F(LayoutTest, OnALandscapePageTheFirstColumnThatStillDoesNotFitAndAllLaterOnesAreHidden) {
  r_.Set(11, Prop::Width, 6000);
  Column("Description", 11, "ACC:Description", 0);
  Column("Category", 10, "ACC:Category", 0);
  Column("Amount", 13, "ACC:Amount", -2);
  Column("Logins", 14, "ACC:Logins", -1);
  Lay({});
  // 10 + 6125 = 6135; Category to 7635 turns the page (10000); Amount to 8760 fits; Logins 9685 fits.
  EXPECT_FALSE(r_.Get(1003, Prop::Hide).IsTrue());
  EXPECT_TRUE(ui_.Messages().empty());

}

// The first column ends at 8010 and turns the page by itself. The later ones are then too many
// even for landscape, and they are hidden instead of being printed past the edge.
TEST_F(LayoutTest, OnALandscapePageTheColumnsPastTheEdgeAreLeftOutAndTheUserIsToldOnce) {
  r_.Set(11, Prop::Width, 8000);
  Column("Description", 11, "ACC:Description", 0);
  Column("Category", 10, "ACC:Category", 0);
  Column("Amount", 13, "ACC:Amount", -2);
  Column("Logins", 14, "ACC:Logins", -1);
  Lay({});
  // 10 + 8125 = 8135; Category to 9635 fits the landscape width; Amount to 10760 does not.
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text,
            "This report exceeds the maximum width settings for a landscape report. The report will continue to be "
            "prepared excluding the columns starting past the edge of the report.\n\nPlease reduce the width of "
            "this report by eliminating one or more columns.");
  EXPECT_EQ(ui_.Messages()[0].caption, "Maximum Page Width Exceeded");
  EXPECT_TRUE(r_.Get(0, Prop::Landscape).IsTrue());
  EXPECT_FALSE(r_.Get(1001, Prop::Hide).IsTrue());
  // Hiding a column takes its heading, its totals and their rules with it. Amount has a grand
  // total and so more controls to check; Logins has just its detail control and heading.
  for (rt::Control c : {1002, 1002 + HeadingOffset, 1002 + GrandTotalOffset, (1002 + GrandTotalOffset) * RuleFactor,
                        1003, 1003 + HeadingOffset})
    EXPECT_TRUE(r_.Get(c, Prop::Hide).IsTrue()) << c;
}

// The column would end at 10 + 10500 = 10510, past the 10000 of a landscape page.
TEST_F(LayoutTest, AColumnWiderThanALandscapePageIsLeftOutAtOnce) {
  // Turning the page is not enough for it: it is left out, not placed past the edge.
  r_.Set(11, Prop::Width, 10500);
  Column("Description", 11, "ACC:Description", 0);
  Column("Amount", 13, "ACC:Amount", -1);
  Lay({});
  EXPECT_TRUE(r_.Get(0, Prop::Landscape).IsTrue());
  EXPECT_EQ(ui_.Messages().size(), 1u);
  EXPECT_TRUE(r_.Get(1000, Prop::Hide).IsTrue());
  // Amount would fit by itself, but the columns after one that was left out are left out too.
  EXPECT_TRUE(r_.Get(1001, Prop::Hide).IsTrue());
}

TEST_F(LayoutTest, AdjustPlacesAControlWithinTheReportWidth) {
  struct Case {
    std::uint8_t mode;
    int x, width;
  };
  // The room left is 7500 - 5000 = 2500. Mode 1 moves the control right by half of it, mode 2 by
  // all of it, and mode 3 widens the control to the report's 7500. Modes 4 and 0 leave it alone.
  // The move is added to the place the control had, here 100.
  const Case cases[] = {{1, 100 + 1250, 5000}, {2, 100 + 2500, 5000}, {3, 100, 7500}, {4, 100, 5000}, {0, 100, 5000}};
  for (const Case& c : cases) {
    // URADJUST moves the control from where it stands, so place and width are put back before each
    // case, or the moves would add up.
    r_.Set(Title, Prop::Xpos, 100);
    r_.Set(Title, Prop::Width, 5000);
    URADJUST(Title, 5000, c.mode);
    EXPECT_EQ(r_.Int(Title, Prop::Xpos), c.x) << int(c.mode);
    EXPECT_EQ(r_.Int(Title, Prop::Width), c.width) << int(c.mode);
  }
  r_.Set(Title, Prop::Xpos, 100);
  URADJUST(Title, 7500, 1);  // no room to share out
  EXPECT_EQ(r_.Int(Title, Prop::Xpos), 100);
  // 7500 - 7497 leaves 3, and half of that is cut to 1, so the control goes from 100 to 101.
  URADJUST(Title, 7497, 1);  // a half unit goes to the left
  EXPECT_EQ(r_.Int(Title, Prop::Xpos), 101);
}

}  // namespace
}  // namespace rwtest
