#include "platform/core/Secret.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/HeapWatch.h"
#include "tests/support/HeapWatchOperators.h"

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

// Growing storage goes back to the heap overwritten: a secret typed one character at a time, a
// record gathered piece by piece, a text replaced by a longer one.
TEST(SecretString, StorageLeftBehindWhenTextsGrowIsOverwritten) {
  ORVALIS_NEEDS_HEAP_WATCH();
  const std::string secret = "PwZq7Xk9LmN4vB2c";  // longer than a string's own room
  const std::string longer = secret + secret + secret;
  rt::test::FreedMemoryWatch watch({secret});
  {
    rt::SecretString typed;
    for (char c : secret) typed += c;
    for (int i = 0; i < 8; ++i) typed += typed.view();
  }
  {
    rt::SecretVector<char> bytes;
    for (char c : secret) bytes.push_back(c);
    for (int i = 0; i < 200; ++i) bytes.push_back('x');
  }
  {
    std::string shown;
    rt::AssignText(shown, secret);
    rt::AssignText(shown, longer);
    rt::WipeText(shown);
  }
  watch.Stop();
  EXPECT_EQ(watch.Found(), "");
}

TEST(SecretString, AssigningATextThatFitsKeepsTheStorage) {
  std::string shown(40, 'x');
  const char* storage = shown.data();
  rt::AssignText(shown, "short");
  EXPECT_EQ(shown, "short");
  EXPECT_EQ(shown.data(), storage);
}

// The routines that parts of the program add run on each wipe, each once however often it was
// added.
int wipesA = 0, wipesB = 0;
void WipeA() { ++wipesA; }
void WipeB() { ++wipesB; }

TEST(KeptSecrets, EveryAddedRoutineRunsOncePerWipe) {
  rt::AddSecretWipe(&WipeA);
  rt::AddSecretWipe(&WipeB);
  rt::AddSecretWipe(&WipeA);
  wipesA = wipesB = 0;
  rt::WipeKeptSecrets();
  rt::WipeKeptSecrets();
  EXPECT_EQ(wipesA, 2);
  EXPECT_EQ(wipesB, 2);
}

}  // namespace
