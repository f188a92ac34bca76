// The image-grid log-on headless: how many cells a theme's grid has, which character of the cell
// map each cell gives, where the cells lie over the picture in each display style, the entry
// shown under the picture, the dialog accepting by itself at log-on, and what a picture that
// cannot be shown does.
#include "tests/unit/logon/PictureFixture.h"

#include <cstring>

#include "data/MasterVerifier.h"
#include "logon/Logon_Image.h"

namespace picturetest {
namespace {

enum : rt::Control { OkButton = 1, CancelButton = 2, EntryText = 3, PicturePanel = 4, ResetButton = 5 };

// ---- the arithmetic

TEST(ImageGridArithmetic, SmallGridsGrowToFourCellsOrMore) {
  struct Case {
    int columns, rows;
    int expectColumns, expectRows;
  };
  // A zero is first raised to 1. If the grid then has fewer than four cells, both counts go up by
  // one: 3 x 1 has three cells and becomes 4 x 2, 0 x 0 becomes 1 x 1 and then 2 x 2. 0 x 5 stops
  // at 1 x 5 and 4 x 1 stays, as both have four cells or more.
  const Case cases[] = {
      {1, 1, 2, 2}, {3, 1, 4, 2}, {1, 3, 2, 4}, {2, 2, 2, 2}, {0, 0, 2, 2},
      {0, 5, 1, 5}, {4, 1, 4, 1}, {1, 2, 2, 3}, {9, 9, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    const GridSize g = GridCellCounts(c.columns, c.rows);
    EXPECT_EQ(g.columns, c.expectColumns);
    EXPECT_EQ(g.rows, c.expectRows);
  }
}

// The characters of every cell, column by column, of a grid of C columns and R rows.
std::vector<int> Indexes(int columns, int rows) {
  std::vector<int> out;
  // Columns on the outside and rows on the inside, both from 1, which is also the order in which
  // the dialog makes its cells. The expected numbers follow (column - 1) * columns + row + 1.
  for (int c = 1; c <= columns; ++c)
    for (int r = 1; r <= rows; ++r) out.push_back(CellCharacterIndex(c, r, columns));
  return out;
}

TEST(ImageGridArithmetic, EachCellGivesTheCharacterTheStoredMapsWereMadeWith) {
  // Character 1 is never used; the column count stands for the rows' stride too.
  EXPECT_EQ(Indexes(3, 3), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // 2 columns, 3 rows: the first column's bottom cell and the second's top cell both give 4.
  EXPECT_EQ(Indexes(2, 3), (std::vector<int>{2, 3, 4, 4, 5, 6}));
  // 3 columns, 2 rows: characters 4 and 7 are skipped.
  EXPECT_EQ(Indexes(3, 2), (std::vector<int>{2, 3, 5, 6, 8, 9}));
  // On a square grid the stride equals the row count, so no character is shared or skipped: 81
  // cells take 2 to 82.
  const std::vector<int> nine = Indexes(9, 9);
  EXPECT_EQ(nine.front(), 2);
  EXPECT_EQ(nine[9], 11);     // column 2, row 1
  EXPECT_EQ(nine.back(), 82); // column 9, row 9
  // Positions in the map count from 1, so 2 is "B". A map shorter than the grid needs yields a
  // blank instead of failing.
  EXPECT_EQ(CellCharacter("ABC", 2), "B");
  EXPECT_EQ(CellCharacter("ABC", 4), " ") << "beyond the map";
}

TEST(ImageGridArithmetic, CellsSplitThePictureCuttingFractions) {
  // Three does not divide either side, so the order of the cuts shows. Row 3 starts at 5 + 2 *
  // 16.67 = 38.3, cut to 38; doubling a height already cut to 16 would give 37. As widths and
  // heights are cut, a pixel here and there lies in no cell.
  const rt::Rect image{7, 5, 100, 50};
  const GridSize g{3, 3};
  struct Case {
    int column, row;
    rt::Rect expect;
  };
  // 100 / 3 = 33.3 wide and 50 / 3 = 16.6 high; the places are cut after adding.
  const Case cases[] = {{1, 1, {7, 5, 33, 16}}, {2, 1, {40, 5, 33, 16}}, {3, 3, {73, 38, 33, 16}}, {2, 2, {40, 21, 33, 16}}};
  for (const Case& c : cases) {
    const rt::Rect r = CellPlacement(image, c.column, c.row, g);
    EXPECT_EQ(r.x, c.expect.x);
    EXPECT_EQ(r.y, c.expect.y);
    EXPECT_EQ(r.width, c.expect.width);
    EXPECT_EQ(r.height, c.expect.height);
  }
}

TEST(ImageGridArithmetic, PicturesFitThePanelByStyle) {
  struct Case {
    const char* style;
    int panelWidth, panelHeight;
    double ratio;
    PictureSize expect;
  };
  // The ratio is width by height and is applied to the whole panel; the two pixels of the frame
  // come off afterwards. For 4.0 the height is 200 / 4 - 2 = 48, not 198 / 4 = 49. For 1.5 the
  // width is 100 * 1.5 - 2 = 148. A panel of 1 by 1 would give -1 and is held at 0.
  const Case cases[] = {
      {"Best Fit", 200, 100, 1.0, {98, 98}},        // limited by the panel's height
      {"Best Fit", 200, 100, 4.0, {198, 48}},       // a wide picture: limited by the width
      {"Best Fit", 200, 100, 1.5, {148, 98}},
      {"Resizable", 200, 100, 4.0, {198, 98}},      // stretched over the panel
      {"best fit", 200, 100, 4.0, {198, 98}},       // the style's letter case counts
      {"Best Fit", 1, 1, 1.0, {0, 0}},
  };
  for (const Case& c : cases) {
    // The std::string in the middle is needed, as two character pointers cannot be added.
    SCOPED_TRACE(c.style + std::string(" ") + std::to_string(c.ratio));
    const PictureSize s = FitPicture(c.style, c.panelWidth, c.panelHeight, c.ratio);
    EXPECT_EQ(s.width, c.expect.width);
    EXPECT_EQ(s.height, c.expect.height);
  }
  // "Actual Size": the window fits the picture, never narrower than its design.
  const PictureSize design{306, 306}, panel{294, 244};
  // The window is larger than its panel by 306 - 294 = 12 across and 306 - 244 = 62 down. That
  // margin and the frame's two pixels are added to the picture: 414 by 364.
  const PictureSize big = WindowForPicture({400, 300}, design, panel);
  EXPECT_EQ(big.width, 400 + 12 + 2);
  EXPECT_EQ(big.height, 300 + 62 + 2);
  // 100 + 12 + 2 = 114 is below the design width, so 306 stands.
  EXPECT_EQ(WindowForPicture({100, 80}, design, panel).width, 306);
}

// ---- the dialog

class ImageLogonTest : public picturetest::PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    WriteBmp("picture.bmp", 196, 150);
  }
  // The cells in the order the dialog made them: column by column.
  static std::vector<rt::Control> Cells(const rt::test::WindowProbe& w) {
    // The cells are regions without hints and flat buttons with them, one kind per dialog, so
    // joining the two lists keeps the order. Made leaves out the dialog's fixed buttons such as
    // OK, or the counts below would not come out.
    std::vector<rt::Control> cells = Made(w, rt::ControlKind::Region);
    for (rt::Control c : Made(w, rt::ControlKind::Button)) cells.push_back(c);
    return cells;
  }
};

TEST_F(ImageLogonTest, ShowsTheThemesGridWithTheRaisedCounts) {
  struct Case {
    int columns, rows;
    std::size_t cells;
  };
  // The cell counts are those after raising: 1 x 1 is shown as 2 x 2 = 4, and 3 x 1 as 4 x 2 = 8.
  for (const Case& c : {Case{1, 1, 4}, Case{3, 1, 8}, Case{2, 2, 4}, Case{3, 3, 9}}) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    ThemeSpec theme;
    theme.columns = c.columns;
    theme.rows = c.rows;
    // A master password no grid can enter: 'z' is 122, character 90 of the counting map, while the
    // largest grid tested ends at character 82.
    UseTheme(theme, "zzz");
    auto w = Open("Prompt");
    ASSERT_TRUE(w);
    EXPECT_EQ(w.Title(), "Prompt");
    EXPECT_EQ(Cells(w).size(), c.cells);
    // The boxes are the drawn grid and depend on showGrid; the cells are there and can be clicked
    // without them.
    EXPECT_EQ(Made(w, rt::ControlKind::Box).size(), 0u) << "no grid shown";
    EXPECT_EQ(w.Text(EntryText), "Password:   (0)");
    ASSERT_TRUE(w.Press(CancelButton));
    EXPECT_EQ(Result(), CancelledEntry);
  }
}

TEST_F(ImageLogonTest, EachCellAddsItsCharacterOfTheCellMap) {
  struct Case {
    int columns, rows;
    const char* clickedInOrder;
  };
  // The counting map gives character n as the character 32 + n: '"' is character 2.
  const Case cases[] = {{3, 3, "\"#$%&'()*"}, {2, 3, "\"#$$%&"}, {3, 2, "\"#%&()"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    ThemeSpec theme;
    theme.columns = c.columns;
    theme.rows = c.rows;
    UseTheme(theme, "zzz");
    auto w = Open("Enter the new password");
    // Pressing every cell once, in the order made, spells out the whole mapping. For 2 x 3 the '$'
    // comes twice, because two cells share character 4.
    for (rt::Control cell : Cells(w)) ASSERT_TRUE(w.Press(cell));
    EXPECT_EQ(w.FocusControl(), OkButton);
    ASSERT_TRUE(w.Press(OkButton));
    EXPECT_EQ(Result(), c.clickedInOrder);
  }
}

TEST_F(ImageLogonTest, ANineByNineGridReachesCharacter82) {
  ThemeSpec theme;
  theme.columns = 9;
  theme.rows = 9;
  UseTheme(theme, "zzz");
  auto w = Open("Prompt");
  const auto cells = Cells(w);
  ASSERT_EQ(cells.size(), 81u);
  ASSERT_TRUE(w.Press(cells.front()));
  // Index 9 is the tenth cell, which is column 2, row 1, as the first column fills indexes 0 to 8.
  ASSERT_TRUE(w.Press(cells[9]));
  ASSERT_TRUE(w.Press(cells.back()));
  ASSERT_TRUE(w.Press(OkButton));
  // Characters 2, 11 and 82 of the counting map: '"' (34), '+' (43) and 'r' (114).
  const std::string expect{static_cast<char>(32 + 2), static_cast<char>(32 + 11), static_cast<char>(32 + 82)};
  EXPECT_EQ(Result(), expect);
}

TEST_F(ImageLogonTest, CellsAndGridBoxesLieOverThePictureAtItsOwnSize) {
  // 390 by 300 splits evenly into cells of 130 by 100, so the sizes below are exact with no
  // fraction to cut.
  WriteBmp("big.bmp", 390, 300);
  ThemeSpec theme;
  theme.image = "big.bmp";
  theme.showGrid = 1;
  theme.gridColor = 0x123456;
  UseTheme(theme, "zzz");
  auto w = Open("Prompt");
  const auto images = Made(w, rt::ControlKind::Image);
  ASSERT_EQ(images.size(), 1u);
  const rt::Rect panel = RectOf(w, PicturePanel), image = RectOf(w, images[0]);
  // The panel draws a frame of one pixel around the picture, hence 392 by 302 for 390 by 300.
  EXPECT_EQ(image.x, panel.x + 1);
  EXPECT_EQ(image.y, panel.y + 1);
  EXPECT_EQ(image.width, 390);
  EXPECT_EQ(image.height, 300);
  EXPECT_EQ(panel.width, 392);
  EXPECT_EQ(panel.height, 302);
  // 390 + 2 + 12 = 404; the 12 is what the window has beyond its panel in the design.
  EXPECT_EQ(RectOf(w, 0).width, 390 + 2 + (306 - 294)) << "the window around it";
  EXPECT_TRUE(w.Get(0, rt::Prop::VScroll).IsTrue());

  const auto cells = Cells(w), boxes = Made(w, rt::ControlKind::Box);
  ASSERT_EQ(cells.size(), 9u);
  ASSERT_EQ(boxes.size(), 9u);
  for (int c = 1; c <= 3; ++c) {
    for (int r = 1; r <= 3; ++r) {
      // Turns column and row, both from 1, into the place in the list: column 2, row 1 is index 3.
      const std::size_t i = static_cast<std::size_t>((c - 1) * 3 + r - 1);
      const rt::Rect expect = CellPlacement(image, c, r, GridSize{3, 3});
      const rt::Rect cell = RectOf(w, cells[i]), box = RectOf(w, boxes[i]);
      EXPECT_EQ(cell.x, expect.x);
      EXPECT_EQ(cell.y, expect.y);
      EXPECT_EQ(cell.width, 130);
      EXPECT_EQ(cell.height, 100);
      // Each box is drawn one pixel inside its cell, 128 by 98 here, so the lines of neighbouring
      // cells do not fall on each other.
      EXPECT_EQ(box.x, cell.x + 1);
      EXPECT_EQ(box.y, cell.y + 1);
      EXPECT_EQ(box.width, cell.width - 2);
      EXPECT_EQ(box.height, cell.height - 2);
      EXPECT_EQ(w.Get(boxes[i], rt::Prop::Color, rt::ColorText).ToInteger(), 0x123456);
      EXPECT_TRUE(w.Visible(cells[i]));
    }
  }
  EXPECT_EQ(RectOf(w, cells[1]).y, image.y + 100) << "the second cell is column 1, row 2";
  EXPECT_LT(RectOf(w, PicturePanel).y + 302, RectOf(w, EntryText).y) << "the text moved below the picture";
  ASSERT_TRUE(w.Press(CancelButton));
  Result();
}

TEST_F(ImageLogonTest, HintsMakeTheCellsFlatButtons) {
  ThemeSpec theme;
  theme.showHint = 1;
  UseTheme(theme, "zzz");
  auto w = Open("Prompt");
  const auto buttons = Made(w, rt::ControlKind::Button);
  ASSERT_EQ(buttons.size(), 9u);
  // The buttons replace the regions; having both would put two controls on each cell.
  EXPECT_TRUE(Made(w, rt::ControlKind::Region).empty());
  for (rt::Control b : buttons) EXPECT_TRUE(w.Get(b, rt::Prop::Flat).IsTrue());
  ASSERT_TRUE(w.Press(buttons[4]));
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(Result(), "&");   // column 2, row 2: character 6
}

TEST_F(ImageLogonTest, ActualSizeKeepsTheDesignWidthForANarrowPicture) {
  WriteBmp("narrow.bmp", 40, 200);
  ThemeSpec theme;
  theme.image = "narrow.bmp";
  UseTheme(theme, "zzz");
  auto w = Open("Prompt");
  const rt::Rect window = RectOf(w, 0);
  // The declaration is in dialog units, four of which make six pixels across. The picture would
  // need only 40 + 12 + 2 = 54 pixels, so the design width wins.
  EXPECT_EQ(window.width, w.Raw()->Declaration().rect.width * 6 / 4) << "the design width, in pixels";
  const auto images = Made(w, rt::ControlKind::Image);
  EXPECT_EQ(RectOf(w, images[0]).width, 40);
  EXPECT_EQ(RectOf(w, images[0]).height, 200);
  EXPECT_EQ(RectOf(w, PicturePanel).width, 42) << "the panel frames the picture, not the window";
  EXPECT_EQ(RectOf(w, PicturePanel).height, 202);
  // The controls below the panel follow the picture's height.
  EXPECT_GT(RectOf(w, OkButton).y, RectOf(w, images[0]).y + 200);
  ASSERT_TRUE(w.Press(CancelButton));
  Result();
}

TEST_F(ImageLogonTest, FittedStylesFollowThePanelAndRebuildTheGridWhenResized) {
  // Four times as wide as high, flatter than the panel, so in "Best Fit" it is the panel's width
  // that limits it.
  WriteBmp("wide.bmp", 400, 100);
  struct Case {
    const char* style;
    bool keepsProportions;
  };
  for (const Case& c : {Case{"Best Fit", true}, Case{"Resizable", false}}) {
    SCOPED_TRACE(c.style);
    ThemeSpec theme;
    theme.image = "wide.bmp";
    theme.style = c.style;
    theme.showGrid = 1;
    UseTheme(theme, "zzz");
    auto w = Open("Prompt");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w.Get(0, rt::Prop::VScroll).IsTrue());
    // Reads every rectangle anew at each call, so the same checks serve before and after resizing.
    // A failed ASSERT leaves only this lambda, not the test.
    auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      const rt::Rect panel = RectOf(w, PicturePanel);
      const auto images = Made(w, rt::ControlKind::Image);
      ASSERT_EQ(images.size(), 1u);
      const rt::Rect image = RectOf(w, images[0]);
      EXPECT_EQ(image.width, panel.width - 2) << "a wide picture takes the panel's width";
      // The fraction is cut at the end: a panel 294 wide gives 294 / 4 - 2 = 71.5, so 71.
      if (c.keepsProportions) EXPECT_EQ(image.height, static_cast<int>(panel.width / 4.0 - 2));
      else EXPECT_EQ(image.height, panel.height - 2);
      const auto boxes = Made(w, rt::ControlKind::Box);
      ASSERT_EQ(boxes.size(), 9u) << "every box made again, none left behind";
      // The last box made is column 3, row 3. It moves furthest when the picture grows, so a grid
      // left at its old size shows here.
      const rt::Rect last = RectOf(w, boxes.back());
      const rt::Rect expect = CellPlacement(image, 3, 3, GridSize{3, 3});
      EXPECT_EQ(last.x, expect.x + 1);
      EXPECT_EQ(last.y, expect.y + 1);
    };
    check("opened");
    const int panelWidth = RectOf(w, PicturePanel).width;
    // The window counts in pixels.
    const rt::Rect window = RectOf(w, 0);
    ASSERT_TRUE(w.Size(window.width + 150, window.height + 80));
    // The panel takes up all the width the window gained.
    EXPECT_EQ(RectOf(w, PicturePanel).width, panelWidth + 150);
    check("resized");
    ASSERT_TRUE(w.Press(CancelButton));
    Result();
  }
}

