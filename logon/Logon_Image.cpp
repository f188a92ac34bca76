// Logon:Image: the master password clicked on the cells of a grid over the theme's picture.
#include "logon/Logon_Image.h"

#include "data/ProgramObjects.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/WindowList.h"
#include "session/Globals.h"
#include "logon/ImageGrid.h"
#include "logon/MasterPassword.h"
#include "platform/classlib/WindowController.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"

namespace {

enum : rt::Control { OkButton = 1, CancelButton = 2, EntryText = 3, PicturePanel = 4, ResetButton = 5 };

constexpr const char* Procedure = "Logon:Image";
constexpr std::size_t MaxEntry = 254;

const rt::WindowDecl& Layout() {
  static const rt::WindowDecl layout =
      rt::window("Enter Master Password", {0, 0, 204, 188})
          .centered()
          .resizable()
          .help(Procedure)
          .add(rt::panel(PicturePanel, {4, 4, 196, 150}))
          .add(rt::string(EntryText, "Password:", {4, 158, 196, 10}))
          .add(rt::button(ResetButton, "&Reset", {57, 170, 45, 14}))
          .add(rt::button(OkButton, "&OK", {106, 170, 45, 14}).isDefault())
          .add(rt::button(CancelButton, "Cancel", {155, 170, 45, 14}));
  return layout;
}

class LogonImageWindow : public rt::WindowController {
 public:
  LogonImageWindow(std::string_view prompt, std::int32_t theme)
      : WindowController(Layout()), prompt_(prompt), theme_(theme), grid_(PicturePanel, *GSD), resizer_(grid_) {}
  ~LogonImageWindow() override { entry_.assign(entry_.size(), '\0'); }

  int Init() override {
    GlobalErrorReporter.PushProcedure(Procedure);
    int level = WindowController::Init();
    if (level != rt::LevelBenign) return level;
    if (!ReadTheme()) return rt::LevelNotify;
    SetFirstControl(OkButton);
    if (!OpenWindow()) return rt::LevelNotify;
    if (!rt::IsBlank(prompt_)) W().SetText(0, rt::Clip(prompt_));
    // The smallest size is in dialog units; from here on the window counts in pixels.
    W().Set(0, rt::Prop::MinWidth, 150);
    W().Set(0, rt::Prop::MinHeight, 50);
    grid_.Attach(W());
    resizer_.Init(*this);
    resizer_.SetStrategy(PicturePanel, rt::PositionRule::FixLeft, rt::PositionRule::FixTop, rt::SizeRule::Constant,
                         rt::SizeRule::Constant);
    resizer_.SetStrategy(EntryText, rt::PositionRule::FixLeft, rt::PositionRule::FixBottom, rt::SizeRule::Constant,
                         rt::SizeRule::Lock);
    resizer_.SetStrategy(ResetButton, rt::PositionRule::FixRight, rt::PositionRule::FixBottom, rt::SizeRule::Lock,
                         rt::SizeRule::Lock);
    if (!grid_.ActualSize()) GlobalIniStore.RestoreWindow(Procedure, W());
    resizer_.Resize();
    resizer_.Reset();
    if (!grid_.BuildImageGrid()) return PictureFailed();
    ShowImageEntry();
    return rt::LevelBenign;
  }

  int Kill() override {
    if (themeOpen_) OVGSDRelations->Close();
    themeOpen_ = false;
    if (Opened()) SaveWindowPosition(GlobalIniStore, W(), Procedure);
    resizer_.Kill();
    int level = WindowController::Kill();
    GlobalErrorReporter.PopProcedure();
    return level;
  }

  int OnAccepted() override {
    RecordActivity();
    switch (Field()) {
      case ResetButton:
        entry_.clear();
        ShowImageEntry();
        return rt::LevelBenign;
      case OkButton:
        W().Update();
        accepted_ = true;
        W().Close();
        return rt::LevelBenign;
      case CancelButton:
        entry_ = CancelledEntry;
        W().Close();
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

  int OnFieldEvent() override {
    if (Event() == rt::EventAccepted) {
      if (const GridCell* cell = grid_.CellOf(Field())) {
        RecordActivity();
        entry_ += cell->VALUE;
        if (entry_.size() > MaxEntry) entry_.resize(MaxEntry);
        ShowImageEntry();
        W().Select(OkButton);
      }
    }
    return WindowController::OnFieldEvent();
  }

  int OnWindowEvent() override {
    if (Event() == rt::EventGainFocus) FillWindowQueue();
    return WindowController::OnWindowEvent();
  }

  std::string Result() const { return accepted_ ? entry_ : std::string(CancelledEntry); }

 private:
  bool ReadTheme() {
    OVGSDRelations->Open();
    themeOpen_ = true;
    GSD->GSD_ID = theme_;
    if (OVGSDAccess->TryFetch(GSD_K_GSD_ID) == 0) return true;
    rt::Message("Invalid theme selected.  Contact Qel for support.", "Error");
    OVGSDRelations->Close();
    themeOpen_ = false;
    return false;
  }

  // The picture cannot be shown: said, and the dialog ends as cancelled.
  int PictureFailed() {
    rt::Message(CannotLoadPictureText(grid_.PictureFile()), "Error", rt::MessageIcon::Exclamation);
    accepted_ = false;
    W().Close();
    return rt::LevelNotify;
  }

  void ShowImageEntry() {
    W().SetText(EntryText, ImageEntryText(entry_.size()));
    // At log-on the click that completes the master password is as good as OK; a change of
    // password (with a prompt) waits for OK.
    if (rt::IsBlank(prompt_) && rt::SameText(entry_, GM_RECORD.Get().Password.Raw())) W().Post(rt::EventAccepted, OkButton);
  }

  std::string prompt_;
  std::int32_t theme_;
  std::string entry_;
  bool accepted_ = false;
  bool themeOpen_ = false;
  ImageGrid grid_;
  ImageGridResizer resizer_;
};

}  // namespace

std::string ImageEntryText(std::size_t characters) {
  return "Password:  " + std::string(std::min<std::size_t>(characters, 64), '*') + " (" + std::to_string(characters) + ")";
}

std::string Logon_Image(std::string_view prompt, std::optional<std::int32_t> theme) {
  LogonImageWindow window(prompt, theme ? *theme : GM_RECORD.Get().GSD_ID.Get());
  window.Run();
  return window.Result();
}
