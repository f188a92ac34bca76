// Column lists from format strings, the group-break fields of a column list, and the thumb stops
// of the custom reports list.
#include "tests/unit/reportwiz/ReportFixture.h"

#ifndef _WIN32
#include "reportwiz/Columns.h"
#include "reportwiz/ThumbStops.h"
#endif

namespace rwtest {
namespace {

// Compares the built list in the form "description:total", where the number tells how the column
// is totalled.
TEST(Columns, AFormatStringGivesTheColumnsOfTheFieldsItNames) {
  struct Case {
    const char* format;
    std::vector<std::string> columns;
  };
  // A field that can be totalled gets -1 with no mark, -2 with |+| and -3 with |@| directly behind
  // its name; one that cannot stays at 0 whatever follows. The mark must be exact: "|+ |" counts
  // as plain text and leaves -1. A name without its closing tilde gives no column, and a field
  // named twice gives two.
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"~Gone~~Category~", {"Category:0"}},                          // a field no longer offered is skipped
      {"~Category~|+|~Description~|@|", {"Category:0", "Description:0"}},  // these cannot be totalled
      {"~Amount~|@|~Logins~", {"Amount:-3", "Logins:-1"}},
      {"~Amount~|+|~Logins~|@|", {"Amount:-2", "Logins:-3"}},
      {"text ~Amount~ between ~Logins~|+ |", {"Amount:-1", "Logins:-1"}},
      {"~Amount~|+|~Amount~", {"Amount:-2", "Amount:-1"}},
      {"~Amount", {}},
      {"~amount~", {}},                                             // descriptions match with their case
  };
  CallerFields f;
  for (const Case& c : cases) {
    // An old record goes in before each build, to show that the list is emptied first, even for a
    // format that names nothing.
    f.columns->DESC = "left over";
    f.columns.Add();
    BUILDCQ(c.format, f.all, f.columns);
    EXPECT_EQ(f.Columns(), c.columns) << c.format;
  }
  BUILDCQ(nullptr, f.all, f.columns);
  EXPECT_EQ(f.columns.Records(), 0);
  BUILDCQ("~User Name~", f.all, f.columns);
  ASSERT_EQ(f.columns.Records(), 1);
  f.columns.Get(1);
  // Besides its description, a column takes over the number of its model control and its field
  // name, which the later layout works with.
  EXPECT_EQ(f.columns->FLDEQUATE, 12);
  EXPECT_EQ(std::string(f.columns->NAME.View()), "ACC:Name");
}

#ifndef _WIN32

// The first sort item belongs to break level 1 and the second to level 2. A marked column has its
// total code replaced by the level, so a positive number means a break and a negative one a field
// that can be totalled.
TEST(Columns, BreakFieldsAreMarkedByTheFirstSortItems) {
  struct Case {
    BRKGRP breaks;
    const char* order;
    std::vector<std::string> columns;
  };
  // The fourth flag alone is enough to mark two levels, as a second level can't stand without a
  // first. The ninth alone marks none.
  const BRKGRP none{}, firstOnly = Breaks({1, 0, 0, 0, 0, 0, 0, 0, 0}), both = Breaks({0, 0, 0, 1, 0, 0, 0, 0, 0}),
               suppressOnly = Breaks({0, 0, 0, 0, 0, 0, 0, 0, 1});
  // Signs and UPPER() are stripped before names are compared. With both levels asked for and a
  // single sort item, just level 1 is marked. An added field takes its description from the sort
  // list: Logins is found there and ACC:Missing is not, which leaves ":2" with no description.
  const Case cases[] = {
      {none, "ACC:Category,ACC:Amount", {"Category:0", "Amount:-2"}},
      {suppressOnly, "ACC:Category", {"Category:0", "Amount:-2"}},
      {firstOnly, "ACC:Category,ACC:Amount", {"Category:1", "Amount:-2"}},
      {both, "ACC:Category,ACC:Amount", {"Category:1", "Amount:2"}},
      {both, "-UPPER(ACC:Category),+ACC:Amount", {"Category:1", "Amount:2"}},
      {both, "ACC:Category", {"Category:1", "Amount:-2"}},
      // A break field that is not a column is added without a model control.
      {firstOnly, "UPPER(ACC:Description)", {"Category:0", "Amount:-2", "Description:1"}},
      {both, "ACC:Logins,ACC:Missing", {"Category:0", "Amount:-2", "Logins:1", ":2"}},
      // Names compare with their case.
      {firstOnly, "acc:category", {"Category:0", "Amount:-2", ":1"}},
  };
  for (const Case& c : cases) {
    // A new set of lists for each case, because marking changes and adds columns.
    CallerFields f;
    BUILDCQ("~Category~~Amount~|+|", f.all, f.columns);
    BRKGRP b = c.breaks;
    MarkBreakFields(b, f.columns, f.sort, c.order);
    EXPECT_EQ(f.Columns(), c.columns) << c.order;
    // Two columns were built, so a third was added for the break; number 0 says that it has no
    // model control.
    if (f.columns.Records() == 3) {
      f.columns.Get(3);
      EXPECT_EQ(f.columns->FLDEQUATE, 0);
    }
  }
}

