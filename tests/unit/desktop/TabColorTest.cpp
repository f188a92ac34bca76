// Tab colours in a window of their own on the headless backend: the window's procedure recolours
// its tabs after every new selection of a sheet, as a window of the system does.
#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <vector>

#include "desktop/TabColorClass.h"
#include "platform/Runtime.h"
#include "platform/ui/Decl.h"
#include "tests/support/UiDriver.h"

namespace {

using rt::test::WindowProbe;

// The numbers start at 1, which leaves 0 free to mean "no grandparent" in the collected rows.
enum : rt::Control {
  Sheet = 1, TabOne, EntryOne, TabTwo, EntryTwo, Wizard, StepOne, StepTwo, StepEntry, CloseButton,
};

constexpr int Grey = 0xA3A3A3;
// Stands for no colour set, and is also what an untouched control reports for its fill and text.
constexpr int Std = rt::ColorNone;

// The fields are in the order in which Init takes them. noWizard set to 1 leaves the pages of
// wizard sheets alone, and inclChild set to 1 colours the controls on the tabs along with them.
struct Settings {
  int selTab, selText, unselTab, unselText, bold, noWizard, inclChild;
};
constexpr Settings SystemSettings{Std, Std, Grey, Std, 0, 1, 0};

// Carries data between the test's thread and the window's: settings go in before the window
// starts, the collected rows come back. Hold the mutex for any access.
struct Shared {
  std::mutex mutex;
  Settings settings = SystemSettings;
  std::vector<TabColorRow> tabs, children;
} shared;

// Runs as the body of the window's thread. It opens an ordinary sheet and a wizard sheet, lets
// Init collect their tabs, then calls Reset after each new selection on a sheet. On a close event
// Kill comes before Close, while the window still exists.
void TabbedWindow() {
  Settings s;
  {
    std::lock_guard lock(shared.mutex);
    s = shared.settings;
  }
  auto w = rt::Window::Open(
      rt::window("Tabs", {0, 0, 300, 200})
          .add(rt::sheet(Sheet, {4, 4, 140, 100})
                   .add(rt::tab(TabOne, "One").add(rt::entry(EntryOne, "@s20", {10, 30, 80, 10})))
                   .add(rt::tab(TabTwo, "Two").add(rt::entry(EntryTwo, "@s20", {10, 30, 80, 10}).font("Arial", 8, rt::FontBold))))
          .add(rt::sheet(Wizard, {150, 4, 140, 100})
                   .wizard()
                   .add(rt::tab(StepOne, "Step 1"))
                   .add(rt::tab(StepTwo, "Step 2").add(rt::entry(StepEntry, "@s20", {160, 30, 80, 10}))))
          .add(rt::button(CloseButton, "Close", {4, 120, 40, 14})));
  TabColorClass tabs;
  tabs.Init(*w, s.selTab, s.selText, s.unselTab, s.unselText, s.bold, s.noWizard, s.inclChild);
  {
    std::lock_guard lock(shared.mutex);
    // The rows are copied out under the lock, because the test reads them while this thread is
    // still running its event loop.
    shared.tabs = tabs.TABQ;
    shared.children = tabs.CHILDQ;
  }
  // No selection event has come yet, so the window as opened needs its colours from this call.
  tabs.Reset();
  while (w->Accept()) {
    const int event = w->Event();
    if (event == rt::EventNewSelection && w->KindOf(w->Field()) == rt::ControlKind::Sheet) tabs.Reset();
    if (event == rt::EventCloseWindow || event == rt::EventCloseDown) {
      tabs.Kill();
      w->Close();
    }
  }
}

class TabColors : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(rt::StartRuntime()); }
  WindowProbe Open(const Settings& s) {
    {
      // The settings must be stored before Start, since the new thread copies them first thing.
      std::lock_guard lock(shared.mutex);
      shared.settings = s;
    }
    return ui_.ActiveWindow(ui_.Start(TabbedWindow));
  }
  // fill, text colour and font style of a control.
  static std::array<int, 3> Look(const WindowProbe& w, rt::Control c) {
    return {static_cast<int>(w.Get(c, rt::Prop::Color, rt::ColorFill).ToInteger()),
            static_cast<int>(w.Get(c, rt::Prop::FontColor).ToInteger()),
            static_cast<int>(w.Get(c, rt::Prop::FontStyle).ToInteger())};
  }
  rt::test::UiDriver ui_;
};

