/*
 * Fills the lists of top-level and child windows from a fake desktop and checks which windows
 * appear, with what text and in what order. FillWindowQueue lists the top-level windows into
 * Q_WIN, and FillChildWindowQueue then works from the row of Q_WIN that was read last. Further
 * tests cover access to the fields by name, the cut of long texts and the separate lists of each
 * thread.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "desktop/WindowList.h"
#include "platform/os/fake/FakeDesktop.h"

namespace {

using rt::os::FakeDesktop;
using rt::os::WindowHandle;

struct Listed {
  std::string title, className;
  WindowHandle handle;
  friend bool operator==(const Listed&, const Listed&) = default;
};

// Rows are numbered from 1. Get loads a row into the queue's one buffer, where the next Get
// replaces it, so the texts are copied into strings of their own.
template <typename Queue>
std::vector<Listed> ListOf(Queue& q) {
  std::vector<Listed> all;
  for (int i = 1; i <= q.Records(); ++i) {
    q.Get(i);
    all.push_back({std::string(q->TITLE.View()), std::string(q->CLASS.View()), q->HANDLE});
  }
  return all;
}
std::vector<Listed> TopLevelList() { return ListOf(*Q_WIN); }
std::vector<Listed> ChildList() { return ListOf(*Q_CWIN); }

class WindowList : public ::testing::Test {
 protected:
  FakeDesktop fake;
  rt::os::ScopedDesktop scope{fake};
};

TEST_F(WindowList, WindowsAreListedWithTheirCaptionOrTheTextTheyAnswer) {
  const auto notepad = fake.AddWindow({.caption = "Untitled - Notepad", .className = "Notepad"});
  fake.AddWindow({.caption = "", .className = "Hidden"});                          // answers nothing
  fake.AddWindow({.caption = "", .className = "Blank", .text = "   "});            // answers blanks
  fake.AddWindow({.caption = "", .className = "Hung", .hung = true});
  const auto answering = fake.AddWindow({.caption = "", .className = "Edit", .text = "typed text"});
  // A caption made of blanks counts as a caption and is listed, while a window that merely answers
  // with blanks is left out.
  const auto spaced = fake.AddWindow({.caption = "  ", .className = "Spaces"});   // a caption of blanks
  // Our own windows answer with their text; one that does not answer shows its caption.
  const auto edited = fake.AddWindow({.caption = "Initial", .className = "OwnEdit", .own = true, .text = "Edited"});
  const auto busy = fake.AddWindow({.caption = "Busy", .className = "Own", .own = true, .hung = true});
  // With neither an answer nor a caption to fall back on, this window is left out, unlike "Busy"
  // above.
  fake.AddWindow({.caption = "", .className = "OwnBusy", .own = true, .hung = true});
  const auto edit = fake.AddWindow({.caption = "", .className = "Edit", .parent = notepad, .text = "hello"});
  const auto button = fake.AddWindow({.caption = "OK", .className = "Button", .parent = notepad});
  const auto inner = fake.AddWindow({.caption = "inner", .className = "Static", .parent = edit});

  FillWindowQueue();
  EXPECT_EQ(TopLevelList(), (std::vector<Listed>{{"Untitled - Notepad", "Notepad", notepad},
                                                 {"typed text", "Edit", answering},
                                                 {"  ", "Spaces", spaced},
                                                 {"Edited", "OwnEdit", edited},
                                                 {"Busy", "Own", busy}}));
  // Each window that did not answer cost one time-out.
  EXPECT_EQ(fake.SleptMilliseconds(), 3 * WindowTextTimeoutMs);

  // The child list belongs to the current row, so the Notepad row must be loaded first.
  ASSERT_TRUE(Q_WIN->Get(1));
  FillChildWindowQueue();
  // Grandchildren as well, in the system's order.
  EXPECT_EQ(ChildList(), (std::vector<Listed>{{"hello", "Edit", edit}, {"inner", "Static", inner}, {"OK", "Button", button}}));

  ListUntitledWindows = 0;
  FillWindowQueue();
  // The switch outlives this test, so it is set back before the check.
  ListUntitledWindows = 1;
  // Of the five rows above, "typed text" drops out.
  EXPECT_EQ(Q_WIN->Records(), 4);   // the untitled window of another program is no longer asked
}

TEST_F(WindowList, TheRowsLayoutsReachEveryFieldByName) {
  const auto w = fake.AddWindow({.caption = "Calc", .className = "CalcFrame"});
  FillWindowQueue();
  ASSERT_TRUE(Q_WIN->Get(1));
  const rt::RecordLayout& layout = WindowRow::Layout();
  // A field is found by its full name with the prefix, or by the short name as below.
  EXPECT_EQ(layout.Get(&Q_WIN->Buffer(), layout.Find("Q:WIN:TITLE")).ToText(), "Calc");
  EXPECT_EQ(layout.Get(&Q_WIN->Buffer(), layout.Find("HANDLE")).ToInteger(), static_cast<std::int64_t>(w));
  EXPECT_EQ(layout.Get(&Q_WIN->Buffer(), layout.Find("CLASS")).ToText(), "CalcFrame");
  EXPECT_NE(ChildWindowRow::Layout().Find("Q:CWIN:HANDLE"), 0);
}

TEST_F(WindowList, TextsAreCutTo1023BytesOnACharacterBoundary) {
  // 1022 + 2 = 1024 bytes, one too many. A cut at 1023 would split "é", so the title ends at 1022,
  // while the plain class name uses all 1023.
  const std::string title = std::string(1022, 'x') + "é";
  const std::string className(1100, 'c');
  fake.AddWindow({.caption = title, .className = className});
  FillWindowQueue();
  ASSERT_EQ(Q_WIN->Records(), 1);
  ASSERT_TRUE(Q_WIN->Get(1));
  EXPECT_EQ(Q_WIN->Buffer().TITLE.View(), std::string(1022, 'x'));
  EXPECT_EQ(Q_WIN->Buffer().CLASS.View(), std::string(1023, 'c'));
}

TEST_F(WindowList, EachThreadSeesOnlyItsOwnLists) {
  fake.AddWindow({.caption = "First"});
  FillWindowQueue();
  std::vector<Listed> seenOnOther;
  std::thread other([&] {
    fake.AddWindow({.caption = "Second"});
    FillWindowQueue();
    // The list is copied inside the thread, because outside it Q_WIN means the list of the main
    // thread.
    seenOnOther = TopLevelList();
  });
  other.join();
  // The desktop is shared and now has two windows, but this thread's list still holds the one row
  // from its own fill.
  EXPECT_EQ(Q_WIN->Records(), 1);
  EXPECT_EQ(seenOnOther.size(), 2u);
}

}  // namespace
