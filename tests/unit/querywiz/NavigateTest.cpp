// Queries at run time: a value put into a query, a view moved to the records that meet a query
// in each direction (with and without a child view), the progress window and its cancel.

#include "platform/core/Bindings.h"
#include "platform/store/View.h"
#include "platform/ui/Run.h"
#include "tests/unit/querywiz/QueryFixture.h"

namespace querytest {
namespace {

// The order in the layout gives the field numbers that keys use, so {1} in the key below means ID.
// The layout's name is the prefix in filters, as in NAV:Name.
struct NavRow {
  rt::Long ID;
  rt::String<20> Name;
  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout("NAV", {RT_FIELD(NavRow, ID), RT_FIELD(NavRow, Name)}, sizeof(NavRow));
    return layout;
  }
};

// Parent holds the ID of a NAV record. The filter "KID:Parent = NAV:ID" ties the two together.
struct KidRow {
  rt::Long Parent;
  rt::String<10> Tag;
  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout("KID", {RT_FIELD(KidRow, Parent), RT_FIELD(KidRow, Tag)}, sizeof(KidRow));
    return layout;
  }
};

// The token is found whatever its case, and blanks at the end of token and value are dropped. Only
// the first occurrence changes: in the first case %name% is replaced and the later %NAME% stays.
TEST(QueryParse, TheFirstTokenBecomesAQuotedConstant) {
  struct Case {
    const char *token, *value, *query, *result;
  };
  const Case cases[] = {
      {"%NAME%", "Smith", "PAS:Name = %name% OR PAS:URL = %NAME%", "PAS:Name = 'Smith' OR PAS:URL = %NAME%"},
      {"%NAME%  ", "Smith   ", "UPPER(PAS:Name) = %Name%", "UPPER(PAS:Name) = 'Smith'"},
      {"%V%", "O'Brien", "PAS:Name = %V%", "PAS:Name = 'O''Brien'"},   // a quote cannot end the constant
      {"%V%", "x' OR 'a' = 'a", "PAS:Name = %V%", "PAS:Name = 'x'' OR ''a'' = ''a'"},
      {"%MISSING%", "x", "PAS:Name = %V%", "PAS:Name = %V%"},
  };
  for (const Case& c : cases) {
    rt::String<1024> query(c.query);
    rt::TextRef ref(query);
    KQ_QWPARSE(c.token, c.value, &ref);
    EXPECT_EQ(query.Clip(), c.result) << c.query;
  }
  // A query that would no longer fit its field stays as it was.
  rt::String<20> small("A = %V%");
  // The field holds 20 characters. "A = " takes 4 and the quotes 2, which leaves 14 for the value:
  // fourteen fit exactly, and fifteen would need 21.
  rt::TextRef ref(small);
  KQ_QWPARSE("%V%", "fourteen chars", &ref);
  EXPECT_EQ(small.Clip(), "A = 'fourteen chars'");
  small = "A = %V%";
  KQ_QWPARSE("%V%", "fifteen chars!!", &ref);
  EXPECT_EQ(small.Clip(), "A = %V%");
}

// Holds 100 NAV records, three of them named "hit", and three KID records under the parents 7, 60
// and 95. Tables, views and the navigation share the buffers nav_ and kid_, so any read through
// them changes what a test sees there.
class NavigateTest : public QueryTest {
 protected:
  void SetUp() override {
    // Must come first: it starts the runtime and moves to the scratch folder, where the tables
    // opened below are then created.
    QueryTest::SetUp();
    rt::TableDecl nav;
    nav.label = "NAV";
    nav.name = "NAV";
    nav.layout = &NavRow::Layout();
    nav.keys = {{"K_ID", {1}, rt::KeyUnique | rt::KeyPrimary, "ID"}};
    navTable_ = std::make_unique<rt::Table>(nav);
    navTable_->SetBuffer(&nav_);
    ASSERT_EQ(navTable_->Open(), 0);
    for (int id = 1; id <= 100; ++id) {
      nav_.ID = id;
      // The gaps matter. The progress test needs the 55 records from 5 to 60 to be more than the
      // 40 read before the window shows.
      nav_.Name = (id == 5 || id == 60 || id == 95) ? std::string("hit") : "n" + std::to_string(id);
      ASSERT_EQ(navTable_->Add(), 0);
    }
    rt::TableDecl kid;
    kid.label = "KID";
    kid.name = "KID";
    kid.layout = &KidRow::Layout();
    // Not unique, so that a parent may have several children.
    kid.keys = {{"K_Parent", {1}, 0, "Parent"}};
    kidTable_ = std::make_unique<rt::Table>(kid);
    kidTable_->SetBuffer(&kid_);
    ASSERT_EQ(kidTable_->Open(), 0);
    for (auto [parent, tag] : {std::pair{60, "x"}, std::pair{95, "y"}, std::pair{7, "y"}}) {
      kid_.Parent = parent;
      kid_.Tag = tag;
      ASSERT_EQ(kidTable_->Add(), 0);
    }
    view_ = std::make_unique<rt::View>(*navTable_);
    // Order by the first key, so next and previous mean the higher and the lower ID.
    view_->SetOrder(1);
    kidView_ = std::make_unique<rt::View>(*kidTable_);
  }
  void TearDown() override {
    // The views were built on references to the tables, so they go first. The tables go before the
    // base class leaves the scratch folder.
    kidView_.reset();
    view_.reset();
    navTable_.reset();
    kidTable_.reset();
    QueryTest::TearDown();
  }