TEST_F(ImageLogonTest, TheEntryShowsAtMost64StarsAndItsCount) {
  EXPECT_EQ(ImageEntryText(3), "Password:  *** (3)");
  ThemeSpec theme;
  UseTheme(theme, "zzz");
  auto w = Open("Prompt");
  const auto cells = Cells(w);
  // 65 presses, one more than the stars shown, going round the nine cells. The count goes on to 65
  // where the stars stop at 64.
  for (int i = 0; i < 65; ++i) ASSERT_TRUE(w.Press(cells[static_cast<std::size_t>(i % 9)]));
  EXPECT_EQ(w.Text(EntryText), "Password:  " + std::string(64, '*') + " (65)");
  ASSERT_TRUE(w.Press(ResetButton));
  EXPECT_EQ(w.Text(EntryText), "Password:   (0)");
  EXPECT_TRUE(w);
  // One press after Reset, and the result is that one character: the 65 before it are really gone.
  ASSERT_TRUE(w.Press(cells[0]));
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(Result(), "\"");
}

TEST_F(ImageLogonTest, TheEntryKeepsItsFirst254Characters) {
  ThemeSpec theme;
  UseTheme(theme, "zzz");
  auto w = Open("Prompt");
  const auto cells = Cells(w);
  // 256 presses against room for 254. The last two still count as presses that work, but add
  // nothing to the entry or its count.
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(w.Press(cells[0]));
  EXPECT_EQ(w.Text(EntryText), "Password:  " + std::string(64, '*') + " (254)");
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(Result(), std::string(254, '"'));
}

