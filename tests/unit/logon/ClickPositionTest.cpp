// The click-position log-on headless: the position codes of clicks on the picture, the snap to
// the stored password within the tolerance, the rings and marker boxes, the diagnostic switch,
// and the dialog accepting by itself at log-on.
#include <fstream>

#include "logon/PositionCode.h"
#include "tests/unit/logon/PictureFixture.h"

namespace picturetest {
namespace {

// The numbers run on from 1 in the order written, so ResetButton is 6; they have to agree with the
// dialog's own control numbers.
enum : rt::Control { OkButton = 1, CancelButton, CoordinateLine, EntryText, ClickRegion, ResetButton };

// The pair for a place on the scale of 0 to 127, across first and then down. 0 becomes '!' (33)
// and 127 becomes 160, which lies beyond ASCII and is negative where char is signed.
std::string Code(int cx, int cy) { return {static_cast<char>(33 + cx), static_cast<char>(33 + cy)}; }

// ---- the arithmetic

TEST(PositionCodes, CornersAndCentre) {
  const rt::Rect picture{10, 20, 196, 150};
  EXPECT_EQ(PointToPositionCode({10, 20}, picture), "!!") << "top left";
  EXPECT_EQ(PointToPositionCode({10 + 98, 20 + 75}, picture), Code(64, 64)) << "centre";
  // The last pixel, not the edge: 195 * 128 / 196 = 127.3 and 149 * 128 / 150 = 127.1, both cut to
  // 127.
  EXPECT_EQ(PointToPositionCode({10 + 195, 20 + 149}, picture), Code(127, 127)) << "bottom right";
  // 33 + 127 = 160; without the cast a signed char would compare as -96.
  EXPECT_EQ(static_cast<unsigned char>(PointToPositionCode({205, 169}, picture)[0]), 160);
  // Decoding goes back to the point's place on the scale.
  EXPECT_EQ(PositionCodeToPoint("!!", picture), (CodePoint{10, 20}));
  EXPECT_EQ(PositionCodeToPoint(Code(64, 64), picture), (CodePoint{10 + 98, 20 + 75}));
  // Decoding cuts fractions as well: 127 * 196 / 128 = 194.4 and 127 * 150 / 128 = 148.8. The
  // bottom right pixel therefore comes back one pixel further in, at 194 and 148, and the
  // tolerance has to cover such losses.
  EXPECT_EQ(PositionCodeToPoint(Code(127, 127), picture), (CodePoint{10 + 194, 20 + 148}));
  // Nothing stored: 33/128 of the picture to the left of it and above it.
  EXPECT_EQ(PositionCodeToPoint("", picture), (CodePoint{10 - 50, 20 - 38}));
  // The two characters are decoded independently. '!' puts x at the left edge, while the missing
  // second character counts as code 0, which is -33 on the scale: 33 * 150 / 128 = 38.6, cut to 38
  // above the picture.
  EXPECT_EQ(PositionCodeToPoint("!", picture), (CodePoint{10, 20 - 38}));
  // Only points on the picture have a place on the scale.
  EXPECT_TRUE(OnPicture({10, 20}, picture));
  EXPECT_TRUE(OnPicture({205, 169}, picture));
  // The left and top edges belong to the picture, the right and bottom ones do not: x runs from 10
  // to 205 and y from 20 to 169.
  EXPECT_FALSE(OnPicture({9, 20}, picture));
  EXPECT_FALSE(OnPicture({206, 50}, picture));
  EXPECT_FALSE(OnPicture({50, 170}, picture));
}

TEST(PositionCodes, ToleranceIncludesItsBound) {
  // The same sum for the other sizes: 196 / 48 + 1 + 150 / 48 = 8.2 gives 8, and 128 / 48 + 1 +
  // 128 / 48 = 6.3 gives 6, the tolerance of the dialog tests below.
  EXPECT_EQ(ClickTolerance({0, 0, 196, 150}), 8);
  EXPECT_EQ(ClickTolerance({0, 0, 128, 128}), 6);
  // The fraction of the whole sum is dropped: 200 / 48 + 1 + 190 / 48 = 9.1.
  EXPECT_EQ(ClickTolerance({0, 0, 200, 190}), 9);
  const CodePoint expected{100, 100};
  struct Case {
    int dx, dy;
    bool snaps;
  };
  // Each axis is held against the bound by itself, so the area is a square and not a circle: (8,
  // 8) snaps although it is 11.3 pixels away, and (8, 9) fails on its second axis alone.
  const Case cases[] = {{8, 8, true}, {-8, -8, true}, {9, 0, false}, {0, -9, false}, {8, 9, false}, {0, 0, true}};
  for (const Case& c : cases)
    EXPECT_EQ(WithinTolerance({100 + c.dx, 100 + c.dy}, expected, 8), c.snaps) << c.dx << ", " << c.dy;
}

// ---- the dialog

class LocationLogonTest : public picturetest::PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    // 128 pixels each way: a click's code decodes to the pixel clicked, and T = 6.
    WriteBmp("picture.bmp", 128, 128);
  }
  static ThemeSpec Location(int hints = 0) {
    ThemeSpec t;
    // The basis chooses this dialog over the grid one, and its letter case counts.
    t.basis = "Location";
    t.showHint = hints;
    // The rings take this colour too, which RingsMarkEveryClickUntilReset relies on.
    t.gridColor = 0x00AA00;
    return t;
  }
  static rt::Rect Picture(const rt::test::WindowProbe& w) {
    auto images = Made(w, rt::ControlKind::Image);
    // Without a picture the result is an empty rectangle, so a size check fails plainly instead of
    // reading past an empty list.
    return images.empty() ? rt::Rect{} : RectOf(w, images[0]);
  }
  // Clicks the picture at a point relative to its top-left corner.
  static bool Click(rt::test::WindowProbe& w, int dx, int dy) {
    // The place is looked up afresh for each click, so a click still lands on the same picture
    // pixel after the window was moved or resized.
    const rt::Rect p = Picture(w);
    return w.PressAt(ClickRegion, p.x + dx, p.y + dy);
  }
};

