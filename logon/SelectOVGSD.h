#pragma once
// SelectOVGSD: the theme picker, the window "Select Theme", a list of the image themes from which
// the user picks one. A window that needs a theme runs it modally on its own thread:
//
//   GSD->GSD_ID = current;                          // the theme to start from, in the thread's
//   OVGSDAccess->TryFetch(GSD_K_GSD_ID);            // OVGSD record buffer (or the next one)
//   RequestedAction = rt::RequestSelect;            // 4: opened to select
//   SelectOVGSD();
//   if (ActionResponse == rt::RequestCompleted)     // 1: picked
//     chosen = GSD->GSD_ID;                         // the picked theme is in the buffer
//
// Opened to select it is exempt from the one-running-copy rule of the list windows, so it opens
// beside a running theme list. Cancel or the close box leave ActionResponse 2.

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/ui/Events.h"

void SelectOVGSD();

// The controls, by number (the tests drive them).
namespace themepicker {
enum Control : rt::Control {
  List = 1,
  SelectButton,
  Sheet,
  DescriptionTab,
  CancelButton,
  HelpButton,
};
}  // namespace themepicker

// A row of the picker: the five columns shown and the theme's identifier.
struct SelectOVGSDRow {
  rt::String<40> Description;
  rt::String<255> Image;
  rt::Byte Columns;
  rt::Byte Rows;
  rt::String<20> Style;
  rt::Long GSD_ID;  // hidden
  static const rt::RecordLayout& Layout();
};
