// The cell-map editor behind the theme form's "Advanced": the Start / click / Stop sequence, Reset
// and Cancel putting the map back, a small grid raised in the form's record, and the new cell
// map's pool.
#include <map>

#include "logon/NewThemeCellMap.h"
#include "platform/core/Random.h"
#include "tests/unit/themes/ThemesFixture.h"

namespace themestest {
namespace {

namespace list = themelist;
namespace form = themeform;
namespace editor = celleditor;

class CellMapEditor : public ThemesTest {
 protected:
  // The list, the form on the first theme and the editor over it.
  WindowProbe OpenEditor() {
    list_ = StartList();
    form_ = FormFor(list_, 1, list::ChangeButton);
    EXPECT_TRUE(form_.Press(form::AdvancedButton));
    WindowProbe e = ui_->ActiveWindow(listThread_);
    EXPECT_EQ(e.Title(), "Image Theme (Advanced)");
    return e;
  }

  // The cells (click regions, or flat buttons with hints), in creation order: column by column.
  static std::vector<rt::Control> Cells(const WindowProbe& e) {
    std::vector<rt::Control> cells = Made(e, rt::ControlKind::Region);
    for (rt::Control c : Made(e, rt::ControlKind::Button)) cells.push_back(c);
    return cells;
  }
  // The characters the labels show, in the cells' order.
  static std::string Labels(const WindowProbe& e) {
    std::string out;
    for (rt::Control c : Made(e, rt::ControlKind::String)) out += e.Text(c);
    return out;
  }
  static std::size_t Markers(const WindowProbe& e) { return Made(e, rt::ControlKind::Ellipse).size(); }

