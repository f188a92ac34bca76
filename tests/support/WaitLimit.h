#pragma once
// How long a test waits for something before it counts as failed: a safety net for a machine whose
// cores are all busy, never a measure of speed. A wait returns as soon as what it waits for holds.

namespace rt::test {

constexpr int WaitLimitMs = 60000;

// What a check that something happens without waiting sets the wait it must not do to: twice the
// limit, so that waiting shows as a failure and no slowness does.
constexpr int NotWaitingSeconds = 2 * WaitLimitMs / 1000;

}  // namespace rt::test
