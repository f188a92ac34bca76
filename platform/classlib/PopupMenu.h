#pragma once
// PopupMenu: a menu shown at the mouse position. Items have a name (to enable, disable and find
// them), a text ("-" for a separator), an icon, and may post an event when chosen (usually
// "accepted" to a control of the window, on the thread that shows the menu).

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Events.h"

namespace rt {

class PopupMenu {
 public:
  void Init();
  void Kill();

  void AddItem(std::string text, std::string name, std::string icon = {});
  // Choosing the item posts `event` to `control` on the showing thread.
  void AddItemEvent(std::string name, int event, Control control);
  // Adds an item whose choice posts "accepted" to a control; its name is its text without "&".
  std::string AppendItemForControl(std::string text, Control control, std::string icon = {});
  void DeleteItem(std::string_view name);

  void SetItemEnabled(std::string_view name, bool enabled);
  bool ItemEnabled(std::string_view name) const;
  void SetItemChecked(std::string_view name, bool checked);
  void SetItemText(std::string_view name, std::string text);
  void SetItemIcon(std::string_view name, std::string icon);
  int Items() const { return static_cast<int>(items_.size()); }
  std::string NameOf(int position) const;

  // Shows the menu at the mouse position; posts the chosen item's event and returns its name, ""
  // when nothing was chosen (a disabled item or a separator cannot be chosen).
  std::string Ask();

 private:
  struct Item {
    std::string name, text, icon;
    bool enabled = true, checked = false;
    int event = 0;
    Control control = 0;
  };
  Item* FindItem(std::string_view name);
  const Item* FindItem(std::string_view name) const;
  std::vector<Item> items_;
};

}  // namespace rt
