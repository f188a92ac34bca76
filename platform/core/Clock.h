#pragma once
// The clock behind today's date, the time of day and every timer and wait of the runtime.
// Tests replace it with a FakeClock to move time by hand.

#include <atomic>
#include <cstdint>

namespace rt {

struct LocalTime {
  int date = 0;  // day number (see Date.h)
  int time = 0;  // hundredths of a second since midnight, 0..8,639,999
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;        // local date and time of day
  virtual std::int64_t Ticks() const = 0;   // monotonic milliseconds, for timers and waits
};

// The clock in use: the system's unless a test installed another. UseClock(nullptr) goes back to
// the system clock. The installed clock must outlive its use.
Clock& CurrentClock();
void UseClock(Clock* clock);

int Today();       // CurrentClock().Now().date
int ClockTime();   // CurrentClock().Now().time

// A clock that moves only when told to; Advance moves the date across midnight as needed.
class FakeClock : public Clock {
 public:
  FakeClock(int date, int time) { Set(date, time); }
  LocalTime Now() const override;
  std::int64_t Ticks() const override { return ticks_.load(); }
  void Set(int date, int time);
  void Advance(std::int64_t milliseconds);

 private:
  std::atomic<std::int64_t> hundredths_{0};  // since day 0 at midnight
  std::atomic<std::int64_t> ticks_{0};
};

}  // namespace rt
