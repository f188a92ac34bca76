// Rows dragged from one list and dropped on another, and the scroll thumb of a list shown a page
// at a time.
#include <gtest/gtest.h>

#include "Helpers.h"
#include "platform/ui/ListSource.h"
#include "tests/support/UiDriver.h"

namespace {

using rt::Control;
using rt::Prop;
using rt::test::UiDriver;
using uitest::EventLog;
using uitest::RunWindow;

enum : Control { Left = 1, Right, Loose, Paged, Plain, Hideable };

rt::WindowDecl Lists() {
  const std::vector<rt::ListColumn> column{rt::ListColumn(40, "", "@s10")};
  return rt::window("Lists", {0, 0, 200, 160})
      .add(rt::list(Left, {4, 4, 60, 60}).columns(column).dragId("Fields").dropId("Columns"))
      .add(rt::list(Right, {70, 4, 60, 60}).columns(column).dragId("Columns").dropId("Fields"))
      .add(rt::list(Loose, {136, 4, 60, 60}).columns(column))
      .add(rt::list(Paged, {4, 70, 60, 60}).columns(column).immediate().vscroll())
      .add(rt::list(Plain, {70, 70, 60, 60}).columns(column).vscroll())
      .add(rt::list(Hideable, {136, 70, 60, 60}).columns(column).dropId("Fields"));
}

struct ListsRun {
  rt::TextRows left{"a|b|c"}, right{"x|y"}, loose{"l"}, paged{"p|q|r"}, plain{"s|t"}, hideable{"h"};
  EventLog log;
  int thread = 0;
  UiDriver& ui;