TEST_F(LocationLogonTest, ThePictureAtItsOwnSizeInTheClickRegion) {
  // "zz" is the master password here: 'z' is 122 = 33 + 89, so it is the pair for pixel (89, 89).
  UseTheme(Location(), "zz");
  auto w = Open("Prompt");
  ASSERT_TRUE(w);
  const rt::Rect region = RectOf(w, ClickRegion), picture = Picture(w);
  // The region frames the picture with one pixel on each side, hence a height of 128 + 2 = 130.
  EXPECT_EQ(picture.x, region.x + 1);
  EXPECT_EQ(picture.y, region.y + 1);
  EXPECT_EQ(picture.width, 128);
  EXPECT_EQ(picture.height, 128);
  EXPECT_EQ(region.height, 130);
  EXPECT_TRUE(w.Get(0, rt::Prop::VScroll).IsTrue());
  // The line is the label with two blanks, the stars, and a blank before the count; with no stars
  // the three blanks meet.
  EXPECT_EQ(w.Text(EntryText), "Password:   (0)");
  EXPECT_FALSE(w.Visible(CoordinateLine)) << "no DEBUG.INI";
  ASSERT_TRUE(w.Press(CancelButton));
  EXPECT_EQ(Result(), CancelledEntry);
}

TEST_F(LocationLogonTest, EachClickAddsItsPositionCode) {
  UseTheme(Location(), "zz");
  auto w = Open("Enter the new password", " ");   // nothing stored to snap to
  ASSERT_TRUE(Click(w, 0, 0));
  ASSERT_TRUE(Click(w, 64, 100));
  ASSERT_TRUE(Click(w, 127, 127));
  // Stars and count go by clicks, not characters: three clicks make six characters but three
  // stars.
  EXPECT_EQ(w.Text(EntryText), "Password:  *** (3)");
  EXPECT_EQ(w.FocusControl(), OkButton);
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(Result(), "!!" + Code(64, 100) + Code(127, 127));
}

