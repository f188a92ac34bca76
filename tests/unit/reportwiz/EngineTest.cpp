// The runtime's report engine: controls and their rules, pages that fill and turn with their
// header and footer, group footers that show the group they end, totals, and printing through the
// preview.
#include "platform/kits/preview/Preview.h"
#include "platform/kits/preview/Printer.h"
#include "platform/kits/report/ReportObject.h"
#include "platform/kits/report/ReportPreview.h"
#include "tests/unit/reportwiz/ReportFixture.h"

namespace rwtest {
namespace {

using rt::report::Kind;
using rt::report::Prop;
using rt::report::ReportObject;

// Create() returns the number of the new control, or 0 when it refuses; without a number it picks
// one. The later checks build on controls 5 to 9 made here, so the order of the calls counts.
TEST(ReportEngine, ControlsLieWhereTheyCanPrint) {
  ReportObject r;
  EXPECT_EQ(r.Create(Kind::Field, 0, 5), 0) << "a field needs a band";
  EXPECT_EQ(r.Create(Kind::Detail, 0, 5), 5);
  EXPECT_EQ(r.Create(Kind::Detail, 0, 5), 0) << "the number is taken";
  EXPECT_EQ(r.Create(Kind::Field, 99, 6), 0) << "no such parent";
  EXPECT_EQ(r.Create(Kind::String, 5), 6) << "the next free number";
  // Control 6 is a string, which can't carry a band.
  EXPECT_EQ(r.Create(Kind::Detail, 6, 7), 0) << "a band lies on the report or in a break";
  EXPECT_EQ(r.Create(Kind::Break, 0, 8), 8);
  EXPECT_EQ(r.Create(Kind::Footer, 8, 9), 9);
  EXPECT_FALSE(r.Get(5, Prop::Hide).IsTrue()) << "bands are made shown";
  EXPECT_TRUE(r.Get(6, Prop::Hide).IsTrue()) << "controls are made hidden";
  EXPECT_EQ(r.Int(5, Prop::Width), 7500);
  // Destroying a break takes its bands along, so footer 9 goes with break 8.
  r.Destroy(8);
  EXPECT_FALSE(r.Exists(9));
  EXPECT_EQ(r.Int(42, Prop::Width), 0) << "an unknown control reads as zero";
  r.Set(0, Prop::Landscape, 1);
  EXPECT_EQ(r.PageWidth(), 11000);
  EXPECT_EQ(r.PageHeight(), 8500);
  EXPECT_FALSE(r.Print(6)) << "only detail bands print";
}

// A small report with one group: header 1 and footer 2 for the page, break 3 around group footer 4
// and detail band 5, and band 6 outside the break for the grand total. Controls are numbered after
// their band, such as 41 in band 4.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    r_.Set(0, Prop::Ypos, 1000);
    // The detail area is kept to 1000 so that a few rows of 300 are enough to turn the page.
    r_.Set(0, Prop::Height, 1000);
    r_.Create(Kind::Header, 0, 1);
    r_.Set(1, Prop::Ypos, 200);
    Text(1, 10, "Head");
    r_.Create(Kind::Footer, 0, 2);
    r_.Set(2, Prop::Ypos, 10500);
    Text(2, 20, "Foot");
    r_.Create(Kind::Break, 0, 3);
    // The break watches this variable. Run() changes it before it prints a row, and a changed
    // value is what ends the group.
    r_.Bind(3, rt::Use(group_));
    r_.Create(Kind::Footer, 3, 4);
    Field(4, 40, rt::Use(group_));
    Field(4, 41, rt::Use(value_));
    r_.Set(41, Prop::Total, rt::report::TotalSum);
    // The total adds up when detail band 5 prints and starts again when break 3 ends a group.
    // Control 60 has no Reset, so it runs on to the end of the report.
    r_.Set(41, Prop::Tally, 5);
    r_.Set(41, Prop::Reset, 3);
    Field(4, 42, rt::Use(value_));
    r_.Set(42, Prop::Total, rt::report::TotalAverage);
    r_.Set(42, Prop::Tally, 5);
    r_.Set(42, Prop::Reset, 3);
    r_.Set(42, Prop::Picture, "@n6.1");
    r_.Create(Kind::Detail, 3, 5);
    r_.Set(5, Prop::Height, 300);
    Field(5, 50, rt::Use(value_));
    r_.Create(Kind::Detail, 0, 6);
    Field(6, 60, rt::Use(value_));
    r_.Set(60, Prop::Total, rt::report::TotalSum);
    r_.Set(60, Prop::Tally, 5);
  }
  // Controls are made hidden, so Hide must be cleared here and in Field(), or nothing would be
  // printed.
  void Text(rt::Control band, rt::Control c, const char* text) {
    r_.Create(Kind::String, band, c);
    r_.Set(c, Prop::Text, text);
    r_.Set(c, Prop::Width, 1000);
    r_.Set(c, Prop::Hide, 0);
  }
  void Field(rt::Control band, rt::Control c, rt::Use use) {
    r_.Create(Kind::Field, band, c);
    r_.Bind(c, std::move(use));
    // The last digit gives the place: 41 stands at 1000 and 42 at 2000, so the 1000-wide fields of
    // a band lie side by side.
    r_.Set(c, Prop::Xpos, static_cast<int>(c % 10) * 1000);
    r_.Set(c, Prop::Width, 1000);
    r_.Set(c, Prop::Hide, 0);
  }
  std::vector<std::string> Texts(std::size_t page) {
    std::vector<std::string> out;
    for (const auto& i : r_.Pages().at(page).items)
      if (i.kind == rt::preview::PageItem::Kind::Text) out.push_back(i.text);
    return out;
  }
  // The variables are set before the print, as the bound controls read them at that moment. Band 6
  // lies outside the break, so printing it ends the last group first and then shows the grand
  // total.
  void Run(std::initializer_list<std::pair<const char*, int>> rows) {
    r_.Open();
    for (auto [g, v] : rows) {
      group_ = g;
      value_ = v;
      r_.Print(5);
    }
    r_.Print(6);
    r_.Close();
  }

