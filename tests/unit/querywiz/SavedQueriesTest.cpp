// Saving the wizard's query with its conditions through the description form, loading them
// back, and the failures that must never leave a query half saved or reported as saved. These
// reach the library's own routines, which only the native build links in.
#ifndef _WIN32

#include "platform/core/Picture.h"
#include "platform/core/Secret.h"
#include "querywiz/Conditions.h"
#include "querywiz/Library.h"
#include "querywiz/QueryFiles.h"
#include "querywiz/SavedQueries.h"
#include "querywiz/WindowControls.h"
#include "tests/unit/querywiz/QueryFixture.h"

namespace querytest {
namespace {

using namespace tamsel;

constexpr rt::Control FormPromptLine = form::PromptLine, FormDescriptionPrompt = form::DescriptionPrompt,
                      FormDescription = form::DescriptionEntry, FormOk = form::OkButton, FormCancel = form::CancelButton;

// The description form waits for the user, so a save runs on its own thread while the test types
// and presses buttons. That thread works on fields_ and conditions_ themselves, so a test must
// wait for it to end before it changes them.
class SavedQueriesTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    BlockField watch;
    watch.description = "Watched";
    watch.name = "PAS:Watch";
    watch.picture = "@n3";
    watch.length = "1";
    watch.dataType = "2";
    watch.control = "2";
    watch.options = "&Watch";
    BlockField expires = TextField("Expires", "PAS:Expires");
    expires.picture = "@d17";
    expires.length = "4";
    expires.dataType = "2";
    // Tests name a field by its rank by description, not by its place here: Name is passed first
    // yet is field 3.
    MakeFieldList(fields_, {TextField("Name", "PAS:Name"), TextField("Category", "PAS:Category"), expires, watch});
    // Ranked by description: Category 1, Expires 2, Name 3, Watched 4.
  }

  // A non-zero `cmp` is the rank of a second field to compare with, and `value` then holds that
  // field's name, as in "PAS:Category" with 1.
  void AddCondition(int field, int opcode, const char* value, const char* conj, int cmp = 0) {
    QDAT& c = conditions_.Buffer();
    // The queue's buffer keeps what it last held. DESC and the colours are not set here, so
    // without this reset they would carry over into the new record.
    c = QDAT{};
    // Get must come before the reads below: it brings the field's record into the buffer that
    // `fields_->` looks at.
    fields_.Get(field);
    c.FLDQPOINTER = field;
    c.FIELDNAME = fields_->QWFLDNAME.Raw();
    c.DATATYPE = fields_->QWFLDDATATYPE;
    c.OPCODE = static_cast<std::uint8_t>(opcode);
    c.VALUE = value;
    c.CONJUNCTION = conj;
    c.CMPFLDQPOINTER = cmp;
    conditions_.Add();
  }

  // Runs SaveQuery on a thread of its own; the description form is left open for the test.
  int StartSave(int page, int queryNo, const std::string& text, bool asNew) {
    // The parameters are copied because StartSave returns while the save is still running.
    return ui_.Start([=, this] { SaveQuery(fields_, conditions_, page, queryNo, "Passwords", text, asNew); });
  }

  // Records count from 1. Each Get moves the queue's buffer, so a caller must Get a record again
  // before it looks at its other fields.
  std::vector<std::string> Lines(ConditionQueue& q) {
    std::vector<std::string> out;
    for (int i = 1; i <= q.Records(); ++i) {
      q.Get(i);
      out.push_back(q->DESC.Clip() + "|" + q->CONJUNCTION.Clip());
    }
    return out;
  }

  rt::test::UiDriver ui_;
  KQQW_FieldsQueue fields_;
  ConditionQueue conditions_;
};