TEST_F(LocationLogonTest, ClicksBesideThePictureAreIgnored) {
  UseTheme(Location(1), "zz");
  auto w = Open("Enter the new password", " ");
  const rt::Rect region = RectOf(w, ClickRegion);
  // The region's frame around the picture, and the region grown with the window.
  ASSERT_TRUE(w.PressAt(ClickRegion, region.x, region.y));
  // 128 is the first place past the last pixel, 127; this click and the next test the right and
  // the bottom edge separately.
  ASSERT_TRUE(Click(w, 128, 10));
  ASSERT_TRUE(Click(w, 10, 128));
  ASSERT_TRUE(Click(w, -1, -1));
  EXPECT_EQ(w.Text(EntryText), "Password:   (0)");
  EXPECT_TRUE(Made(w, rt::ControlKind::Ellipse).empty()) << "no ring either";
  // A valid click after the ignored ones shows that they left nothing in the entry: the result is
  // this pair alone.
  ASSERT_TRUE(Click(w, 5, 6));
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(Result(), Code(5, 6));
}

TEST_F(LocationLogonTest, AClickSnapsToTheStoredPairWithinTheToleranceBoundsIncluded) {
  UseTheme(Location(), "zz");
  const std::string stored = Code(50, 60) + Code(90, 20);
  struct Case {
    int dx, dy;       // from the stored point of the first pair
    bool snaps;
  };
  // The tolerance is 6 on each axis, so a step of 6 on both still snaps and a step of 7 on one
  // does not.
  const Case cases[] = {{6, 6, true}, {-6, -6, true}, {6, -6, true}, {7, 0, false}, {0, 7, false}, {-7, 0, false}, {3, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
    // Every case opens a dialog of its own, so the click is the first one and is compared with the
    // first stored pair.
    auto w = Open("Enter the password", stored);
    ASSERT_TRUE(Click(w, 50 + c.dx, 60 + c.dy));
    ASSERT_TRUE(w.Press(OkButton));
    // A click that does not snap is still accepted, with the code of the pixel really clicked.
    EXPECT_EQ(Result(), c.snaps ? Code(50, 60) : Code(50 + c.dx, 60 + c.dy));
  }
}

TEST_F(LocationLogonTest, ConfirmingANewPasswordSnapsToTheFirstEntry) {
  UseTheme(Location(), "zz");
  auto first = Open("Enter new password", " ");
  ASSERT_TRUE(Click(first, 20, 30));
  ASSERT_TRUE(Click(first, 100, 90));
  ASSERT_TRUE(first.Press(OkButton));
  const std::string entered = Result();
  ASSERT_EQ(entered, Code(20, 30) + Code(100, 90));

  auto confirm = Open("Re-enter new password to confirm", entered);
  // Off by 4 and 3 from (20, 30), and the next click by 5 and 4 from (100, 90): all within 6.
  ASSERT_TRUE(Click(confirm, 24, 27));
  ASSERT_TRUE(Click(confirm, 95, 94));
  ASSERT_TRUE(confirm.Press(OkButton));
  EXPECT_EQ(Result(), entered) << "the clicks differ, the entries do not";
}

TEST_F(LocationLogonTest, AStoredPasswordPaddedWithBlanksNeverSnapsABlankPair) {
  // The master record's 128 characters: one click's pair, then blanks. A second click near the
  // top-left corner lies within the tolerance of where a pair of blanks would decode.
  const std::string master = Code(60, 60);
  UseTheme(Location(), master);
  // 2 + 126 = 128 characters. A blank is 32, one below '!', so a pair of blanks would decode to
  // (-1, -1), only 3 pixels on each axis from the click at (2, 2). Snapping there would put blanks
  // into the entry.
  auto w = Open("Change", master + std::string(126, ' '));
  ASSERT_TRUE(Click(w, 60, 60));
  ASSERT_TRUE(Click(w, 2, 2));
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(Result(), master + Code(2, 2));
}

TEST_F(LocationLogonTest, TheClickThatCompletesTheMasterPasswordLogsOnAtOnce) {
  const std::string master = Code(10, 10) + Code(80, 80);
  UseTheme(Location(), master);
  // Opened without a prompt, which is the log-on case; only then does the dialog compare the entry
  // after a click and close by itself.
  auto w = Open();
  ASSERT_TRUE(Click(w, 12, 9));
  EXPECT_TRUE(w);
  // 3 pixels off on each axis, so it snaps to (80, 80) and completes the password; the result is
  // there with OK not pressed.
  ASSERT_TRUE(Click(w, 83, 77));
  EXPECT_EQ(Result(), master);

  // A wrong place is kept and the dialog waits for OK.
  auto again = Open();
  ASSERT_TRUE(Click(again, 12, 9));
  // 50 and 40 pixels from the second stored point, far outside the tolerance.
  ASSERT_TRUE(Click(again, 30, 120));
  EXPECT_TRUE(again);
  ASSERT_TRUE(again.Press(OkButton));
  EXPECT_EQ(Result(), Code(10, 10) + Code(30, 120));

  // With a prompt it never closes by itself.
  auto prompted = Open("Enter the current password");
  // Both points are hit exactly, so only the prompt can be what keeps the dialog open.
  ASSERT_TRUE(Click(prompted, 10, 10));
  ASSERT_TRUE(Click(prompted, 80, 80));
  EXPECT_TRUE(prompted);
  ASSERT_TRUE(prompted.Press(CancelButton));
  EXPECT_EQ(Result(), CancelledEntry);
}

TEST_F(LocationLogonTest, RingsMarkEveryClickUntilReset) {
  UseTheme(Location(1), "zz");
  auto w = Open("Enter new password", " ");
  ASSERT_TRUE(Click(w, 40, 50));
  ASSERT_TRUE(Click(w, 90, 20));
  const auto rings = Made(w, rt::ControlKind::Ellipse);
  ASSERT_EQ(rings.size(), 2u);
  const rt::Rect p = Picture(w), ring = RectOf(w, rings[0]);
  // The ring is centred on the click and reaches the tolerance of 6 to each side, which makes it
  // 12 wide and high.
  EXPECT_EQ(ring.x, p.x + 40 - 6);
  EXPECT_EQ(ring.y, p.y + 50 - 6);
  EXPECT_EQ(ring.width, 12);
  EXPECT_EQ(ring.height, 12);
  EXPECT_EQ(w.Get(rings[1], rt::Prop::Color, rt::ColorText).ToInteger(), 0x00AA00);
  EXPECT_TRUE(w.Visible(rings[1]));
  EXPECT_TRUE(Made(w, rt::ControlKind::Box).empty()) << "no marker without the diagnostic switch";
  ASSERT_TRUE(w.Press(ResetButton));
  EXPECT_TRUE(Made(w, rt::ControlKind::Ellipse).empty());
  EXPECT_EQ(w.Text(EntryText), "Password:   (0)");
  // A fresh click after Reset yields just its own pair, so the two earlier ones are gone from the
  // entry and not only from the screen.
  ASSERT_TRUE(Click(w, 1, 2));
  ASSERT_TRUE(w.Press(OkButton));
  EXPECT_EQ(Result(), Code(1, 2));
}

TEST_F(LocationLogonTest, WithoutHintsNoRings) {
  UseTheme(Location(0), "zz");
  auto w = Open("Prompt", " ");
  ASSERT_TRUE(Click(w, 40, 50));
  EXPECT_TRUE(Made(w, rt::ControlKind::Ellipse).empty());
  ASSERT_TRUE(w.Press(CancelButton));
  Result();
}

TEST_F(LocationLogonTest, TheDiagnosticSwitchShowsCoordinatesAndWhereTheStoredPasswordExpects) {
  struct Case {
    const char* mouse;       // the value in DEBUG.INI, nullptr: no file
    const char* prompt;
    bool coordinates, marker;
  };
  const Case cases[] = {
      {nullptr, "Re-enter new password to confirm", false, false},
      {"1", "Re-enter new password to confirm", true, true},
      {"255", "Enter new password", true, false},     // the marker only while confirming
      {"256", "Re-enter new password to confirm", false, false},  // a byte: 256 is 0
      {"0", "Re-enter new password to confirm", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mouse ? c.mouse : "no file");
    // The previous case's file goes first, so that the nullptr case really runs without one; a new
    // one has to be in place before the dialog opens.
    std::filesystem::remove("DEBUG.INI");
    if (c.mouse) std::ofstream("DEBUG.INI") << "[Debug]\nMouse=" << c.mouse << "\n";
    UseTheme(Location(1), "zz");
    auto w = Open(c.prompt, Code(30, 40));
    EXPECT_EQ(w.Visible(CoordinateLine), c.coordinates);
    // 3 and 4 pixels from the stored point (30, 40), so the marker's place below can be told from
    // the click's.
    ASSERT_TRUE(Click(w, 33, 44));
    ui_.Advance(1000);
    const rt::Rect p = Picture(w);
    // Measured in the window and not from the picture's corner. The text is filled in even where
    // the line is hidden, so it is checked in every case.
    EXPECT_EQ(w.Text(CoordinateLine), "X: " + std::to_string(p.x + 33) + "  Y: " + std::to_string(p.y + 44));
    const auto boxes = Made(w, rt::ControlKind::Box);
    ASSERT_EQ(boxes.size(), c.marker ? 1u : 0u);
    if (c.marker) {
      const rt::Rect box = RectOf(w, boxes[0]);
      // The marker surrounds the stored point, not the click: its left edge is at 30 - 6 = 24 from
      // the picture's, where the click would give 27.
      EXPECT_EQ(box.x, p.x + 30 - 6);
      EXPECT_EQ(box.y, p.y + 40 - 6);
      EXPECT_EQ(box.width, 12);
      // A fixed colour, different from the theme's 0x00AA00 that the rings use.
      EXPECT_EQ(w.Get(boxes[0], rt::Prop::Color, rt::ColorText).ToInteger(), 0x0000FF);
      ASSERT_TRUE(w.Press(ResetButton));
      EXPECT_TRUE(Made(w, rt::ControlKind::Box).empty()) << "Reset removes the markers too";
    }
    ASSERT_TRUE(w.Press(CancelButton));
    Result();
  }
}

TEST_F(LocationLogonTest, APictureThatCannotBeShownEndsTheDialogWithAMessage) {
  ThemeSpec theme = Location();
  theme.image = "nowhere.gif";
  UseTheme(theme, "zz");
  Open();
  auto message = ui_.PendingMessage(thread_);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->caption, "Error");
  EXPECT_NE(message->text.find("\"nowhere.gif\""), std::string::npos) << message->text;
  // The message has to be answered first; the dialog then ends as if cancelled.
  ui_.Answer(rt::ButtonOk, thread_);
  EXPECT_EQ(Result(), CancelledEntry);
}

