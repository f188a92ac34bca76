// The wizard stepper in a window of its own on the headless backend: a sheet of five pages with
// Back, Next, OK and Cancel, driven as a user would.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>

#include "desktop/WizardClass.h"
#include "platform/classlib/WindowController.h"
#include "platform/Runtime.h"
#include "platform/core/Text.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Keys.h"
#include "tests/support/UiDriver.h"

namespace {

using rt::test::WindowProbe;

enum : rt::Control {
  Sheet = 1, Page1, Entry1, Page2, Page3, Entry3, HideLastButton, Page4, Page5,
  BackButton, NextButton, OkButton, CancelButton,
};
constexpr rt::Control Pages[] = {Page1, Page2, Page3, Page4, Page5};

struct Settings {
  int skipHidden = 1, okBesideNext = 1, validateOnNext = 0, active = 1;
  std::set<int> hidden;  // pages hidden before the wizard starts
};

struct Shared {
  std::mutex mutex;
  Settings settings;
  int backs = 0, nexts = 0;
} shared;

rt::WindowDecl Layout() {
  return rt::window("Stepper", {0, 0, 240, 140})
      .add(rt::sheet(Sheet, {4, 4, 232, 100})
               .add(rt::tab(Page1, "&First").add(rt::entry(Entry1, "@s20", {10, 20, 80, 10})))
               .add(rt::tab(Page2, "&Second"))
               .add(rt::tab(Page3, "&Third")
                        .add(rt::entry(Entry3, "@s20", {10, 20, 80, 10}))
                        .add(rt::button(HideLastButton, "Hide the last pages", {10, 40, 80, 14})))
               .add(rt::tab(Page4, "F&ourth"))
               .add(rt::tab(Page5, "Fi&fth")))
      .add(rt::button(BackButton, "< &Back", {40, 110, 45, 14}))
      .add(rt::button(NextButton, "&Next >", {90, 110, 45, 14}))
      .add(rt::button(OkButton, "&Finish", {140, 110, 45, 14}))
      .add(rt::button(CancelButton, "Cancel", {190, 110, 45, 14}));
}

// A wizard as the system's wizards derive it: page 3 may be left forward only with its entry
// filled in.
class StepperWizard : public WizardClass {
 public:
  explicit StepperWizard(std::string& third) : third_(third) {}
  void Reset() override { SetButtonStates(); }
  void OnBack() override { std::lock_guard l(shared.mutex); ++shared.backs; }
  void OnNext() override { std::lock_guard l(shared.mutex); ++shared.nexts; }
  int ValidateTab() override { return CURTABNUM == 3 && rt::IsBlank(third_) ? 1 : 0; }

 private:
  std::string& third_;
};

class StepperWindow : public rt::WindowController {
 public:
  StepperWindow() : WindowController(Layout()), wizard_(third_) {}

  int Init() override {
    if (!OpenWindow()) return rt::LevelNotify;
    W().Bind(Entry3, rt::Use(third_, "Third"));
    Settings s;
    {
      std::lock_guard l(shared.mutex);
      s = shared.settings;
    }
    for (int page : s.hidden) W().Hide(Pages[page - 1]);
    wizard_.Init(W(), Sheet, BackButton, NextButton, OkButton, CancelButton, s.skipHidden, s.okBesideNext,
                 s.validateOnNext, s.active);
    return rt::LevelBenign;
  }

  int OnAccepted() override {
    switch (Field()) {
      case BackButton:
      case NextButton:
        wizard_.OnAccepted(Field());
        break;
      case HideLastButton:
        W().Hide(Page4);
        W().Hide(Page5);
        wizard_.Reset();
        break;
      case Entry3:
        wizard_.Reset();
        break;
      case OkButton:
      case CancelButton:
        W().Close();
        break;
      default: break;
    }
    return WindowController::OnAccepted();
  }

