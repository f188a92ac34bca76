// Every control kind of the model, its properties and bindings, on the gallery window.
#include <gtest/gtest.h>

#include <cstdio>

#include "Helpers.h"
#include "platform/core/Layout.h"
#include "platform/core/Queue.h"
#include "platform/core/Threads.h"
#include "platform/ui/Keys.h"
#include "tests/support/Gallery.h"
#include "tests/support/UiDriver.h"

namespace {

using namespace rt::test;
using rt::Control;
using rt::ControlKind;
using rt::Prop;
using uitest::EventLog;
using uitest::RunWindow;

// Runs the gallery on a thread of its own with its list and combo over GalleryRows.
struct GalleryRun {
  // The window's controls are bound to these fields and its lists read `rows`, so both have to
  // stay until the window's thread has ended.
  GalleryData data;
  GalleryRows rows;
  EventLog log;
  // A test's own handling, called for each event the window passes on, after the sources are
  // attached. It runs on the window's thread, so a test changes the window by setting this and
  // posting a user event.
  std::function<void(rt::Window&)> handle;
  int thread = 0;
  UiDriver& ui;

  explicit GalleryRun(UiDriver& driver, std::string imageFile = "gallery.bmp") : ui(driver) {
    // The file name is copied into the lambda because the parameter is gone once the constructor
    // returns. The members are ready by now, as they are initialised before this body runs.
    thread = ui.Start([this, imageFile] {
      auto decl = GalleryWindow(data, imageFile);
      RunWindow(decl, &log, [this](rt::Window& w) {
        // The window has to exist before a source can be attached to its controls, so this waits
        // for the opening event. The combo takes its text from column 1 of the same rows as the
        // list.
        if (w.Event() == rt::EventOpenWindow) {
          w.SetSource(GalleryList, &rows);
          w.SetSource(GalleryCombo, &rows, 1);
        }
        if (handle) handle(w);
      });
    });
  }
  // The window closes before what it is bound to goes.
  ~GalleryRun() {
    // Runs even when the test has closed the window itself; the wait must then still report the
    // thread as ended.
    rt::Post(rt::EventCloseDown, 0, thread);
    EXPECT_TRUE(ui.WaitThreadEnded(thread));
  }
};

TEST(Gallery, EveryKindOpensAsDeclaredInFieldOrder) {
  UiDriver ui;
  GalleryRun g(ui);
  auto w = ui.ActiveWindow(g.thread);
  // A parent of 0 means the window itself. Children follow their parent directly, as the radios
  // follow their option, because the walk goes down into a control before it moves on.
  struct Case {
    Control c;
    ControlKind kind;
    Control parent;
  } cases[] = {
      {GalleryFileMenu, ControlKind::Menu, 0},      {GalleryOpenItem, ControlKind::Item, GalleryFileMenu},
      {GalleryExitItem, ControlKind::Item, GalleryFileMenu}, {GalleryToolbar, ControlKind::Toolbar, 0},
      {GalleryToolButton, ControlKind::Button, GalleryToolbar}, {GalleryPrompt, ControlKind::Prompt, 0},
      {GalleryEntry, ControlKind::Entry, 0},        {GalleryPassword, ControlKind::Entry, 0},
      {GalleryString, ControlKind::String, 0},      {GalleryText, ControlKind::Text, 0},
      {GalleryCheck, ControlKind::Check, 0},        {GalleryOption, ControlKind::Option, 0},
      {GalleryRadio1, ControlKind::Radio, GalleryOption}, {GalleryRadio2, ControlKind::Radio, GalleryOption},
      {GallerySpin, ControlKind::Spin, 0},          {GalleryDropList, ControlKind::DropList, 0},
      {GalleryCombo, ControlKind::Combo, 0},        {GalleryList, ControlKind::List, 0},
      {GallerySheet, ControlKind::Sheet, 0},        {GalleryTab1, ControlKind::Tab, GallerySheet},
      {GalleryTabEntry, ControlKind::Entry, GalleryTab1}, {GalleryTab2, ControlKind::Tab, GallerySheet},
      {GalleryTabCheck, ControlKind::Check, GalleryTab2}, {GalleryGroup, ControlKind::Group, 0},
      {GalleryBox, ControlKind::Box, 0},            {GalleryLine, ControlKind::Line, 0},
      {GalleryPanel, ControlKind::Panel, 0},        {GalleryImage, ControlKind::Image, 0},
      {GalleryProgress, ControlKind::Progress, 0},  {GalleryRegion, ControlKind::Region, 0},
      {GalleryOk, ControlKind::Button, 0},          {GalleryCancel, ControlKind::Button, 0},
  };
  // The walk in field order meets the controls in the order of their declaration.
  std::vector<Control> walked;
  // 0 stands for both ends of the walk: passing it asks for the first control, and getting it back
  // means there are no more.
  for (Control c = w.Raw()->NextControl(0); c != 0; c = w.Raw()->NextControl(c)) walked.push_back(c);
  // The sizes have to agree before the loop below, which uses one index for both lists.
  ASSERT_EQ(walked.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(rt::KindName(cases[i].kind));
    EXPECT_EQ(walked[i], cases[i].c);
    EXPECT_EQ(w.Get(cases[i].c, Prop::Kind).ToInteger(), static_cast<int>(cases[i].kind));
    EXPECT_EQ(w.Get(cases[i].c, Prop::Parent).ToInteger(), cases[i].parent);
  }
  EXPECT_FALSE(w.Raw()->Exists(999));
  w.Close();
}

TEST(Gallery, BoundControlsShowTheirFieldsThroughTheirPictures) {
  UiDriver ui;
  GalleryRun g(ui);
  auto w = ui.ActiveWindow(g.thread);
  EXPECT_EQ(w.Text(GalleryEntry), "Ann");
  EXPECT_EQ(w.Text(GalleryPassword), "hidden");  // the backend masks it; the model keeps the text
  EXPECT_TRUE(w.Get(GalleryPassword, Prop::Password).IsTrue());
  EXPECT_EQ(w.Text(GalleryString), "7");
  EXPECT_EQ(w.Text(GalleryText), "First line");
  EXPECT_EQ(w.Get(GalleryCheck, Prop::Value).ToInteger(), 1);
  EXPECT_EQ(w.Choice(GalleryOption), 2);  // "Green"
  EXPECT_EQ(w.Text(GallerySpin), "3");
  EXPECT_EQ(w.Choice(GalleryDropList), 2);  // "Name"
  EXPECT_EQ(w.Text(GalleryCombo), "Bank");
  EXPECT_EQ(w.Get(GalleryProgress, Prop::Value).ToInteger(), 40);
  EXPECT_EQ(w.Get(GalleryEntry, Prop::Use).ToText(), "Name");
  // UseValue is the field as stored, padded to its full width: 3 letters and 17 blanks make 20.
  // The text shown on the control leaves the blanks out.
  EXPECT_EQ(w.Get(GalleryEntry, Prop::UseValue).ToText(), std::string("Ann") + std::string(17, ' '));
  w.Close();
}

TEST(Gallery, PropertiesAreReadAndWrittenByNumber) {
  UiDriver ui;
  GalleryRun g(ui);
  // `index` picks a part where a property has several: the kind of colour, the status zone or the
  // column of a heading. It is 0 for a property with a single value.
  struct Case {
    Control c;
    Prop p;
    int index;
    rt::Value v;
  } cases[] = {
      {GalleryPrompt, Prop::Text, 0, "N&ame:"},       {GalleryEntry, Prop::Picture, 0, "@s10"},
      {GalleryEntry, Prop::Tip, 0, "Line 1\r\nLine 2"}, {GalleryEntry, Prop::Msg, 0, "Type your name"},
      {GalleryOk, Prop::Icon, 0, "ok.ico"},           {GalleryEntry, Prop::Xpos, 0, 41},
      {GalleryEntry, Prop::Ypos, 0, 22},              {GalleryEntry, Prop::Width, 0, 90},
      {GalleryEntry, Prop::Height, 0, 12},            {GalleryEntry, Prop::Hide, 0, 1},
      {GalleryEntry, Prop::Disable, 0, 1},            {GalleryCancel, Prop::Default, 0, 1},
      {GalleryOk, Prop::Flat, 0, 1},                  {GalleryEntry, Prop::Skip, 0, 1},
      {GalleryEntry, Prop::Required, 0, 0},           {GalleryEntry, Prop::Immediate, 0, 1},
      {GalleryEntry, Prop::ReadOnly, 0, 1},           {GalleryEntry, Prop::AutoDisplay, 0, 0},
      {GalleryOpenItem, Prop::Key, 0, rt::CtrlKey | rt::KeyOf('P')}, {GalleryOk, Prop::Std, 0, int(rt::StdAction::Help)},
      {GalleryPrompt, Prop::FontName, 0, "Arial"},    {GalleryPrompt, Prop::FontSize, 0, 10},
      {GalleryTab1, Prop::FontStyle, 0, rt::FontBold}, {GalleryPrompt, Prop::FontColor, 0, 0xFF},
      {GalleryTab2, Prop::Color, rt::ColorFill, 0xA3A3A3}, {GalleryTab2, Prop::Color, rt::ColorText, 0x00FF00},
      {GalleryList, Prop::Color, rt::ColorSelectedFill, 0x800000}, {GalleryList, Prop::Choice, 0, 2},
      {GalleryEntry, Prop::SelStart, 0, 2},           {GalleryEntry, Prop::SelEnd, 0, 3},
      {GallerySpin, Prop::RangeLow, 0, 1},            {GallerySpin, Prop::RangeHigh, 0, 9},
      {GallerySpin, Prop::Step, 0, 2},                {GallerySheet, Prop::Wizard, 0, 1},
      {GalleryBox, Prop::LineWidth, 0, 3},            {GalleryList, Prop::HScroll, 0, 1},
      {GalleryImage, Prop::Image, 0, "other.bmp"},    {GalleryCheck, Prop::FalseValue, 0, "N"},
      {GalleryRadio1, Prop::Value, 0, "R"},
      {0, Prop::Text, 0, "Renamed"},                   {0, Prop::Icon, 0, "w.ico"},
      {0, Prop::Help, 0, "Topic"},                     {0, Prop::Xpos, 0, 10},
      {0, Prop::Width, 0, 300},                        {0, Prop::Timer, 0, 50},
      {0, Prop::Iconize, 0, 1},                        {0, Prop::Maximize, 0, 1},
      {0, Prop::MinWidth, 0, 150},                     {0, Prop::MinHeight, 0, 50},
      {0, Prop::StatusText, 2, "zone two"},            {0, Prop::ImmediateMoves, 0, 1},
      {0, Prop::FirstControl, 0, GalleryCombo},       {0, Prop::VScroll, 0, 1},
      {GalleryList, Prop::Heading, 2, "Days"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rt::PropName(c.p) + " of " + std::to_string(c.c));
    // Properties are written on the window's thread, so each row installs a handler that sets its
    // own value, and the user event sets it off.
    g.handle = [&](rt::Window& w) {
      if (w.Event() == rt::EventUser) w.Set(c.c, c.p, c.v, c.index);
    };
    rt::Post(rt::EventUser, 0, g.thread);
    auto w = ui.ActiveWindow(g.thread);
    // Numbers and strings are both compared as text, so one check serves all the rows. Each value
    // is read back before the next row is applied, so a later row may undo an earlier one, as
    // Maximize may do to Iconize.
    EXPECT_EQ(w.Get(c.c, c.p, c.index).ToText(), c.v.ToText());
  }
  auto w = ui.ActiveWindow(g.thread);
  EXPECT_FALSE(w.Get(GalleryOk, Prop::Default).IsTrue());  // one default button per window
  EXPECT_EQ(w.Get(0, Prop::StatusZones).ToInteger(), 3);
  EXPECT_EQ(w.Get(0, Prop::Thread).ToInteger(), g.thread);
  // Headless windows have handles of their own that lead back to them.
  const auto handle = w.Get(0, Prop::Handle).ToInteger();
  EXPECT_NE(handle, 0);
  // The handle travels through the property as an integer, and is widened to pointer size before
  // it is turned back into a pointer.
  EXPECT_EQ(rt::WindowOfHandle(reinterpret_cast<void*>(static_cast<std::intptr_t>(handle))), w.Raw());
  EXPECT_EQ(rt::WindowOfHandle(nullptr), nullptr);
  // The last handler still refers to `cases`, which goes before `g` does, so it is taken out
  // before the window handles its closing events.
  g.handle = nullptr;
  rt::Post(rt::EventCloseWindow, 0, g.thread);
}

TEST(Gallery, HiddenOrDisabledParentsHideOrDisableWhatLiesOnThem) {
  UiDriver ui;
  GalleryRun g(ui);
  g.handle = [](rt::Window& w) {
    // Three separate events, so each parent is changed by itself: the option is hidden, the menu
    // and the toolbar are disabled.
    if (w.Event() == rt::EventUser) w.Hide(GalleryOption);
    if (w.Event() == rt::EventUser + 1) w.Disable(GalleryFileMenu);
    if (w.Event() == rt::EventUser + 2) w.Disable(GalleryToolbar);
  };
  auto w = ui.ActiveWindow(g.thread);
  // The sheet opens on its first tab, so the entry there is visible, and choosing tab 2 swaps the
  // two. The controls' own Hide flags play no part in this.
  EXPECT_TRUE(w.Visible(GalleryTabEntry));
  EXPECT_FALSE(w.Visible(GalleryTabCheck));  // on the tab behind
  EXPECT_TRUE(w.Choose(GallerySheet, 2));
  EXPECT_FALSE(w.Visible(GalleryTabEntry));
  EXPECT_TRUE(w.Visible(GalleryTabCheck));
  EXPECT_EQ(g.log.Count(rt::EventNewSelection, GallerySheet), 1);
  for (int e = 0; e < 3; ++e) rt::Post(rt::EventUser + e, 0, g.thread);
  ui.Settle();
  EXPECT_FALSE(w.Visible(GalleryRadio1));
  EXPECT_FALSE(w.Get(GalleryRadio1, Prop::Hide).IsTrue());  // its own flag is untouched
  // Press reports false for a control the user could not reach, whether it is hidden or disabled
  // through its parent.
  EXPECT_FALSE(w.Press(GalleryRadio1));
  EXPECT_FALSE(w.Enabled(GalleryOpenItem));
  EXPECT_FALSE(w.Press(GalleryOpenItem));
  EXPECT_FALSE(w.Press(GalleryToolButton));
  w.Close();
}

TEST(Gallery, SelectingAControlOnATabBehindBringsTheTabForward) {
  UiDriver ui;
  GalleryRun g(ui);
  g.handle = [](rt::Window& w) {
    // Selecting from code has to do what a user's click would: bring tab 2 forward, announce the
    // new selection of the sheet once, and then give the focus to the check box.
    if (w.Event() == rt::EventUser) w.Select(GalleryTabCheck);
  };
  rt::Post(rt::EventUser, 0, g.thread);
  auto w = ui.ActiveWindow(g.thread);
  EXPECT_EQ(w.Choice(GallerySheet), 2);
  EXPECT_EQ(w.FocusControl(), GalleryTabCheck);
  EXPECT_EQ(g.log.Count(rt::EventNewSelection, GallerySheet), 1);
  EXPECT_EQ(g.log.Count(rt::EventSelected, GalleryTabCheck), 1);
  EXPECT_EQ(w.Get(GallerySheet, Prop::Items).ToInteger(), 2);
  EXPECT_EQ(w.Raw()->TabOf(GallerySheet, 2), GalleryTab2);
  // The sheet has two tabs, so asking for a third gives 0 and not a control.
  EXPECT_EQ(w.Raw()->TabOf(GallerySheet, 3), 0);
  w.Close();
}

TEST(Gallery, ChoicesGoToTheirFields) {
  UiDriver ui;
  GalleryRun g(ui);
  auto w = ui.ActiveWindow(g.thread);
  // Check box: toggles between its values.
  EXPECT_TRUE(w.Press(GalleryCheck));
  EXPECT_EQ(g.data.watch.Clip(), "0");
  EXPECT_TRUE(w.Press(GalleryCheck));
  EXPECT_EQ(g.data.watch.Clip(), "1");
  // Option: a radio's value is its text without "&".
  EXPECT_TRUE(w.Press(GalleryRadio1));
  EXPECT_EQ(g.data.colour.Clip(), "Red");
  EXPECT_EQ(w.Choice(GalleryOption), 1);
  // Drop list: the chosen row's text, then new selection and accepted.
  g.log.Clear();
  EXPECT_TRUE(w.ChooseText(GalleryDropList, "URL"));
  EXPECT_EQ(g.data.field.Clip(), "URL");
  EXPECT_EQ(g.log.Of(rt::EventNewSelection), std::vector<Control>{GalleryDropList});
  EXPECT_EQ(g.log.Of(rt::EventAccepted), std::vector<Control>{GalleryDropList});
  EXPECT_FALSE(w.Choose(GalleryDropList, 4));
  // Combo: a row's column, or any typed text.
  EXPECT_TRUE(w.Choose(GalleryCombo, 3));
  EXPECT_EQ(g.data.category.Clip(), "Personal");
  EXPECT_TRUE(w.Type(GalleryCombo, "Other"));
  EXPECT_EQ(g.data.category.Clip(), "Other");
  // Spin: arrows step within the range.
  w.Focus(GallerySpin);
  // The spin starts at 3, so twelve steps would reach 15 if nothing held it; it stops at the top
  // of its range, 10.
  for (int i = 0; i < 12; ++i) w.Key(rt::UpKey);
  EXPECT_EQ(w.Text(GallerySpin), "10");
  // Leaving the control is what accepts the value, so the field is checked after the Tab key and
  // not after the arrows.
  w.Key(rt::TabKey);
  EXPECT_EQ(g.data.wait, 10);
  // A fixed-width field keeps what fits.
  EXPECT_TRUE(w.Type(GalleryEntry, "A name longer than twenty"));
  // The field holds 20 characters, so the text is cut after the first letter of "twenty".
  EXPECT_EQ(g.data.name.Clip(), "A name longer than t");
  w.Close();
}

TEST(Lists, ShowTheirSourceThroughTheColumnPicturesAndMoveTheChoice) {
  UiDriver ui;
  GalleryRun g(ui);
  auto w = ui.ActiveWindow(g.thread);
  EXPECT_EQ(w.Get(GalleryList, Prop::Items).ToInteger(), 3);
  EXPECT_EQ(w.Cell(GalleryList, 2, 1), "Business");
  EXPECT_EQ(w.Cell(GalleryList, 3, 2), "30");
  // Row 4 lies past the three rows of the source, and such a cell reads as empty.
  EXPECT_EQ(w.Cell(GalleryList, 4, 1), "");
  EXPECT_EQ(w.Choice(GalleryList), 1);
  g.log.Clear();
  EXPECT_TRUE(w.Choose(GalleryList, 3));
  EXPECT_EQ(g.log.Count(rt::EventNewSelection, GalleryList), 1);
  w.Key(rt::UpKey);
  EXPECT_EQ(w.Choice(GalleryList), 2);
  w.Key(rt::EndKey);
  EXPECT_EQ(w.Choice(GalleryList), 3);
  w.Key(rt::DownKey);  // already at the last row
  EXPECT_EQ(w.Choice(GalleryList), 3);
  g.log.Clear();
  // A double click and the Enter key each accept the chosen row, which makes the count of two
  // below.
  w.Key(rt::MouseLeft2);
  w.Key(rt::EnterKey);
  EXPECT_EQ(g.log.Count(rt::EventAccepted, GalleryList), 2);
  w.Close();
}

TEST(Lists, APageLoadedListAsksForTheRowsBeyondItsEnds) {
  UiDriver ui;
  GalleryRun g(ui);
  g.handle = [](rt::Window& w) {
    // Turning this on makes the list ask its owner for further rows when a movement goes past the
    // ones it holds.
    if (w.Event() == rt::EventUser) w.Set(GalleryList, Prop::Immediate, 1);
  };
  rt::Post(rt::EventUser, 0, g.thread);
  auto w = ui.ActiveWindow(g.thread);
  w.Choose(GalleryList, 3);
  g.log.Clear();
  // The choice is already on row 3 of 3, so the Down key, Page Down and the scroll each ask for
  // more below, giving three events. Going up needs Home first, because the request is made from
  // row 1.
  w.Key(rt::DownKey);
  w.Key(rt::PgDnKey);
  w.Scroll(GalleryList, 1);
  EXPECT_EQ(g.log.Count(rt::EventScrollDown, GalleryList), 3);
  w.Key(rt::HomeKey);
  EXPECT_EQ(w.Choice(GalleryList), 1);
  w.Key(rt::UpKey);
  EXPECT_EQ(g.log.Count(rt::EventScrollUp, GalleryList), 1);
  w.Close();
}

TEST(Lists, TheChoiceStaysInRangeWhenTheRowsChange) {
  UiDriver ui;
  rt::TextRows rows("a|b|c|d");
  EventLog log;
  int t = ui.Start([&] {
    RunWindow(rt::window("L", {0, 0, 100, 100}).add(rt::list(1, {0, 0, 90, 90})), &log, [&](rt::Window& w) {
      if (w.Event() == rt::EventOpenWindow) w.SetSource(1, &rows);
      if (w.Event() == rt::EventUser) {
        // The window keeps a pointer to `rows`, so the new rows are assigned into the same object,
        // and RowsChanged tells the list to look again.
        rows = rt::TextRows("x|y");
        w.RowsChanged(1);
      }
      if (w.Event() == rt::EventUser + 1) {
        rows = rt::TextRows();
        w.RowsChanged(1);
      }
    });
  });
  auto w = ui.ActiveWindow(t);
  // Row 4 of 4 is the worst case for shrinking: with two rows left the choice falls back to 2, and
  // with none it becomes 0.
  w.Choose(1, 4);
  rt::Post(rt::EventUser, 0, t);
  EXPECT_EQ(w.Choice(1), 2);
  rt::Post(rt::EventUser + 1, 0, t);
  EXPECT_EQ(w.Choice(1), 0);
  EXPECT_FALSE(w.Choose(1, 1));
  w.Close();
}

// A list queue as the list windows fill them: shown fields, an icon and colours per row.
struct AccountRow {
  // The order of the fields matters, since QueueRows refers to them by number: Category is 1, Icon
  // 2, Days 3, and the four colours are 4 to 7.
  rt::String<30> Category;
  rt::Long Icon;
  rt::Long Days;
  rt::Long Text, Fill, SelText, SelFill;
  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout l("ROW",
                                    {RT_FIELD(AccountRow, Category), RT_FIELD(AccountRow, Icon), RT_FIELD(AccountRow, Days),
                                     RT_FIELD(AccountRow, Text), RT_FIELD(AccountRow, Fill), RT_FIELD(AccountRow, SelText),
                                     RT_FIELD(AccountRow, SelFill)},
                                    sizeof(AccountRow));
    return l;
  }
};

