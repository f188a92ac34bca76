// The field list: the block a caller hands over, and the field registry that gives each field
// of a class a stable number, so that saved queries survive changes of the caller's list.

#include <algorithm>

#include "accounts/BrowseOVPAS.h"
#include "tests/unit/querywiz/QueryFixture.h"

namespace querytest {
namespace {

using FieldListTest = QueryTest;

// Get moves the queue's one current row, so after the loop fields stands on its last row. Callers
// must call Get again before they read a particular row.
std::vector<std::string> Descriptions(KQQW_FieldsQueue& fields) {
  std::vector<std::string> out;
  for (int i = 1; i <= fields.Records(); ++i) {
    fields.Get(i);
    out.push_back(fields->QWFLDDESC.Clip());
  }
  return out;
}

TEST_F(FieldListTest, TheBlockGivesOneRowPerRecordInBlockOrder) {
  KQQW_FieldsQueue fields;
  std::int32_t err = 0;
  const std::string block = AccountQueryFieldBlock();
  // The call appends rows and reports through err, which is also read on entry: a value left over
  // from an earlier error makes later calls do nothing. That is why err starts at 0 and is checked
  // before the same variable is used again below.
  KQ_ADDFIELDSQUEUEDATA(&fields, &err, block.c_str());
  ASSERT_EQ(err, 0);
  ASSERT_EQ(fields.Records(), 18);
  fields.Get(1);
  EXPECT_EQ(fields->QWFLDDESC.Clip(), "Category");
  EXPECT_EQ(fields->QWFLDNAME.Clip(), "CAT:Category");
  fields.Get(16);
  EXPECT_EQ(fields->QWFLDNAME.Clip(), "PAS:Watch");
  EXPECT_EQ(fields->QWFLDPICTURE.Clip(), "@n3");
  EXPECT_EQ(fields->QWFLDLENGTH, 1);
  EXPECT_EQ(fields->QWFLDDATATYPE, 2);
  EXPECT_EQ(fields->QWFLDCONTROL, 2);
  EXPECT_EQ(fields->QWFLDOPTIONS.Clip(), "&Watch");
  // Both pointers stay 0 after loading. KQ_INITFIELDSQUEUE fills them in, so a list that was only
  // loaded has no ranks or registry numbers yet.
  EXPECT_EQ(fields->QWFLDQPOINTER, 0);
  EXPECT_EQ(fields->QWFLDFIELDPOINTER, 0);
  fields.Get(18);
  EXPECT_EQ(fields->QWFLDLENGTH, 4096);

  // A second block adds to the first; text beyond a field's width is cut.
  BlockField longOne = TextField(std::string(50, 'd'), "X:Long");
  longOne.lookup = "lookup";
  const std::string more = Block({longOne});
  KQ_ADDFIELDSQUEUEDATA(&fields, &err, more.c_str());
  ASSERT_EQ(fields.Records(), 19);
  fields.Get(19);
  // The 50 characters are cut to 40, yet the lookup further along the same record arrives whole,
  // so cutting one field does not shift those after it.
  EXPECT_EQ(fields->QWFLDDESC.Clip(), std::string(40, 'd'));
  EXPECT_EQ(fields->QWFLDLOOKUP.Clip(), "lookup");

  // Bytes between the ninth field mark and the record mark are ignored.
  std::string withTail = Block({TextField("Extra", "X:Extra")});
  // The position size() - 1 is just before the closing record mark, so the tail lands inside the
  // record and the block still ends as it must.
  withTail.insert(withTail.size() - 1, "ignored");
  KQ_ADDFIELDSQUEUEDATA(&fields, &err, withTail.c_str());
  EXPECT_EQ(err, 0);
  ASSERT_EQ(fields.Records(), 20);
  fields.Get(20);
  EXPECT_EQ(fields->QWFLDOPTIONS.Clip(), "");
}

TEST_F(FieldListTest, ABadBlockEmptiesTheListAndSaysWhy) {
  const std::string good = Block({TextField("A", "X:A"), TextField("B", "X:B")});
  std::string tenFields = Block({TextField("C", "X:C")});
  // Unlike the ignored tail in the test above, this extra text ends with a field mark of its own.
  // The record then has ten marks, and that makes it an error.
  tenFields.insert(tenFields.size() - 1, std::string("x") + FieldBlockFieldMark);
  std::string eightFields = Block({TextField("C", "X:C")});
  // The search starts at the byte before the record mark and removes the last field mark, leaving
  // eight.
  eightFields.erase(eightFields.rfind(FieldBlockFieldMark, eightFields.size() - 2), 1);
  struct Case {
    std::string block;
    std::int32_t err;
  };
  // The first three blocks fail on their end, the empty one because it has no last byte at all.
  // The last two end properly and start with two good records, so their error comes from the
  // third.
  const Case cases[] = {
      {good + "C" + FieldBlockFieldMark, FieldBlockBadEnd},  // the last byte is no record mark
      {good.substr(0, good.size() - 1) + " ", FieldBlockBadEnd},
      {"", FieldBlockBadEnd},
      {good + tenFields, FieldBlockBadRecord},
      {good + eightFields, FieldBlockBadRecord},
  };
  // An error sticks to err, so each case needs a fresh queue and a fresh err of 0.
  for (const Case& c : cases) {
    KQQW_FieldsQueue fields;
    std::int32_t err = 0;
    KQ_ADDFIELDSQUEUEDATA(&fields, &err, good.c_str());
    ASSERT_EQ(fields.Records(), 2);
    KQ_ADDFIELDSQUEUEDATA(&fields, &err, c.block.c_str());
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(fields.Records(), 0) << "rows added before the error are gone too";
    EXPECT_TRUE(fields->QWFLDDESC.IsBlank());
    // Once in error, further blocks change nothing.
    KQ_ADDFIELDSQUEUEDATA(&fields, &err, good.c_str());
    // The good block neither resets err nor adds its two rows. A caller can therefore add several
    // blocks in a row and check err once at the end.
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(fields.Records(), 0);
  }
}

TEST_F(FieldListTest, TheRegistryNumbersFieldsOnceAndKeepsTheirNumbers) {
  rt::test::UiDriver ui;
  KQQW_FieldsQueue fields;
  const std::string block = AccountQueryFieldBlock();
  std::int32_t err = 0;
  KQ_ADDFIELDSQUEUEDATA(&fields, &err, block.c_str());
  KQ_INITFIELDSQUEUE(&fields, "Passwords");
  ASSERT_EQ(fields.Records(), 18);
  // In description order, ranked 1 to 18, numbered 1 to 18 in that order on first use.
  std::vector<std::string> sorted = Descriptions(fields);
  // Despite its name, sorted holds the order the call left behind. Only this copy is sorted here,
  // and stably, so descriptions that are equal apart from case keep their places and cannot fail
  // the comparison.
  std::vector<std::string> expected = sorted;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const std::string& a, const std::string& b) { return rt::CompareNoCase(a, b) < 0; });
  EXPECT_EQ(sorted, expected);
  for (int i = 1; i <= 18; ++i) {
    fields.Get(i);
    EXPECT_EQ(fields->QWFLDQPOINTER, i);
    EXPECT_EQ(fields->QWFLDFIELDPOINTER, i);
  }
  const std::vector<FieldRow> registry = ReadAll<FieldRow>(FieldsDecl());
  ASSERT_EQ(registry.size(), 18u);
  for (const FieldRow& r : registry) EXPECT_EQ(r.CLASSNAME.Clip(), "PASSWORDS");
  // The map is keyed by the name as the caller spelled it, while the registry row is found by the
  // name in capitals. The loop below joins the two spellings for one field.
  const auto numbers = NumbersByName(fields);
  bool found = false;
  for (const FieldRow& r : registry)
    if (r.FIELDNAME.Clip() == "PAS:DESCRIPTION") found = r.FIELDPOINTER == numbers.at("PAS:Description");
  EXPECT_TRUE(found) << "the registry knows a field by its name in capitals";