TEST_F(ImageLogonTest, TheClickThatCompletesTheMasterPasswordLogsOnAtOnce) {
  ThemeSpec theme;
  // The master password as an earlier version kept it, and as its verifier (checked beside the
  // clicks, on a thread of its own).
  for (const std::string& kept : {std::string("\"&*"), *MasterPasswordToKeep("\"&*", false)}) {
    SCOPED_TRACE(kept);
    // The counting map gives cell 1 character 2 ('"'), cell 5 character 6 ('&') and cell 9
    // character 10 ('*').
    UseTheme(theme, kept);  // cells 1, 5 and 9
    {
      auto w = Open();
      const auto cells = Cells(w);
      ASSERT_TRUE(w.Press(cells[0]));
      ASSERT_TRUE(w.Press(cells[4]));
      // Two of the three characters are entered; a matching beginning is not enough to close the
      // dialog.
      EXPECT_TRUE(w) << "not yet";
      ASSERT_TRUE(w.Press(cells[8]));
      // The entry itself comes back in both cases, also where only the verifier is kept in the
      // master record.
      EXPECT_EQ(Result(), "\"&*");
    }
    {
      // A change of password waits for OK.
      auto w = Open("Enter the new password");
      const auto cells = Cells(w);
      for (std::size_t i : {0u, 4u, 8u}) ASSERT_TRUE(w.Press(cells[i]));
      // The entry equals the master password, yet the dialog stays, because it was opened with a
      // prompt.
      EXPECT_TRUE(w);
      EXPECT_EQ(w.Text(EntryText), "Password:  *** (3)");
      ASSERT_TRUE(w.Press(OkButton));
      EXPECT_EQ(Result(), "\"&*");
    }
  }
}

