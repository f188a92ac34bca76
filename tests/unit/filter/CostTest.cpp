// A view evaluates its filter once per record: after the first record that costs no allocation.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "tests/unit/filter/Fixture.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of this program (natively the runtime is linked into it). Kept out of
// line, so that the compiler does not see malloc and free meet new and delete.
[[gnu::noinline]] void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace filtertest {
namespace {

TEST(FilterCost, EvaluatingRecordAfterRecordAllocatesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "the runtime DLL allocates through its own operator new, which this count cannot see";
#endif
  std::vector<Account> records(100, SampleAccount());
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].Wait = static_cast<std::uint8_t>(i % 10);
    records[i].Category = i % 2 ? "personal" : "Business";
  }
  rt::Filter f("(UPPER(PAS:Category) = 'PERSONAL' AND NOT INSTRING('Z', SUB(PAS:Description, 1, 5), 1, 1))"
               " OR ABS(PAS:Delta) > 3 OR PAS:Code = 'A12' AND PAS:Wait => 5",
               &AccountLayout());
  ASSERT_TRUE(f.IsValid());
  f.Evaluate(&records[0]);  // working space grows once
  long before = allocations.load();
  int matched = 0;
  for (const Account& r : records) matched += f.Evaluate(&r) ? 1 : 0;
  long during = allocations.load() - before;
  EXPECT_EQ(during, 0);
  EXPECT_EQ(matched, 70);  // the 50 personal ones, and the 20 others with Wait 6 or 8
}

}  // namespace
}  // namespace filtertest