TEST_F(LocationLogonTest, AMissingThemeIsSaidAndCancels) {
  UseTheme(Location(), "zz");
  MasterRecord m = GM_RECORD.Get();
  // The theme made by UseTheme stays; only the master record's reference is turned to a number
  // that no theme has.
  m.GSD_ID = 9;
  GM_RECORD.Set(m);
  Open();
  auto message = ui_.PendingMessage(thread_);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->text, "Invalid theme selected.  Contact Qel for support.");
  ui_.Answer(rt::ButtonOk, thread_);
  EXPECT_EQ(Result(), CancelledEntry);
}

TEST_F(LocationLogonTest, ClicksAreCodedAgainstThePictureWhereverTheWindowIs) {
  UseTheme(Location(), "zz");
  {
    auto w = Open("Prompt", " ");
    ASSERT_TRUE(w.Move(90, 130));
    const rt::Rect window = RectOf(w, 0);
    // Only the window grows. The picture keeps its 128 pixels, so the click at (7, 9) still codes
    // to exactly (7, 9).
    ASSERT_TRUE(w.Size(window.width + 60, window.height + 40));
    ASSERT_TRUE(Click(w, 7, 9));
    ASSERT_TRUE(w.Press(OkButton));
    EXPECT_EQ(Result(), Code(7, 9));
  }
  // The place is kept in dialog units, four to every six pixels across: 90 * 4 / 6 = 60.
  EXPECT_EQ(GlobalIniStore.Fetch("Logon:ImageByLocation", "XPos"), "60");
  auto w = Open("Prompt", " ");
  EXPECT_EQ(w.Raw()->UnitsRect(0).x, 60) << "the place is restored";
  ASSERT_TRUE(w.Press(CancelButton));
  Result();
}

}  // namespace
}  // namespace picturetest