TEST_F(ImageLogonTest, ThroughTheFrameAPictureLogOnLogsTheUserOn) {
  ThemeSpec theme;
  UseTheme(theme, "\"&");
  // The master record as the frame reads it at its start.
  ASSERT_EQ(OVMASAccess->Open(), 0);
  OVMASAccess->PrimeRecord();
  // The fixture's record is copied whole over the primed one, so the frame finds the same theme
  // and password in the table as UseTheme set.
  MasterRecord m = GM_RECORD.Get();
  std::memcpy(&*MAS, &m, sizeof m);
  ASSERT_EQ(OVMASAccess->Insert(), 0);
  OVMASAccess->Close();
  // Only after the insert, since the frame takes the master record from the table when it starts.
  StartFrame();
  ASSERT_FALSE(LoggedOn.load());
  // The wrong entry goes first: it has to leave the user logged off and the frame ready for a
  // second try.
  for (bool right : {false, true}) {
    SCOPED_TRACE(right ? "right" : "wrong");
    ASSERT_TRUE(Frame().Press(-26));   // Log On
    // The window and its message are looked for on thread 1, where the frame's log-on runs.
    auto w = ui_.ActiveWindow(1);
    ASSERT_EQ(w.Title(), "Enter Master Password");
    const auto cells = Cells(w);
    ASSERT_EQ(cells.size(), 9u);
    ASSERT_TRUE(w.Press(cells[0]));
    // Index 4 is '&' and completes the password; index 5 is the cell below it, character 7, and
    // does not.
    ASSERT_TRUE(w.Press(cells[right ? 4 : 5]));
    if (!right) {
      // A wrong entry does not close the dialog, so OK is needed before it is refused. The right
      // one has already closed it.
      ASSERT_TRUE(w.Press(OkButton));
      auto message = ui_.PendingMessage(1);
      ASSERT_TRUE(message.has_value());
      EXPECT_EQ(message->caption, "Access Denied");
      ui_.Answer(rt::ButtonOk, 1);
    }
    EXPECT_EQ(LoggedOn.load(), right);
  }
}