TEST(Lists, AQueueIsShownThroughItsFieldsIconsAndColours) {
  UiDriver ui;
  rt::Queue<AccountRow> queue;
  for (auto [category, icon, days] : {std::tuple{"Bank", 2, 30}, std::tuple{"Travel", 3, 0}}) {
    // `queue->` writes to the queue's buffer, and Add appends the buffer as a new row, so all the
    // fields are filled in before it.
    queue->Category = category;
    queue->Icon = icon;
    queue->Days = days;
    queue->Text = 0x0000FF;
    queue->Fill = -1;
    queue->SelText = -1;
    queue->SelFill = 0x800000;
    queue.Add();
  }
  rt::QueueRows rows(queue);
  // Column 2 shows field 3, as field 2 is the icon and is not a column. Column 1 takes its icon
  // from field 2, and column 2 takes its four colours from field 4 onwards.
  rows.Column(2, 3).IconField(1, 2).ColorFields(2, 4);
  EventLog log;
  int t = ui.Start([&] {
    RunWindow(rt::window("Q", {0, 0, 100, 100})
                  .add(rt::list(1, {0, 0, 90, 90}).columns({rt::ListColumn(40, "Category", "@s30").withIcon(),
                                                             rt::ListColumn(30, "Expiry", "@p<<# daysp").withColors()})),
              &log, [&](rt::Window& w) {
                if (w.Event() == rt::EventOpenWindow) w.SetSource(1, &rows);
              });
  });
  auto w = ui.ActiveWindow(t);
  EXPECT_EQ(w.Get(1, Prop::Items).ToInteger(), 2);
  EXPECT_EQ(w.Cell(1, 1, 1), "Bank");
  // The picture has three digit places and blanks the unused leading ones, so 30 comes out with
  // one blank in front.
  EXPECT_EQ(w.Cell(1, 1, 2), " 30 days");
  EXPECT_EQ(rows.CellIcon(2, 1), 3);
  // Column 2 was given no icon field, so it reports 0; likewise column 1, without colour fields,
  // reports ColorNone.
  EXPECT_EQ(rows.CellIcon(2, 2), 0);
  EXPECT_EQ(rows.Colors(1, 2).text, 0x0000FF);
  EXPECT_EQ(rows.Colors(1, 2).selectedFill, 0x800000);
  EXPECT_EQ(rows.Colors(1, 1).text, rt::ColorNone);
  EXPECT_EQ(rows.Cell(3, 1).ToText(), "");
  w.Close();
}

