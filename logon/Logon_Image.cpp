// Logon:Image: the master password clicked on the cells of a grid over the theme's picture.
#include "logon/Logon_Image.h"

#include "data/ProgramObjects.h"
#include "data/Tables.h"
#include "logon/ImageGrid.h"
#include "logon/PictureLogon.h"
#include "platform/ui/Dialogs.h"
#include "session/Globals.h"

namespace {

enum : rt::Control { OkButton = 1, CancelButton = 2, EntryText = 3, PicturePanel = 4, ResetButton = 5 };

constexpr const char* Procedure = "Logon:Image";

// The grid is laid over a panel.
const rt::WindowDecl& Layout() {
  static const rt::WindowDecl layout =
      PictureLogonLayout(Procedure, rt::panel(PicturePanel, {4, 4, 196, 150}), EntryText, ResetButton);
  return layout;
}

// Turns clicks on grid cells into entry characters; the picture and cells are left to grid_. That
// holds a reference to the GSD record, not a copy, so it reads the theme as it stands at each
// call.
class LogonImageWindow : public PictureLogonWindow {
 public:
  LogonImageWindow(std::string_view prompt, std::int32_t theme)
      : PictureLogonWindow(Layout(), Procedure, {PicturePanel, EntryText, ResetButton}, prompt, theme),
        grid_(PicturePanel, *GSD),
        resizer_(grid_) {}

  int Init() override {
    if (int level = OpenPictureWindow(); level != rt::LevelBenign) return level;
    grid_.Attach(W());
    SetResizeRules();
    // At actual size the picture decides the window's size, so a saved one is not applied.
    if (!grid_.ActualSize()) GlobalIniStore.RestoreWindow(Procedure, W());
    resizer_.Resize();
    resizer_.Reset();
    if (!grid_.BuildImageGrid()) return PictureFailed();
    ShowEntry(0);
    return rt::LevelBenign;
  }

  int OnEvent() override {
    if (Event() == ImageRelayoutEvent && Field() == 0) {
      // PictureFailed closes the window itself, so its level is not needed here, unlike in Init,
      // where it is returned to stop the opening.
      if (!grid_.Relayout()) PictureFailed();
      return rt::LevelBenign;
    }
    return PictureLogonWindow::OnEvent();
  }

  int OnFieldEvent() override {
    if (Event() == rt::EventAccepted) {
      // Controls that are not cells give nullptr and go straight to the base class; a cell click
      // is passed on as well, after its character is added.
      if (const GridCell* cell = grid_.CellOf(Field())) {
        RecordActivity();
        AddToEntry(cell->VALUE);
        // One click adds one character, so the entry's length is also the number of clicks shown.
        ShowEntry(entry_.size());
        W().Select(OkButton);
      }
    }
    return PictureLogonWindow::OnFieldEvent();
  }

 protected:
  rt::WindowResizer& Resizer() override { return resizer_; }

 private:
  // The picture cannot be shown: said, and the dialog ends as cancelled.
  int PictureFailed() {
    rt::Message(CannotLoadPictureText(grid_.PictureFile()), "Error", rt::MessageIcon::Exclamation);
    accepted_ = false;
    W().Close();
    return rt::LevelNotify;
  }

  ImageGrid grid_;
  ImageGridResizer resizer_;
};

}  // namespace

std::string ImageEntryText(std::size_t characters) {
  // 70 characters give 64 stars followed by " (70)": the stars stop, the count does not.
  return "Password:  " + std::string(std::min<std::size_t>(characters, 64), '*') + " (" + std::to_string(characters) + ")";
}

rt::SecretString Logon_Image(std::string_view prompt, std::optional<std::int32_t> theme) {
  // A theme that is passed in wins whatever its number, even 0; GM_RECORD is read only when none
  // is given.
  LogonImageWindow window(prompt, theme ? *theme : GM_RECORD.Get().GSD_ID.Get());
  window.Run();
  return window.Result();
}
