// UpdateOVGSD: the theme form.
#include "logon/UpdateOVGSD.h"

#include <cstdint>
#include <string>

#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/FormWindow.h"
#include "session/Globals.h"
#include "logon/Edit_Image.h"
#include "logon/ImageGrid.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Text.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"

namespace {

using namespace themeform;

constexpr std::string_view BasisLocation = "Location";
constexpr const char* InUseText = "This theme is in use.  It cannot be edited.";
constexpr int SwatchFrame = 0x808080;

rt::Use ThemeField(const char* name) {
  return rt::UseField(ThemeLayout(), [] { return OVGSD.Buffer(); }, name);
}

rt::WindowDecl Layout() {
  constexpr int L = 12, E = 72;  // prompts and entries
  return rt::window("Theme", {0, 0, 286, 212})
      .help(procedure::UpdateOVGSD)
      .add(rt::sheet(Sheet, {4, 4, 278, 184})
               .add(rt::tab(BasicTab, "Basic")
                        .add(rt::prompt(DescriptionPrompt, "&Description:", {L, 26, 58, 10}))
                        .add(rt::entry(DescriptionEntry, "@s40", {E, 25, 198, 11})
                                 .use(ThemeField("Description"))
                                 .tip("Theme description")
                                 .msg("Theme description"))
                        .add(rt::prompt(BasisPrompt, "&Style:", {L, 43, 58, 10}))
                        .add(rt::droplist(BasisList, {E, 41, 60, 12})
                                 .from("Grid|Location")
                                 .use(ThemeField("Basis"))
                                 .tip("Base on grid or exact mouse-click location")
                                 .msg("Base on grid or exact mouse-click location"))
                        .add(rt::droplist(StyleList, {E + 64, 41, 70, 12})
                                 .from("Actual Size|Resizable|Best Fit")
                                 .use(ThemeField("Style"))
                                 .tip("Display style")
                                 .msg("Display style"))
                        .add(rt::prompt(ImagePrompt, "Image:", {L, 61, 58, 10}))
                        .add(rt::entry(ImageEntry, "@s255", {E, 60, 179, 11})
                                 .use(ThemeField("Image"))
                                 .tip("Image file to use")
                                 .msg("Image file to use"))
                        .add(rt::button(ImageLookupButton, "...", {E + 182, 59, 16, 13})
                                 .tip("Select an image file")
                                 .msg("Select an image file"))
                        .add(rt::check(ShowHintCheck, "Show &hint", {E, 76, 80, 10})
                                 .use(ThemeField("ShowHint"))
                                 .values("1", "0")
                                 .tip("Show the outline of the currently selected area")
                                 .msg("Show the outline of the currently selected area"))
                        .add(rt::panel(PreviewPanel, {L, 92, 140, 88}))
                        .add(rt::image(PreviewImage, "", {L + 1, 93, 138, 86}))
                        .add(rt::prompt(ColumnsPrompt, "Number of &columns:", {160, 94, 72, 10}))
                        .add(rt::spin(ColumnsSpin, "@n1", {236, 93, 30, 11})
                                 .use(ThemeField("Columns"))
                                 .range(1, 9)
                                 .tip("Number of columns to divide the image into")
                                 .msg("Number of columns to divide the image into"))
                        .add(rt::prompt(RowsPrompt, "Number of &rows:", {160, 110, 72, 10}))
                        .add(rt::spin(RowsSpin, "@n1", {236, 109, 30, 11})
                                 .use(ThemeField("Rows"))
                                 .range(1, 9)
                                 .tip("Number of rows to divide the image into")
                                 .msg("Number of rows to divide the image into"))
                        .add(rt::check(ShowGridCheck, "Show &Grid", {160, 127, 80, 10})
                                 .use(ThemeField("ShowGrid"))
                                 .values("1", "0")
                                 .tip("Show a grid over the image")
                                 .msg("Show a grid over the image"))
                        .add(rt::entry(GridColorEntry, "@n-12", {160, 140, 40, 11})
                                 .use(ThemeField("GridColor"))
                                 .tip("Color to use for the grid lines")
                                 .msg("Color to use for the grid lines")
                                 .hide())
                        .add(rt::button(SetColorButton, "Set Color", {160, 145, 48, 14}))
                        .add(rt::box(ColorBox, {212, 146, 14, 12}))
                        .add(rt::string(ColorCaption, "Grid Color", {230, 148, 48, 10}))))
      .add(rt::button(AdvancedButton, "Advanced", {4, 194, 48, 14}))
      .add(rt::button(OkButton, "&OK", {150, 194, 42, 14}).isDefault())
      .add(rt::button(CancelButton, "Cancel", {196, 194, 42, 14}))
      .add(rt::button(HelpButton, "Help", {242, 194, 42, 14}).action(rt::StdAction::Help));
}

// The theme of the last OK through this form, for the history key; one for the process.
ThemeRecord& History() {
  static ThemeRecord history;
  return history;
}

// Positions and sizes in pixels while it lives: the preview keeps the picture's proportions to
// the pixel, which dialog units (not square) would not.
class PixelMeasure {
 public:
  explicit PixelMeasure(rt::Window& w) : w_(w), was_(w.Get(0, rt::Prop::Pixels).IsTrue()) { w_.Set(0, rt::Prop::Pixels, 1); }
  ~PixelMeasure() { w_.Set(0, rt::Prop::Pixels, was_ ? 1 : 0); }
  PixelMeasure(const PixelMeasure&) = delete;
  PixelMeasure& operator=(const PixelMeasure&) = delete;

