// The About window on the headless backend, its window standing in the fake desktop as a fake
// window of the program: its shape, the mouse-button procedure it puts in front of the window's
// own, dragging, and its three buttons.
#include <algorithm>

#include "tests/unit/utilities/WizardsFixture.h"
#include "utilities/About.h"

namespace {

using namespace about;
using rt::test::WindowProbe;
using Message = rt::os::FakeDesktop::Message;

// Moves picks out posts by SysCommand alone; MoveByCaption is compared in full only where a test
// checks the whole message.
constexpr unsigned SysCommand = 0x112;
constexpr std::uintptr_t MoveByCaption = 0xF012;

class AboutTest : public wizardtest::WizardsTest {
 protected:
  // Each call starts About on a thread of its own and returns that thread's active window, so
  // calling it twice gives two independent windows. The probe can be empty, so callers check it
  // before use.
  WindowProbe Open() {
    int t = ui_->Start(&About);
    return ui_->ActiveWindow(t);
  }
  // A mouse message as the system delivers it: on the window's own thread, through its
  // procedures.
  void Deliver(const WindowProbe& w, unsigned message) {
    const rt::os::WindowHandle handle = link_.FakeOf(w.Raw());
    // A failed assertion here leaves Deliver, not the test that called it.
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(rt::test::RunOnWindowThread(w.Thread(), const_cast<rt::Window*>(w.Raw()), [this] { ui_->Settle(); },
                                            [&](rt::Window&) {
                                              // A mouse message packs x in the low word and y in
                                              // the high word, so 0x00100010 is the point (16,
                                              // 16).
                                              desktop_.Deliver(handle, message, 0, 0x00100010);
                                              return true;
                                            }));
    ui_->Settle();
  }
  // Reads the posts logged so far without clearing them, so counts add up over a test: one press
  // gives 1, a second press on the same window gives 2.
  std::vector<Message> Moves(rt::os::WindowHandle handle) const {
    std::vector<Message> out;
    for (const Message& m : desktop_.Posted())
      if (m.window == handle && m.message == SysCommand) out.push_back(m);
    return out;
  }
};

TEST_F(AboutTest, ShowsOnlyOnceItIsCutToAnEllipseFilledByThePicture) {
  WindowProbe w = Open();
  ASSERT_TRUE(w);
  const rt::Window& raw = *w.Raw();
  // The window is declared hidden, so being visible here means the opening code has shown it. This
  // checks the end state, not the moment of showing.
  EXPECT_TRUE(w.Visible(0));
  EXPECT_EQ(raw.Declaration().windowKind, rt::WindowKind::NoFrame);
  EXPECT_TRUE(raw.Declaration().hidden);  // so the rectangle is never seen
  ASSERT_TRUE(raw.HasRegion());
  // The rectangles and the region are compared in pixels, so the switch must come before they are
  // read; it is set back afterwards.
  const_cast<rt::Window&>(raw).Set(0, rt::Prop::Pixels, 1);
  const rt::Rect window = raw.GetRect(0), picture = raw.GetRect(Picture), region = raw.Region();
  EXPECT_EQ(picture.x, 0);
  EXPECT_EQ(picture.y, 0);
  EXPECT_EQ(picture.width, window.width);
  EXPECT_EQ(picture.height, window.height);
  // The region starts at 1 but ends at the window's edge: in a window 300 wide it would run from 1
  // with a width of 299.
  EXPECT_EQ(region.x, 1);
  EXPECT_EQ(region.y, 1);
  EXPECT_EQ(region.x + region.width, window.width);
  EXPECT_EQ(region.y + region.height, window.height);
  const_cast<rt::Window&>(raw).Set(0, rt::Prop::Pixels, 0);
  EXPECT_EQ(w.Title(), "About Qel Orvalis");
  // rfind from position 0 succeeds only for a prefix, which leaves the rest of the version open.
  EXPECT_EQ(w.Text(VersionLine).rfind("Orvalis version 1.", 0), 0u) << w.Text(VersionLine);
  EXPECT_EQ(w.Get(WebSiteButton, rt::Prop::Tip).ToText(), "Click here to visit\r\nour web site.");
  EXPECT_EQ(w.Get(CloseButton, rt::Prop::Tip).ToText(), "Click here to close\r\nthis window.");
  EXPECT_EQ(w.Get(HelpButton, rt::Prop::Tip).ToText(), "Click here for\r\nmore help.");
}

TEST_F(AboutTest, ALeftPressOnThePictureMovesTheWindowAndNothingElseDoes) {
  WindowProbe w = Open();
  ASSERT_TRUE(w);
  const rt::os::WindowHandle handle = link_.FakeOf(w.Raw());
  ASSERT_NE(handle, 0u);
  // These go first because the log is cumulative: after a left press it could no longer be empty.
  for (unsigned message : {rt::os::msg::LButtonUp, rt::os::msg::RButtonDown, rt::os::msg::RButtonUp}) Deliver(w, message);
  EXPECT_TRUE(Moves(handle).empty());
  Deliver(w, rt::os::msg::LButtonDown);
  EXPECT_EQ(Moves(handle), std::vector<Message>({{handle, SysCommand, MoveByCaption, 0}}));
  // Every message went on to the window's own procedure as well.
  std::vector<unsigned> received;
  // Looks for presence only, not for order or count.
  for (const Message& m : desktop_.Received(handle)) received.push_back(m.message);
  for (unsigned message : {rt::os::msg::LButtonUp, rt::os::msg::RButtonDown, rt::os::msg::RButtonUp, rt::os::msg::LButtonDown})
    EXPECT_NE(std::find(received.begin(), received.end(), message), received.end()) << message;
}

TEST_F(AboutTest, TheButtonsVisitTheWebSiteOpenTheHelpAndClose) {
  WindowProbe w = Open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w.Press(WebSiteButton));
  const auto calls = desktop_.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("ShellOpen ") + WebSiteAddress), calls.end());
  EXPECT_TRUE(w.Exists());
  EXPECT_GT(LastActivity.load(), 0.0);  // pressing About's buttons counts as activity
  ASSERT_TRUE(w.Press(HelpButton));
  EXPECT_FALSE(ui_->Backend().HelpLog().empty());
  EXPECT_TRUE(w.Exists());
  // Close comes last, since it ends the thread the other presses need.
  ASSERT_TRUE(w.Press(CloseButton));
  EXPECT_TRUE(ui_->WaitThreadEnded(w.Thread()));
}

TEST_F(AboutTest, TwoWindowsOnTwoThreadsEachMoveThemselves) {
  WindowProbe first = Open();
  WindowProbe second = Open();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_NE(first.Thread(), second.Thread());
  // Both windows are open before either is pressed, so state shared between them would show up as
  // a missing or misdirected move.
  Deliver(first, rt::os::msg::LButtonDown);
  Deliver(second, rt::os::msg::LButtonDown);
  EXPECT_EQ(Moves(link_.FakeOf(first.Raw())).size(), 1u);
  EXPECT_EQ(Moves(link_.FakeOf(second.Raw())).size(), 1u);
  // The first one closed, the second one still moves.
  ASSERT_TRUE(first.Press(CloseButton));
  // Waiting for the thread to end lets the first window's teardown finish before the second is
  // pressed again.
  ASSERT_TRUE(ui_->WaitThreadEnded(first.Thread()));
  Deliver(second, rt::os::msg::LButtonDown);
  EXPECT_EQ(Moves(link_.FakeOf(second.Raw())).size(), 2u);
}

}  // namespace