TEST(Columns, SortOrdersAreDescribedByTheirFields) {
  CallerFields f;
  // A descending item stands in angle brackets, and a field that isn't in the sort list keeps its
  // plain name. The last argument limits the number of items: 4 cuts five down to four, while 0
  // lets all three through.
  EXPECT_EQ(DescribeSortOrder("UPPER(ACC:Category),-ACC:Amount,ACC:Other", f.sort, 0), "Category, <Amount>, ACC:Other");
  EXPECT_EQ(DescribeSortOrder("A,B,C,D,E", f.sort, 4), "A, B, C, D");
  EXPECT_EQ(DescribeSortOrder("", f.sort, 4), "");
  EXPECT_EQ(SortItemName("-UPPER(ACC:Name)"), "ACC:Name");
  EXPECT_EQ(DescribeColumns("~Amount~|@|~Category~~Logins~|+|", f.all), "@Amount, Category, +Logins");
}

// Checks first what holds for any pair of names, the count, order and length of the stops, and
// then exact stops for two pairs.
TEST(ThumbStops, StopsRunEvenlyFromTheFirstNameToTheLast) {
  for (auto [first, last] : {std::pair<const char*, const char*>{"Apple", "Banana"}, {"Report Alpha", "Report Zulu"},
                             {"aardvark", "zebra"}, {"Same", "Same"}}) {
    SCOPED_TRACE(first);
    auto stops = ReportThumbStops(first, last);
    ASSERT_EQ(stops.size(), 100u);
    // Neighbours may be equal: between "Same" and "Same" there is no room for different stops.
    for (std::size_t i = 1; i < stops.size(); ++i)
      EXPECT_LE(rt::CompareNoCase(stops[i - 1], stops[i]), 0) << i << ": " << stops[i - 1] << " > " << stops[i];
    for (const std::string& s : stops) EXPECT_LE(s.size(), 15u);
  }
  auto stops = ReportThumbStops("Apple", "Banana");
  EXPECT_EQ(stops.front(), "APPL");
  EXPECT_EQ(stops.back(), "BANA");
  EXPECT_EQ(stops[50].substr(0, 1), "A") << "halfway from APPL to BANA";
  // A shared beginning stays; the digits behind it are counted.
  stops = ReportThumbStops("Report Alpha", "Report Zulu");
  EXPECT_EQ(stops.front(), "Report ALPH");
  EXPECT_EQ(stops.back(), "Report ZULU");
  // With A counted as 0, ALPH lies near 0.4 and ZULU near 25.8. Half way is about 13, the letter
  // N.
  EXPECT_EQ(stops[50].substr(0, 8), "Report N");
}

#endif

}  // namespace
}  // namespace rwtest
