/*
 * Joins a window's declaration tree with its live model state to answer the backend's questions
 * about controls. The declaration supplies order and separators, the live window decides which
 * controls still count. Lookups that find nothing yield nullptr or a default.
 */
#include "platform/ui/win32/ModelAccess.h"

#include <algorithm>

#include "platform/ui/WindowImpl.h"

namespace rt::win32 {

namespace {

const ControlDecl* Find(const std::vector<ControlDecl>& list, Control c) {
  for (const ControlDecl& d : list) {
    // Separators carry number 0, so 0 must match nothing; the search goes depth first.
    if (d.number == c && c != 0) return &d;
    if (const ControlDecl* inner = Find(d.children, c)) return inner;
  }
  return nullptr;
}

}  // namespace

const ControlDecl* DeclOf(const Window& w, Control c) { return Find(w.Declaration().controls, c); }

// The model's state of a control (the backends may read it; they never change it).
const ControlState* StateOf(const Window& w, Control c) {
  return const_cast<Window&>(w).Internals().Find(c);
}

std::vector<std::string> IconFilesOf(const Window& w, Control c) {
  const ControlState* s = StateOf(w, c);
  return s ? s->iconFiles : std::vector<std::string>{};
}

int SourceColumnOf(const Window& w, Control c) {
  const ControlState* s = StateOf(w, c);
  return s ? s->sourceColumn : 1;
}

// Example: 6, "-", 7 are declared, 6 is gone and 9 was added at run time: the result is 0, 7, 9.
std::vector<MenuEntry> EntriesOf(const Window& w, Control parent) {
  std::vector<MenuEntry> out;
  const std::vector<ControlDecl>* children = nullptr;
  if (parent == 0) {
    children = &w.Declaration().controls;
  } else if (const ControlDecl* d = DeclOf(w, parent)) {
    children = &d->children;
  }
  // At parent 0 only menus pass, keeping other top-level controls off the menu bar.
  auto wanted = [&](ControlKind k) { return parent != 0 || k == ControlKind::Menu; };
  if (children) {
    for (const ControlDecl& d : *children) {
      if (!wanted(d.kind)) continue;
      if (d.number == 0) {
        if (d.kind == ControlKind::Item && d.text == "-") out.push_back(MenuEntry{0});
        continue;
      }
      if (w.Exists(d.number) && w.ParentOf(d.number) == parent) out.push_back(MenuEntry{d.number});
    }
  }
  for (Control c : w.Controls()) {
    if (w.ParentOf(c) != parent || !wanted(w.KindOf(c))) continue;
    // Skips controls the declaration pass already placed.
    if (std::none_of(out.begin(), out.end(), [c](const MenuEntry& e) { return e.number == c; }))
      out.push_back(MenuEntry{c});
  }
  return out;
}

}  // namespace rt::win32
