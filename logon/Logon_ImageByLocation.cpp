// Logon:ImageByLocation: the master password clicked at chosen places on the theme's picture.
#include "logon/Logon_ImageByLocation.h"

#include <vector>

#include "data/ProgramObjects.h"
#include "data/Tables.h"
#include "logon/ImageGrid.h"
#include "logon/PictureLogon.h"
#include "logon/PositionCode.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "session/Globals.h"

namespace {

enum : rt::Control {
  OkButton = 1,
  CancelButton = 2,
  CoordinateLine = 3,
  EntryText = 4,
  ClickRegion = 5,
  ResetButton = 6,
};

constexpr const char* Procedure = "Logon:ImageByLocation";
constexpr int MarkerColour = 0x0000FF;  // red

// Clicks are taken on a click region; the coordinate line follows the mouse on the timer.
const rt::WindowDecl& Layout() {
  static const rt::WindowDecl layout =
      PictureLogonLayout(Procedure, rt::region(ClickRegion, {4, 4, 196, 150}), EntryText, ResetButton,
                         {rt::string(CoordinateLine, "", {4, 173, 52, 10}).hide()})
          .timer(100);
  return layout;
}

// The diagnostic switch: ".\DEBUG.INI", [Debug] Mouse, taken into a byte.
int DiagnosticSwitch() {
  rt::IniFile debug("DEBUG.INI");
  return debug.GetInteger("Debug", "Mouse", 0) & 0xFF;
}

class LogonImageByLocationWindow : public PictureLogonWindow {
 public:
  LogonImageByLocationWindow(std::string_view storedPassword, std::string_view prompt, std::int32_t theme)
      // The stored password without the blanks that pad its field: a pair of blanks stands for a
      // place just beside the picture's top-left corner, which a click there would snap to.
      : PictureLogonWindow(Layout(), Procedure, {ClickRegion, EntryText, ResetButton}, prompt, theme),
        stored_(rt::Clip(storedPassword)) {}

  int Init() override {
    diagnostics_ = DiagnosticSwitch();
    if (int level = OpenPictureWindow(); level != rt::LevelBenign) return level;
    // From here on the window counts in pixels: clicks are coded to the pixel of the picture.
    W().Set(0, rt::Prop::Pixels, 1);
    const rt::Rect window = W().GetRect(0), region = W().GetRect(ClickRegion);
    windowDesign_ = PictureSize{window.width, window.height};
    regionDesign_ = PictureSize{region.width, region.height};
    if (diagnostics_ != 0) W().Unhide(CoordinateLine);
    SetResizeRules();
    GlobalIniStore.RestoreWindow(Procedure, W());
    resizer_.Resize();
    resizer_.Reset();
    if (!BuildLocationImage()) {
      rt::Message(CannotLoadPictureText(PictureFile()), "Error", rt::MessageIcon::Exclamation);
      W().Close();
      return rt::LevelNotify;
    }
    ShowEntry(0);
    return rt::LevelBenign;
  }

  int OnAccepted() override {
    if (Field() == ClickRegion) {
      RecordActivity();
      OnLocationClick();
      return rt::LevelBenign;
    }
    return PictureLogonWindow::OnAccepted();
  }

  int OnWindowEvent() override {
    if (Event() == rt::EventTimer)
      W().SetText(CoordinateLine, "X: " + W().Get(0, rt::Prop::MouseX).ToText() +
                                      "  Y: " + W().Get(0, rt::Prop::MouseY).ToText());
    return PictureLogonWindow::OnWindowEvent();
  }

 protected:
  rt::WindowResizer& Resizer() override { return resizer_; }
  void OnReset() override { ClearClickHints(); }

 private:
  std::string PictureFile() const { return std::string(rt::Clip(GSD->Image.Raw())); }

  bool BuildLocationImage() {
    if (image_ != 0) W().Destroy(image_);
    image_ = W().Create(rt::ControlKind::Image);
    return LoadLocationImage();
  }