  WindowProbe list_, form_;
};

// 3 x 3: cell (c, r) shows character (c - 1) x 3 + r + 1 of the counting map (code 32 + n), so
// the cells read "\"#$%&'()*" column by column.
TEST_F(CellMapEditor, EveryCellClickedTakesTheFirstCellsCharacterUntilStop) {
  AddTheme(Theme{.showGrid = 0});
  const std::string opening = CountingCellMap();
  WindowProbe e = OpenEditor();
  ASSERT_TRUE(e);
  const auto cells = Cells(e);
  ASSERT_EQ(cells.size(), 9u);
  EXPECT_EQ(Labels(e), "\"#$%&'()*");
  EXPECT_EQ(Made(e, rt::ControlKind::Box).size(), 9u) << "boxes even with the grid off";

  // Clicks while "&Start" shows change nothing.
  EXPECT_EQ(e.Text(editor::StartButton), "&Start");
  EXPECT_TRUE(e.Press(cells[0]));
  EXPECT_TRUE(e.Press(cells[4]));
  EXPECT_EQ(CellMapOf(e), opening);
  EXPECT_EQ(Markers(e), 0u);

  // A (cell (1, 1), '"') gives the character; B and C take it.
  EXPECT_TRUE(e.Press(editor::StartButton));
  EXPECT_EQ(e.Text(editor::StartButton), "&Stop");
  EXPECT_TRUE(e.Press(cells[0]));
  EXPECT_EQ(e.FocusControl(), editor::OkButton);
  EXPECT_TRUE(e.Press(cells[4]));
  EXPECT_TRUE(e.Press(cells[8]));
  EXPECT_EQ(Labels(e), "\"#$%\"'()\"");
  std::string expected = opening;
  expected[5] = expected[9] = '"';  // the characters 6 and 10 of cells (2, 2) and (3, 3)
  EXPECT_EQ(CellMapOf(e), expected);
  EXPECT_EQ(Markers(e), 3u);
  EXPECT_TRUE(e.Press(editor::StartButton));
  EXPECT_EQ(e.Text(editor::StartButton), "&Start");
  EXPECT_EQ(Labels(e), "\"#$%\"'()\"") << "the labels drawn again from the cells";

  // Start again: D (cell (1, 2), '#') gives a new character, A takes it.
  EXPECT_TRUE(e.Press(editor::StartButton));
  EXPECT_TRUE(e.Press(cells[1]));
  EXPECT_TRUE(e.Press(cells[0]));
  EXPECT_EQ(Labels(e), "##$%\"'()\"");
  expected[1] = '#';
  EXPECT_EQ(CellMapOf(e), expected);
  EXPECT_EQ(Markers(e), 4u);

  // OK keeps the map in the form's record; the form stores it.
  EXPECT_TRUE(e.Press(editor::OkButton));
  EXPECT_FALSE(e.Exists());
  EXPECT_EQ(CellMapOf(form_), expected);
  EXPECT_TRUE(form_.Press(form::OkButton));
  EXPECT_FALSE(form_.Exists());
  EXPECT_EQ(std::string(StoredTheme("Hills").Password.Raw()), expected);
}

TEST_F(CellMapEditor, ResetAndCancelPutTheOpeningMapBack) {
  AddTheme(Theme{});
  const std::string opening = CountingCellMap();
  WindowProbe e = OpenEditor();
  ASSERT_TRUE(e);
  EXPECT_TRUE(e.Press(editor::StartButton));
  auto cells = Cells(e);
  for (std::size_t i : {0u, 1u, 2u}) EXPECT_TRUE(e.Press(cells[i]));
  EXPECT_NE(CellMapOf(e), opening);
  ASSERT_EQ(Markers(e), 3u);

  // Reset: the opening map and no markers; editing stays on with its character.
  EXPECT_TRUE(e.Press(editor::ResetButton));
  EXPECT_EQ(CellMapOf(e), opening);
  EXPECT_EQ(Markers(e), 0u);
  EXPECT_EQ(Labels(e), "\"#$%&'()*");
  EXPECT_EQ(e.Text(editor::StartButton), "&Stop");
  cells = Cells(e);
  EXPECT_TRUE(e.Press(cells[3]));
  EXPECT_EQ(e.Text(Made(e, rt::ControlKind::String)[3]), "\"") << "the character from before Reset";

  // Cancel: the map as it was at opening, in the form's record too.
  EXPECT_TRUE(e.Press(editor::CancelButton));
  EXPECT_FALSE(e.Exists());
  EXPECT_EQ(CellMapOf(form_), opening);

  // OK in the editor, then Cancel in the form: nothing is stored.
  EXPECT_TRUE(form_.Press(form::AdvancedButton));
  e = ui_->ActiveWindow(listThread_);
  EXPECT_TRUE(e.Press(editor::StartButton));
  cells = Cells(e);
  EXPECT_TRUE(e.Press(cells[0]));
  EXPECT_TRUE(e.Press(cells[1]));
  EXPECT_TRUE(e.Press(editor::OkButton));
  EXPECT_NE(CellMapOf(form_), opening);
  EXPECT_TRUE(form_.Press(form::CancelButton));
  // The form asks whether to save the changed record: No.
  const std::string question = AnswerMessage(listThread_, rt::ButtonNo);
  EXPECT_EQ(question.rfind("Save Record", 0), 0u) << question;
  EXPECT_FALSE(form_.Exists());
  EXPECT_EQ(std::string(StoredTheme("Hills").Password.Raw()), opening);
}

// With C different from R two cells share a character: editing one changes the map for both,
// while the other's label keeps its old character until the grid is built again.
TEST_F(CellMapEditor, CellsThatShareACharacterShowTheEditAfterReset) {
  // 2 x 3: cells (1, 3) and (2, 1) both stand for character (c - 1) x 2 + r + 1 = 4 ('$').
  AddTheme(Theme{.columns = 2, .rows = 3});
  WindowProbe e = OpenEditor();
  ASSERT_TRUE(e);
  auto cells = Cells(e);
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(Labels(e), "\"#$$%&");
  EXPECT_TRUE(e.Press(editor::StartButton));
  EXPECT_TRUE(e.Press(cells[0]));  // '"'
  EXPECT_TRUE(e.Press(cells[2]));  // (1, 3): character 4
  EXPECT_EQ(Labels(e), "\"#\"$%&") << "(2, 1) keeps its label";
  EXPECT_EQ(CellMapOf(e)[3], '"');
  EXPECT_TRUE(e.Press(editor::OkButton));
  EXPECT_TRUE(form_.Press(form::AdvancedButton));
  e = ui_->ActiveWindow(listThread_);
  EXPECT_EQ(Labels(e), "\"#\"\"%&") << "built again from the edited map";
  EXPECT_TRUE(e.Press(editor::CancelButton));
  EXPECT_TRUE(form_.Press(form::CancelButton));
}

// A grid of fewer than 4 cells is raised in the form's record, and stored so.
TEST_F(CellMapEditor, AOneByThreeGridBecomesTwoByFourInTheForm) {
  AddTheme(Theme{.columns = 1, .rows = 3});
  WindowProbe e = OpenEditor();
  ASSERT_TRUE(e);
  EXPECT_EQ(Cells(e).size(), 8u);
  EXPECT_TRUE(e.Press(editor::OkButton));
  EXPECT_EQ(form_.Text(form::ColumnsSpin), "2");
  EXPECT_EQ(form_.Text(form::RowsSpin), "4");
  EXPECT_TRUE(form_.Press(form::OkButton));
  EXPECT_FALSE(form_.Exists());
  const ThemeRecord stored = StoredTheme("Hills");
  EXPECT_EQ(stored.Columns, 2);
  EXPECT_EQ(stored.Rows, 4);
}

TEST_F(CellMapEditor, AThemeWhosePictureIsMissingDoesNotOpen) {
  AddTheme(Theme{.image = "nowhere.bmp"});
  list_ = StartList();
  form_ = FormFor(list_, 1, list::ChangeButton);
  EXPECT_TRUE(form_.Press(form::AdvancedButton));
  const std::string message = AnswerMessage(listThread_);
  EXPECT_EQ(message.rfind("Error: ", 0), 0u) << message;
  EXPECT_NE(message.find("nowhere.bmp"), std::string::npos) << message;
  EXPECT_EQ(ui_->ActiveWindow(listThread_).Title(), "Change Image Theme");
  EXPECT_EQ(CellMapOf(form_), CountingCellMap());
}

// The pool: 157 characters, 54 lowercase, 54 uppercase, 42 digits and 7 marks, 66 of them
// different; a draw of n takes the pool's n-th character.
TEST(NewThemeCellMapPool, DrawsEveryCharacterFromThePool) {
  std::string pool;
  for (int n = 1; n <= 157; ++n) {
    rt::ScriptedRandom one({n});
    pool += NewThemeCellMap()[0];
  }
  int lower = 0, upper = 0, digits = 0, marks = 0;
  std::map<char, int> counts;
  for (char c : pool) {
    ++counts[c];
    if (c >= 'a' && c <= 'z') ++lower;
    else if (c >= 'A' && c <= 'Z') ++upper;
    else if (c >= '0' && c <= '9') ++digits;
    else if (c > ' ' && c <= '~') ++marks;
  }
  EXPECT_EQ(lower, 54);
  EXPECT_EQ(upper, 54);
  EXPECT_EQ(digits, 42);
  EXPECT_EQ(marks, 7);
  EXPECT_EQ(counts.size(), 66u);

  // The whole pool, character by character: every letter twice but "e" and "E" four times; the
  // digits 0 to 7 four times and 8 and 9 five times (ten digits twice or four times cannot make
  // 42); "!", "#" and "$" twice and "%" once (four marks twice or four times cannot make 7).
  std::map<char, int> expected;
  for (char c = 'a'; c <= 'z'; ++c) expected[c] = expected[static_cast<char>(c - 'a' + 'A')] = 2;
  expected['e'] = expected['E'] = 4;
  for (char c = '0'; c <= '9'; ++c) expected[c] = c <= '7' ? 4 : 5;
  for (char c : {'!', '#', '$'}) expected[c] = 2;
  expected['%'] = 1;
  EXPECT_EQ(counts, expected);

  // Out of the operating system's source: always 128 characters of the pool.
  for (int i = 0; i < 50; ++i) {
    const std::string map = NewThemeCellMap();
    ASSERT_EQ(map.size(), 128u);
    for (char c : map) ASSERT_TRUE(counts.count(c)) << c;
  }
}

}  // namespace
}  // namespace themestest
