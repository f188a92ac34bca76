#include "platform/core/Secret.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The storage of a secret is read back through its own data pointer while the object lives: a
// wipe must have left zeros where the text was, whatever size of buffer held it.
bool AllZero(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

TEST(SecretString, ClearWipesEveryByteTheTextUsedShortOrLong) {
  for (std::size_t length : {5u, 15u, 16u, 200u}) {
    SCOPED_TRACE(length);
    rt::SecretString secret(std::string(length, 'S'));
    const char* storage = secret.data();
    const std::size_t used = secret.capacity();
    secret.clear();
    EXPECT_EQ(secret.data(), storage);  // cleared in place, so the old storage is still ours to read
    EXPECT_TRUE(AllZero(storage, used));
  }
}

TEST(SecretString, AMoveLeavesNothingBehindInTheSource) {
  rt::SecretString source("hunter2");  // short: held inside the object
  const char* storage = source.data();
  rt::SecretString target(std::move(source));
  EXPECT_EQ(target.view(), "hunter2");
  EXPECT_TRUE(AllZero(storage, 7));

  rt::SecretString assigned("older secret");
  rt::SecretString next("correct horse");
  const char* nextStorage = next.data();
  assigned = std::move(next);
  EXPECT_EQ(assigned.view(), "correct horse");
  EXPECT_TRUE(AllZero(nextStorage, 13));
}

}  // namespace
