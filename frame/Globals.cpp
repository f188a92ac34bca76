/*
 * Holds state shared between the program's threads, mostly as atomics that are read without a
 * lock, and works out the activity moment and the file encryption password.
 */
#include "frame/Globals.h"

#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"

std::atomic<bool> LoggedOn{false};
std::atomic<double> LastActivity{0.0};
std::atomic<rt::os::WindowHandle> LastForegroundWindow{0};
std::atomic<rt::os::WindowHandle> FrameWindowHandle{0};
std::atomic<rt::os::WindowHandle> DesktopWindowHandle{0};
std::atomic<int> InactivityLogoffControl{0};
std::atomic<int> AccountListThread{0};
std::atomic<int> AccountListSendControl{0};
std::atomic<int> AccountListUrlControl{0};
Shared<rt::String<128>> FileEncryptionPassword;

double ActivityMoment() {
  const rt::LocalTime now = rt::CurrentClock().Now();
  // Whole days plus the time of day as a fraction: a day has 8640000 hundredths of a second, so
  // 2160000 of them add 0.25.
  return now.date + now.time / 8640000.0;
}

void RecordActivity() { LastActivity.store(ActivityMoment()); }

std::string NewFileEncryptionStamp() {
  static constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string stamp;
  for (int i = 0; i < 32; ++i) {
    stamp += Alphabet[static_cast<std::size_t>(rt::Random(0, static_cast<int>(Alphabet.size()) - 1))];
  }
  return stamp;
}

// EncPassword goes before Password; with both blank the result is random and differs from call to
// call.
std::string FileEncryptionPasswordOf(const MasterRecord& master) {
  if (!rt::IsBlank(master.EncPassword.Raw())) return std::string(master.EncPassword.Clip());
  if (!rt::IsBlank(master.Password.Raw())) return std::string(master.Password.Clip());
  return NewFileEncryptionStamp();
}
