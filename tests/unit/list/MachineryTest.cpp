// The list machinery as the other list windows use it: a page-loaded list over the categories
// with a Select button, built from the same parts as the account list.
#include <atomic>

#include "platform/classlib/ViewAccess.h"
#include "platform/ui/Keys.h"
#include "tests/unit/list/ListFixture.h"

namespace listtest {
namespace {

using rt::test::WindowProbe;

enum : rt::Control { CatList = 1, CatView, CatNew, CatChange, CatDelete, CatSelect, CatSheet, CatTab, CatClose, CatHelp };

// The list's queue holds one of these per loaded row. The layout names the fields for code that
// reaches them by description, so a field added here must be added to Layout() too.
struct CategoryRow {
  rt::String<30> Category;
  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout("CATQ", {RT_FIELD(CategoryRow, Category)}, sizeof(CategoryRow));
    return layout;
  }
};

// The window's thread writes these and the test's thread reads them. An atomic is enough for the
// number, while the string needs the mutex for every access.
std::atomic<int> formRequest{0};
std::mutex pickedMutex;
std::string picked;

// The smallest window that uses the shared list parts: it supplies the controls, the table, one
// column and a form that only records its request. What the tests see beyond that comes from
// ListWindow, ListBrowse and ListKit.
class PickCategoryWindow : public ListWindow {
 public:
  PickCategoryWindow() : ListWindow(Declaration(), "PickCategory", CatList) {
    // The base class gets its pointers here and not through its constructor, because browse_ and
    // kit_object_ are built only after the base. The two parts are then attached to the window and
    // to each other.
    list_ = &browse_;
    kit_ = &kit_object_;
    browse_.Attach(*this, kit_object_);
    kit_object_.Attach(*this, browse_);
    kit_object_.SetRebase(false);
  }

  // Static because its result is an argument of the base constructor, when no object exists yet.
  // Change is declared as the default button; a window opened to select moves that to Select.
  static rt::WindowDecl Declaration() {
    return rt::window("Categories", {0, 0, 220, 130})
        .mdi()
        .add(rt::list(CatList, {8, 20, 140, 70}).vscroll().columns({rt::ListColumn(80, "Category", "@s30")}))
        .add(rt::button(CatView, "&View", {160, 20, 45, 14}))
        .add(rt::button(CatNew, "&New", {160, 36, 45, 14}))
        .add(rt::button(CatChange, "&Change", {160, 52, 45, 14}).isDefault())
        .add(rt::button(CatDelete, "&Delete", {160, 68, 45, 14}))
        .add(rt::button(CatSelect, "&Select", {160, 84, 45, 14}))
        .add(rt::sheet(CatSheet, {4, 4, 150, 100}).add(rt::tab(CatTab, "Category")))
        .add(rt::button(CatClose, "Cl&ose", {110, 110, 45, 14}))
        .add(rt::button(CatHelp, "Help", {160, 110, 45, 14}));
  }

  int Init() override {
    if (int level = StartList(); level != rt::LevelBenign) return level;
    StartKit(queue_, CatClose);
    // A table that does not open ends Init before the window is opened, and TablesOpened is set
    // only after success.
    if (OVCATRelations->Open() != 0) return rt::LevelNotify;
    TablesOpened = true;
    browse_.Init(CatList, queue_, *OVCATAccess, *this);
    OpenWindow();
    StartDesktopClasses();
    browse_.SetHideSelect(true);
    // Five rows to a page is fewer than the paging tests insert, so the list has to fetch more
    // records as it moves.
    browse_.SetPageSize(5);
    // AddSortOrder returns the number of the order, and the locator and the step object are tied
    // to it. The locator finds typed keys in this order; the step object turns values into thumb
    // positions and back.
    const int order = browse_.AddSortOrder(CAT_K_Category);
    browse_.AddLocator(order, rt::LocatorKind::Incremental);
    browse_.SetStep(order, std::make_unique<rt::StepStringClass>());
    browse_.AddField(1, 1);
    StartPosition();
    browse_.SetButtons(CatNew, CatChange, CatDelete, CatSelect);
    browse_.VIEWCONTROL = CatView;
    // The request decides the mode: with RequestSelect the Select button is shown and is the
    // default, and without it SetHideSelect above keeps the button hidden.
    browse_.SetSelecting(Request() == rt::RequestSelect);
    SetSortSheet(CatSheet);
    StartToolbar(CatHelp);
    SetKeyAlerts();
    return rt::LevelBenign;
  }

