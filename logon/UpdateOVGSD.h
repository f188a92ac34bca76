#pragma once
// UpdateOVGSD: the theme form, the window "Theme". The theme list runs it modally on its own
// thread to add, change, show or delete one image theme (the OVGSD record buffer the list has
// loaded; primed for an insert with a new cell map): its description, its picture, whether the
// master password is entered on a grid of cells ("Grid") or by exact click positions
// ("Location"), how the picture is shown, the grid's columns and rows, its colour and whether
// grid and hints show. "Advanced" opens the cell-map editor on the theme being edited.
//
// The theme that the master record uses for its picture log-on keeps its basis, picture, columns
// and rows: changing them would lock the user out. A theme in use cannot be deleted either.

#include "platform/ui/Events.h"

// The window procedure (no parameters): reads RequestedAction and ViewOnlyDepth, leaves
// ActionResponse 1 (stored or deleted) or 2 (cancelled).
void UpdateOVGSD();

// The controls, by number (the tests drive them).
namespace themeform {
enum Control : rt::Control {
  Sheet = 1,
  BasicTab,
  DescriptionPrompt,
  DescriptionEntry,
  BasisPrompt,
  BasisList,
  StyleList,
  ImagePrompt,
  ImageEntry,
  ImageLookupButton,
  ShowHintCheck,
  PreviewPanel,
  PreviewImage,
  ColumnsPrompt,
  ColumnsSpin,
  RowsPrompt,
  RowsSpin,
  ShowGridCheck,
  GridColorEntry,
  SetColorButton,
  ColorBox,
  ColorCaption,
  AdvancedButton,
  OkButton,
  CancelButton,
  HelpButton,
};
}  // namespace themeform