 private:
  std::string third_;
  StepperWizard wizard_;
};

void Stepper() {
  StepperWindow w;
  w.Run();
}

class Wizard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    std::lock_guard l(shared.mutex);
    shared.backs = shared.nexts = 0;
  }
  WindowProbe Open(const Settings& s) {
    {
      std::lock_guard l(shared.mutex);
      shared.settings = s;
    }
    return ui_.ActiveWindow(ui_.Start(Stepper));
  }
  // The buttons as the user sees them: "B" Back, "N" Next, "O" OK, each lower case when disabled
  // and marked with "*" when it is the default button; hidden ones are left out.
  static std::string Buttons(const WindowProbe& w) {
    std::string out;
    for (auto [c, letter] : {std::pair{BackButton, 'B'}, {NextButton, 'N'}, {OkButton, 'O'}}) {
      if (!w.Visible(c)) continue;
      out += w.Enabled(c) ? letter : static_cast<char>(letter - 'A' + 'a');
      if (w.Get(c, rt::Prop::Default).IsTrue()) out += '*';
    }
    return out;
  }
  rt::test::UiDriver ui_;
};

TEST_F(Wizard, HiddenPagesAreSkippedBothWays) {
  Settings s;
  s.hidden = {2};
  WindowProbe w = Open(s);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w.Get(Sheet, rt::Prop::Wizard).IsTrue());
  EXPECT_EQ(w.Choice(Sheet), 1);
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Sheet), 3);
  EXPECT_TRUE(w.Visible(Entry3));
  ASSERT_TRUE(w.Press(BackButton));
  EXPECT_EQ(w.Choice(Sheet), 1);
  std::lock_guard l(shared.mutex);
  EXPECT_EQ(shared.nexts, 1);
  EXPECT_EQ(shared.backs, 1);
}

TEST_F(Wizard, WithoutSkippingAHiddenPageIsSteppedOnto) {
  Settings s;
  s.skipHidden = 0;
  s.hidden = {2, 5};
  WindowProbe w = Open(s);
  ASSERT_TRUE(w);
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Sheet), 2);
  // Page 5 still counts as the last page.
  ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Sheet), 4);
  EXPECT_EQ(Buttons(w), "BN*");
}

TEST_F(Wizard, ButtonStatesFollowThePageWithOkBesideNext) {
  Settings s;
  s.hidden = {2};
  WindowProbe w = Open(s);
  ASSERT_TRUE(w);
  // OK has moved to Next's place.
  EXPECT_EQ(w.Get(OkButton, rt::Prop::Xpos).ToInteger(), w.Get(NextButton, rt::Prop::Xpos).ToInteger());
  struct Step {
    rt::Control press;  // 0: as opened
    int page;
    std::string buttons;
  } steps[] = {
      {0, 1, "bN*"},
      {NextButton, 3, "BN*"},
      {NextButton, 4, "BN*"},
      {NextButton, 5, "BO*"},
      {BackButton, 4, "BN*"},
      {BackButton, 3, "BN*"},
      {BackButton, 1, "bN*"},
  };
  for (const Step& step : steps) {
    if (step.press) {
      ASSERT_TRUE(w.Press(step.press)) << step.page;
    }
    EXPECT_EQ(w.Choice(Sheet), step.page);
    EXPECT_EQ(Buttons(w), step.buttons) << "on page " << step.page;
  }
  // Next is hidden on the last page, so the user cannot press it; Back cannot be pressed on the
  // first.
  EXPECT_FALSE(w.Press(BackButton));
}

TEST_F(Wizard, WithOkApartItBecomesTheDefaultOnTheLastPage) {
  Settings s;
  s.okBesideNext = 0;
  s.hidden = {1, 2};
  WindowProbe w = Open(s);
  ASSERT_TRUE(w);
  EXPECT_EQ(w.Choice(Sheet), 3);  // the first page shown is the first one not hidden
  EXPECT_EQ(Buttons(w), "bN*O");
  ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Sheet), 5);
  EXPECT_EQ(Buttons(w), "BnO*");
  EXPECT_NE(w.Get(OkButton, rt::Prop::Xpos).ToInteger(), w.Get(NextButton, rt::Prop::Xpos).ToInteger());
}

TEST_F(Wizard, HidingTheLastPagesMakesTheCurrentPageTheLast) {
  WindowProbe w = Open(Settings{});
  ASSERT_TRUE(w);
  ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_EQ(Buttons(w), "BN*");
  // At once, not only after the next step.
  ASSERT_TRUE(w.Press(HideLastButton));
  EXPECT_EQ(w.Choice(Sheet), 3);
  EXPECT_EQ(Buttons(w), "BO*");
}