  ReportObject r_;
  rt::String<10> group_;
  rt::Long value_;
};

TEST_F(EngineTest, GroupFootersShowTheGroupTheyEndAndItsTotals) {
  // The footer of "a" is printed when the row of "b" arrives and the variable already holds "b",
  // yet it must show "a", the sum 1+2 = 3 and the average 1.5. The grand total is 1+2+10 = 13.
  Run({{"a", 1}, {"a", 2}, {"b", 10}});
  ASSERT_EQ(r_.Pages().size(), 2u);
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"Head", "1", "2", "a", "3", "1.5", "Foot"}));
  // The row of "b" does not fit after the footer of "a": a new page, with its header and footer.
  EXPECT_EQ(Texts(1), (std::vector<std::string>{"Head", "10", "b", "10", "10.0", "13", "Foot"}));
  // The header is the first item of the page and the footer the last. Items 1 and 2 are the two
  // detail rows, one band height of 300 apart.
  const auto& first = r_.Pages()[0].items;
  EXPECT_EQ(first.front().y, 200);
  EXPECT_EQ(first[1].y, 1000) << "the first band at the top of the detail area";
  EXPECT_EQ(first[2].y, 1300);
  EXPECT_EQ(first.back().y, 10500);
}

TEST_F(EngineTest, AnEmptyReportIsOnePageAndPageAfterStartsTheNextGroupAnew) {
  r_.Open();
  r_.Close();
  ASSERT_EQ(r_.Pages().size(), 1u);
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"Head", "Foot"}));
  // With an area this tall the rows can't fill a page, so the page turns counted below come from
  // PageAfter alone.
  r_.Set(0, Prop::Height, 8000);
  r_.Set(4, Prop::PageAfter, 1);
  Run({{"a", 1}, {"b", 2}});
  ASSERT_EQ(r_.Pages().size(), 3u) << "a, b, and the grand total after b's group";
  EXPECT_EQ(Texts(2), (std::vector<std::string>{"Head", "3", "Foot"}));
}

TEST_F(EngineTest, APrintedReportGoesThroughThePreviewToThePrinter) {
  rt::preview::RecordingPrintTarget printer;
  // The target is shared by the whole program and the printer is local to this test, so it is
  // taken out again at the end.
  rt::preview::UsePrintTarget(&printer);
  rt::test::UiDriver ui;
  Run({{"a", 1}, {"a", 2}, {"b", 10}});
  // Set on the preview's thread and read on this one, hence atomic. The -1 can't be mistaken for
  // the result 1.
  std::atomic<int> result{-1};
  int t = ui.Start([&] { result = rt::report::PreviewAndPrint(r_, "Custom report"); });
  auto preview = ui.ActiveWindow(t);
  EXPECT_EQ(preview.Title(), "Custom report");
  ASSERT_TRUE(preview.Press(rt::preview::PrintButton));
  // The result and the print jobs are complete once the thread has ended, so they are read after
  // this wait.
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(result, 1);
  auto jobs = printer.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].title, "Custom report");
  EXPECT_EQ(jobs[0].pages.size(), 2u);
  rt::preview::UsePrintTarget(nullptr);
}

}  // namespace
}  // namespace rwtest