TEST_F(SavedQueriesTest, AQueryIsSavedWithItsConditionsAndLoadsBackAsItWasShown) {
  AddCondition(2, CmpGreater, "82000", "AND");          // Expires after a day
  AddCondition(3, CmpBeginsWith, "b", "OR");
  AddCondition(3, CmpEqual, "PAS:Category", "AND", 1);  // Name equals Category
  AddCondition(4, CmpChecked, "1", "");
  // The text is built before saving and is compared twice: with the stored QUERYSTRING, and with
  // the text rebuilt from the loaded conditions.
  const std::string text = BuildFilterText(conditions_);
  int t = StartSave(4, 0, text, true);
  auto form = ui_.ActiveWindow(t);
  ASSERT_TRUE(form);
  EXPECT_EQ(form.Title(), "Add New Query");
  EXPECT_EQ(form.Text(FormPromptLine), "Enter a description for the new query.");
  EXPECT_EQ(form.Text(FormDescriptionPrompt), "Query Description:");
  EXPECT_EQ(form.Text(FormOk), "&OK");
  EXPECT_EQ(form.Get(FormOk, rt::Prop::Tip).ToText(), "Save Query");
  ASSERT_TRUE(form.Type(FormDescription, "Starts with b"));
  ASSERT_TRUE(form.Press(FormOk));
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(QueryResponse, QueryCompleted);
  EXPECT_EQ(KQQW_QR.QUERYNO, 1);

  const std::vector<QueryRow> saved = ReadAll<QueryRow>(QueriesDecl());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].DESCRIPTION.Clip(), "Starts with b");
  // The class was passed as "Passwords" and is stored in capitals.
  EXPECT_EQ(saved[0].CLASSNAME.Clip(), "PASSWORDS");
  EXPECT_EQ(saved[0].QUERYSTRING.Clip(), text);
  EXPECT_EQ(saved[0].MANUAL, 0);
  // The expected pointers are looked up by field name, so the check does not depend on which
  // number a field was given. A condition that compares with a plain value keeps 0 as its second
  // pointer.
  const auto numbers = NumbersByName(fields_);
  std::vector<std::pair<int, int>> pointers;
  for (const ElementRow& e : ReadAll<ElementRow>(ElementsDecl())) pointers.emplace_back(e.FIELDPOINTER, e.CMPPOINTER);
  EXPECT_EQ(pointers, (std::vector<std::pair<int, int>>{{numbers.at("PAS:Expires"), 0},
                                                         {numbers.at("PAS:Name"), 0},
                                                         {numbers.at("PAS:Name"), numbers.at("PAS:Category")},
                                                         {numbers.at("PAS:Watch"), 0}}));

  // A fresh queue, so nothing left in conditions_ can pass for something loaded. The load is given
  // no query number: it goes by KQQW_QR, which the save left on query 1.
  ConditionQueue loaded;
  LoadQueryConditions(fields_, loaded);
  // The descriptions are made from the fields: 82000 appears through the picture @d17,
  // "PAS:Category" appears as the description Category, and a check box shows no value. The last
  // line ends in a bare bar because its conjunction is blank.
  EXPECT_EQ(Lines(loaded), (std::vector<std::string>{"Expires Is Greater Than " + rt::Format(82000, "@d17") + "|AND", "Name Begins With b|OR",
                                                       "Name Is Equal To Category|AND", "Watched Is Checked|"}));
  loaded.Get(3);
  EXPECT_EQ(loaded->FLDQPOINTER, 3);
  EXPECT_EQ(loaded->CMPFLDQPOINTER, 1);
  EXPECT_EQ(loaded->VALUE.Clip(), "PAS:Category");
  EXPECT_EQ(loaded->NORMALFG, ConjunctionColor);
  EXPECT_EQ(loaded->SELECTFG, -1);
  EXPECT_EQ(BuildFilterText(loaded), text);

  // Saved again over itself with one condition: the description form asks to change it, and the
  // old conditions give way to the new one.
  conditions_.Free();
  AddCondition(1, CmpContains, "home", "");
  t = StartSave(4, 1, BuildFilterText(conditions_), false);
  form = ui_.ActiveWindow(t);
  EXPECT_EQ(form.Title(), "Change Existing Query");
  // The form opens with the stored description, so OK can be pressed at once without typing.
  EXPECT_EQ(form.Text(FormDescription), "Starts with b");
  ASSERT_TRUE(form.Press(FormOk));
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(QueryResponse, QueryCompleted);
  // One row is left of the four saved before, so the conditions are replaced and not added to.
  ASSERT_EQ(ReadAll<ElementRow>(ElementsDecl()).size(), 1u);
  // Both sides are put in capitals, so "home" also finds "Home".
  EXPECT_EQ(ReadAll<QueryRow>(QueriesDecl())[0].QUERYSTRING.Clip(), "INSTRING('HOME',UPPER(PAS:Category),1,1)");

  // A typed query keeps no conditions.
  t = StartSave(ManualPage, 0, "PAS:Wait > 3", true);
  ASSERT_TRUE(ui_.ActiveWindow(t).Type(FormDescription, "typed"));
  ASSERT_TRUE(ui_.ActiveWindow(t).Press(FormOk));
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(KQQW_QR.QUERYNO, 2);
  EXPECT_EQ(ReadAll<QueryRow>(QueriesDecl())[1].MANUAL, 1);
  // The queue still held the "home" condition when this save began, and saving a typed query
  // empties it. The one row left in the table belongs to query 1.
  EXPECT_EQ(conditions_.Records(), 0);
  EXPECT_EQ(ReadAll<ElementRow>(ElementsDecl()).size(), 1u);
}

