#pragma once
// Edit:Image: the cell-map editor, the window "Image Theme (Advanced)". The theme form runs it
// modally on its own thread, on the theme in the form's OVGSD record buffer. It shows the theme's
// picture with the cells of its grid, each labelled with its character of the cell map
// (GSD:Password); while editing is on ("&Start" pressed), the first cell clicked gives the
// character and every further cell clicked takes it, so that several areas of the picture count
// as the same character of an image password. OK keeps the edited map in the buffer (the form
// stores it); Cancel, or closing the window, puts the map back as it was.
//
// It refuses the theme that the picture log-on is using ("This theme is in use.  It cannot be
// edited."): the master password was recorded on its cells.

// The window procedure (no parameters, no result).
void Edit_Image();

// The controls, by number (the tests drive them).
namespace celleditor {
enum Control : int {
  OkButton = 1,
  CancelButton = 2,
  PicturePanel = 3,
  FirstLine = 4,
  SecondLine = 5,
  StartButton = 6,
  ResetButton = 7,
};
}  // namespace celleditor
