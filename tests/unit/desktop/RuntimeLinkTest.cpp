// The desktop classes on the window runtime itself (headless): handlers on the owner window,
// events posted to its thread, handlers removed after the window has closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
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

// The user iconizes the owner: the icon hides it, and the runtime no longer counts it as
// iconized, neither while it is hidden nor once it is shown again, so that the owner's position
// is stored when it closes (a window counted as iconized never stores it).
TEST(WindowRuntimeLink, AWindowHiddenInTheNotificationAreaAndShownAgainIsNotIconized) {
  rt::os::FakeDesktop fake;
  rt::os::ScopedDesktop scope(fake);
  rt::test::UiDriver ui;
  seen.clear();
  const int t = ui.Start([] {
    TrayOwner owner;
    owner.Run();
  });
  rt::test::WindowProbe w = ui.ActiveWindow(t);
  ASSERT_TRUE(w);
  rt::Window* raw = const_cast<rt::Window*>(w.Raw());
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(raw->NativeHandle())));
  const std::string name = hex;
  auto onThread = [&](std::function<bool(rt::Window&)> f) {
    return rt::test::RunOnWindowThread(t, raw, [&] { ui.Settle(); }, std::move(f));
  };
  auto iconized = [&] {
    ui.Settle();
    return onThread([](rt::Window& x) { return x.Get(0, rt::Prop::Iconize).IsTrue(); });
  };

  // The minimise box, as the backend reports it.
  onThread([](rt::Window& x) {
    x.InputIconize();
    return true;
  });
  EXPECT_EQ(fake.Calls().back(), "ShowWindow " + name + " Hide");
  EXPECT_FALSE(iconized()) << "hidden in the notification area";

  rt::Post(rt::EventRestore, 0, t);
  ui.Settle();
  EXPECT_EQ(fake.Calls().back(), "SetForeground " + name) << "shown again";
  EXPECT_FALSE(iconized()) << "shown again";

  rt::Post(rt::EventCloseWindow, 0, t);
  EXPECT_TRUE(ui.WaitThreadEnded(t));
}

}  // namespace
