/*
 * Builds the declarations of a window and its controls as plain values, one small function for
 * each kind. The control functions all go through Make, which sets kind, number, text and
 * rectangle; those whose string is not a caption then store it in a field of its own. Nothing is
 * created or checked here, so numbers, pictures and file names pass on just as given.
 */
#include "platform/ui/Decl.h"

namespace rt {

namespace {
// Strings come by value and are moved on, so a caller's temporary reaches the declaration without
// a copy.
ControlDecl Make(ControlKind kind, Control c, std::string text, Rect r) {
  ControlDecl d(kind, c);
  d.text = std::move(text);
  d.rect = r;
  return d;
}
}  // namespace

ControlDecl prompt(Control c, std::string text, Rect r) { return Make(ControlKind::Prompt, c, std::move(text), r); }
// The one argument goes into text whether it is a fixed text or a picture; unlike entry, this
// leaves the picture field alone, so whoever reads the declaration must tell the two apart.
ControlDecl string(Control c, std::string textOrPicture, Rect r) {
  return Make(ControlKind::String, c, std::move(textOrPicture), r);
}
// The picture must not go in as text, which would make it the contents: entry(5, "@s30", r) leaves
// text empty and sets picture to "@s30".
ControlDecl entry(Control c, std::string picture, Rect r) {
  ControlDecl d = Make(ControlKind::Entry, c, {}, r);
  d.picture = std::move(picture);
  return d;
}
ControlDecl text(Control c, Rect r) { return Make(ControlKind::Text, c, {}, r); }
ControlDecl button(Control c, std::string text, Rect r) { return Make(ControlKind::Button, c, std::move(text), r); }
ControlDecl check(Control c, std::string text, Rect r) { return Make(ControlKind::Check, c, std::move(text), r); }
ControlDecl option(Control c, std::string text, Rect r) { return Make(ControlKind::Option, c, std::move(text), r); }
ControlDecl radio(Control c, std::string text, Rect r) { return Make(ControlKind::Radio, c, std::move(text), r); }
ControlDecl spin(Control c, std::string picture, Rect r) {
  ControlDecl d = Make(ControlKind::Spin, c, {}, r);
  d.picture = std::move(picture);
  return d;
}
ControlDecl droplist(Control c, Rect r) { return Make(ControlKind::DropList, c, {}, r); }
ControlDecl combo(Control c, std::string picture, Rect r) {
  ControlDecl d = Make(ControlKind::Combo, c, {}, r);
  d.picture = std::move(picture);
  return d;
}
ControlDecl list(Control c, Rect r) { return Make(ControlKind::List, c, {}, r); }
ControlDecl sheet(Control c, Rect r) { return Make(ControlKind::Sheet, c, {}, r); }
// Takes no rectangle and passes a zero one, as menus, items and toolbars do; zeros here mean that
// no place was given.
ControlDecl tab(Control c, std::string text) { return Make(ControlKind::Tab, c, std::move(text), {}); }
ControlDecl group(Control c, std::string text, Rect r) { return Make(ControlKind::Group, c, std::move(text), r); }
ControlDecl box(Control c, Rect r) { return Make(ControlKind::Box, c, {}, r); }
ControlDecl ellipse(Control c, Rect r) { return Make(ControlKind::Ellipse, c, {}, r); }
ControlDecl line(Control c, Rect r) { return Make(ControlKind::Line, c, {}, r); }
ControlDecl panel(Control c, Rect r) { return Make(ControlKind::Panel, c, {}, r); }
ControlDecl image(Control c, std::string file, Rect r) {
  ControlDecl d = Make(ControlKind::Image, c, {}, r);
  d.imageFile = std::move(file);
  return d;
}
ControlDecl progress(Control c, Rect r) { return Make(ControlKind::Progress, c, {}, r); }
ControlDecl region(Control c, Rect r) { return Make(ControlKind::Region, c, {}, r); }
ControlDecl menu(Control c, std::string text) { return Make(ControlKind::Menu, c, std::move(text), {}); }
ControlDecl item(Control c, std::string text) { return Make(ControlKind::Item, c, std::move(text), {}); }
// An item told apart only by its "-" text. It gets number 0, which in property calls means the
// window, so it has no number of its own to be addressed by.
ControlDecl separator() { return Make(ControlKind::Item, 0, "-", {}); }
ControlDecl toolbar(Control c) { return Make(ControlKind::Toolbar, c, {}, {}); }

WindowDecl window(std::string title, Rect r) { return WindowDecl(std::move(title), r); }

}  // namespace rt