  // The same list again, in another order: the same numbers, the registry unchanged.
  KQQW_FieldsQueue again;
  KQ_ADDFIELDSQUEUEDATA(&again, &err, block.c_str());
  // Descending name order gives the call a different starting order, so equal numbers must come
  // from the registry and not from the position in the list.
  again.Sort("-QWFLDNAME");
  // The class is in lower case this time. Were it taken as another class, the registry would grow
  // from 18 rows to 36.
  KQ_INITFIELDSQUEUE(&again, "passwords");
  EXPECT_EQ(NumbersByName(again), numbers);
  EXPECT_EQ(ReadAll<FieldRow>(FieldsDecl()).size(), 18u);
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(FieldListTest, ANewFieldTakesTheLowestFreeNumberAndAFieldTypeOneGoesByDescription) {
  rt::test::UiDriver ui;
  KQQW_FieldsQueue fields;
  MakeFieldList(fields, {TextField("Alpha", "X:A"), TextField("Beta", "X:B"), TextField("Gamma", "X:G")}, "Cls");
  auto numbers = NumbersByName(fields);
  EXPECT_EQ(numbers, (std::map<std::string, int>{{"X:A", 1}, {"X:B", 2}, {"X:G", 3}}));
  // Beta leaves, Delta comes: Delta takes number 2, the others keep theirs.
  BlockField byDescription = TextField("Delta", "X:D");
  // With type "1" the registry stores the description in capitals, so this field appears there as
  // DELTA and not as X:D.
  byDescription.type = "1";
  MakeFieldList(fields, {TextField("Alpha", "X:A"), byDescription, TextField("Gamma", "X:G")}, "Cls");
  numbers = NumbersByName(fields);
  // Numbers 1 and 3 are still taken, so Delta gets the gap at 2 and not 4.
  EXPECT_EQ(numbers, (std::map<std::string, int>{{"X:A", 1}, {"X:D", 2}, {"X:G", 3}}));
  std::vector<std::string> names;
  for (const FieldRow& r : ReadAll<FieldRow>(FieldsDecl())) names.push_back(r.FIELDNAME.Clip());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DELTA", "X:A", "X:G"}));
  // Another class has a registry of its own.
  KQQW_FieldsQueue other;
  MakeFieldList(other, {TextField("Gamma", "X:G")}, "Other");
  // Gamma is 1 here but 3 in Cls, so a field number means something only together with its class.
  EXPECT_EQ(NumbersByName(other).at("X:G"), 1);
  EXPECT_EQ(NumbersByName(fields).at("X:G"), 3);
}

TEST_F(FieldListTest, AFieldThatLeavesMarksTheSavedQueriesThatUseItInvalid) {
  rt::test::UiDriver ui;
  KQQW_FieldsQueue fields;
  // This first call must come before the conditions are stored, because it gives Alpha, Beta and
  // Gamma the numbers 1, 2 and 3 that they refer to.
  MakeFieldList(fields, {TextField("Alpha", "X:A"), TextField("Beta", "X:B"), TextField("Gamma", "X:G")});
  // Query 1 tests Beta; query 2 compares Alpha with Beta; query 3 uses Alpha and Gamma only;
  // query 4 belongs to another class.
  AddAll<QueryRow>(QueriesDecl(), {SavedQuery(1, "PASSWORDS", "one", "UPPER(X:B) = 'B'"),
                                   SavedQuery(2, "PASSWORDS", "two", "UPPER(X:A) = UPPER(X:B)"),
                                   SavedQuery(3, "PASSWORDS", "three", "UPPER(X:A) = 'A'"),
                                   SavedQuery(4, "OTHER", "four", "X:B = 'b'")});
  // The second argument is the number of the tested field, and the last, where given, that of the
  // field it is compared with.
  AddAll<ElementRow>(ElementsDecl(), {Condition(1, 2, 1, "b"), Condition(2, 1, 1, "X:B", "", 2),
                                      Condition(3, 1, 1, "a", "AND"), Condition(3, 3, 2, "g"),
                                      Condition(4, 2, 1, "b")});
  MakeFieldList(fields, {TextField("Alpha", "X:A"), TextField("Gamma", "X:G")});
  std::map<int, int> invalid;
  for (const QueryRow& q : ReadAll<QueryRow>(QueriesDecl())) invalid[q.QUERYNO] = q.INVALID;
  EXPECT_EQ(invalid, (std::map<int, int>{{1, 1}, {2, 1}, {3, 0}, {4, 0}}));
  std::vector<std::pair<int, int>> pointers;
  for (const ElementRow& e : ReadAll<ElementRow>(ElementsDecl())) pointers.emplace_back(e.FIELDPOINTER, e.CMPPOINTER);
  // Each use of Beta's number 2 turned into -1, on either side of a comparison, while 0 still
  // means no field to compare with. The last row keeps its 2 because query 4 is of another class.
  EXPECT_EQ(pointers, (std::vector<std::pair<int, int>>{{-1, 0}, {1, -1}, {1, 0}, {3, 0}, {2, 0}}));
  EXPECT_EQ(ReadAll<FieldRow>(FieldsDecl()).size(), 2u);
}

TEST_F(FieldListTest, TheLargestListIsTakenAndOneRowMoreIsRefused) {
  rt::test::UiDriver ui;
  std::vector<BlockField> rows;
  for (int i = 0; i < 30001; ++i) rows.push_back(TextField("F" + std::to_string(i), "X:F" + std::to_string(i)));
  KQQW_FieldsQueue fields;
  std::int32_t err = 0;
  KQ_ADDFIELDSQUEUEDATA(&fields, &err, Block(rows).c_str());
  ASSERT_EQ(fields.Records(), 30001);
  KQ_INITFIELDSQUEUE(&fields, "BIG");
  EXPECT_EQ(fields.Records(), 0);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].caption, "Application Design Error");
  EXPECT_EQ(ui.Messages()[0].text, "Error in Query Wizard KQ_InitFieldsQueue Function\nToo Many Fields Declared in the Queue");
  EXPECT_FALSE(std::filesystem::exists("QUERIES.TPS")) << "refused before any table was opened";

  // The refusal emptied the list and left err at 0, so the same queue can be filled again, now
  // with exactly 30000 rows.
  rows.pop_back();
  KQ_ADDFIELDSQUEUEDATA(&fields, &err, Block(rows).c_str());
  KQ_INITFIELDSQUEUE(&fields, "BIG");
  ASSERT_EQ(fields.Records(), 30000);
  // The count still includes the message from the refusal, so 1 means that the second call added
  // none.
  EXPECT_EQ(ui.Messages().size(), 1u);
  fields.Get(30000);
  EXPECT_EQ(fields->QWFLDQPOINTER, 30000);
  EXPECT_GE(fields->QWFLDFIELDPOINTER, 1);
}

}  // namespace
}  // namespace querytest
