// Edit:Image: the cell-map editor.
#include "logon/Edit_Image.h"

#include <string>

#include "data/Names.h"
#include "data/ProgramObjects.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/LookupKeyClass.h"
#include "desktop/MouseWheelClass.h"
#include "desktop/WindowList.h"
#include "session/Globals.h"
#include "logon/ImageGrid.h"
#include "platform/classlib/WindowController.h"
#include "platform/core/Text.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

namespace {

using namespace celleditor;

constexpr const char* InUseText = "This theme is in use.  It cannot be edited.";
// An edited cell is ringed in this colour (0xBBGGRR: dark blue).
constexpr int MarkerColour = 0x800000;
constexpr int LabelFill = 0xFFFFFF;

const rt::WindowDecl& Layout() {
  static const rt::WindowDecl layout =
      rt::window("Image Theme (Advanced)", {0, 0, 204, 188})
          .centered()
          .resizable()
          .help(procedure::Edit_Image)
          .add(rt::button(OkButton, "&OK", {106, 170, 45, 14}).isDefault())
          .add(rt::button(CancelButton, "Cancel", {155, 170, 45, 14}))
          .add(rt::panel(PicturePanel, {4, 4, 196, 140}))
          .add(rt::string(FirstLine, "This process allows you to edit which window areas will be", {4, 148, 196, 9}))
          .add(rt::string(SecondLine, "considered as the same \"character\" in image passwords.", {4, 157, 196, 9}))
          .add(rt::button(StartButton, "&Start", {4, 170, 45, 14}))
          .add(rt::button(ResetButton, "&Reset", {53, 170, 45, 14}));
  return layout;
}

// The grid of the log-on with a box around every cell and its character on a label.
class EditorGrid : public ImageGrid {
 public:
  explicit EditorGrid(ThemeRecord& theme)
      : ImageGrid(PicturePanel, theme, Options{.outlineEveryCell = true, .widenPanelToDesign = true}) {}

 protected:
  // Gives the cell a new label and destroys the one it had, so that placing the cells again does
  // not pile up labels on the window.
  void CellPlaced(GridCell& cell) override {
    rt::Window& w = W();
    if (cell.TEXTFEQ != 0) w.Destroy(cell.TEXTFEQ);
    cell.TEXTFEQ = w.Create(rt::ControlKind::String);
    // 6 by 10 dialog units, the place in the window's pixels.
    w.SetUnitsRect(cell.TEXTFEQ, rt::Rect{0, 0, 6, 10});
    // The size was set in dialog units but cells are placed in pixels, so the rectangle is read
    // back and only its corner moved: a cell at 40, 60 gets its label at 41, 61.
    rt::Rect label = w.GetRect(cell.TEXTFEQ);
    label.x = cell.XPOS + 1;
    label.y = cell.YPOS + 1;
    w.SetRect(cell.TEXTFEQ, label);
    w.Set(cell.TEXTFEQ, rt::Prop::Color, LabelFill, rt::ColorFill);
    w.SetText(cell.TEXTFEQ, cell.VALUE);
    w.Unhide(cell.TEXTFEQ);
  }
};

// Edits the cell map directly in the GSD record buffer and holds openingMap_ as the way back.
// Clicks arrive in OnFieldEvent and change the map in EditCell; Kill decides by accepted_ whether
// the changes stay.
class EditImageWindow : public rt::WindowController {
 public:
  EditImageWindow() : WindowController(Layout()), grid_(*GSD), resizer_(grid_) {}
  // The qualified call cleans up while the members still exist; if Kill has already run, killed_
  // makes this one do nothing.
  ~EditImageWindow() override { EditImageWindow::Kill(); }

  // Each resource taken is noted in a flag (pushed_, themeOpen_), so that Kill, after a return
  // half-way, undoes only what was done. A failed Open is closed on the spot and leaves themeOpen_
  // false, which keeps Kill from closing it a second time.
  int Init() override {
    GlobalErrorReporter.PushProcedure(procedure::Edit_Image);
    pushed_ = true;
    if (int level = WindowController::Init(); level != rt::LevelBenign) return level;
    openingMap_ = GSD->Password;
    if (OVGSDRelations->Open() != 0) {
      OVGSDRelations->Close();
      return rt::LevelNotify;
    }
    themeOpen_ = true;
    const MasterRecord master = GM_RECORD.Get();
    // Both conditions must hold: with theme 3 in the master record but UseMasterPasswordImage 0,
    // theme 3 can still be edited.
    if (GSD->GSD_ID == master.GSD_ID && master.UseMasterPasswordImage != 0) {
      rt::Message(InUseText, "Error");
      return rt::LevelNotify;
    }
    SetFirstControl(OkButton);
    if (!OpenWindow()) return rt::LevelNotify;
    // W() is first used here, after OpenWindow has succeeded; the grid must be attached before
    // BuildImageGrid below.
    grid_.Attach(W());
    lookupKeys_.Init(W(), rt::F5Key, 0);
    mouseWheel_.Init(W());
    resizer_.Init(*this);
    resizer_.SetStrategy(PicturePanel, rt::PositionRule::FixLeft, rt::PositionRule::FixTop, rt::SizeRule::Constant,
                         rt::SizeRule::Constant);
    for (rt::Control line : {FirstLine, SecondLine})
      resizer_.SetStrategy(line, rt::PositionRule::FixLeft, rt::PositionRule::FixBottom, rt::SizeRule::Lock,
                           rt::SizeRule::Lock);
    resizer_.Reset();
    if (!grid_.BuildImageGrid()) return PictureFailed();
    return rt::LevelBenign;
  }

