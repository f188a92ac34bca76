/*
 * Starting twice needs only one stop, and the runtime can start again after it.
 */
#include "platform/Runtime.h"

#include <gtest/gtest.h>

TEST(Runtime, StartsStopsAndStartsAgain) {
  ASSERT_TRUE(rt::StartRuntime());
  EXPECT_TRUE(rt::RuntimeStarted());
  EXPECT_TRUE(rt::StartRuntime());
  rt::StopRuntime();
  EXPECT_FALSE(rt::RuntimeStarted());
  ASSERT_TRUE(rt::StartRuntime());
  rt::StopRuntime();
}