// Compares the control, its parent and its grandparent row by row, so the order of the rows counts
// too.
bool SameRows(const std::vector<TabColorRow>& a, const std::vector<TabColorRow>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].FEQ != b[i].FEQ || a[i].PARENTFEQ != b[i].PARENTFEQ || a[i].GRANDPARENTFEQ != b[i].GRANDPARENTFEQ) return false;
  return true;
}

TEST_F(TabColors, InitCollectsTheTabsAndWithInclChildTheControlsOnThem) {
  WindowProbe first = Open(SystemSettings);
  ASSERT_TRUE(first);
  {
    std::lock_guard lock(shared.mutex);
    // A tab's row holds the tab, its sheet and 0. The wizard's tabs are collected although
    // noWizard is 1 here: that setting acts when colours are set, not when rows are gathered.
    EXPECT_TRUE(SameRows(shared.tabs, {{TabOne, Sheet, 0}, {TabTwo, Sheet, 0}, {StepOne, Wizard, 0}, {StepTwo, Wizard, 0}}));
    EXPECT_TRUE(shared.children.empty());
  }
  // Both windows write to the same shared rows, so the first one is ended before the second opens.
  EXPECT_TRUE(first.Close());
  EXPECT_TRUE(ui_.WaitThreadEnded(first.Thread()));
  ASSERT_TRUE(Open({Std, Std, Grey, Std, 0, 1, 1}));
  std::lock_guard lock(shared.mutex);
  // A control's row goes one level deeper: the control, its tab, then the sheet.
  EXPECT_TRUE(SameRows(shared.children, {{EntryOne, TabOne, Sheet}, {EntryTwo, TabTwo, Sheet}, {StepEntry, StepTwo, Wizard}}));
}

TEST_F(TabColors, WithTheSystemSettingsTheTabsBehindAreGreyAndSwapOnANewSelection) {
  WindowProbe w = Open(SystemSettings);
  ASSERT_TRUE(w);
  // The colours follow the front tab: as opened, One has none and Two is grey, choosing 2 swaps
  // them and choosing 1 swaps them back. The style stays 0 throughout because bold is off.
  struct Step {
    int choose;                     // the tab chosen first (0: as opened)
    std::array<int, 3> one, two;    // fill, text, style of the sheet's tabs
  } steps[] = {
      {0, {Std, Std, 0}, {Grey, Std, 0}},
      {2, {Grey, Std, 0}, {Std, Std, 0}},
      {1, {Std, Std, 0}, {Grey, Std, 0}},
  };
  for (const Step& s : steps) {
    if (s.choose) {
      ASSERT_TRUE(w.Choose(Sheet, s.choose));
    }
    EXPECT_EQ(Look(w, TabOne), s.one) << "after choosing " << s.choose;
    EXPECT_EQ(Look(w, TabTwo), s.two) << "after choosing " << s.choose;
    // Without INCLCHILD the controls on the tabs, and the wizard's pages, keep their colours.
    for (rt::Control c : {EntryOne, StepOne, StepTwo, StepEntry}) EXPECT_EQ(Look(w, c)[0], Std) << c;
    EXPECT_EQ(Look(w, EntryTwo), (std::array<int, 3>{Std, Std, rt::FontBold}));
  }
  EXPECT_EQ(w.Text(TabOne), "One");
}

TEST_F(TabColors, AWizardSheetIsColouredOnlyWhenNoWizardIsOff) {
  // The sixth value, noWizard, is 0 here, so the page behind in the wizard turns grey as an
  // ordinary tab would.
  WindowProbe w = Open({Std, Std, Grey, Std, 0, 0, 0});
  ASSERT_TRUE(w);
  EXPECT_EQ(Look(w, StepOne)[0], Std);
  EXPECT_EQ(Look(w, StepTwo)[0], Grey);
}

