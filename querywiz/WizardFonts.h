#pragma once
// Display texts on the library's windows: the fonts, and the three texts of a button.

namespace rt {
class Window;
}

namespace tamsel {

// The wizard's fonts on every control of its window: buttons take the button font (ids 71/72),
// lists the list font (75/76), and the controls that show text take the font of their present
// size (12: 79/80, 10: 73/74, 8: 77/78). A blank name or a size 0 leaves what the control has.
void ApplyWizardFonts(rt::Window& window);
// One font (name id, size id) on every control of a window.
void ApplyFontPair(rt::Window& window, int nameId, int sizeId);
// A button's status-bar message, tool tip and caption from three display texts in a row.
void SetButtonTexts(rt::Window& window, int button, int firstId);

}  // namespace tamsel