TEST(RunTime, ControlsAreCreatedHiddenAndDestroyedWithWhatLiesOnThem) {
  UiDriver ui;
  GalleryRun g(ui);
  std::vector<Control> made;
  g.handle = [&](rt::Window& w) {
    if (w.Event() == rt::EventUser) {
      Control box = w.Create(ControlKind::Group);
      // A braced list is evaluated from left to right, so the button is made right after the box
      // and gets the next number. The image asks for 500 by itself. The last two must fail, one
      // for a number already in use and one for a parent that does not exist.
      made = {box, w.Create(ControlKind::Button, box), w.Create(ControlKind::Image, box, 500),
              w.Create(ControlKind::Entry, 0, GalleryOk), w.Create(ControlKind::Entry, 12345)};
      w.SetText(made[1], "Cell");
    }
    // Destroying the box alone has to take the button and the image on it along.
    if (w.Event() == rt::EventUser + 1) w.Destroy(made[0]);
  };
  rt::Post(rt::EventUser, 0, g.thread);
  auto w = ui.ActiveWindow(g.thread);
  ASSERT_EQ(made.size(), 5u);
  EXPECT_GT(made[0], GalleryCancel);      // above every declared number
  EXPECT_EQ(made[1], made[0] + 1);
  EXPECT_EQ(made[2], 500);
  EXPECT_EQ(made[3], 0);                  // the number is taken
  EXPECT_EQ(made[4], 0);                  // no such parent
  // A control made at run time starts hidden, so it can be neither seen nor pressed until the code
  // shows it.
  EXPECT_FALSE(w.Visible(made[1]));
  EXPECT_FALSE(w.Press(made[1]));
  EXPECT_EQ(w.Raw()->Controls().back(), 500);
  rt::Post(rt::EventUser + 1, 0, g.thread);
  ui.Settle();
  for (Control c : {made[0], made[1], made[2]}) EXPECT_FALSE(w.Raw()->Exists(c));
  // With the three controls gone, the last one declared is the last in the window again.
  EXPECT_EQ(w.Raw()->Controls().back(), GalleryCancel);
  w.Close();
}