  // The map is put back only if the window was opened. Before that nothing can have been edited,
  // and openingMap_ may still be blank, so copying it back would wipe the theme's map. A second
  // call returns LevelNotify and changes nothing.
  int Kill() override {
    if (killed_) return rt::LevelNotify;
    killed_ = true;
    // Only OK keeps the edits; Cancel, the close box or a log-off put the map back.
    if (Opened() && !accepted_) GSD->Password = openingMap_;
    resizer_.Kill();
    const int level = WindowController::Kill();
    if (themeOpen_) OVGSDRelations->Close();
    themeOpen_ = false;
    mouseWheel_.Kill();
    lookupKeys_.Kill();
    if (pushed_) GlobalErrorReporter.PopProcedure();
    pushed_ = false;
    return level;
  }

  int OnAccepted() override {
    RecordActivity();
    if (!Opened()) return rt::LevelBenign;
    rt::Window& w = W();
    switch (Field()) {
      case StartButton:
        w.Update();
        editing_ = !editing_;
        // Cleared on Start and on Stop alike, so the first cell clicked in each round of editing
        // picks the character afresh.
        character_.clear();
        w.SetText(StartButton, editing_ ? "&Stop" : "&Start");
        // Stopping draws every cell's box and label again from the cells.
        if (!editing_) grid_.PlaceGridCells();
        return rt::LevelBenign;
      case ResetButton:
        // Goes back to the map the editor opened with, not to the one at the last Start. editing_
        // and character_ stay as they are, so clicking can go on with the same character.
        GSD->Password = openingMap_;
        if (!grid_.Relayout()) PictureFailed();
        return rt::LevelBenign;
      case OkButton:
        w.Update();
        // Must be set before the window ends, because Kill restores the opening map while it is
        // false.
        accepted_ = true;
        SetResponse(rt::RequestCompleted);
        w.Close();
        return rt::LevelBenign;
      case CancelButton:
        w.Update();
        GSD->Password = openingMap_;
        w.Close();
        return rt::LevelBenign;
      default: return WindowController::OnAccepted();
    }
  }

  int OnEvent() override {
    if (Event() == ImageRelayoutEvent && Field() == 0) {
      if (!grid_.Relayout()) PictureFailed();
      return rt::LevelBenign;
    }
    return WindowController::OnEvent();
  }

  // A click goes to EditCell before the base class handles the event. That handling may close the
  // window, hence the test before the lookup keys touch W(). CellOf gives null for a control that
  // belongs to no cell, and the click then edits nothing.
  int OnFieldEvent() override {
    if (Event() == rt::EventAccepted && editing_) {
      if (GridCell* cell = grid_.CellOf(Field())) EditCell(*cell);
    }
    const int level = WindowController::OnFieldEvent();
    if (Opened() && !W().Closing()) lookupKeys_.OnEvent(W());
    return level;
  }

  int OnWindowEvent() override {
    if (Event() == rt::EventGainFocus) FillWindowQueue();
    return WindowController::OnWindowEvent();
  }

 private:
  // A click while editing: the first cell gives the character, every later one takes it, in
  // its label and at its place in the cell map.
  void EditCell(GridCell& cell) {
    RecordActivity();
    rt::Window& w = W();
    // A first cell whose value is blank leaves character_ blank, so the next click picks the
    // character instead of taking one.
    if (rt::IsBlank(character_)) {
      character_ = cell.VALUE;
    } else {
      cell.VALUE = character_;
      w.SetText(cell.TEXTFEQ, cell.VALUE);
    }
    std::string map(GSD->Password.Raw());
    if (cell.POSITION >= 1 && static_cast<std::size_t>(cell.POSITION) <= map.size() && !character_.empty()) {
      // POSITION counts from 1, the string from 0. With "A" picked and a map starting "ABCD",
      // clicking the cell at position 3 writes index 2 and gives "ABAD".
      map[static_cast<std::size_t>(cell.POSITION - 1)] = character_[0];
      GSD->Password = map;
    }
    w.Select(OkButton);
    // The ring is created once and kept for later clicks on the cell; the cell that gave the
    // character gets one too. It lies one pixel inside the cell: a width of 30 gives a ring 28
    // wide.
    if (cell.IMAGEFEQ == 0) {
      cell.IMAGEFEQ = w.Create(rt::ControlKind::Ellipse);
      w.SetRect(cell.IMAGEFEQ, rt::Rect{cell.XPOS + 1, cell.YPOS + 1, cell.WIDTH - 2, cell.HEIGHT - 2});
      w.Set(cell.IMAGEFEQ, rt::Prop::LineWidth, 2);
      w.Set(cell.IMAGEFEQ, rt::Prop::Color, MarkerColour, rt::ColorText);
      w.Unhide(cell.IMAGEFEQ);
    }
  }

  // The picture cannot be shown: said, and the editor ends with the map as it was.
  int PictureFailed() {
    rt::Message(CannotLoadPictureText(grid_.PictureFile()), "Error", rt::MessageIcon::Exclamation);
    // Makes Kill put the opening map back. The LevelNotify below serves as Init's result; the
    // other callers ignore it.
    accepted_ = false;
    W().Close();
    return rt::LevelNotify;
  }

  // Must stay declared before resizer_, which is constructed with a reference to it.
  EditorGrid grid_;
  ImageGridResizer resizer_;
  LookupKeyClass lookupKeys_;
  MouseWheelClass mouseWheel_;
  rt::String<128> openingMap_;
  std::string character_;
  bool editing_ = false;
  bool accepted_ = false;
  bool themeOpen_ = false;
  bool pushed_ = false;
  bool killed_ = false;
};

}  // namespace

// The edited map itself is left in the GSD buffer; ActionResponse carries only the response, which
// OK sets to RequestCompleted.
void Edit_Image() {
  EditImageWindow window;
  ActionResponse = window.Run();
}