  explicit ListsRun(UiDriver& driver) : ui(driver) {
    thread = ui.Start([this] {
      RunWindow(Lists(), &log, [this](rt::Window& w) {
        if (w.Event() != rt::EventOpenWindow) return;
        w.SetSource(Left, &left);
        w.SetSource(Right, &right);
        w.SetSource(Loose, &loose);
        w.SetSource(Paged, &paged);
        w.SetSource(Plain, &plain);
        w.SetSource(Hideable, &hideable);
      });
    });
  }
  ~ListsRun() {
    rt::Post(rt::EventCloseDown, 0, thread);
    EXPECT_TRUE(ui.WaitThreadEnded(thread));
  }
};

TEST(ListDrag, ADropReachesTheTargetWithItsSourceAndTheRowUnderTheMouse) {
  UiDriver ui;
  ListsRun r(ui);
  auto w = ui.ActiveWindow(r.thread);
  r.log.Clear();
  ASSERT_TRUE(w.Drag(Left, 2, Right, 2));
  // The press that began the drag chose the row in the list it came from; then the drop.
  EXPECT_EQ(w.Choice(Left), 2);
  EXPECT_EQ(w.FocusControl(), Left);
  std::vector<std::pair<int, Control>> seen;
  for (auto [event, c] : r.log.All())
    if (event == rt::EventNewSelection || event == rt::EventDrop) seen.emplace_back(event, c);
  EXPECT_EQ(seen, (std::vector<std::pair<int, Control>>{{rt::EventNewSelection, Left}, {rt::EventDrop, Right}}));
  EXPECT_EQ(w.Get(Right, Prop::DropFrom).ToInteger(), Left);
  EXPECT_EQ(w.Get(Right, Prop::DropRow).ToInteger(), 2);
  EXPECT_EQ(w.Choice(Right), 1) << "the drop chooses nothing in the target";

  // The other way, below the last row: no row under the mouse.
  ASSERT_TRUE(w.Drag(Right, 1, Left, 9));
  EXPECT_EQ(w.Get(Left, Prop::DropFrom).ToInteger(), Right);
  EXPECT_EQ(w.Get(Left, Prop::DropRow).ToInteger(), 0);
  EXPECT_EQ(r.log.Count(rt::EventDrop, Left), 1);
}

TEST(ListDrag, ADropThatTheTargetDoesNotTakeGivesNothing) {
  UiDriver ui;
  ListsRun r(ui);
  auto w = ui.ActiveWindow(r.thread);
  EXPECT_TRUE(w.Raw()->TakesDrop(Left, Hideable));
  // Hidden while the drag ran: nothing can be dropped on it.
  ASSERT_TRUE(rt::test::RunOnWindowThread(r.thread, const_cast<rt::Window*>(w.Raw()), [&] { ui.Settle(); },
                                          [](rt::Window& x) {
                                            x.Hide(Hideable);
                                            return true;
                                          }));
  r.log.Clear();
  struct Case {
    Control from;
    int row;
    Control to;
    const char* why;
  } cases[] = {
      {Left, 2, Left, "onto itself"},
      {Left, 2, Loose, "the target takes no rows"},
      {Loose, 1, Right, "the source gives no rows"},
      {Right, 2, Right, "onto itself the other way"},
      {Left, 0, Right, "no row"},
      {Left, 4, Right, "past the last row"},
      {Left, 2, Hideable, "a hidden target"},
      {Left, 2, 99, "no such control"},
  };
  for (const Case& c : cases) EXPECT_FALSE(w.Drag(c.from, c.row, c.to, 1)) << c.why;
  EXPECT_TRUE(r.log.Of(rt::EventDrop).empty());
  EXPECT_TRUE(r.log.Of(rt::EventNewSelection).empty()) << "a drag that cannot happen chooses nothing";
}

TEST(ListThumb, TheThumbOfAPageLoadedListGivesOneEventPerNewPlace) {
  UiDriver ui;
  ListsRun r(ui);
  auto w = ui.ActiveWindow(r.thread);
  EXPECT_EQ(w.Get(Paged, Prop::Thumb).ToInteger(), 1);
  r.log.Clear();
  ASSERT_TRUE(w.DragThumb(Paged, 40));
  EXPECT_EQ(w.Get(Paged, Prop::Thumb).ToInteger(), 40);
  EXPECT_EQ(r.log.Count(rt::EventScrollDrag, Paged), 1);
  EXPECT_EQ(w.FocusControl(), Paged) << "working its scroll bar works the list";
  // The place it already has gives no event.
  ASSERT_TRUE(w.DragThumb(Paged, 40));
  EXPECT_EQ(r.log.Count(rt::EventScrollDrag, Paged), 1);
  // Places beyond the ends are the ends.
  ASSERT_TRUE(w.DragThumb(Paged, 0));
  EXPECT_EQ(w.Get(Paged, Prop::Thumb).ToInteger(), 1);
  ASSERT_TRUE(w.DragThumb(Paged, 250));
  EXPECT_EQ(w.Get(Paged, Prop::Thumb).ToInteger(), 100);
  EXPECT_EQ(r.log.Count(rt::EventScrollDrag, Paged), 3);

  // A drag faster than the window takes its events: one event, which reads the last place.
  int seenAt = 0;
  r.log.Clear();
  ASSERT_TRUE(rt::test::RunOnWindowThread(r.thread, const_cast<rt::Window*>(w.Raw()), [&] { ui.Settle(); },
                                          [&](rt::Window& x) {
                                            for (int p : {20, 30, 35}) x.InputThumb(Paged, p);
                                            seenAt = static_cast<int>(x.Get(Paged, Prop::Thumb).ToInteger());
                                            return true;
                                          }));
  EXPECT_EQ(r.log.Count(rt::EventScrollDrag, Paged), 1);
  EXPECT_EQ(seenAt, 35);

  // The program places the thumb (within its range).
  ASSERT_TRUE(rt::test::RunOnWindowThread(r.thread, const_cast<rt::Window*>(w.Raw()), [&] { ui.Settle(); },
                                          [](rt::Window& x) {
                                            x.Set(Paged, Prop::Thumb, 300);
                                            return true;
                                          }));
  EXPECT_EQ(w.Get(Paged, Prop::Thumb).ToInteger(), 100);

  // A list that holds all of its rows has no thumb of the model's: its own scroll bar shows them.
  EXPECT_FALSE(w.DragThumb(Plain, 50));
  EXPECT_FALSE(w.DragThumb(Left, 50));
}

}  // namespace