 private:
  rt::Window& w_;
  bool was_;
};

class UpdateOVGSDForm : public FormWindow {
 public:
  UpdateOVGSDForm() : FormWindow(Layout(), procedure::UpdateOVGSD) {
    SetTitles("Add Image Theme", "Change Image Theme");
    SetButtons(OkButton, CancelButton, HelpButton);
    SetTables(*OVGSDAccess, *OVGSDRelations, *OVGSDRelations);
    SetHistory(ThemeLayout(), [] { return OVGSD.Buffer(); }, &History());
    const std::pair<rt::Control, int> pairs[] = {{DescriptionEntry, 2}, {BasisList, 6},     {StyleList, 7},
                                                 {ImageEntry, 5},       {ShowHintCheck, 9}, {ColumnsSpin, 3},
                                                 {RowsSpin, 4},         {ShowGridCheck, 8}, {GridColorEntry, 10}};
    for (const auto& [control, field] : pairs) AddHistoryField(control, field);
    SetViewModeControls({DescriptionEntry, BasisList, StyleList, ImageEntry, ImageLookupButton, ShowHintCheck,
                         ColumnsSpin, RowsSpin, ShowGridCheck, SetColorButton, AdvancedButton});
  }

 protected:
  void BeforePrepare() override {
    // The theme of the picture log-on: its cells and picture are what the master password was
    // recorded on.
    inUse_ = UsedForLogOn();
  }

  // The theme may have become the picture log-on's since the form opened (the settings wizard
  // runs on a thread of its own, and records a master password on the theme as it is stored):
  // what that password was recorded on is not overwritten then.
  int SaveRecord() override {
    if (!inUse_ && UsedForLogOn()) {
      inUse_ = true;
      ThemeRecord stored;
      if (OVGSD.ReadStored(stored) && !SameRecordedOn(stored, *GSD)) {
        GSD->Basis = stored.Basis;
        GSD->Image = stored.Image;
        GSD->Columns = stored.Columns;
        GSD->Rows = stored.Rows;
        GSD->Password = stored.Password;
        W().Display();
        UpdateThemeStyleControls();
        rt::Message(InUseText, "Error");
        return rt::LevelNotify;
      }
      ApplyRestrictions();
    }
    return FormWindow::SaveRecord();
  }

  void SetupWindow() override {
    StartDesktopClasses();
    RequiredFields.SetField(DescriptionEntry, 1, "GSD:Description", "Theme description", "Theme description",
                            "Description");
    RequiredFields.SetField(ImageEntry, 1, "GSD:Image", "Image file to use", "Image file to use", "Image");
    UpdateThemeStyleControls();
  }

  void Reset(bool force) override {
    FormWindow::Reset(force);
    if (Opened() && !W().AcceptingAll()) ApplyRestrictions();
  }

  int OnAccepted() override {
    RecordActivity();
    if (!Opened()) return rt::LevelBenign;
    const int level = FormWindow::OnAccepted();
    if (!Opened() || W().Closing()) return level;
    switch (Field()) {
      case ImageEntry:
      case ShowGridCheck:
      case BasisList: UpdateThemeStyleControls(); break;
      case ColumnsSpin: CheckGridSize(ColumnsSpin, 3); break;
      case RowsSpin: CheckGridSize(RowsSpin, 4); break;
      case ImageLookupButton: ChooseImage(); break;
      case SetColorButton: ChooseColour(); break;
      case AdvancedButton: EditCellMap(); break;
      default: break;
    }
    return level;
  }

 private:
  // `UpdateThemeStyleControls`: what the basis and the check boxes leave usable, the colour
  // swatch and the preview, from the record.
  void UpdateThemeStyleControls() {
    rt::Window& w = W();
    const bool location = rt::Clip(GSD->Basis.Raw()) == BasisLocation;
    for (rt::Control c : {rt::Control{AdvancedButton}, rt::Control{StyleList}}) w.Set(c, rt::Prop::Disable, location ? 1 : 0);
    if (location) w.Disable(ColumnsPrompt, ColorCaption);
    else w.Enable(ColumnsPrompt, ColorCaption);
    w.SetText(ColorCaption, location ? "Hint Color" : "Grid Color");
    // The colour is the hint colour of a click-position theme; a grid's follows "Show Grid".
    w.Set(SetColorButton, rt::Prop::Disable, GSD->ShowGrid == 0 && !location ? 1 : 0);
    const int colour = GridColour(*GSD);
    w.Set(ColorBox, rt::Prop::Color, colour, rt::ColorFill);
    // A grey frame, so that a white or a light colour still shows as a swatch on the window.
    w.Set(ColorBox, rt::Prop::Color, SwatchFrame, rt::ColorText);
    w.Set(ColorCaption, rt::Prop::FontColor, colour);
    ShowPreview();
    ApplyRestrictions();
  }