// The records of the saved queries may hold a password looked for: the wipe at log-off
// overwrites them while no window of the wizard has the tables open.
TEST_F(SavedQueriesTest, TheWipeOverwritesTheQueryRecordsOnceTheirTablesAreClosed) {
  {
    // The table is open until the end of this block. That close is what lets the second wipe reach
    // the records.
    TableUse queries(KQQW_Queries());
    ASSERT_TRUE(queries.Ok());
    KQQW_QR.QUERYSTRING = "PAS:Password = 'Pw7xQz3kLm9Yd'";
    KQQW_EL.VALUE = "Pw7xQz3kLm9Yd";
    rt::WipeKeptSecrets();
    EXPECT_EQ(KQQW_QR.QUERYSTRING.Clip(), "PAS:Password = 'Pw7xQz3kLm9Yd'") << "in use: kept";
  }
  rt::WipeKeptSecrets();
  // The whole field is searched, not the clipped text, so a remnant behind blanks would be found
  // as well.
  EXPECT_EQ(std::string_view(KQQW_QR.QUERYSTRING.Raw()).find("Pw7x"), std::string_view::npos);
  EXPECT_EQ(std::string_view(KQQW_EL.VALUE.Raw()).find("Pw7x"), std::string_view::npos);
}

TEST_F(SavedQueriesTest, NumbersFollowTheHighestAndCancellingANewQueryLeavesNothing) {
  // The new number is read from KQQW_QR, which the save fills in, so the thread must have ended
  // first.
  auto save = [&](const char* description) {
    int t = StartSave(ManualPage, 0, "PAS:Wait > 1", true);
    auto form = ui_.ActiveWindow(t);
    form.Type(FormDescription, description);
    form.Press(FormOk);
    ui_.WaitThreadEnded(t);
    return static_cast<int>(KQQW_QR.QUERYNO);
  };
  EXPECT_EQ(save("a"), 1);
  EXPECT_EQ(save("b"), 2);
  EXPECT_EQ(save("c"), 3);
  // Deleting asks for confirmation and waits for it, hence a thread of its own. With 3 gone the
  // highest number is 2, so the next save gets 3 again.
  int t = ui_.Start([] { KQ_DELETEQUERY(3, nullptr); });
  ui_.Answer(rt::ButtonOk, t);
  ui_.WaitThreadEnded(t);
  EXPECT_EQ(save("d"), 3) << "the highest number, deleted, is given again";

  // Cancelled at once: the record numbered for it goes again, and nothing is asked.
  const std::size_t shown = ui_.Messages().size();
  t = StartSave(ManualPage, 0, "PAS:Wait > 1", true);
  ASSERT_TRUE(ui_.ActiveWindow(t).Press(FormCancel));
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(QueryResponse, QueryCancelled);
  EXPECT_EQ(ui_.Messages().size(), shown);
  EXPECT_EQ(ReadAll<QueryRow>(QueriesDecl()).size(), 3u);

  // Cancelled after typing: asked first; No keeps the form, Yes lets it go.
  t = StartSave(ManualPage, 0, "PAS:Wait > 1", true);
  auto form = ui_.ActiveWindow(t);
  form.Type(FormDescription, "half typed");
  // Closing the window is treated like the Cancel button: once something is typed, either one asks
  // first.
  form.Close();
  auto m = ui_.PendingMessage(t);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->caption, "Update Cancelled");
  ui_.Answer(rt::ButtonNo, t);
  ASSERT_TRUE(ui_.ActiveWindow(t));
  ui_.ActiveWindow(t).Press(FormCancel);
  ui_.Answer(rt::ButtonYes, t);
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(QueryResponse, QueryCancelled);
  EXPECT_EQ(ReadAll<QueryRow>(QueriesDecl()).size(), 3u);
}

