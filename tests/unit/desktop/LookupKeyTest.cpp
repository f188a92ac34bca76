// The lookup key in a window of its own on the headless backend: what the "..." button's handler
// finds in the entry's field when the key pressed it.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "desktop/LookupKeyClass.h"
#include "platform/core/Date.h"
#include "platform/core/Picture.h"
#include "platform/Runtime.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Keys.h"
#include "tests/support/UiDriver.h"

namespace {

using rt::test::WindowProbe;

enum : rt::Control { NamePrompt = 1, NameEntry, NameLookup, DatePrompt, DateEntry, DateLookup, CloseButton };

std::mutex mutex;
std::vector<std::string> seen;   // what each lookup button's handler found: "name Bank", "date 2/29/2028"
std::string name;
int date = 0;

void LookupWindow() {
  auto w = rt::Window::Open(
      rt::window("Lookups", {0, 0, 200, 60})
          .add(rt::prompt(NamePrompt, "&Name:", {4, 4, 40, 10}))
          .add(rt::entry(NameEntry, "@s20", {50, 4, 80, 10}).use(rt::Use(name, "Name")))
          .add(rt::button(NameLookup, "...", {132, 4, 12, 10}))
          .add(rt::prompt(DatePrompt, "&Date:", {4, 18, 40, 10}))
          .add(rt::entry(DateEntry, "@d17", {50, 18, 50, 10}).use(rt::Use(date, "Date")))
          .add(rt::button(DateLookup, "...", {132, 18, 12, 10}))
          .add(rt::button(CloseButton, "Close", {4, 40, 40, 14})));
  LookupKeyClass lookups;
  lookups.Init(*w, rt::F5Key, 0);
  while (w->Accept()) {
    const int event = w->Event();
    if (event == rt::EventAccepted && (w->Field() == NameLookup || w->Field() == DateLookup)) {
      std::lock_guard lock(mutex);
      seen.push_back(w->Field() == NameLookup ? "name " + name : "date " + rt::Format(rt::Value(date), "@d17"));
    }
    if ((event == rt::EventAccepted && w->Field() == CloseButton) || event == rt::EventCloseWindow ||
        event == rt::EventCloseDown) {
      lookups.Kill();
      w->Close();
    }
    if (rt::IsFieldEvent(event)) lookups.OnEvent(*w);
  }
}

class LookupKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    name = "Bank";
    date = rt::DayNumber(2026, 12, 17);
    std::lock_guard lock(mutex);
    seen.clear();
  }
  std::vector<std::string> Seen() {
    ui_.Settle();
    std::lock_guard lock(mutex);
    return seen;
  }
  rt::test::UiDriver ui_;
};

// The key does what a click on the button does: the entry the user was typing in gives up its
// text first, so the lookup starts from what the entry shows (a calendar opened on a date just
// typed opens on that date, and its Cancel gives that date back).
TEST_F(LookupKeys, TheButtonFindsWhatWasTypedInTheEntry) {
  struct Case {
    rt::Control entry;
    const char* typed;
    const char* expected;
  } cases[] = {
      {NameEntry, "Business", "name Business"},
      {DateEntry, "2/29/2028", "date 2/29/2028"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    {
      std::lock_guard lock(mutex);
      seen.clear();
    }
    name = "";   // the entries start empty: the typed text is all they show
    date = 0;
    WindowProbe w = ui_.ActiveWindow(ui_.Start(LookupWindow));
    ASSERT_TRUE(w.Focus(c.entry));
    if (c.entry == DateEntry) {
      // The headless entry takes only the digits of a date typed key by key; the text as the
      // user's typing leaves it on the screen.
      rt::test::RunOnWindowThread(w.Thread(), const_cast<rt::Window*>(w.Raw()), [&] { ui_.Settle(); },
                                  [&](rt::Window& x) {
                                    x.SetText(c.entry, c.typed);
                                    return true;
                                  });
    } else {
      ASSERT_TRUE(w.TypeKeys(c.entry, c.typed));
    }
    EXPECT_EQ(w.Text(c.entry), c.typed);
    EXPECT_EQ(w.FocusControl(), c.entry) << "still typing there";
    w.Key(rt::F5Key);
    EXPECT_EQ(Seen(), (std::vector<std::string>{c.expected}));
    EXPECT_EQ(w.FocusControl(), c.entry);
    w.Press(CloseButton);
  }
}

TEST_F(LookupKeys, TheKeyOnTheButtonItselfPressesItWithTheEntryAsItWas) {
  WindowProbe w = ui_.ActiveWindow(ui_.Start(LookupWindow));
  ASSERT_TRUE(w.Type(NameEntry, "Personal"));
  ASSERT_TRUE(w.Focus(NameLookup));
  w.Key(rt::F5Key);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"name Personal"}));
  w.Press(CloseButton);
}

}  // namespace
