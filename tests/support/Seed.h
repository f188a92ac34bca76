#pragma once
// The seed of a test's random choices: ORVALIS_TEST_SEED when it is set (to replay a run), a fresh
// one otherwise. Printed either way, so that a failure can be replayed:
//   ORVALIS_TEST_SEED=1234 build/native/bin/unit_store --gtest_filter=Crash.*

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace rt::test {

inline unsigned TestSeed() {
  const char* given = std::getenv("ORVALIS_TEST_SEED");
  const unsigned seed =
      given && *given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
  std::printf("seed %u (ORVALIS_TEST_SEED=%u replays its choices)\n", seed, seed);
  std::fflush(stdout);
  ::testing::Test::RecordProperty("seed", std::to_string(seed));
  return seed;
}

}  // namespace rt::test
