/*
 * Gives the wizard's windows the fonts and button texts held in the display texts. Fonts are set
 * control by control, chosen by kind and, for text-like controls, by present size. A blank name or
 * a size of 0 leaves that property as it is.
 */
#include "querywiz/WizardFonts.h"

#include <string>

#include "platform/core/Text.h"
#include "platform/ui/Window.h"
#include "querywiz/DisplayTexts.h"

namespace tamsel {

namespace {

void ApplyFont(rt::Window& w, rt::Control c, int nameId, int sizeId) {
  const std::string name(rt::Clip(DisplayText(nameId)));
  const int size = DisplayTextSize(sizeId);
  if (!name.empty()) w.Set(c, rt::Prop::FontName, name);
  if (size != 0) w.Set(c, rt::Prop::FontSize, size);
}

// A control's present font size: its own, else the window's.
int FontSizeOf(const rt::Window& w, rt::Control c) {
  // A size of 0 means none is set: the window's own follows, then the declared one.
  const int own = static_cast<int>(w.Get(c, rt::Prop::FontSize).ToInteger());
  if (own != 0) return own;
  const int window = static_cast<int>(w.Get(0, rt::Prop::FontSize).ToInteger());
  return window != 0 ? window : w.Declaration().fontSize;
}

}  // namespace

void ApplyWizardFonts(rt::Window& w) {
  for (rt::Control c = w.NextControl(0); c != 0; c = w.NextControl(c)) {
    switch (w.KindOf(c)) {
      case rt::ControlKind::Button: ApplyFont(w, c, 71, 72); break;
      case rt::ControlKind::List: ApplyFont(w, c, 75, 76); break;
      case rt::ControlKind::String:
      case rt::ControlKind::Entry:
      case rt::ControlKind::Option:
      case rt::ControlKind::Check:
      case rt::ControlKind::Radio:
        // The size is read before it is changed, so a second run would sort controls by their new
        // sizes.
        switch (FontSizeOf(w, c)) {
          case 12: ApplyFont(w, c, 79, 80); break;
          case 10: ApplyFont(w, c, 73, 74); break;
          case 8: ApplyFont(w, c, 77, 78); break;
          default: break;
        }
        break;
      default: break;
    }
  }
}

void ApplyFontPair(rt::Window& w, int nameId, int sizeId) {
  for (rt::Control c = w.NextControl(0); c != 0; c = w.NextControl(c)) ApplyFont(w, c, nameId, sizeId);
}

// Takes three ids in a row: firstId 100 uses 100 for the message, 101 for the tip and 102 for the
// caption.
void SetButtonTexts(rt::Window& w, int button, int firstId) {
  w.Set(button, rt::Prop::Msg, std::string(rt::Clip(DisplayText(firstId))));
  w.Set(button, rt::Prop::Tip, std::string(rt::Clip(DisplayText(firstId + 1))));
  w.SetText(button, rt::Clip(DisplayText(firstId + 2)));
}

}  // namespace tamsel