TEST_F(ImageLogonTest, APictureThatCannotBeShownEndsTheDialogWithAMessage) {
  // One byte that is no picture, so the file is found but cannot be read as one. The stream is a
  // temporary and closes here, before the dialog opens.
  std::ofstream("empty.bmp").put('x');
  // A height of 0 gives no ratio of width to height and no cell to click.
  WriteBmp("flat.bmp", 50, 0);
  for (const char* file : {"missing.jpg", "empty.bmp", "flat.bmp"}) {
    SCOPED_TRACE(file);
    // One style that takes the picture's own size and one that fits it to the panel, as each sizes
    // the picture in its own way.
    for (const char* style : {"Actual Size", "Best Fit"}) {
      ThemeSpec theme;
      theme.image = file;
      theme.style = style;
      UseTheme(theme, "zzz");
      Open();
      auto message = ui_.PendingMessage(thread_);
      ASSERT_TRUE(message.has_value());
      EXPECT_EQ(message->caption, "Error");
      EXPECT_NE(message->text.find(std::string("\"") + file + "\""), std::string::npos) << message->text;
      ui_.Answer(rt::ButtonOk, thread_);
      EXPECT_EQ(Result(), CancelledEntry);
    }
  }
}

TEST_F(ImageLogonTest, AMissingThemeIsSaidAndCancels) {
  ThemeSpec theme;
  UseTheme(theme, "zzz");
  MasterRecord m = GM_RECORD.Get();
  // The theme itself stays in place; the master record is pointed at a number that has none.
  m.GSD_ID = 7;
  GM_RECORD.Set(m);
  Open();
  auto message = ui_.PendingMessage(thread_);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->text, "Invalid theme selected.  Contact Qel for support.");
  EXPECT_FALSE(ui_.ActiveWindow(thread_)) << "the window never opens";
  ui_.Answer(rt::ButtonOk, thread_);
  EXPECT_EQ(Result(), CancelledEntry);
}

