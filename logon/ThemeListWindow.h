#pragma once
// What the image-theme list (BrowseOVGSD) and the theme picker (SelectOVGSD) share: a list of the
// themes (OVGSD) by description on a sheet of one tab, the window's buttons beside it, its close
// button and Help below; the steps of their start, their kit columns, their table and their
// resizing. Each window gives its own columns, buttons and queue of rows.

#include <string>
#include <vector>

#include "desktop/ListInstance.h"
#include "platform/core/Queue.h"
#include "platform/ui/Decl.h"

// The controls both windows have, as one of them numbers them.
struct ThemeListControls {
  rt::Control list = 0;
  rt::Control sheet = 0;
  rt::Control descriptionTab = 0;
  rt::Control closeButton = 0;   // Close or Cancel
  rt::Control helpButton = 0;
};

// A column of the list: how it shows, the field of the theme record it shows (from 1) and the
// kit's name for that field.
struct ThemeColumn {
  rt::ListColumn look;
  int recordField;
  const char* kitField;
};

// The window: `window` (title, size, kind) with the theme windows' help and icon, resizable; the
// list with its tip and columns, then `buttons`, the sheet, `closeButton` and Help, in that order.
rt::WindowDecl ThemeListLayout(rt::WindowDecl window, const ThemeListControls& controls, const char* tip,
                               const std::vector<ThemeColumn>& columns, std::vector<rt::ControlDecl> buttons,
                               rt::ControlDecl closeButton);

class ThemeListWindow : public ListWindow {
 protected:
  // `queue` holds the window's rows, one field a column in the columns' order; the window keeps
  // it for as long as this object lives.
  ThemeListWindow(rt::WindowDecl decl, std::string procedure, const ThemeListControls& controls,
                  std::vector<ThemeColumn> columns, rt::QueueBase& queue);

  // The list's start, with the window's own buttons (SetListButtons) before its sort sheet.
  int Init() override;
  // The list's buttons on `browse_`: which are there, and what they do.
  virtual void SetListButtons() = 0;

  void AddKitColumns() override;
  void CloseTables() override;
  void SetResizeRules() override;

  ListBrowse browse_;
  ListKit kit_object_;

 private:
  ThemeListControls controls_;
  std::vector<ThemeColumn> columns_;
  rt::QueueBase& queue_;
};