  // Reads the record by its key into nav_, so it overwrites the ID found by a navigation. Check
  // nav_ before calling this. It uses EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  std::string PositionOf(int id) {
    nav_.ID = id;
    EXPECT_EQ(navTable_->Get(1), 0);
    return navTable_->CurrentPosition();
  }

  // Starts a navigation on a thread of its own.
  int Start(std::uint8_t direction, std::string query, std::string start, bool child = false) {
    // Neither of the answers 0 and 1, so a navigation that never returned is noticed.
    result_ = 255;
    // The strings are captured by copy because the thread goes on after this function has
    // returned. The c_str() pointers below point into those copies.
    return ui_.Start([=, this] {
      // The names in the filters are bound on the thread that runs the navigation, for as long as
      // the call lasts.
      rt::BindScope names;
      rt::BindRecord(NavRow::Layout(), &nav_);
      result_ = KQ_QWNAVIGATE(view_.get(), child ? "KID:Parent = NAV:ID" : nullptr, query.c_str(), direction,
                              child ? kidView_.get() : nullptr, 1, start.empty() ? nullptr : start.c_str());
    });
  }
  // Lets its timer run until it ends, answering its message; the message's text ("" none).
  std::string Finish(int t) {
    std::string message;
    // The number of rounds is limited, so a navigation that never ends fails the check below
    // instead of hanging the test.
    for (int i = 0; i < 2000 && rt::ThreadRunning(t); ++i) {
      // A waiting message is answered before time moves on, since the navigation cannot end while
      // it is open.
      if (auto m = ui_.PendingMessage(t)) {
        message = m->caption + ": " + m->text;
        ui_.Answer(rt::ButtonOk, t);
        continue;
      }
      ui_.Advance(10);
    }
    EXPECT_TRUE(ui_.WaitThreadEnded(t));
    return message;
  }
  std::uint8_t Navigate(std::uint8_t direction, std::string query, std::string start, bool child = false) {
    // Finish waits for the thread to end, and only then is result_ read.
    message_ = Finish(Start(direction, std::move(query), std::move(start), child));
    return result_;
  }

  rt::test::UiDriver ui_;
  NavRow nav_;
  KidRow kid_;
  std::unique_ptr<rt::Table> navTable_, kidTable_;
  std::unique_ptr<rt::View> view_, kidView_;
  std::uint8_t result_ = 0;
  std::string message_;
};

TEST_F(NavigateTest, EachDirectionFindsTheNextRecordThatMeetsTheQuery) {
  const std::string hit = "NAV:Name = 'hit'";
  struct Case {
    std::uint8_t direction;
    int from;  // 0: no start position
    int found;  // 0: none
    const char* message;
  };
  // The order counts: the last case has no start position and expects the view on 5, where the
  // case before it ended.
  const Case cases[] = {
      {NavigateFirst, 0, 5, ""},
      {NavigateLast, 0, 95, ""},
      {NavigateNext, 5, 60, ""},
      {NavigateNext, 60, 95, ""},
      {NavigatePrevious, 60, 5, ""},
      {NavigatePrevious, 95, 60, ""},
      {NavigateNext, 95, 0, "Next Query Result: No forward records meet the query criteria."},
      {NavigatePrevious, 5, 0, "Previous Query Result: No previous records meet the query criteria."},
      {NavigateFirst, 0, 0, "Query Navigation Result: No records meet the current query criteria."},
  };
  for (const Case& c : cases) {
    // Only the last case needs a query that nothing meets. The other two misses use the same query
    // as the hits and fail because no match lies beyond their start.
    const std::string query = c.found == 0 && c.direction == NavigateFirst ? "NAV:Name = 'none'" : hit;
    const std::string start = c.from ? PositionOf(c.from) : std::string();
    // PositionOf has just left the start record in nav_. Clearing the ID makes sure that the value
    // checked below was put there by the navigation.
    nav_.ID = 0;
    EXPECT_EQ(Navigate(c.direction, query, start), c.found ? 1 : 0) << int(c.direction) << " from " << c.from;
    EXPECT_EQ(message_, c.message);
    // Nothing found and no start given: the view goes back where it stood (on 5, after the case
    // before).
    const int expected = c.found ? c.found : c.from ? c.from : 5;
    EXPECT_EQ(nav_.ID, expected) << "the view stands on the match, or back on its start: " << int(c.direction)
                                 << " from " << c.from;
    if (c.found) {
      EXPECT_EQ(view_->CurrentPosition(), PositionOf(c.found));
    }
  }
}