  bool LoadLocationImage() {
    rt::Window& w = W();
    w.Set(image_, rt::Prop::Image, PictureFile());
    const int width = static_cast<int>(w.Get(image_, rt::Prop::NaturalWidth).ToInteger());
    const int height = static_cast<int>(w.Get(image_, rt::Prop::NaturalHeight).ToInteger());
    if (width <= 0 || height <= 0) return false;
    const rt::Rect region = w.GetRect(ClickRegion);
    w.SetRect(image_, rt::Rect{region.x + 1, region.y + 1, width, height});
    w.Hide(image_);
    SizeLocationWindowToImage();
    w.Unhide(image_);
    return true;
  }

  void SizeLocationWindowToImage() {
    rt::Window& w = W();
    const rt::Rect image = w.GetRect(image_);
    const PictureSize size = WindowForPicture(PictureSize{image.width, image.height}, windowDesign_, regionDesign_);
    w.Set(0, rt::Prop::Height, size.height);
    w.Set(0, rt::Prop::Width, size.width);
    w.Set(ClickRegion, rt::Prop::Width, image.width + 2);
    w.Set(ClickRegion, rt::Prop::Height, image.height + 2);
    w.Set(0, rt::Prop::VScroll, 1);
    w.Set(0, rt::Prop::HScroll, 1);
    w.Post(rt::EventSized);
  }

  void OnLocationClick() {
    const CodePoint mouse{static_cast<int>(W().Get(0, rt::Prop::MouseX).ToInteger()),
                          static_cast<int>(W().Get(0, rt::Prop::MouseY).ToInteger())};
    const rt::Rect picture = W().GetRect(image_);
    // The region frames the picture and grows with the window: a click beside the picture has no
    // place on the scale (it would code as a blank, a zero or a wrapped character).
    if (!OnPicture(mouse, picture)) return;
    std::string code = PointToPositionCode(mouse, picture);
    const std::string_view stored = stored_;
    const std::string_view expected = entry_.size() < stored.size() ? stored.substr(entry_.size(), 2) : std::string_view();
    const CodePoint clicked = PositionCodeToPoint(code, picture);
    const CodePoint wanted = PositionCodeToPoint(expected, picture);
    const int tolerance = ClickTolerance(picture);
    if (WithinTolerance(clicked, wanted, tolerance)) code = expected;
    AddToEntry(code);
    rt::WipeBytes(code.data(), code.size());
    ShowClickHint(mouse, tolerance);
    ShowStoredPointMarker(wanted, tolerance);
    ShowEntry(entry_.size() / 2);
    W().Select(OkButton);
  }

  // A ring around the place clicked, until Reset.
  void ShowClickHint(CodePoint at, int tolerance) {
    if (GSD->ShowHint == 0) return;
    AddHint(rt::ControlKind::Ellipse, at, tolerance, GridColour(*GSD));
  }

  // Where the stored password expected the click: a diagnostic while a new password is confirmed.
  void ShowStoredPointMarker(CodePoint at, int tolerance) {
    if (GSD->ShowHint == 0 || diagnostics_ == 0 || prompt_.empty() || prompt_[0] != 'R') return;
    AddHint(rt::ControlKind::Box, at, tolerance, MarkerColour);
  }

  void AddHint(rt::ControlKind kind, CodePoint centre, int tolerance, int colour) {
    const rt::Control c = W().Create(kind);
    W().SetRect(c, rt::Rect{centre.x - tolerance, centre.y - tolerance, 2 * tolerance, 2 * tolerance});
    W().Set(c, rt::Prop::LineWidth, 1);
    W().Set(c, rt::Prop::Color, colour, rt::ColorText);
    W().Unhide(c);
    hints_.push_back(c);
  }

  void ClearClickHints() {
    for (rt::Control c : hints_) W().Destroy(c);
    hints_.clear();
  }

  const rt::SecretString stored_;
  int diagnostics_ = 0;
  rt::Control image_ = 0;
  PictureSize windowDesign_, regionDesign_;
  std::vector<rt::Control> hints_;
  rt::WindowResizer resizer_;
};

}  // namespace

rt::SecretString Logon_ImageByLocation(std::string_view storedPassword, std::string_view prompt,
                                       std::optional<std::int32_t> theme) {
  LogonImageByLocationWindow window(storedPassword, prompt, theme ? *theme : GM_RECORD.Get().GSD_ID.Get());
  window.Run();
  return window.Result();
}
