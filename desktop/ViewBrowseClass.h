#pragma once
// ViewBrowseClass: the list parent class of the program's list windows, between the class
// library's list over a view and each window's own list. It adds a View button (the selected
// record's form opens read-only: the form is asked with request 4), its popup item "&View",
// Enter and the double click pressing whichever of Select, View and Change is the window's
// default button, and View (and Copy) enabled only while the list shows a row.
//
// Shift+Enter on the list presses View as well.

#include "platform/classlib/ListController.h"

class ViewBrowseClass : public rt::ListController {
 public:
  rt::Control VIEWCONTROL = 0;   // the window's View button; 0: none
  rt::Control COPYCONTROL = 0;   // a Copy button; 0 in every list of the program

  void SetKeyAlerts() override;
  void OnEvent() override;
  int OnKey() override;
  void SetButtonStates() override;
};
