#pragma once
// The image-theme windows on the headless backend, over the program's tables in a scratch
// folder: the theme list as the frame starts it, the theme form and the cell-map editor behind
// it, and the theme picker as a window that needs a theme runs it. Pictures are BMP files of a
// fixed size written by the test.

#include <string>
#include <vector>

#include "data/Names.h"
#include "session/Globals.h"
#include "logon/BrowseOVGSD.h"
#include "logon/Edit_Image.h"
#include "logon/ImageGrid.h"
#include "logon/SelectOVGSD.h"
#include "logon/UpdateOVGSD.h"
#include "platform/classlib/Requests.h"
#include "platform/ui/Keys.h"
#include "tests/unit/list/ListFixture.h"
#include "tests/unit/logon/PictureFixture.h"

namespace themestest {

using picturetest::CountingCellMap;
using picturetest::WriteBmp;
using rt::test::WindowProbe;

struct Theme {
  std::string description = "Hills";
  std::string image = "picture.bmp";
  int columns = 3, rows = 3;
  std::string basis = "Grid";
  std::string style = "Actual Size";
  int showGrid = 1, showHint = 0;
  std::uint32_t gridColor = 0x00FF00;
  std::string cellMap = CountingCellMap();
};

class ThemesTest : public listtest::ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    ViewOnlyDepth = 0;
    WriteBmp("picture.bmp", 180, 120);
  }

  // Stores a theme through the table objects; its identifier.
  static int AddTheme(const Theme& t) {
    EXPECT_EQ(OVGSDRelations->Open(), 0);
    OVGSDAccess->PrimeRecord();
    GSD->Description = t.description;
    GSD->Image = t.image;
    GSD->Columns = static_cast<std::uint8_t>(t.columns);
    GSD->Rows = static_cast<std::uint8_t>(t.rows);
    GSD->Basis = t.basis;
    GSD->Style = t.style;
    GSD->ShowGrid = static_cast<std::uint8_t>(t.showGrid);
    GSD->ShowHint = static_cast<std::uint8_t>(t.showHint);
    GSD->GridColor = t.gridColor;
    GSD->Password = t.cellMap;
    EXPECT_EQ(OVGSDAccess->Insert(), 0);
    const int id = GSD->GSD_ID;
    OVGSDRelations->Close();
    return id;
  }

  // Every theme as stored, by description.
  static std::vector<ThemeRecord> Stored() {
    std::vector<ThemeRecord> out;
    EXPECT_EQ(OVGSDRelations->Open(), 0);
    rt::Table& t = OVGSD.Handle();
    if (t.SetKeyOrder(GSD_K_Description) == 0)
      while (t.Next() == 0) out.push_back(*GSD);
    OVGSDRelations->Close();
    return out;
  }
  static ThemeRecord StoredTheme(const std::string& description) {
    for (const ThemeRecord& r : Stored())
      if (r.Description.Clip() == description) return r;
    ADD_FAILURE() << "no theme " << description;
    return ThemeRecord{};
  }

  // The master record, stored and in memory, asking for the picture log-on on a theme.
  static void UseForLogOn(int themeId, bool imageOn = true) {
    EXPECT_EQ(OVMASAccess->Open(), 0);
    OVMASAccess->PrimeRecord();
    MAS->MAS_ID = 1;
    MAS->GSD_ID = themeId;
    MAS->UseMasterPasswordImage = imageOn ? 1 : 0;
    MAS->Password = "BFJ";
    EXPECT_EQ(OVMASAccess->Insert(), 0);
    GM_RECORD.Set(*MAS);
    OVMASAccess->Close();
  }

  WindowProbe StartList() {
    RequestedAction = 0;
    listThread_ = ui_->Start(BrowseOVGSD, 50000);
    return ui_->ActiveWindow(listThread_);
  }

  // The list's form for a row (0: none chosen) and a button.
  WindowProbe FormFor(WindowProbe& list, int row, rt::Control button) {
    if (row > 0) {
      EXPECT_TRUE(list.Choose(themelist::List, row));
    }
    EXPECT_TRUE(list.Press(button));
    return ui_->ActiveWindow(listThread_);
  }

  static std::vector<std::string> Column(const WindowProbe& w, rt::Control list, int column) {
    std::vector<std::string> out;
    const rt::ListSource* s = w.Raw()->Source(list);
    for (int r = 1; s && r <= s->Rows(); ++r) out.push_back(w.Cell(list, r, column));
    return out;
  }

  // The message box waiting on the thread: "caption: text", answered with `button`.
  std::string AnswerMessage(int thread, int button = rt::ButtonOk) {
    auto m = ui_->PendingMessage(thread);
    if (!m) return "";
    ui_->Answer(button, thread);
    return m->caption + ": " + m->text;
  }

  // The controls of a kind that the window made at run time, in the order they were made.
  static std::vector<rt::Control> Made(const WindowProbe& w, rt::ControlKind kind) {
    std::vector<rt::Control> out;
    rt::Control declared = 0;
    for (const rt::ControlDecl& d : w.Raw()->Declaration().controls) declared = std::max(declared, d.number);
    for (rt::Control c : w.Raw()->Controls())
      if (c > declared && w.Raw()->KindOf(c) == kind) out.push_back(c);
    return out;
  }

  // Runs `f` on the window's own thread (its record buffers are that thread's) and gives its result.
  template <class F>
  auto OnThread(const WindowProbe& w, F f) -> decltype(f()) {
    decltype(f()) result{};
    rt::test::RunOnWindowThread(w.Thread(), const_cast<rt::Window*>(w.Raw()), [this] { ui_->Settle(); },
                                [&](rt::Window&) {
                                  result = f();
                                  return true;
                                });
    return result;
  }
  // The cell map in the record buffer of the window's thread.
  std::string CellMapOf(const WindowProbe& w) {
    return OnThread(w, [] { return std::string(GSD->Password.Raw()); });
  }
  // A control's place in pixels.
  rt::Rect PixelRect(const WindowProbe& w, rt::Control c) {
    rt::Rect r{};
    rt::test::RunOnWindowThread(w.Thread(), const_cast<rt::Window*>(w.Raw()), [this] { ui_->Settle(); },
                                [&](rt::Window& window) {
                                  const bool was = window.Get(0, rt::Prop::Pixels).IsTrue();
                                  window.Set(0, rt::Prop::Pixels, 1);
                                  r = window.GetRect(c);
                                  window.Set(0, rt::Prop::Pixels, was ? 1 : 0);
                                  return true;
                                });
    return r;
  }

  int listThread_ = 0;
};

}  // namespace themestest