  // The picture fitted into the panel with its proportions, when it is another file than the
  // one shown.
  void ShowPreview() {
    rt::Window& w = W();
    const std::string file = GSD->Image.Clip();
    if (rt::IsBlank(file) || file == previewFile_) return;
    previewFile_ = file;
    PixelMeasure pixels(w);
    w.Hide(PreviewImage);
    w.Set(PreviewImage, rt::Prop::Image, file);
    const auto width = w.Get(PreviewImage, rt::Prop::NaturalWidth).ToInteger();
    const auto height = w.Get(PreviewImage, rt::Prop::NaturalHeight).ToInteger();
    const double ratio = height == 0 ? 1.0 : static_cast<double>(width) / static_cast<double>(height);
    const rt::Rect panel = w.GetRect(PreviewPanel);
    const PictureSize size = FitPicture(StyleBestFit, panel.width, panel.height, ratio);
    w.SetRect(PreviewImage, rt::Rect{panel.x + 1, panel.y + 1, size.width, size.height});
    w.Unhide(PreviewImage);
  }

  // View mode leaves nothing to change; the theme of the picture log-on keeps what its master
  // password was recorded on.
  void ApplyRestrictions() {
    rt::Window& w = W();
    if (ViewMode()) {
      for (rt::Control c : {DescriptionEntry, BasisList, StyleList, ImageEntry, ImageLookupButton, ShowHintCheck,
                            ColumnsSpin, RowsSpin, ShowGridCheck, SetColorButton, AdvancedButton})
        w.Disable(c);
    }
    if (inUse_)
      for (rt::Control c : {BasisList, ImageEntry, ImageLookupButton, ColumnsSpin, RowsSpin}) w.Disable(c);
  }

  // Columns and rows are 1 to 9: the table object's check says so, and the OK in progress stops.
  void CheckGridSize(rt::Control spin, int field) {
    if (OVGSDAccess->ValidateField(field) != 0) {
      W().Select(spin);
      return;
    }
    UpdateThemeStyleControls();
  }

  // A button pressed while it cannot be used (an accepted event posted to it) does nothing.
  bool Usable(rt::Control c) const { return W().IsEnabled(c) && W().IsVisible(c); }

  void ChooseImage() {
    if (!Usable(ImageLookupButton)) return;
    W().Update();
    rt::FileDialogRequest request;
    request.title = "Select an image...";
    request.filters = {{"JPG", "*.JPG"}, {"GIF", "*.GIF"}, {"BMP", "*.BMP"}, {"All Files", "*.*"}};
    request.longNames = true;
    std::string path;
    // The dialog's answer is the picture: none when it was cancelled.
    if (!rt::FileDialog(request, path)) path.clear();
    GSD->Image = path;
    W().Display();
    UpdateThemeStyleControls();
  }

  void ChooseColour() {
    if (!Usable(SetColorButton)) return;
    int colour = GridColour(*GSD);
    if (colour == rt::ColorNone) colour = 0;
    if (!rt::ColorDialog("Select grid color", colour)) return;
    GSD->GridColor = static_cast<std::uint32_t>(colour);
    W().Display(GridColorEntry);
    UpdateThemeStyleControls();
  }

  // The cell-map editor works on this form's record: what it changes is stored with the form.
  void EditCellMap() {
    if (!Usable(AdvancedButton)) return;
    W().Update();
    Edit_Image();
    Reset(true);
    UpdateThemeStyleControls();
  }

  bool UsedForLogOn() const {
    const MasterRecord master = GM_RECORD.Get();
    return Request() == rt::RequestChange && master.UseMasterPasswordImage != 0 && master.GSD_ID == GSD->GSD_ID;
  }

  // The same picture and cells, each cell giving the same character.
  static bool SameRecordedOn(const ThemeRecord& a, const ThemeRecord& b) {
    return rt::Clip(a.Basis.Raw()) == rt::Clip(b.Basis.Raw()) && rt::Clip(a.Image.Raw()) == rt::Clip(b.Image.Raw()) &&
           a.Columns == b.Columns && a.Rows == b.Rows && a.Password.Raw() == b.Password.Raw();
  }

  bool inUse_ = false;
  std::string previewFile_;
};

}  // namespace

void UpdateOVGSD() {
  UpdateOVGSDForm form;
  ActionResponse = form.Run();
}