  ListBrowse& Browse() { return browse_; }

 protected:
  void AddKitColumns() override { kit_object_.AddColumn(1, "CAT:Category", 1); }
  void CloseTables() override { OVCATRelations->Close(); }
  // Stands in for the update form. It notes which request arrived and answers as if the user had
  // cancelled, so no record changes and the tests can go through several requests in one window.
  int RunListForm(int, int request) override {
    formRequest = request;
    return rt::RequestCancelled;
  }

 private:
  rt::Queue<CategoryRow> queue_;
  ListBrowse browse_;
  ListKit kit_object_;
};

void PickCategory() {
  PickCategoryWindow window;
  ActionResponse = window.Run();
  // The name is read from the CAT buffer while the window object still exists, before its
  // destructor runs. Any response but completed empties the text, so an earlier pick cannot be
  // taken for a new one.
  std::lock_guard lock(pickedMutex);
  picked = ActionResponse == rt::RequestCompleted ? CAT->Category.Clip() : std::string();
}

std::string Picked() {
  std::lock_guard lock(pickedMutex);
  return picked;
}

class Machinery : public ListTest {
 protected:
  void SetUp() override {
    // The base prepares the scratch folder and the tables first. The values after it are globals
    // that outlive a test, so they are cleared for each one.
    ListTest::SetUp();
    formRequest = 0;
    std::lock_guard lock(pickedMutex);
    picked.clear();
  }
  void AddCategories(int count) {
    ASSERT_EQ(OVCATRelations->Open(), 0);
    for (int i = 1; i <= count; ++i) {
      OVCATAccess->PrimeRecord();
      // The zero keeps text order equal to number order up to 99: 9 becomes C09, which sorts
      // before C10, where C9 would come after it.
      CAT->Category = (i < 10 ? "C0" : "C") + std::to_string(i);
      ASSERT_EQ(OVCATAccess->Insert(), 0);
    }
    OVCATRelations->Close();
  }
  WindowProbe Start(int request) {
    // The request is set before the thread starts, because the window looks at it while it opens.
    RequestedAction = request;
    listThread_ = ui_->Start(PickCategory, 50000);
    return ui_->ActiveWindow(listThread_);
  }
  // Returns the rows loaded at the moment, which for this list is one page and not the whole
  // table. A list without a source gives an empty result.
  static std::vector<std::string> Rows(const WindowProbe& w) {
    std::vector<std::string> out;
    const rt::ListSource* s = w.Raw()->Source(CatList);
    for (int r = 1; s && r <= s->Rows(); ++r) out.push_back(w.Cell(CatList, r, 1));
    return out;
  }
};

TEST_F(Machinery, OpenedToSelectTheSelectButtonIsTheDefaultAndPicksTheRow) {
  AddCategories(3);
  WindowProbe w = Start(rt::RequestSelect);
  EXPECT_TRUE(w.Visible(CatSelect));
  EXPECT_TRUE(w.Get(CatSelect, rt::Prop::Default).IsTrue());
  EXPECT_FALSE(w.Get(CatChange, rt::Prop::Default).IsTrue());
  EXPECT_TRUE(w.Choose(CatList, 2));
  EXPECT_TRUE(w.Key(rt::EnterKey));
  // PickCategory stores its result after the window has closed, so the thread must have ended
  // before the response and the picked name are read.
  EXPECT_TRUE(ui_->WaitThreadEnded(listThread_));
  EXPECT_EQ(ActionResponse, rt::RequestCompleted);
  EXPECT_EQ(Picked(), "C02");
  // Enter pressed Select and not Change, which would have called the form and left its request
  // here.
  EXPECT_EQ(formRequest, 0);

  // The Select button itself, and Cancel by closing.
  w = Start(rt::RequestSelect);
  EXPECT_TRUE(w.Choose(CatList, 3));
  EXPECT_TRUE(w.Press(CatSelect));
  EXPECT_TRUE(ui_->WaitThreadEnded(listThread_));
  EXPECT_EQ(Picked(), "C03");
  w = Start(rt::RequestSelect);
  EXPECT_TRUE(w.Close());
  EXPECT_TRUE(ui_->WaitThreadEnded(listThread_));
  EXPECT_EQ(ActionResponse, rt::RequestCancelled);
  // The pick before this one left C03, so the empty text shows that closing the window reset it.
  EXPECT_EQ(Picked(), "");
}

TEST_F(Machinery, NotSelectingTheSelectButtonIsHiddenAndADoubleClickChanges) {
  AddCategories(3);
  WindowProbe w = Start(0);
  EXPECT_FALSE(w.Visible(CatSelect));
  EXPECT_FALSE(w.Get(CatSelect, rt::Prop::Enabled).IsTrue());
  EXPECT_TRUE(w.Focus(CatList));
  // A double click acts as the default button, which is Change when the window was not opened to
  // select.
  EXPECT_TRUE(w.Key(rt::MouseLeft2));
  EXPECT_EQ(formRequest, rt::RequestChange);
  EXPECT_TRUE(w.Key(rt::InsertKey));
  EXPECT_EQ(formRequest, rt::RequestInsert);
  EXPECT_TRUE(w.Key(rt::DeleteKey));
  EXPECT_EQ(formRequest, rt::RequestDelete);
  EXPECT_TRUE(w.Key(rt::ShiftKey | rt::EnterKey));
  EXPECT_EQ(formRequest, 4) << "Shift+Enter presses View";
}

TEST_F(Machinery, TheRightButtonShowsThePopupWithViewAfterThePlatformsItems) {
  AddCategories(2);
  WindowProbe w = Start(0);
  EXPECT_TRUE(w.Focus(CatList));
  EXPECT_TRUE(w.Key(rt::MouseRight));
  auto pending = ui_->Backend().Pending();
  ASSERT_EQ(pending.size(), 1u);
  std::vector<std::string> items;
  for (const auto& i : pending[0].popup) items.push_back(i.text);
  // The window was not opened to select, so the popup has no Select item.
  EXPECT_EQ(items, (std::vector<std::string>{"&Insert", "&Change", "&Delete", "&View"}));
  EXPECT_TRUE(ui_->AnswerPopup("&View", listThread_));
  EXPECT_EQ(formRequest, 4) << "the item presses View as the button does";
}

TEST_F(Machinery, AnEmptyListDisablesWhatNeedsARow) {
  WindowProbe w = Start(rt::RequestSelect);
  // No categories were added, so there is no row for these buttons to act on. New needs none and
  // stays enabled.
  for (rt::Control c : {CatView, CatChange, CatDelete, CatSelect}) EXPECT_FALSE(w.Enabled(c)) << c;
  EXPECT_TRUE(w.Enabled(CatNew));
  EXPECT_TRUE(w.Focus(CatList));
  // Select is the default here but disabled, so Enter must neither close the window nor call the
  // form.
  EXPECT_TRUE(w.Key(rt::EnterKey));
  EXPECT_TRUE(w.Exists()) << "Enter on an empty list presses nothing";
  EXPECT_EQ(formRequest, 0);
}

TEST_F(Machinery, APageLoadedListMovesItsPageAtItsEndsAndLocatesTypedKeys) {
  AddCategories(12);
  WindowProbe w = Start(0);
  EXPECT_EQ(Rows(w), (std::vector<std::string>{"C01", "C02", "C03", "C04", "C05"}));
  EXPECT_TRUE(w.Get(CatList, rt::Prop::Immediate).IsTrue());
  EXPECT_TRUE(w.Choose(CatList, 5));
  EXPECT_TRUE(w.Scroll(CatList, +1));
  // With the last loaded row selected, one step down needs a record from the table: C01 leaves at
  // the top, C06 enters at the bottom, and the selection stays on row 5. The step up from row 1
  // below does the reverse.
  EXPECT_EQ(Rows(w), (std::vector<std::string>{"C02", "C03", "C04", "C05", "C06"}));
  EXPECT_EQ(w.Choice(CatList), 5);
  EXPECT_TRUE(w.Choose(CatList, 1));
  EXPECT_TRUE(w.Scroll(CatList, -1));
  EXPECT_EQ(Rows(w), (std::vector<std::string>{"C01", "C02", "C03", "C04", "C05"}));
  // Keys typed on the list locate, without regard to case.
  EXPECT_TRUE(w.Focus(CatList));
  EXPECT_TRUE(w.Key(rt::KeyOf('c'), 'c'));
  EXPECT_TRUE(w.Key(rt::KeyOf('1'), '1'));
  // The keys add up to "c1", and the first name at or after it is C10.
  EXPECT_EQ(w.Cell(CatList, w.Choice(CatList), 1), "C10");
  EXPECT_TRUE(w.Key(rt::BSKey));
  EXPECT_TRUE(w.Key(rt::KeyOf('0'), '0'));
  // Backspace took the 1 away and left "c", so the 0 makes "c0", which finds C01.
  EXPECT_EQ(w.Cell(CatList, w.Choice(CatList), 1), "C01");
  // A row chosen by the user starts the typing over; past the last value: the last record.
  EXPECT_TRUE(w.Choose(CatList, 3));
  EXPECT_TRUE(w.Key(rt::KeyOf('Z'), 'z'));
  // If choosing a row had not cleared the typed text, the z would have made "c0z", and the first
  // name after that is C10, not C12.
  EXPECT_EQ(w.Cell(CatList, w.Choice(CatList), 1), "C12");
}

TEST_F(Machinery, APageLoadedListJumpsToWhereItsThumbIsDragged) {
  ASSERT_EQ(OVCATRelations->Open(), 0);
  for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India",
                           "Juliett", "Kilo", "Lima", "Mike", "Oscar", "Romeo", "Tango", "Victor", "Zulu"}) {
    OVCATAccess->PrimeRecord();
    CAT->Category = name;
    ASSERT_EQ(OVCATAccess->Insert(), 0);
  }
  OVCATRelations->Close();
  WindowProbe w = Start(0);
  auto selected = [&] { return w.Cell(CatList, w.Choice(CatList), 1); };
  auto thumb = [&] { return w.Get(CatList, rt::Prop::Thumb).ToInteger(); };
  // The thumb stands at the selected name's share of the order's values by its first two
  // characters (digits, then letters): "AL" is 29 in 100.
  EXPECT_EQ(selected(), "Alpha");
  // With 36 characters A counts 10 and L counts 21, so "AL" is 10 x 36 + 21 = 381 of 36 x 36 =
  // 1296 values, or 29.4 in 100, cut to 29.
  EXPECT_EQ(thumb(), 29);
  struct Case {
    int place;
    const char* selected;
    int thumb;
  } cases[] = {
      {100, "Zulu", 99},   // the bottom: the last name
      {50, "India", 51},   // the share 50 is "HZ": the first name at or after it
      {1, "Alpha", 29},    // the top
      {75, "Romeo", 76},   // "QZ"
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(w.DragThumb(CatList, c.place)) << c.place;
    EXPECT_EQ(selected(), c.selected) << c.place;
    // The thumb settles at the share of the row that was found, not where it was dropped. Dropped
    // at 50 it finds India, and "IN" is 18 x 36 + 23 = 671 of 1296, which gives 51.
    EXPECT_EQ(thumb(), c.thumb) << c.place;
  }
  EXPECT_EQ(Rows(w), (std::vector<std::string>{"Oscar", "Romeo", "Tango", "Victor", "Zulu"})) << "a page around it";
  // The thumb follows a row the user chooses.
  ASSERT_TRUE(w.DragThumb(CatList, 1));
  ASSERT_TRUE(w.Choose(CatList, 4));
  EXPECT_EQ(selected(), "Delta");
  // After the drag to the top the page runs from Alpha to Echo, so row 4 is Delta. "DE" is 13 x 36
  // + 14 = 482 of 1296, cut to 37.
  EXPECT_EQ(thumb(), 37);
}

