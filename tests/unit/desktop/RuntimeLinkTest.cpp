// The desktop classes on the window runtime itself (headless): handlers on the owner window,
// events posted to its thread, handlers removed after the window has closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/TrayIcon.h"
#include "desktop/WindowRuntimeLink.h"
#include "platform/classlib/WindowController.h"
#include "platform/os/fake/FakeDesktop.h"
#include "platform/ui/Run.h"
#include "tests/support/UiDriver.h"

namespace {

constexpr int PingEvent = rt::EventUser + 7;

std::mutex seenMutex;
std::vector<int> seen;

bool Seen(int event) {
  std::lock_guard lock(seenMutex);
  return std::find(seen.begin(), seen.end(), event) != seen.end();
}

class TrayOwner : public rt::WindowController {
 public:
  TrayOwner() : WindowController(rt::window("Owner", {0, 0, 100, 50})) {}
  int Init() override {
    OpenWindow();
    icon_.Init(101, false, false, "0Orvalis.ico", "Orvalis");
    return rt::LevelBenign;
  }
  int Kill() override {
    const int level = WindowController::Kill();   // the window closes first, as the frame's does
    icon_.Kill();
    return level;
  }
  int OnWindowEvent() override {
    {
      std::lock_guard lock(seenMutex);
      seen.push_back(Event());
    }
    if (Event() == rt::EventTimer) CurrentWindowRuntime().Post(PingEvent, 0);
    return WindowController::OnWindowEvent();
  }

 private:
  TrayIconClass icon_;
};

TEST(WindowRuntimeLink, TheIconTakesItsOwnersIconizeEventAndPostsReachTheOwnersThread) {
  rt::os::FakeDesktop fake;
  rt::os::ScopedDesktop scope(fake);
  rt::test::UiDriver ui;
  seen.clear();
  const int t = ui.Start([] {
    TrayOwner owner;
    owner.Run();
  });

  rt::Post(rt::EventIconize, 0, t);
  ui.Settle();
  EXPECT_FALSE(Seen(rt::EventIconize));   // consumed: the window is hidden instead
  const auto calls = fake.Calls();
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) {
    return c.starts_with("ShowWindow ") && c.ends_with(" Hide");
  })) << ::testing::PrintToString(calls);

  rt::Post(rt::EventTimer, 0, t);
  ui.Settle();
  EXPECT_TRUE(Seen(PingEvent));

  rt::Post(rt::EventCloseWindow, 0, t);
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

}  // namespace
