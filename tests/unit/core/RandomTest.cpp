/*
 * Draws integers from rt::Random and checks the bounds, the coverage of a small range and the
 * scripted answers. A ScriptedRandom takes effect when constructed and ends with its scope; the
 * innermost one answers, with its values clamped to the range asked for. Once used up it still
 * hides the outer script, so the system source answers until it is destroyed. Threads share the
 * script, so a draw elsewhere uses up the next answer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <thread>

#include "platform/core/Random.h"

namespace {

TEST(Random, StaysWithinBothBoundsInEitherOrder) {
  struct Case { int lo, hi; };
  const Case cases[] = {{1, 6}, {6, 1}, {-3, 3}, {5, 5}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {INT_MAX - 1, INT_MAX}};
  for (const auto& c : cases) {
    const int lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
    for (int i = 0; i < 200; ++i) {
      const int r = rt::Random(c.lo, c.hi);
      ASSERT_GE(r, lo) << c.lo << ".." << c.hi;
      ASSERT_LE(r, hi) << c.lo << ".." << c.hi;
    }
  }
}

TEST(Random, ReachesEveryValueIncludingTheBounds) {
  std::set<int> seen;
  // Stops once nine values are seen; an even source misses one in 2000 draws with negligible
  // probability.
  for (int i = 0; i < 2000 && seen.size() < 9; ++i) seen.insert(rt::Random(1, 9));
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(Random, ScriptsAnswerInOrderNestAndGiveWayToTheSystem) {
  {
    rt::ScriptedRandom outer({3, 1, 4});
    EXPECT_EQ(rt::Random(1, 9), 3);
    {
      rt::ScriptedRandom inner({7, 100, -100});
      EXPECT_EQ(rt::Random(1, 9), 7);
      EXPECT_EQ(rt::Random(1, 9), 9);   // moved to the nearer bound
      EXPECT_EQ(rt::Random(9, 1), 1);
      EXPECT_EQ(inner.Remaining(), 0);
      const int drawn = rt::Random(1, 9);  // inner is used up: the system answers
      EXPECT_TRUE(drawn >= 1 && drawn <= 9);
      EXPECT_EQ(outer.Remaining(), 2);
    }
    int onOther = 0;
    std::thread([&] { onOther = rt::Random(1, 9); }).join();  // windows draw on their own threads
    EXPECT_EQ(onOther, 1);
    EXPECT_EQ(rt::Random(1, 9), 4);
  }
  std::set<int> seen;
  for (int i = 0; i < 64; ++i) seen.insert(rt::Random(0, 1000000));
  EXPECT_GT(seen.size(), 50u);  // the system source again, not a script
}

}  // namespace
