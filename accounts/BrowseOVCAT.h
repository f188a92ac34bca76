#pragma once
// BrowseOVCAT: the category list, the window "Categories". The frame starts it on a thread of
// its own (one running copy); there the user views, adds, changes and deletes categories with
// the category form. The account form and the new-account wizard run it modally on their own
// thread to pick a category: with RequestedAction 4 its "&Select" button shows, and a picked
// category is left in the thread's OVCAT record buffer with ActionResponse 1.

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/ui/Events.h"

// The window procedure (no parameters); the response is left in ActionResponse.
void BrowseOVCAT();

// The controls, by number (the tests drive them).
namespace categorylist {
enum Control : rt::Control {
  List = 1,
  ViewButton,
  NewButton,
  ChangeButton,
  DeleteButton,
  SelectButton,
  Sheet,
  CategoryTab,
  CloseButton,
  HelpButton,
};
}  // namespace categorylist

// A row of the list: the category.
struct BrowseOVCATRow {
  rt::String<30> Category;
  static const rt::RecordLayout& Layout();
};
