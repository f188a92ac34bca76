/*
 * Gives each driver test an empty folder of its own and helpers for files in it. SetUp starts the
 * runtime first, then clears what an earlier run left in the folder named after the suite and
 * test. ReadAll and WriteAll work in binary, so line breaks reach the tests unchanged.
 */
#pragma once
// A scratch folder per test, and the runtime started so that the drivers are known.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Runtime.h"
#include "tests/support/TempDir.h"

namespace drivertest {

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = rt::test::UniqueTempPath("orvdrivers-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error-code overload reports a failed removal without throwing out of TearDown.
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }

  std::filesystem::path dir_;
};

}  // namespace drivertest
