/*
 * Supplies date, time of day and a millisecond counter from either the system or an installed
 * clock, with Today and ClockTime going through whichever CurrentClock picks.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include <ctime>

#include "platform/core/Date.h"

namespace rt {

namespace {

class SystemClockImpl : public Clock {
 public:
  LocalTime Now() const override {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    // Taken from the same reading as the seconds, so the two belong together. 13:05:30.25 gives
    // ((13 * 60 + 5) * 60 + 30) * 100 + 25 = 4713025.
    const auto cs = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    LocalTime lt;
    lt.date = DayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    lt.time = ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 100 + static_cast<int>(cs);
    return lt;
  }
  std::int64_t Ticks() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

SystemClockImpl systemClock;
std::atomic<Clock*> installed{nullptr};

}  // namespace

Clock& CurrentClock() {
  // Loaded once, so the pointer tested is the pointer returned even if another thread calls
  // UseClock in between.
  Clock* c = installed.load();
  return c ? *c : systemClock;
}

void UseClock(Clock* clock) { installed.store(clock); }

int Today() { return CurrentClock().Now().date; }
int ClockTime() { return CurrentClock().Now().time; }

LocalTime FakeClock::Now() const {
  const std::int64_t h = hundredths_.load();
  return LocalTime{static_cast<int>(h / HundredthsPerDay), static_cast<int>(h % HundredthsPerDay)};
}

void FakeClock::Set(int date, int time) {
  // Widened before multiplying, because a present-day day number times 8,640,000 does not fit an
  // int. The ticks stay as they are, so setting the date does not disturb running waits.
  hundredths_.store(static_cast<std::int64_t>(date) * HundredthsPerDay + time);
}

void FakeClock::Advance(std::int64_t milliseconds) {
  hundredths_.fetch_add(milliseconds / 10);
  ticks_.fetch_add(milliseconds);
}

}  // namespace rt
