/*
 * Keeps a menu's items in a vector whose order is the order shown; positions given to callers
 * count from 1, the vector from 0. Items are looked up by name, and a change to a name that isn't
 * there does nothing. Ask hands the whole list to PopupAtCursor, maps the chosen position back to
 * its item and posts that item's event, if it has one.
 */
#include "platform/classlib/PopupMenu.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Run.h"

namespace rt {

void PopupMenu::Init() { items_.clear(); }
void PopupMenu::Kill() { items_.clear(); }

void PopupMenu::AddItem(std::string text, std::string name, std::string icon) {
  Item i;
  i.text = std::move(text);
  i.name = std::move(name);
  i.icon = std::move(icon);
  items_.push_back(std::move(i));
}

void PopupMenu::AddItemEvent(std::string name, int event, Control control) {
  if (Item* i = FindItem(name)) {
    i->event = event;
    i->control = control;
  }
}

std::string PopupMenu::AppendItemForControl(std::string text, Control control, std::string icon) {
  std::string name;
  for (char c : text)
    if (c != '&') name += c;
  // The name is copied, not moved, because the next two lines still need it. "&Insert" is shown as
  // it is but named "Insert". If that name is already taken, the event goes to the earlier item,
  // since FindItem returns the first match.
  AddItem(std::move(text), name, std::move(icon));
  AddItemEvent(name, EventAccepted, control);
  return name;
}

void PopupMenu::DeleteItem(std::string_view name) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->name == name) {
      // Erasing invalidates the iterator, so the loop must end here; a second item of the same
      // name stays.
      items_.erase(it);
      return;
    }
}

PopupMenu::Item* PopupMenu::FindItem(std::string_view name) {
  for (Item& i : items_)
    if (i.name == name) return &i;
  return nullptr;
}

const PopupMenu::Item* PopupMenu::FindItem(std::string_view name) const {
  for (const Item& i : items_)
    if (i.name == name) return &i;
  return nullptr;
}

void PopupMenu::SetItemEnabled(std::string_view name, bool enabled) {
  if (Item* i = FindItem(name)) i->enabled = enabled;
}

bool PopupMenu::ItemEnabled(std::string_view name) const {
  const Item* i = FindItem(name);
  return i && i->enabled;
}

void PopupMenu::SetItemChecked(std::string_view name, bool checked) {
  if (Item* i = FindItem(name)) i->checked = checked;
}

void PopupMenu::SetItemText(std::string_view name, std::string text) {
  if (Item* i = FindItem(name)) i->text = std::move(text);
}

void PopupMenu::SetItemIcon(std::string_view name, std::string icon) {
  if (Item* i = FindItem(name)) i->icon = std::move(icon);
}

std::string PopupMenu::NameOf(int position) const {
  if (position < 1 || position > Items()) return {};
  return items_[static_cast<std::size_t>(position - 1)].name;
}

std::string PopupMenu::Ask() {
  std::vector<PopupItem> shown;
  // Disabled items and separators are passed on too, so that the chosen position matches the index
  // in items_.
  for (const Item& i : items_) shown.push_back(PopupItem{i.text, i.icon, i.enabled, i.checked});
  int chosen = PopupAtCursor(shown);
  if (chosen < 1 || chosen > Items()) return {};
  const Item& i = items_[static_cast<std::size_t>(chosen - 1)];
  if (!i.enabled || i.text == "-") return {};
  if (i.event != 0) Post(i.event, i.control);
  return i.name;
}

}  // namespace rt
