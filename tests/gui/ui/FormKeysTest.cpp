// Alt and a control's letter on a form with tab pages, pressed as real keys (SendInput) into the
// form on its own thread: the controls of the page shown take their letters as in any dialog,
// those of the pages not shown never do, and a tab's letter shows its page.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <string>
#include <vector>

#include "platform/core/Text.h"
#include "platform/ui/Run.h"
#include "platform/ui/Window.h"
#include "platform/ui/win32/Native.h"
#include "tests/gui/desktop/GuiSupport.h"
#include "tests/gui/ui/NativeDriver.h"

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

using gui::PressKeys;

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
    }, 3000)) << "page " << form.Choice(Pages) << ", focus " << form.FocusControl() << ", go " << goPressed;
    // The native check boxes show the same.
    EXPECT_EQ(SendMessageW(form.ControlWindow(UseCheck), BM_GETCHECK, 0, 0) == BST_CHECKED, s.use);
    EXPECT_EQ(SendMessageW(form.ControlWindow(OtherCheck), BM_GETCHECK, 0, 0) == BST_CHECKED, s.other);
  }
  EXPECT_TRUE(form.Press(CloseButton));
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

// Text typed as real keys into an entry reaches it whole, whichever letters come before a space.
TEST(DISABLED_FormKeys, TypedTextReachesTheEntryWhole) {
  NativeDriver ui;
  int t = ui.Start(PagedForm);
  auto form = ui.ActiveWindow(t);
  ASSERT_TRUE(form);
  SetForegroundWindow(form.Handle());
  ASSERT_TRUE(NativeDriver::WaitFor([&] { return GetForegroundWindow() == form.Handle(); }));
  for (const std::string typed : {"new desc", "aw b", "ww w", "a z q x"}) {
    ASSERT_TRUE(form.Focus(NameEntry));
    SetWindowTextW(form.ControlWindow(NameEntry), L"");
    for (char c : typed) PressKeys({static_cast<WORD>(c == ' ' ? VK_SPACE : std::toupper(static_cast<unsigned char>(c)))});
    EXPECT_TRUE(NativeDriver::WaitFor([&] { return form.NativeText(NameEntry) == typed; }, 3000))
        << "typed \"" << typed << "\", the entry shows \"" << form.NativeText(NameEntry) << "\"";
  }
  EXPECT_TRUE(form.Press(CloseButton));
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

}  // namespace
