// The report wizard library under test in real windows under Wine: a caller of our own
// (ReportCaller) over its ledger of rows, in a folder of its own, driven on a thread of the
// native driver.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/Runtime.h"
#include "platform/core/Date.h"
#include "tools/reportcaller/ReportCaller.h"
#include "tests/support/TempDir.h"
#include "tests/support/win32/NativeDriver.h"

namespace rwtest {

class CallerWindows : public ::testing::Test {
 protected:
  explicit CallerWindows(std::string_view folder) : dir_(folder) {}

  void SetUp() override {
    ASSERT_TRUE(rt::StartRuntime());
    rt::SetKeyDerivationIterations(10);
    caller_ = std::make_unique<caller::ReportCaller>(dir_.Path().string());
    caller_->AddLedgerRows();
  }
  void TearDown() override { ui_.AnswerOpenMessages(); }

  // A window of the thread once it is on the screen.
  rt::test::NativeProbe Shown(int thread, const std::string& title) {
    rt::test::NativeProbe w = ui_.Shown(thread, title);
    EXPECT_TRUE(w) << title;
    return w;
  }

  rt::test::TempDir dir_;
  std::unique_ptr<caller::ReportCaller> caller_;
  std::atomic<int> result_{-1};
  rt::test::NativeDriver ui_{rt::DayNumber(2026, 3, 14)};
};

}  // namespace rwtest
