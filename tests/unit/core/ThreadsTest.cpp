/*
 * Checks that per-thread data and error codes stay with the thread that set them. PerThread files
 * its values under the calling thread's key: the adopted number, or a distinct negative key for a
 * thread without one. Each thread is joined before its results are read.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/core/Errors.h"
#include "platform/core/Threads.h"

namespace {

TEST(PerThread, EachThreadHasItsOwnDataUntilItEnds) {
  rt::PerThread<int> counter;
  rt::AdoptThreadNumber(1);
  counter.Get() = 5;
  int seenOnOther = -1;
  std::thread other([&] {
    rt::AdoptThreadNumber(2);
    seenOnOther = counter.Get();
    counter.Get() = 9;
    // Going back to 0 keeps the data filed under 2: For(2) still reads 9 until
    // DiscardThreadData(2) resets it.
    rt::AdoptThreadNumber(0);
  });
  other.join();
  EXPECT_EQ(seenOnOther, 0);
  EXPECT_EQ(counter.Get(), 5);
  EXPECT_EQ(counter.For(2), 9);
  rt::DiscardThreadData(2);
  EXPECT_EQ(counter.For(2), 0);
  rt::AdoptThreadNumber(0);
}

TEST(PerThread, ThreadsOutsideTheRuntimeGetDistinctKeys) {
  int a = 0, b = 0;
  std::thread([&] { a = rt::ThreadKey(); }).join();
  std::thread([&] { b = rt::ThreadKey(); }).join();
  EXPECT_LT(a, 0);
  EXPECT_LT(b, 0);
  EXPECT_NE(a, b);
}

TEST(Errors, CodesArePerThread) {
  rt::SetError(rt::FileNotFound);
  std::thread([] {
    EXPECT_EQ(rt::ErrorCode(), 0);
    rt::SetDriverError(123, "disk full");
    EXPECT_EQ(rt::ErrorCode(), rt::DriverError);
    EXPECT_EQ(rt::FileErrorText(), "disk full");
  }).join();
  EXPECT_EQ(rt::ErrorCode(), rt::FileNotFound);
  EXPECT_EQ(rt::ErrorText(), "File Not Found");
  rt::ClearError();
}

}  // namespace