TEST(Image, TheNaturalSizeComesFromThePictureAndPixelsCanBeUsed) {
  UiDriver ui;
  const std::string file = ::testing::TempDir() + "ui_image_test.bmp";
  // The sides differ from each other and from the declared size, so a swapped or stretched value
  // cannot pass for the natural one.
  ASSERT_TRUE(WriteTestBitmap(file, 35, 21));
  GalleryRun g(ui, file);
  auto w = ui.ActiveWindow(g.thread);
  EXPECT_EQ(w.Get(GalleryImage, Prop::NaturalWidth).ToInteger(), 35);
  EXPECT_EQ(w.Get(GalleryImage, Prop::NaturalHeight).ToInteger(), 21);
  EXPECT_EQ(w.Get(GalleryImage, Prop::Width).ToInteger(), 40);  // stretched to its declared size
  // Pixels: 4 horizontal dialog units are 6 pixels and 8 vertical ones 13 (headless).
  g.handle = [](rt::Window& x) {
    if (x.Event() == rt::EventUser) x.Set(0, Prop::Pixels, 1);
    if (x.Event() == rt::EventUser + 1) x.SetRect(GalleryImage, {0, 0, 350, 351});
    if (x.Event() == rt::EventUser + 2) x.SetRect(GalleryImage, {0, 0, 0, 0});
  };
  rt::Post(rt::EventUser, 0, g.thread);
  // 160 units times 6 / 4 are 240 pixels, and 40 units times 13 / 8 are 65.
  EXPECT_EQ(w.Get(GalleryImage, Prop::Xpos).ToInteger(), 240);    // 160 units
  EXPECT_EQ(w.Get(GalleryImage, Prop::Height).ToInteger(), 65);   // 40 units
  rt::Post(rt::EventUser + 1, 0, g.thread);
  EXPECT_EQ(w.Get(GalleryImage, Prop::Width).ToInteger(), 350);
  EXPECT_EQ(w.Get(GalleryImage, Prop::Height).ToInteger(), 351);
  // Back to units, 350 pixels times 4 / 6 are 233.3, which reads as 233. The pixel width above is
  // still exactly 350, so the size is not kept in whole units.
  EXPECT_EQ(w.Raw()->UnitsRect(GalleryImage).width, 233);
  // Without a size of its own it shows the picture at its natural size.
  rt::Post(rt::EventUser + 2, 0, g.thread);
  EXPECT_EQ(w.Get(GalleryImage, Prop::Width).ToInteger(), 35);
  EXPECT_EQ(w.Get(GalleryImage, Prop::Height).ToInteger(), 21);
  std::remove(file.c_str());
  w.Close();
}