TEST_F(Machinery, ListInstancesRegisterOncePerProcedureEvenWhenStartedTogether) {
  std::atomic<int> winners{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&winners, i] {
      // Register gives 0 to the thread that gets the name and the owner's number to the others.
      // The numbers start at 40, so an owner cannot be mistaken for 0. The lambda copies i because
      // the loop goes on changing it.
      if (ListInstanceQueue.Register("Racing", 40 + i) == 0) ++winners;
    });
  // All threads are joined before the count is read, so it is final.
  for (auto& t : threads) t.join();
  EXPECT_EQ(winners, 1);
  const int owner = ListInstanceQueue.ThreadOf("Racing");
  EXPECT_EQ(ListInstanceQueue.Register("Racing", 99), owner);
  ListInstanceQueue.Remove("Racing", 99);
  EXPECT_EQ(ListInstanceQueue.ThreadOf("Racing"), owner) << "only the owner's row goes";
  ListInstanceQueue.Remove("Racing", owner);
  // The queue is shared by the whole program, so the last removal also leaves it without this name
  // for later tests.
  EXPECT_EQ(ListInstanceQueue.ThreadOf("Racing"), 0);
}

// The view alone: orders with and without keys, filters, locating, reading backwards.
TEST_F(Machinery, AViewReadsItsOrdersFiltersAndLocates) {
  AddAccounts({{"B", "two", "bob"}, {"A", "one", "ann"}, {"C", "three", "cid"}, {"A", "four", "dan"}});
  ASSERT_EQ(OVCATRelations->Open(), 0);
  rt::ViewAccess view;
  view.InitView(OVPAS);
  // Three ways to name an order: by a key, by a list of fields with a descending flag (field 3 is
  // the description), and 0 for the order of the records in the file.
  const int byName = view.AddOrder(PAS_K_Name);
  const int byDescriptionDown = view.AddOrder(std::vector<rt::OrderField>{{3, true}});
  const int fileOrder = view.AddOrder(0);
  // Reads until Fetch reports the end, taking each name from the PAS buffer that Fetch fills. The
  // view is then used up, so each reading needs a new start.
  auto read = [&](int direction) {
    std::vector<std::string> out;
    while (view.Fetch(direction) == 0) out.push_back(PAS->Name.Clip());
    return out;
  };
  // By description downwards the records are two, three, one, four, which is bob, cid, ann, dan.
  // Without category A that leaves bob and cid, and read backwards cid and bob, as in the last
  // case.
  struct Case {
    int order;
    const char* filter;
    bool backwards;
    std::vector<std::string> names;
  } cases[] = {
      {byName, "", false, {"ann", "bob", "cid", "dan"}},
      {byName, "", true, {"dan", "cid", "bob", "ann"}},
      {byDescriptionDown, "", false, {"bob", "cid", "ann", "dan"}},
      {fileOrder, "", false, {"bob", "ann", "cid", "dan"}},
      {byName, "PAS:Category = 'A'", false, {"ann", "dan"}},
      {byDescriptionDown, "UPPER(PAS:Category) <> 'A'", true, {"cid", "bob"}},
  };
  for (const Case& c : cases) {
    view.SelectOrder(c.order);
    // The filter keeps the name "1" throughout, so each case replaces the one before it, and an
    // empty text lifts it.
    view.SetFilter("1", c.filter);
    ASSERT_TRUE(view.ApplyFilter()) << c.filter;
    c.backwards ? view.StartAtLast() : view.StartAtFirst();
    EXPECT_EQ(read(c.backwards ? -1 : +1), c.names) << "order " << c.order << " filter " << c.filter;
  }
  view.SetFilter("1", "");
  view.ApplyFilter();
  view.SelectOrder(byName);
  view.StartAtValue(rt::Value("C"));
  // The value is in capitals and the names are not. Compared by character code every name would
  // lie after "C"; ann and bob are left out because the key ignores case.
  EXPECT_EQ(read(+1), (std::vector<std::string>{"cid", "dan"}));
  view.SelectOrder(byDescriptionDown);
  view.StartAtValue(rt::Value("p"));
  EXPECT_EQ(read(+1), (std::vector<std::string>{"ann", "dan"})) << "descending: the first at or below the value";
  EXPECT_EQ(view.CountRecords(), 4);
  view.SetFilter("1", "PAS:Category = ");
  EXPECT_FALSE(view.ApplyFilter());
  // Starting again after the failed filter shows that the view does not fall back to reading
  // unfiltered records.
  view.StartAtFirst();
  EXPECT_NE(view.Fetch(+1), 0) << "a filter that does not compile lets nothing through";
  OVCATRelations->Close();
}