TEST_F(ImageLogonTest, AGridBasisInAnotherLetterCaseIsNoLocationTheme) {
  ThemeSpec theme;
  // Only "Location" in exactly this spelling opens the click-position dialog; any other letter
  // case gets the grid.
  theme.basis = "LOCATION";
  UseTheme(theme, "zzz");
  auto w = Open("Prompt");
  EXPECT_EQ(Cells(w).size(), 9u) << "the grid dialog";
  ASSERT_TRUE(w.Press(CancelButton));
  Result();
}

TEST_F(ImageLogonTest, KeepsItsPlaceUnlessItTakesThePicturesSize) {
  ThemeSpec theme;
  theme.style = "Best Fit";
  UseTheme(theme, "zzz");
  {
    auto w = Open("Prompt");
    // Four units to six pixels across and eight to thirteen down: 60 * 4 / 6 = 40 and 65 * 8 / 13
    // = 40.
    ASSERT_TRUE(w.Move(60, 65));   // pixels: 40 by 40 dialog units
    ASSERT_TRUE(w.Press(CancelButton));
    Result();
  }
  // Stored in units under this dialog's own section, apart from the click-position dialog's
  // "Logon:ImageByLocation", so the two do not move each other.
  EXPECT_EQ(GlobalIniStore.Fetch("Logon:Image", "XPos"), "40");
  auto w = Open("Prompt");
  // UnitsRect answers in dialog units, so it compares directly with the stored 40 and not with the
  // 60 pixels of the move.
  EXPECT_EQ(w.Raw()->UnitsRect(0).x, 40);
  ASSERT_TRUE(w.Press(CancelButton));
  Result();
}

}  // namespace
}  // namespace picturetest