// A record of two fields bound through its layout.
struct Account {
  rt::Long Id;
  rt::String<10> Category;
};
// The name given here, "ACC", is the prefix in "ACC:Category", the label that the second entry is
// bound by.
const rt::RecordLayout& AccountLayout() {
  static const rt::RecordLayout layout("ACC", {RT_FIELD(Account, Id), RT_FIELD(Account, Category)}, sizeof(Account));
  return layout;
}

TEST(Bindings, ControlsBoundToRecordFieldsUseTheThreadsOwnBuffer) {
  UiDriver ui;
  static rt::PerThread<Account> buffer;
  // Called on the window's thread, so it yields that thread's buffer. A fixed address taken on the
  // test's thread would tie both windows to the wrong one.
  auto record = [] { return static_cast<void*>(&buffer.Get()); };
  // One declaration serves both windows, as it holds the way to find the buffer and not the buffer
  // itself. The first entry names its field by number, the second by label.
  const rt::WindowDecl decl = rt::window("Record", {0, 0, 100, 40})
                                  .add(rt::entry(1, "@n5", {0, 0, 40, 10}).use(rt::UseField(AccountLayout(), record, 1)))
                                  .add(rt::entry(2, "@s10", {0, 12, 40, 10}).use(rt::UseField(AccountLayout(), record, "ACC:Category")));
  std::string seen[2];
  auto run = [&](int id, const char* category, int slot) {
    // The parameters are copied because they are gone once `run` returns; what belongs to the test
    // is used by reference and outlives both threads.
    return ui.Start([&, id, category, slot] {
      buffer->Id = id;
      buffer->Category = category;
      RunWindow(decl, nullptr);
      // Read here, after the window has closed and still on its thread, because the test's thread
      // would see a buffer of its own.
      seen[slot] = std::to_string(buffer->Id.Get()) + " " + buffer->Category.Clip();
    });
  };
  int a = run(1, "Bank", 0), b = run(2, "Home", 1);
  auto wa = ui.ActiveWindow(a), wb = ui.ActiveWindow(b);
  EXPECT_EQ(wa.Text(2), "Bank");
  EXPECT_EQ(wb.Text(2), "Home");
  EXPECT_EQ(wa.Get(2, Prop::Use).ToText(), "ACC:Category");
  // Each window changes a different field, so a shared buffer would show as a mixed result. The
  // first must keep its 1 beside "Travel", and the second its "Home" beside 77.
  wa.Type(2, "Travel");
  wb.Type(1, "77");
  wa.Close();
  wb.Close();
  EXPECT_TRUE(ui.WaitThreadEnded(a));
  EXPECT_TRUE(ui.WaitThreadEnded(b));
  EXPECT_EQ(seen[0], "1 Travel");
  EXPECT_EQ(seen[1], "77 Home");
  // A label that matches no field gives an empty binding, which tests as false.
  EXPECT_FALSE(rt::UseField(AccountLayout(), record, "Nothing"));
}