TEST_F(SavedQueriesTest, AQueryLongerThanItsFieldIsRefusedNeverCut) {
  // The text around the name takes 13 characters, 12 up to the opening quote and 1 for the closing
  // one. MaxQueryLength - 13 letters therefore fill the field exactly, and one letter more is too
  // long.
  const std::string fits = "PAS:Name = '" + std::string(MaxQueryLength - 13, 'n') + "'";
  ASSERT_EQ(fits.size(), MaxQueryLength);
  const std::string tooLong = "PAS:Name = '" + std::string(MaxQueryLength - 12, 'n') + "'";
  int t = StartSave(ManualPage, 0, tooLong, true);
  // The refusal comes before the description form, so there is nothing to type and no record to
  // take back.
  auto m = ui_.PendingMessage(t);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->caption, "Query Too Long");
  ui_.Answer(rt::ButtonOk, t);
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(QueryResponse, QueryCancelled);
  EXPECT_TRUE(ReadAll<QueryRow>(QueriesDecl()).empty());

  t = StartSave(ManualPage, 0, fits, true);
  ui_.ActiveWindow(t).Type(FormDescription, "long");
  ui_.ActiveWindow(t).Press(FormOk);
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(QueryResponse, QueryCompleted);
  EXPECT_EQ(ReadAll<QueryRow>(QueriesDecl())[0].QUERYSTRING.Clip(), fits);
}

TEST_F(SavedQueriesTest, ASaveWhoseConditionsCannotBeWrittenIsNotReportedAsSaved) {
  // Another program keeps the conditions locked: the query's record goes again, and the wizard
  // hears "not saved".
  AddCondition(3, CmpEqual, "x", "");
  ElementRow lockBuffer;
  // This second view of the table has its own buffer, so it leaves the library's record alone. It
  // denies nothing on opening, so the save can still open the table; the lock is what stops it.
  rt::Table other(ElementsDecl());
  other.SetBuffer(&lockBuffer);
  ASSERT_EQ(other.Open(rt::ReadWriteDenyNone), 0);
  ASSERT_EQ(other.Lock(0), 0);
  int t = StartSave(4, 0, BuildFilterText(conditions_), true);
  ui_.ActiveWindow(t).Type(FormDescription, "never half saved");
  ui_.ActiveWindow(t).Press(FormOk);
  auto m = ui_.PendingMessage(t);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->caption, "Query Save Error");
  // Only the start of the message is compared, because what follows depends on the error.
  EXPECT_EQ(m->text.rfind("Error Starting Transaction: ", 0), 0u) << m->text;
  ui_.Answer(rt::ButtonOk, t);
  ASSERT_TRUE(ui_.WaitThreadEnded(t));
  EXPECT_EQ(QueryResponse, QueryCancelled);
  EXPECT_TRUE(ReadAll<QueryRow>(QueriesDecl()).empty());
  other.Unlock();
}

TEST_F(SavedQueriesTest, AConditionOnAFieldThatHasGoneLoadsWithQuestionMarks) {
  // The rows are written directly, without a save. A field pointer of -1 marks a field that has
  // gone, while 0 as the second pointer means there is no field to compare with.
  AddAll<QueryRow>(QueriesDecl(), {SavedQuery(5, "PASSWORDS", "old", "x")});
  AddAll<ElementRow>(ElementsDecl(), {Condition(5, -1, 1, "a", "AND"), Condition(5, 3, 1, "PAS:Gone", "", -1)});
  KQQW_QR.QUERYNO = 5;
  ConditionQueue loaded;
  LoadQueryConditions(fields_, loaded);
  ASSERT_EQ(loaded.Records(), 2);
  loaded.Get(1);
  EXPECT_EQ(loaded->DESC.Clip(), "????? Is Equal To a");
  EXPECT_EQ(loaded->FLDQPOINTER, -1);
  loaded.Get(2);
  EXPECT_EQ(loaded->DESC.Clip(), "Name Is Equal To ?????");
  EXPECT_EQ(loaded->CMPFLDQPOINTER, -1);
}

}  // namespace
}  // namespace querytest

#endif