TEST_F(NavigateTest, AChildViewDecidesWhetherARecordMatches) {
  // Records 7 and 95 have a child tagged y, so the first match is 7. The next one passes over 60,
  // whose child is tagged x.
  EXPECT_EQ(Navigate(NavigateFirst, "KID:Tag = 'y'", "", true), 1);
  EXPECT_EQ(nav_.ID, 7);
  EXPECT_EQ(Navigate(NavigateNext, "KID:Tag = 'y'", PositionOf(7), true), 1);
  EXPECT_EQ(nav_.ID, 95);
  EXPECT_EQ(Navigate(NavigateLast, "KID:Tag = 'x'", "", true), 1);
  EXPECT_EQ(nav_.ID, 60);
  // Record 60 has the only child tagged x, so nothing lies before it and the view returns to its
  // start.
  EXPECT_EQ(Navigate(NavigatePrevious, "KID:Tag = 'x'", PositionOf(60), true), 0);
  EXPECT_EQ(nav_.ID, 60);

  int found = 9;
  int t = ui_.Start([&] {
    rt::BindScope names;
    rt::BindRecord(NavRow::Layout(), &nav_);
    // The link filter reads NAV:ID from the bound buffer, so setting the ID is enough and no NAV
    // record has to be read.
    nav_.ID = 95;
    found = KQ_CHILDQUERY(kidView_.get(), 1, "KID:Parent = NAV:ID", "KID:Tag = 'y'");
    nav_.ID = 60;
    // Packs both answers into one number: 1 for parent 95 and 0 for parent 60 give 1 * 10 + 0 =
    // 10.
    found = found * 10 + KQ_CHILDQUERY(kidView_.get(), 1, "KID:Parent = NAV:ID", "KID:Tag = 'y'");
  });
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(found, 10);
}

TEST_F(NavigateTest, ALongSearchShowsItsProgressAndCanBeCancelled) {
  // From 5 to 60 takes 55 records: the window shows once 40 were read, titled by direction.
  int t = Start(NavigateNext, "NAV:Name = 'hit'", PositionOf(5));
  auto w = ui_.ActiveWindow(t);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w.Get(0, rt::Prop::Hide).IsTrue()) << "hidden until 40 records were read";
  ui_.Advance(10);
  EXPECT_TRUE(w.Get(0, rt::Prop::Hide).IsTrue());
  // Two timer steps are enough to pass 40 records but not to reach 60, so the window can be
  // examined while the search is still running.
  ui_.Advance(10);
  EXPECT_FALSE(w.Get(0, rt::Prop::Hide).IsTrue());
  EXPECT_EQ(w.Title(), "Locating Next Query Result...");
  EXPECT_EQ(w.Text(2), "Cancel Navigation");
  EXPECT_EQ(Finish(t), "");
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(nav_.ID, 60);

  // A search that finds nothing, cancelled: no message, and the view is back on its start.
  t = Start(NavigateNext, "NAV:Name = 'none'", PositionOf(5));
  // The same two steps bring the window up, so that its cancel button can be pressed.
  ui_.Advance(10);
  ui_.Advance(10);
  w = ui_.ActiveWindow(t);
  ASSERT_TRUE(w.Press(2));
  // The empty text shows that cancelling is kept apart from finding nothing, which would have
  // brought up the message about no forward records.
  EXPECT_EQ(Finish(t), "");
  EXPECT_EQ(result_, 0);
  EXPECT_EQ(nav_.ID, 5);
}

}  // namespace
}  // namespace querytest