TEST(Window, StatusZonesAndRangesOfControls) {
  UiDriver ui;
  GalleryRun g(ui);
  g.handle = [](rt::Window& w) {
    if (w.Event() == rt::EventUser) {
      w.SetStatus(2, "Default target: Notepad");
      w.Disable(GalleryExitItem, GalleryFileMenu);  // either order
      w.Hide(GalleryEntry, GalleryString);
    }
  };
  rt::Post(rt::EventUser, 0, g.thread);
  auto w = ui.ActiveWindow(g.thread);
  EXPECT_EQ(w.Get(0, Prop::StatusText, 2).ToText(), "Default target: Notepad");
  // Asking for a zone the window does not have gives an empty text.
  EXPECT_EQ(w.Get(0, Prop::StatusText, 9).ToText(), "");
  // Two numbers name a range with both ends included, so the items between them are disabled too.
  // The prompt, just before the hidden range, stays visible.
  for (Control c : {GalleryFileMenu, GalleryOpenItem, GalleryExitItem})
    EXPECT_TRUE(w.Get(c, Prop::Disable).IsTrue()) << c;
  for (Control c : {GalleryEntry, GalleryPassword, GalleryString}) EXPECT_FALSE(w.Visible(c)) << c;
  EXPECT_TRUE(w.Visible(GalleryPrompt));
  w.Close();
}

TEST(Window, StandardActionsNeedNoCode) {
  UiDriver ui;
  GalleryRun g(ui);
  auto w = ui.ActiveWindow(g.thread);
  g.log.Clear();
  EXPECT_TRUE(w.Press(GalleryExitItem));  // carries the close action
  // The close action takes the place of the event: the window ends without its code being told
  // that the item was accepted.
  EXPECT_EQ(g.log.Count(rt::EventAccepted, GalleryExitItem), 0);
  EXPECT_TRUE(ui.WaitThreadEnded(g.thread));
}

}  // namespace