TEST_F(TabColors, InclChildColoursTheControlsOnATabButNeverTheirWeight) {
  constexpr int Green = 0x00FF00, Red = 0x0000FF, Dark = 0x404040;
  // The front tab gets a green fill with red text, the one behind a grey fill with dark text, and
  // bold, noWizard and inclChild are all on.
  WindowProbe w = Open({Green, Red, Grey, Dark, 1, 1, 1});
  ASSERT_TRUE(w);
  // A tab that has not been in front yet reports style 0, but one that was bold goes back to
  // FontNormal, as TabOne does after 2 is chosen. EntryOne stays at 0 and EntryTwo at bold in
  // every step, while their colours change with their tab.
  struct Step {
    int choose;
    std::array<int, 3> tabOne, tabTwo, entryOne, entryTwo;
  } steps[] = {
      // The front tab is bold; the entries keep the weights they were declared with.
      {0, {Green, Red, rt::FontBold}, {Grey, Dark, 0}, {Green, Red, 0}, {Grey, Dark, rt::FontBold}},
      {2, {Grey, Dark, rt::FontNormal}, {Green, Red, rt::FontBold}, {Grey, Dark, 0}, {Green, Red, rt::FontBold}},
      {1, {Green, Red, rt::FontBold}, {Grey, Dark, rt::FontNormal}, {Green, Red, 0}, {Grey, Dark, rt::FontBold}},
  };
  for (const Step& s : steps) {
    if (s.choose) {
      ASSERT_TRUE(w.Choose(Sheet, s.choose));
    }
    EXPECT_EQ(Look(w, TabOne), s.tabOne) << "after choosing " << s.choose;
    EXPECT_EQ(Look(w, TabTwo), s.tabTwo) << "after choosing " << s.choose;
    EXPECT_EQ(Look(w, EntryOne), s.entryOne) << "after choosing " << s.choose;
    EXPECT_EQ(Look(w, EntryTwo), s.entryTwo) << "after choosing " << s.choose;
    EXPECT_EQ(Look(w, StepEntry)[0], Std) << "a control on a wizard page is left alone";
  }
  EXPECT_EQ(w.Text(TabTwo), "Two") << "setting the text again to redraw keeps it";
}

TEST(TabColorClass, AWindowWithoutTabsAndAnObjectNotStartedOrReleased) {
  ASSERT_TRUE(rt::StartRuntime());
  rt::test::UiDriver ui;
  std::mutex m;
  // Starts at a value the test does not expect, so the check for 0 passes only if the thread has
  // stored its result.
  std::size_t rows = 99;
  int fill = 0;
  const int t = ui.Start([&] {
    auto w = rt::Window::Open(rt::window("Plain", {0, 0, 100, 60}).add(rt::entry(1, "@s10", {4, 4, 40, 10})));
    TabColorClass never;
    never.Reset();  // before Init: nothing
    never.Kill();
    TabColorClass tabs;
    // All the options are on, yet a window without a sheet gives no rows, and its entry keeps its
    // fill.
    tabs.Init(*w, Std, Std, Grey, Std, 1, 1, 1);
    tabs.Reset();
    tabs.Kill();
    tabs.Reset();  // after Kill the window is not touched
    {
      std::lock_guard lock(m);
      rows = tabs.TABQ.size() + tabs.CHILDQ.size();
      fill = static_cast<int>(w->Get(1, rt::Prop::Color, rt::ColorFill).ToInteger());
    }
    // The window is closed before the loop, so Accept has nothing to wait for and the thread ends
    // by itself.
    w->Close();
    while (w->Accept()) {
    }
  });
  EXPECT_TRUE(ui.WaitThreadEnded(t));
  std::lock_guard lock(m);
  EXPECT_EQ(rows, 0u);
  EXPECT_EQ(fill, Std);
}

}  // namespace
