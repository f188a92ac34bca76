// The filter text of every comparison, and the joining of two queries. These reach the library's
// own routines, which only the native build links in; the wizard tests reach them through the
// wizard in both builds.
#ifndef _WIN32

#include "querywiz/Conditions.h"
#include "querywiz/Library.h"
#include "querywiz/QueryWindows.h"
#include "querywiz/WindowControls.h"
#include "tests/unit/querywiz/QueryFixture.h"

namespace querytest {
namespace {

using namespace tamsel;

// A case lists values only up to the last one it changes, and the rest keep their defaults. The
// values are matched by position, so moving a member would change the meaning of the cases below
// without a compile error.
struct Row {
  const char* field;
  int op;
  const char* value;
  // With 1 the value is written as a quoted constant, with 2 as a bare number.
  int dataType = 1;
  // For text, 1 keeps the case as typed and 0 puts both sides in capitals. For numbers, 1 brings
  // in ABS.
  int match = 0;
  int cmp = 0;          // the other field's position, for a comparison of two fields
  // With 1 the value goes into the filter without quotes, as something to be evaluated.
  int expression = 0;
  // Belongs to the row it follows: it stands between this row and the next.
  const char* conj = "";
};

std::string FilterOf(std::initializer_list<Row> rows) {
  ConditionQueue q;
  for (const Row& r : rows) {
    QDAT& c = q.Buffer();
    // The same buffer serves each row, so it is cleared first. Otherwise a member not set below
    // could carry over from the row before.
    c = QDAT{};
    c.FIELDNAME = r.field;
    c.OPCODE = static_cast<std::uint8_t>(r.op);
    c.VALUE = r.value;
    c.DATATYPE = static_cast<std::uint8_t>(r.dataType);
    c.MATCHTYPE = static_cast<std::uint8_t>(r.match);
    c.CMPFLDQPOINTER = r.cmp;
    c.EXPRESSION = static_cast<std::uint8_t>(r.expression);
    c.CONJUNCTION = r.conj;
    q.Add();
  }
  return BuildFilterText(q);
}

TEST(FilterText, EveryComparisonCode) {
  struct Case {
    Row row;
    const char* filter;
  };
  // Codes 7 and 9 take the length from the value: "Sm" has two characters, hence
  // SUB(PAS:Name,1,2). For code 11 the value 1 does not appear in the filter, as the field is
  // compared with 0.
  const Case cases[] = {
      {{"PAS:Name", 1, "Smith"}, "UPPER(PAS:Name) = 'SMITH'"},
      {{"PAS:Name", 2, "Smith"}, "UPPER(PAS:Name) <> 'SMITH'"},
      {{"PAS:Name", 3, "m"}, "UPPER(PAS:Name) > 'M'"},
      {{"PAS:Name", 4, "m"}, "UPPER(PAS:Name) < 'M'"},
      {{"PAS:Name", 5, "m"}, "UPPER(PAS:Name) => 'M'"},
      {{"PAS:Name", 6, "m"}, "UPPER(PAS:Name) <= 'M'"},
      {{"PAS:Name", 7, "Sm"}, "UPPER(SUB(PAS:Name,1,2)) = 'SM'"},
      {{"PAS:Name", 8, "mit"}, "INSTRING('MIT',UPPER(PAS:Name),1,1)"},
      {{"PAS:Name", 9, "Sm"}, "UPPER(SUB(PAS:Name,1,2)) <> 'SM'"},
      {{"PAS:Name", 10, "mit"}, "NOT INSTRING('MIT',UPPER(PAS:Name),1,1)"},
      {{"PAS:Watch", 11, "1", 2}, "PAS:Watch <> 0"},
      {{"PAS:Watch", 12, "0", 2}, "PAS:Watch = 0"},
      // Case counts: the value as typed.
      {{"PAS:Name", 7, "Sm", 1, 1}, "SUB(PAS:Name,1,2) = 'Sm'"},
      {{"PAS:Name", 8, "mit", 1, 1}, "INSTRING('mit',PAS:Name,1,1)"},
      // Numbers stand bare; absolute values on both sides only for another field.
      {{"PAS:Wait", 3, "5", 2}, "PAS:Wait > 5"},
      {{"PAS:Wait", 5, "-2", 2, 1}, "ABS(PAS:Wait) => -2"},
      {{"PAS:Wait", 1, "PAS:ExpiryInterval", 2, 1, 4}, "ABS(PAS:Wait) = ABS(PAS:ExpiryInterval)"},
      {{"PAS:Wait", 1, "5 OR 1", 2}, "PAS:Wait = '5 OR 1'"},   // not a number: it cannot add a condition
      // Another field and expressions stand as they are.
      {{"PAS:Name", 1, "PAS:URL", 1, 0, 3}, "UPPER(PAS:Name) = UPPER(PAS:URL)"},
      {{"PAS:Name", 8, "PAS:URL", 1, 1, 3}, "INSTRING(PAS:URL,PAS:Name,1,1)"},
      {{"PAS:Name", 1, "SUB(PAS:URL,1,3)", 1, 1, 0, 1}, "PAS:Name = SUB(PAS:URL,1,3)"},
      {{"PAS:Name", 3, "pas:url", 1, 0, 0, 1}, "UPPER(PAS:Name) > PAS:URL"},
      // Quotes in a constant are doubled, so a value is always one constant.
      {{"PAS:Name", 1, "O'Brien", 1, 1}, "PAS:Name = 'O''Brien'"},
      {{"PAS:Name", 8, "x') OR ('a", 1, 1}, "INSTRING('x'') OR (''a',PAS:Name,1,1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterOf({c.row}), c.filter) << c.row.field << " " << c.row.op;
}

TEST(FilterText, ConditionsJoinInOrderByTheirConjunctions) {
  EXPECT_EQ(FilterOf({{"PAS:Category", 1, "Personal", 1, 0, 0, 0, "AND"}, {"PAS:Watch", 11, "1", 2}}),
            "UPPER(PAS:Category) = 'PERSONAL' AND PAS:Watch <> 0");
  // No brackets are added between conditions. The text is the conditions in queue order, so how OR
  // and AND bind is left to whatever evaluates the filter.
  EXPECT_EQ(FilterOf({{"PAS:Wait", 3, "1", 2, 0, 0, 0, "OR"},
                      {"PAS:Name", 10, "x", 1, 0, 0, 0, "AND"},
                      {"PAS:Watch", 12, "0", 2}}),
            "PAS:Wait > 1 OR NOT INSTRING('X',UPPER(PAS:Name),1,1) AND PAS:Watch = 0");
  EXPECT_EQ(FilterOf({}), "");
}

TEST(CombineQueries, JoinsWhatFitsAndRefusesWhatDoesNot) {
  rt::test::UiDriver ui;
  rt::String<1024> query(std::string(500, 'q'));
  rt::TextRef ref(query);
  // Joining adds nine characters: an opening bracket, the seven of ") AND (" and a closing
  // bracket. 500 + 516 + 9 = 1025 is one too many for the field, while 515 below gives exactly
  // 1024.
  EXPECT_EQ(CombineQueries("d", std::string(516, 'n'), ref, QueryAndJoin, nullptr), 0);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].caption, "Query String Too Small");
  EXPECT_EQ(query.Clip(), std::string(500, 'q'));
  EXPECT_EQ(CombineQueries("d", std::string(515, 'n'), ref, QueryAndJoin, nullptr), 1);
  EXPECT_EQ(query.Clip().size(), 1024u);

  rt::String<1024> q2("PAS:Wait > 5");
  rt::TextRef r2(q2);
  rt::String<30> description("A");
  rt::TextRef d(description);
  EXPECT_EQ(CombineQueries("B", "PAS:Watch <> 0", r2, QueryAndJoin, &d), 1);
  EXPECT_EQ(q2.Clip(), "(PAS:Wait > 5) AND (PAS:Watch <> 0)");
  // The earlier result is bracketed again as a whole, so a later OR cannot regroup the AND inside
  // it.
  EXPECT_EQ(CombineQueries("C", "PAS:Wait < 9", r2, QueryOrJoin, &d), 1);
  EXPECT_EQ(q2.Clip(), "((PAS:Wait > 5) AND (PAS:Watch <> 0)) OR (PAS:Wait < 9)");
  EXPECT_EQ(description.Clip(), "((A) AND (B)) OR (C)");
  // The description now has 20 characters. Adding 20 more and the 8 of the brackets and OR makes
  // 48, which exceeds its 30, so a fixed text replaces it while the query itself is still joined.
  EXPECT_EQ(CombineQueries(std::string(20, 'D'), "PAS:Wait = 1", r2, QueryOrJoin, &d), 1);
  EXPECT_EQ(description.Clip(), "Multiple Queries Active");
}

TEST(CombineQueries, TheDialogClosedAnswersNothing) {
  rt::test::UiDriver ui;
  // Starts at a value the dialog does not give here, so a 0 must have come from it.
  int answer = -1;
  const int t = ui.Start([&] { answer = ShowCombineDialog(); });
  ASSERT_TRUE(ui.ActiveWindow(t).Close());
  ASSERT_TRUE(ui.WaitThreadEnded(t));
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(QueryResponse, QueryCancelled);
  const int t2 = ui.Start([&] { answer = ShowCombineDialog(); });
  // The third button answers 0 just as closing does. Only QueryResponse tells the two apart, so a
  // caller has to look at both.
  ASSERT_TRUE(ui.ActiveWindow(t2).Press(choice::ThirdButton));
  ASSERT_TRUE(ui.WaitThreadEnded(t2));
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(QueryResponse, QueryCompleted);
}

}  // namespace
}  // namespace querytest

#endif