// A key order read from a record, from a value backwards, after its record went, and while the
// table's own handle reads elsewhere.
TEST_F(Machinery, AKeyOrderStartsAtRecordsAndValuesAndKeepsItsPlace) {
  AddAccounts({{"B", "two", "bob"}, {"A", "one", "ann"}, {"C", "three", "cid"}, {"A", "four", "dan"}});
  ASSERT_EQ(OVCATRelations->Open(), 0);
  rt::ViewAccess view;
  view.InitView(OVPAS);
  view.SelectOrder(view.AddOrder(PAS_K_Name));
  ASSERT_TRUE(view.ApplyFilter());
  auto read = [&](int direction, int most = 10) {
    // The count is tested before Fetch, so a limited read stops without taking one record too many
    // and the next read goes on from there.
    std::vector<std::string> out;
    while (static_cast<int>(out.size()) < most && view.Fetch(direction) == 0) out.push_back(PAS->Name.Clip());
    return out;
  };
  view.StartAtFirst();
  ASSERT_EQ(read(+1, 2), (std::vector<std::string>{"ann", "bob"}));
  // Two records were read, so the position is that of bob. It is kept for the starts below and for
  // the deletion at the end.
  const rt::Position bob = view.CurrentPosition();
  rt::Table& table = OVPAS.Handle();
  // These calls move the table's own handle, on the same key, between two reads of the view. The
  // view must still go on after bob.
  ASSERT_EQ(table.SetKeyOrder(PAS_K_Name), 0);
  ASSERT_EQ(table.Previous(), 0);
  EXPECT_EQ(read(+1), (std::vector<std::string>{"cid", "dan"})) << "the table's own reads do not move the view";

  struct Case {
    bool including;
    int direction;
    std::vector<std::string> names;
  } fromBob[] = {{true, +1, {"bob", "cid", "dan"}}, {false, +1, {"cid", "dan"}}, {true, -1, {"bob", "ann"}},
                 {false, -1, {"ann"}}};
  for (const Case& c : fromBob) {
    // The flag decides whether bob itself is returned; the direction is chosen only by the Fetch
    // that follows, so one start serves both ways.
    view.StartAtPosition(bob, c.including);
    EXPECT_EQ(read(c.direction), c.names) << c.including << " " << c.direction;
  }
  view.StartAtValue(rt::Value("c"));
  // Forwards from "c" the first name would be cid. It lies after the value, so reading backwards
  // begins with bob.
  EXPECT_EQ(read(-1), (std::vector<std::string>{"bob", "ann"})) << "backwards: the last before the value";
  view.StartAtValue(rt::Value("CID"));
  EXPECT_EQ(read(-1), (std::vector<std::string>{"cid", "bob", "ann"})) << "a record equal to the value is at it";

  view.SetFilter("1", "PAS:Category = 'A'");
  ASSERT_TRUE(view.ApplyFilter());
  // The text is put in the buffer without being saved. Counting has to visit records to test the
  // filter, and must not leave one of them in its place.
  PAS->Description = "kept";
  EXPECT_EQ(view.CountRecords(), 2);
  EXPECT_EQ(PAS->Description.Clip(), "kept") << "counting leaves the buffer alone";
  view.SetFilter("1", "");
  // The filter is lifted again so that the reads after the deletion cover all the remaining
  // records.
  ASSERT_TRUE(view.ApplyFilter());

  // Reget makes bob the table's current record, which is the one Delete removes. The saved
  // position now points to nothing.
  ASSERT_EQ(table.Reget(bob), 0);
  ASSERT_EQ(table.Delete(), 0);
  view.StartAtPosition(bob, true);
  EXPECT_EQ(read(+1), (std::vector<std::string>{"ann", "cid", "dan"})) << "a record gone: from the first";
  view.StartAtPosition(bob, true);
  // The start falls back to the place before the first record, from which there is nothing to read
  // backwards.
  EXPECT_EQ(read(-1), std::vector<std::string>{}) << "nothing lies before the first";
  OVCATRelations->Close();
}

}  // namespace
}  // namespace listtest
