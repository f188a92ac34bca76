// Names bound per thread in nested scopes, and filters compiled against a view's own records.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Threads.h"
#include "tests/unit/filter/Fixture.h"

namespace filtertest {
namespace {

// The value of a filter text compiled now, on this thread.
std::string ValueOf(const char* text) {
  rt::Filter f;
  // Compiling anew on each call makes the names resolve against what is bound on the calling
  // thread at that moment. A text that does not compile gives the marker "BadFilter", so tests
  // compare one string for both outcomes.
  if (!f.Compile(text)) return "BadFilter";
  return Describe(f.Compute());
}

rt::Value Number(int n) { return rt::Value(n); }

TEST(Bindings, NamesResolveFromTheInnermostScopeOutwardsAndVanishWithTheirScope) {
  Account outerRecord = SampleAccount();
  rt::BindScope outer;
  ASSERT_TRUE(rt::Bind("LOC:Level", [] { return Number(1); }));
  ASSERT_TRUE(rt::BindRecord(AccountLayout(), &outerRecord));
  {
    Account innerRecord = SampleAccount();
    // The outer record keeps the sample's Wait of 5, so 9 or 5 tells which of the two records a
    // name reached.
    innerRecord.Wait = 9;
    rt::BindScope inner;
    ASSERT_TRUE(rt::Bind("loc:level", [] { return Number(2); }));  // the same name, another case
    ASSERT_TRUE(rt::Bind("LOC:Inner", [] { return rt::Value("only here"); }));
    ASSERT_TRUE(rt::BindRecord(AccountLayout(), &innerRecord));
    EXPECT_EQ(ValueOf("LOC:Level"), Describe(2));
    EXPECT_EQ(ValueOf("PAS:Wait"), Describe(9));
    EXPECT_EQ(ValueOf("LOC:Inner"), Describe("only here"));
  }
  // With the inner scope gone, the outer names it covered are visible again, and a name bound only
  // in the inner one no longer compiles.
  EXPECT_EQ(ValueOf("LOC:Level"), Describe(1));
  EXPECT_EQ(ValueOf("PAS:Wait"), Describe(5));
  EXPECT_EQ(ValueOf("LOC:Inner"), "BadFilter");
  EXPECT_EQ(rt::ErrorCode(), rt::BadFilter);
}

TEST(Bindings, AFilterWhoseScopeHasClosedEvaluatesNothing) {
  rt::Filter f;
  rt::Filter constant;
  {
    Account record = SampleAccount();
    rt::BindScope window;
    ASSERT_TRUE(rt::BindRecord(AccountLayout(), &record));
    ASSERT_TRUE(f.Compile("PAS:Wait = 5"));
    ASSERT_TRUE(constant.Compile("1 = 1"));
    EXPECT_TRUE(f.Evaluate());
  }  // the window closes; its record is gone
  // Clears the error first, so that the BadFilter checked below must come from Evaluate.
  rt::ClearError();
  // The compiled filter outlives the record it was bound to. It has to notice that the scope is
  // closed and answer false, not read memory that is no longer there.
  EXPECT_FALSE(f.Evaluate());
  EXPECT_EQ(rt::ErrorCode(), rt::BadFilter);
  EXPECT_EQ(Describe(f.Compute()), Describe(0));
  EXPECT_TRUE(constant.Evaluate());  // a filter that names nothing is not affected
}

TEST(Bindings, FieldsAndVariablesAreReadEachTimeTheFilterIsEvaluated) {
  Account record = SampleAccount();
  int limit = 3;
  rt::BindScope scope;
  // Binds a single field by its number in the layout, which Find looks up, instead of the whole
  // record.
  ASSERT_TRUE(rt::Bind("PAS:Wait", AccountLayout(), &record, AccountLayout().Find("Wait")));
  // Captures limit by reference, so a later change is seen by the filter already compiled. The
  // three evaluations compare 5 > 3, 2 > 3 and 2 > 1.
  ASSERT_TRUE(rt::Bind("LOC:Limit", [&] { return Number(limit); }));
  rt::Filter f("PAS:Wait > LOC:Limit");
  EXPECT_TRUE(f.Evaluate());
  record.Wait = 2;  // the buffer now holds another record
  EXPECT_FALSE(f.Evaluate());
  limit = 1;
  EXPECT_TRUE(f.Evaluate());
}

TEST(Bindings, VariablesGiveNumbersOrTextsAndAFailingGetterEvaluatesNothing) {
  rt::BindScope scope;
  ASSERT_TRUE(rt::Bind("V:Int", [] { return rt::Value(std::int64_t{42}); }));
  ASSERT_TRUE(rt::Bind("V:Real", [] { return rt::Value(0.25); }));
  ASSERT_TRUE(rt::Bind("V:Text", [] { return rt::Value("Filter:Class  "); }));
  ASSERT_TRUE(rt::Bind("V:Fails", []() -> rt::Value { throw std::runtime_error("no value"); }));
  EXPECT_EQ(ValueOf("V:Int"), Describe(42));
  EXPECT_EQ(ValueOf("V:Real < 0.5"), Describe(1));
  // The bound text ends in two blanks and the literal has none; the comparison still holds.
  EXPECT_EQ(ValueOf("UPPER(V:Text) = 'FILTER:CLASS'"), Describe(1));
  // The right side alone would make this true. A getter that throws fails the whole evaluation
  // instead, and the exception does not leave Evaluate.
  rt::Filter f("V:Fails = 1 OR 1");
  // The name is bound, so the filter compiles; the failure shows only when the value is asked for.
  ASSERT_TRUE(f.IsValid());
  EXPECT_FALSE(f.Evaluate());
  EXPECT_EQ(rt::ErrorCode(), rt::BadFilter);
}

TEST(Bindings, AScopeClosedOutOfOrderTakesOnlyItsOwnNames) {
  // Held by pointer so that the older scope can be closed while the newer one is still open, which
  // nested blocks cannot do.
  auto first = std::make_unique<rt::BindScope>();
  ASSERT_TRUE(rt::Bind("LOC:First", [] { return Number(1); }));
  auto second = std::make_unique<rt::BindScope>();
  ASSERT_TRUE(rt::Bind("LOC:Second", [] { return Number(2); }));
  first.reset();
  EXPECT_EQ(ValueOf("LOC:First"), "BadFilter");
  EXPECT_EQ(ValueOf("LOC:Second"), Describe(2));
  second.reset();
  EXPECT_EQ(ValueOf("LOC:Second"), "BadFilter");
}

TEST(Bindings, EachThreadHasItsOwnNamesAndANameBoundOutsideAScopeLastsWithItsThread) {
  rt::BindScope scope;
  ASSERT_TRUE(rt::Bind("LOC:Main", [] { return Number(1); }));
  std::string seenThere, ownThere, afterScopeThere;
  // The thread only collects its results as strings. They are checked after join, when nothing
  // else writes to them.
  std::thread other([&] {
    seenThere = ValueOf("LOC:Main");
    rt::Bind("LOC:Other", [] { return Number(7); });  // no scope open: the thread's own
    {
      rt::BindScope window;
      rt::Bind("LOC:Window", [] { return Number(8); });
    }
    // LOC:Other was bound before the inner scope opened, so closing that scope takes LOC:Window
    // and leaves this one.
    ownThere = ValueOf("LOC:Other");
    afterScopeThere = ValueOf("LOC:Window");
  });
  other.join();
  EXPECT_EQ(seenThere, "BadFilter");
  EXPECT_EQ(ownThere, Describe(7));
  EXPECT_EQ(afterScopeThere, "BadFilter");
  EXPECT_EQ(ValueOf("LOC:Other"), "BadFilter");
  EXPECT_EQ(ValueOf("LOC:Main"), Describe(1));
}

TEST(Bindings, ARuntimeThreadsNamesGoWhenTheRuntimeDiscardsTheThreadsData) {
  constexpr int number = 63;
  rt::Filter left;
  std::thread first([&] {
    rt::AdoptThreadNumber(number);
    rt::Bind("LOC:Thread", [] { return Number(1); });  // outside any window: the thread's own
    // Compiled on the first thread but kept outside it, to be evaluated after that thread and its
    // names are gone.
    left.Compile("LOC:Thread = 1");
  });
  first.join();
  rt::DiscardThreadData(number);  // what the window runtime does when the thread ends
  EXPECT_FALSE(left.Evaluate());
  EXPECT_EQ(rt::ErrorCode(), rt::BadFilter);
  std::string seenByNext;
  std::thread next([&] {
    // Takes the same number as the ended thread, so a name left behind under that number would be
    // found here.
    rt::AdoptThreadNumber(number);
    seenByNext = ValueOf("LOC:Thread");
  });
  next.join();
  // Discards the data once more, so that nothing stays under this number for a later test.
  rt::DiscardThreadData(number);
  EXPECT_EQ(seenByNext, "BadFilter");
}

TEST(Bindings, RebindingANameInTheSameScopeReplacesIt) {
  rt::BindScope scope;
  ASSERT_TRUE(rt::Bind("LOC:X", [] { return Number(1); }));
  ASSERT_TRUE(rt::Bind("LOC:X", [] { return Number(2); }));
  EXPECT_EQ(ValueOf("LOC:X"), Describe(2));
}

TEST(Bindings, OnlyNamesAFilterCanWriteAndRealFieldsAreBound) {
  Account record = SampleAccount();
  rt::BindScope scope;
  // Refused are the empty name, a digit at the start, a blank, a minus, a quote, parentheses and
  // non-ASCII letters, and the operator words in whatever case.
  for (const char* name : {"", "1abc", "a b", "AND", "or", "Not", "PAS-Cat", "\xC3\xA9t\xC3\xA9", "x'", "a(b)"}) {
    SCOPED_TRACE(name);
    rt::ClearError();
    EXPECT_FALSE(rt::Bind(name, [] { return Number(1); }));
    EXPECT_EQ(rt::ErrorCode(), rt::BadFilter);
  }
  // Colons and underscores are allowed, and a name may begin with an operator word as long as it
  // is longer than that: ANDY and NOT:X bind.
  for (const char* name : {"_x", "a1", "MAS:Sound:Click", "KQQW_QR:ClassName", "ANDY", "NOT:X"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(rt::Bind(name, [] { return Number(1); }));
    EXPECT_EQ(ValueOf(name), Describe(1));
  }
  // Field numbers run from 1 to Count(), so 0 and Count() + 1 are the nearest numbers outside on
  // either side. A null record and an empty function are refused too.
  EXPECT_FALSE(rt::Bind("PAS:X", AccountLayout(), &record, 0));
  EXPECT_FALSE(rt::Bind("PAS:X", AccountLayout(), &record, AccountLayout().Count() + 1));
  EXPECT_FALSE(rt::Bind("PAS:X", AccountLayout(), nullptr, 1));
  EXPECT_FALSE(rt::Bind("PAS:X", std::function<rt::Value()>()));
  // None of the refused calls has left the name bound.
  EXPECT_EQ(ValueOf("PAS:X"), "BadFilter");
}

// A view compiles its filter against its table's layout and hands it one record after another.
TEST(ViewFilter, OneCompiledFilterServesEveryRecordByPointer) {
  std::vector<Account> records(10, SampleAccount());
  for (int i = 0; i < 10; ++i) {
    records[static_cast<std::size_t>(i)].Wait = static_cast<std::uint8_t>(i);
    records[static_cast<std::size_t>(i)].Category = i % 2 ? "personal" : "Work";
  }
  rt::Filter f;
  // With the layout passed in, the PAS: fields compile although nothing is bound on the thread.
  // The record itself is given only at evaluation.
  ASSERT_TRUE(f.Compile("PAS:Wait >= 4 AND UPPER(PAS:Category) = 'PERSONAL'", &AccountLayout()));
  std::vector<int> matched;
  for (int i = 0; i < 10; ++i)
    if (f.Evaluate(&records[static_cast<std::size_t>(i)])) matched.push_back(i);
  // Waits 4 to 9 pass the first condition, and of those only the odd ones are "personal", which
  // UPPER makes equal to the literal.
  EXPECT_EQ(matched, (std::vector<int>{5, 7, 9}));
}

TEST(ViewFilter, TheRecordsOwnFieldsComeFirstThenTheThreadsNames) {
  Account buffer = SampleAccount();  // the table's buffer, bound on the thread
  // With 0 in the bound buffer, 0 >= 4 would be false. The true result below therefore shows that
  // the field came from the record handed in, whose Wait is 5.
  buffer.Wait = 0;
  int minimum = 4;
  rt::BindScope scope;
  ASSERT_TRUE(rt::BindRecord(AccountLayout(), &buffer));
  ASSERT_TRUE(rt::Bind("LOC:Minimum", [&] { return rt::Value(minimum); }));
  Account examined = SampleAccount();  // Wait 5
  rt::Filter f("PAS:Wait >= LOC:Minimum", &AccountLayout());
  ASSERT_TRUE(f.IsValid());
  EXPECT_TRUE(f.Evaluate(&examined));
  minimum = 6;
  EXPECT_FALSE(f.Evaluate(&examined));
  // Without a record the layout's fields cannot be read.
  rt::ClearError();
  // PAS:Wait is also bound on the thread, but a filter compiled against a layout does not fall
  // back to that buffer when it is given no record.
  EXPECT_FALSE(f.Evaluate());
  EXPECT_EQ(rt::ErrorCode(), rt::BadFilter);
  // The layout's fields are written with its prefix; a bare field name is not one of them.
  EXPECT_FALSE(rt::Filter("Wait = 5", &AccountLayout()).IsValid());
  EXPECT_FALSE(rt::Filter("CAT:Wait = 5", &AccountLayout()).IsValid());
}

}  // namespace
}  // namespace filtertest
