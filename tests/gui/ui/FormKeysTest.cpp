// Alt and a control's letter on a form with tab pages, pressed as real keys (SendInput) into the
// form on its own thread: the controls of the page shown take their letters as in any dialog,
// those of the pages not shown never do, and a tab's letter shows its page.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/core/Text.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"
#include "platform/ui/win32/Native.h"
#include "tests/support/win32/RealWindows.h"
#include "tests/support/win32/NativeDriver.h"

namespace {

using rt::Control;
using rt::test::NativeDriver;

enum : Control {
  Pages = 1,
  FirstTab,
  UseCheck,
  NamePrompt,
  NameEntry,
  GoButton,
  UseAllButton,  // the same letter as UseCheck, on the same page
  SecondTab,
  KeepCheck,
  OtherCheck,  // the same letter as UseCheck, on the other page
  CityPrompt,
  CityEntry,
  CloseButton
};

std::atomic<int> goPressed{0};
std::atomic<int> useAllPressed{0};

void PagedForm() {
  auto w = rt::Window::Open(
      rt::window("Paged", {0, 0, 220, 130})
          .add(rt::sheet(Pages, {4, 4, 212, 100})
                   .add(rt::tab(FirstTab, "&First")
                            .add(rt::check(UseCheck, "&Use it", {12, 24, 80, 10}))
                            .add(rt::prompt(NamePrompt, "&Name:", {12, 42, 40, 10}))
                            .add(rt::entry(NameEntry, "@s20", {56, 42, 100, 10}))
                            .add(rt::button(GoButton, "&Go", {12, 60, 45, 14}))
                            .add(rt::button(UseAllButton, "&Use all", {62, 60, 45, 14})))
                   .add(rt::tab(SecondTab, "&Second")
                            .add(rt::check(KeepCheck, "&Keep", {12, 24, 80, 10}))
                            .add(rt::check(OtherCheck, "&Use other", {12, 38, 80, 10}))
                            .add(rt::prompt(CityPrompt, "&City:", {12, 56, 40, 10}))
                            .add(rt::entry(CityEntry, "@s20", {56, 56, 100, 10}))))
          .add(rt::button(CloseButton, "Close", {170, 110, 45, 14})));
  while (w->Accept()) {
    if (w->Event() == rt::EventAccepted && w->Field() == GoButton) ++goPressed;
    if (w->Event() == rt::EventAccepted && w->Field() == UseAllButton) ++useAllPressed;
    if ((w->Event() == rt::EventAccepted && w->Field() == CloseButton) || w->Event() == rt::EventCloseWindow ||
        w->Event() == rt::EventCloseDown)
      w->Close();
  }
}

using rt::test::PressKeys;

// Real key presses, in a process of their own (the gui_ui_form_keys test; see the comment of
// DISABLED_MdiKeys in MdiTest.cpp for why such tests stay out of the program's run).
TEST(DISABLED_FormKeys, AltAndALetterTakesTheControlOfThePageShown) {
  NativeDriver ui;
  goPressed = 0;
  useAllPressed = 0;
  int t = ui.Start(PagedForm);
  auto form = ui.ActiveWindow(t);
  ASSERT_TRUE(form);
  SetForegroundWindow(form.Handle());
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return GetForegroundWindow() == form.Handle(); }));
  ASSERT_TRUE(form.Focus(NameEntry));

  struct Step {
    const char* name;
    WORD letter;
    int page;        // the page shown afterwards
    Control focus;   // the control with the focus afterwards
    bool use, keep, other;  // the check boxes afterwards
    int go;          // presses of Go so far
  };
  const Step steps[] = {
      // From the name entry: Use all comes after it, Use it before.
      {"two controls of the page share a letter: the first after the focus gets it", 'U', 1, UseAllButton, false, false, false, 0},
      {"then round to the first, nothing pressed", 'U', 1, UseCheck, false, false, false, 0},
      {"and to the next", 'U', 1, UseAllButton, false, false, false, 0},
      {"a prompt puts the focus on its entry", 'N', 1, NameEntry, false, false, false, 0},
      {"a button on the page is pressed", 'G', 1, GoButton, false, false, false, 1},
      {"a check box of a hidden page takes nothing", 'K', 1, GoButton, false, false, false, 1},
      {"a prompt of a hidden page takes nothing", 'C', 1, GoButton, false, false, false, 1},
      {"a tab's letter shows its page", 'S', 2, 0, false, false, false, 1},
      {"a check box on the page is pressed", 'U', 2, OtherCheck, false, false, true, 1},
      {"the other page's check box now", 'K', 2, KeepCheck, false, true, true, 1},
      {"the other page's prompt now", 'C', 2, CityEntry, false, true, true, 1},
      {"a button of a hidden page takes nothing", 'G', 2, CityEntry, false, true, true, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    PressKeys({VK_MENU, s.letter});
    EXPECT_TRUE(NativeDriver::WaitFor([&] {
      ui.Settle();
      return form.Choice(Pages) == s.page && (s.focus == 0 || form.FocusControl() == s.focus) &&
             form.Get(UseCheck, rt::Prop::Value).IsTrue() == s.use && form.Get(KeepCheck, rt::Prop::Value).IsTrue() == s.keep &&
             form.Get(OtherCheck, rt::Prop::Value).IsTrue() == s.other && goPressed == s.go &&
             useAllPressed == 0;
    })) << "page " << form.Choice(Pages) << ", focus " << form.FocusControl() << ", go " << goPressed;
    // The native check boxes show the same.
    EXPECT_EQ(SendMessageW(form.ControlWindow(UseCheck), BM_GETCHECK, 0, 0) == BST_CHECKED, s.use);
    EXPECT_EQ(SendMessageW(form.ControlWindow(OtherCheck), BM_GETCHECK, 0, 0) == BST_CHECKED, s.other);
  }
  EXPECT_TRUE(form.Press(CloseButton));
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

// Tab into an entry selects its text, so what the user types replaces it (the edit shows the same);
// Ctrl+Tab and Ctrl+Shift+Tab show the next and previous page and put the focus on its first
// control, so the controls of every page can be reached from the keyboard.
TEST(DISABLED_FormKeys, TabSelectsTheEntryAndCtrlTabStepsThePages) {
  NativeDriver ui;
  int t = ui.Start(PagedForm);
  auto form = ui.ActiveWindow(t);
  ASSERT_TRUE(form);
  SetForegroundWindow(form.Handle());
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return GetForegroundWindow() == form.Handle(); }));
  ASSERT_TRUE(form.Type(NameEntry, "Paris"));
  ASSERT_TRUE(form.Focus(UseCheck));
  PressKeys({VK_TAB});
  ASSERT_TRUE(NativeDriver::WaitFor([&] {
    ui.Settle();
    return form.FocusControl() == NameEntry;
  })) << "focus " << form.FocusControl();
  DWORD from = 0, to = 0;
  ASSERT_TRUE(NativeDriver::WaitFor([&] {
    SendMessageW(form.ControlWindow(NameEntry), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return from == 0 && to == 5;
  })) << "the edit selects " << from << " to " << to;
  PressKeys({'R'});
  PressKeys({'O'});
  EXPECT_TRUE(NativeDriver::WaitFor([&] {
    ui.Settle();
    return form.Text(NameEntry) == "ro";
  })) << form.Text(NameEntry);

  struct Step {
    const char* name;
    std::vector<WORD> keys;
    int page;       // the page shown afterwards
    Control focus;  // the control with the focus afterwards
  };
  const Step steps[] = {
      {"Ctrl+Tab shows the next page, its first control has the focus", {VK_CONTROL, VK_TAB}, 2, KeepCheck},
      {"after the last page comes the first", {VK_CONTROL, VK_TAB}, 1, UseCheck},
      {"Ctrl+Shift+Tab goes back, round to the last", {VK_CONTROL, VK_SHIFT, VK_TAB}, 2, KeepCheck},
      {"and back to the first", {VK_CONTROL, VK_SHIFT, VK_TAB}, 1, UseCheck},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    PressKeys(s.keys);
    EXPECT_TRUE(NativeDriver::WaitFor([&] {
      ui.Settle();
      GUITHREADINFO gui{};
      gui.cbSize = sizeof gui;
      return form.Choice(Pages) == s.page && form.FocusControl() == s.focus &&
             GetGUIThreadInfo(0, &gui) && gui.hwndFocus == form.ControlWindow(s.focus);
    })) << "page " << form.Choice(Pages) << ", focus " << form.FocusControl();
    EXPECT_TRUE(form.NativeVisible(s.focus));
  }
  EXPECT_FALSE(form.Get(UseCheck, rt::Prop::Value).IsTrue());  // nothing was pressed on the way
  EXPECT_TRUE(form.Press(CloseButton));
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

}  // namespace
