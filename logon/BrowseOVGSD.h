#pragma once
// BrowseOVGSD: the image-theme list, the window "Image Themes". The frame starts it on a thread
// of its own (one running copy); there the user views, adds, changes and deletes the pictures,
// with their grid or click-position settings, that the master-password dialogs use, through the
// theme form UpdateOVGSD.

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/ui/Events.h"

// The window procedure (no parameters); the response is left in ActionResponse.
void BrowseOVGSD();

// The controls, by number (the tests drive them).
namespace themelist {
enum Control : rt::Control {
  List = 1,
  SelectButton,
  ViewButton,
  NewButton,
  ChangeButton,
  DeleteButton,
  Sheet,
  DescriptionTab,
  CloseButton,
  HelpButton,
};
}  // namespace themelist

// A row of the list: the six columns shown and the theme's identifier.
struct BrowseOVGSDRow {
  rt::String<40> Description;
  rt::String<255> Image;
  rt::String<8> Basis;
  rt::String<20> Style;
  rt::Byte Columns;
  rt::Byte Rows;
  rt::Long GSD_ID;  // hidden
  static const rt::RecordLayout& Layout();
};