TEST_F(Wizard, OnePageShownLeavesOnlyOk) {
  for (int okBesideNext : {1, 0}) {
    Settings s;
    s.okBesideNext = okBesideNext;
    s.hidden = {1, 2, 4, 5};
    WindowProbe w = Open(s);
    ASSERT_TRUE(w);
    EXPECT_EQ(w.Choice(Sheet), 3);
    EXPECT_EQ(Buttons(w), okBesideNext ? "bO*" : "bnO*");
    ASSERT_TRUE(w.Close());
    ASSERT_TRUE(ui_.WaitThreadEnded(w.Thread()));
  }
}

TEST_F(Wizard, AnInactiveWizardIsAnOrdinaryTabSheet) {
  for (int active : {0, 2}) {  // only 1 makes a wizard
    Settings s;
    s.active = active;
    WindowProbe w = Open(s);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w.Get(Sheet, rt::Prop::Wizard).IsTrue());
    EXPECT_EQ(Buttons(w), "O");
    // The user picks pages by their tabs.
    EXPECT_TRUE(w.Choose(Sheet, 4));
    EXPECT_EQ(w.Choice(Sheet), 4);
    ASSERT_TRUE(w.Close());
    ASSERT_TRUE(ui_.WaitThreadEnded(w.Thread()));
  }
}

TEST_F(Wizard, TheUserCannotPickAWizardsPageByItsTab) {
  WindowProbe w = Open(Settings{});
  ASSERT_TRUE(w);
  EXPECT_FALSE(w.Choose(Sheet, 4));
  ASSERT_TRUE(w.Focus(Entry1));
  w.Key(rt::AltKey | rt::KeyOf('O'));  // "F&ourth"
  EXPECT_EQ(w.Choice(Sheet), 1);
}

TEST_F(Wizard, ValidationHoldsNextOnAPageThatIsNotComplete) {
  Settings s;
  s.validateOnNext = 1;
  WindowProbe w = Open(s);
  ASSERT_TRUE(w);
  ASSERT_TRUE(w.Press(NextButton));
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Sheet), 3);
  // The page just shown is not complete: the way forward is closed until it is.
  EXPECT_EQ(Buttons(w), "Bn*");
  EXPECT_FALSE(w.Press(NextButton));
  ASSERT_TRUE(w.Type(Entry3, "filled"));
  EXPECT_EQ(Buttons(w), "BN*");
  ASSERT_TRUE(w.Press(NextButton));
  EXPECT_EQ(w.Choice(Sheet), 4);
  // Emptied again after going back: Next stays where it is even when pressed.
  ASSERT_TRUE(w.Press(BackButton));
  ASSERT_TRUE(w.Type(Entry3, ""));
  rt::Window* raw = const_cast<rt::Window*>(w.Raw());
  raw->Post(rt::EventAccepted, NextButton);  // a posted press reaches a disabled button
  ASSERT_TRUE(ui_.Settle());
  EXPECT_EQ(w.Choice(Sheet), 3);
}

// On the last page the way forward is OK: an incomplete last page closes it, not Next.
TEST_F(Wizard, ValidationHoldsOkOnALastPageThatIsNotComplete) {
  const std::pair<int, std::string> cases[] = {{1, "Bo*"}, {0, "Bno*"}};  // OK beside Next, or apart
  for (const auto& [okBesideNext, buttons] : cases) {
    Settings s;
    s.validateOnNext = 1;
    s.okBesideNext = okBesideNext;
    s.hidden = {4, 5};
    WindowProbe w = Open(s);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w.Press(NextButton));
    ASSERT_TRUE(w.Press(NextButton));
    EXPECT_EQ(w.Choice(Sheet), 3);
    EXPECT_EQ(Buttons(w), buttons) << okBesideNext;
    EXPECT_FALSE(w.Press(OkButton));
    EXPECT_TRUE(w.Exists());
    ASSERT_TRUE(w.Close());
    ASSERT_TRUE(ui_.WaitThreadEnded(w.Thread()));
  }
}

}  // namespace
