// The user's input to a window: keys, clicks, typing, choices, and the window's own moves. Each
// operation queues the events the input gives, in the order the user would see them handled.
#include <algorithm>

#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"
#include "platform/ui/WindowImpl.h"

namespace rt {

using detail::QueuedItem;

namespace {

Backend& B() { return CurrentBackend(); }

std::string Utf8Of(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  return s;
}

// Positions are byte offsets. Bytes of the form 10xxxxxx continue a UTF-8 character, so the step
// back passes over them to the first byte: in "aé" (3 bytes) position 3 gives 1.
std::size_t PrevCharPos(const std::string& s, std::size_t pos) {
  if (pos == 0) return 0;
  --pos;
  while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

// The forward twin: position 1 in "aé" gives 3. At or past the end it gives the size, the place
// after the last character.
std::size_t NextCharPos(const std::string& s, std::size_t pos) {
  if (pos >= s.size()) return s.size();
  ++pos;
  while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
  return pos;
}

int Rows(const ControlState& c) { return c.source ? c.source->Rows() : 0; }

bool Editable(ControlKind k) {
  return k == ControlKind::Entry || k == ControlKind::Text || k == ControlKind::Spin || k == ControlKind::Combo;
}

}  // namespace

// Gives the character after the first single "&", with a to z raised to capitals, or 0 when there
// is none. A "&" at the very end has nothing after it and is ignored.
char MnemonicOf(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      // Passes both characters of "&&", which stands for a plain ampersand: "R&&D &Plan" gives
      // 'P', not 'D'.
      ++i;
      continue;
    }
    char c = caption[i + 1];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return 0;
}

// A selection runs from selStart to selEnd, counted in bytes from 1 with both ends included;
// selEnd below selStart means none. An empty entry thus gets 1 and 0: the caret at the start and
// nothing selected. An entry that does not hold the focus is left as it is.
void SelectWholeEntry(Window& w, Control c) {
  ControlState* cs = w.Internals().Find(c);
  if (!cs || (cs->kind != ControlKind::Entry && cs->kind != ControlKind::Spin) || w.Focus() != c) return;
  cs->selStart = 1;
  cs->selEnd = static_cast<int>(cs->text.size());
  CurrentBackend().PropertyChanged(w, c, Prop::SelEnd, 0);
}

// Helpers that need the window's private state.
struct InputOps {
  static bool Usable(Window& w, Control c) { return w.Exists(c) && c != 0 && w.IsVisible(c) && w.IsEnabled(c); }
  static bool ItemUsable(Window& w, Control c) {
    // Menu items and toolbar buttons: enabled along their menus; hidden ones cannot be chosen.
    return w.Exists(c) && c != 0 && w.IsEnabled(c) && !w.Get(c, Prop::Hide).IsTrue();
  }

  // The event only joins the end of the queue. No handler runs here, so the caller can finish
  // changing the control's state before the event is seen.
  static void Queue(Window& w, int event, Control c) { w.Internals().immediate.push_back(QueuedItem{event, c, {}}); }

  // The window's handlers hear of the user's input as it arrives.
  static void Noted(Window& w) {
    // Walks a copy, since TookInput may change the list, and looks each handler up in the live
    // list again so that one removed by an earlier call is not used. Input operations call one
    // another, so a single key can reach a handler more than once.
    std::vector<WindowHandler*> handlers = w.Internals().handlers;
    for (WindowHandler* h : handlers) {
      const auto& now = w.Internals().handlers;
      if (std::find(now.begin(), now.end(), h) != now.end()) h->TookInput(w);
    }
  }
  // An action waits its turn among the events, so it sees what the handlers of earlier ones have
  // done.
  static void QueueAction(Window& w, std::function<void()> f) {
    w.Internals().immediate.push_back(QueuedItem{0, 0, std::move(f)});
  }

  // The focus leaves the focused control: a control whose contents the user changed is accepted.
  static void LeaveFocused(Window& w, bool always) {
    Window::Impl& d = w.Internals();
    ControlState* f = d.Find(d.focus);
    if (!f || !TakesInput(f->kind)) return;
    // Tab and Enter pass `always`, as they complete a control even when it is unchanged. Other
    // ways of leaving accept it only after an edit.
    if (!always && !f->modified) return;
    w.Update(f->number);
    Queue(w, EventAccepted, f->number);
  }

  // Call LeaveFocused first: it works on d.focus, which is overwritten here, and its accepted
  // event for the old control has to stand before the selected event for the new one. Moving to
  // the control that already has the focus queues nothing.
  static void MoveFocus(Window& w, Control c) {
    Window::Impl& d = w.Internals();
    d.focusSet = true;
    if (d.focus == c) return;
    d.focus = c;
    B().FocusChanged(w, c);
    Queue(w, EventSelected, c);
  }

  static bool Focusable(Window& w, const ControlState& c) {
    return CanHaveFocus(c.kind) && !c.skip && Usable(w, c.number);
  }

  // Collects the candidates in the order of the window's controls and wraps round at both ends.
  // When `from` is not among them, going forward starts at the first and going back at the last.
  // Gives 0 when no control can take the focus.
  static Control NextFocusable(Window& w, Control from, int direction) {
    Window::Impl& d = w.Internals();
    std::vector<Control> order;
    for (auto& c : d.controls)
      if (c->number != 0 && Focusable(w, *c)) order.push_back(c->number);
    if (order.empty()) return 0;
    auto it = std::find(order.begin(), order.end(), from);
    if (it == order.end()) return direction > 0 ? order.front() : order.back();
    std::ptrdiff_t i = it - order.begin() + direction;
    std::ptrdiff_t n = static_cast<std::ptrdiff_t>(order.size());
    // The added n keeps the index from being negative, because % takes the sign of its left side.
    // Going back from the first of 3: (-1 % 3 + 3) % 3 = 2, the last.
    return order[static_cast<std::size_t>((i % n + n) % n)];
  }

  static void PerformStd(Window& w, ControlState& c) {
    switch (c.std) {
      // Queues the same event as Esc and InputClose, so the window's handlers meet one way of
      // closing for all three.
      case StdAction::Close: Queue(w, EventCloseWindow, 0); break;
      case StdAction::Help: ShowHelp(w.Get(0, Prop::Help).ToText()); break;
      case StdAction::HelpIndex: ShowHelpCommand(HelpCommand::Contents); break;
      case StdAction::HelpSearch: ShowHelpCommand(HelpCommand::Search); break;
      case StdAction::HelpOnHelp: ShowHelpCommand(HelpCommand::HelpOnHelp); break;
      case StdAction::Cut:
      case StdAction::Copy:
      case StdAction::Paste: ClipboardKey(w, c.std); break;
      default: B().PerformStd(w, c.std); break;
    }
  }

  // Cut, copy and paste on the focused entry.
  static bool ClipboardKey(Window& w, StdAction a) {
    Window::Impl& d = w.Internals();
    ControlState* f = d.Find(d.focus);
    if (!f || !Editable(f->kind)) return false;
    // Turns the selection into a byte range without its end: in "hello", 2 to 4 becomes 1 to 4,
    // which is "ell". The end is cut to the text's size, and a start beyond the text counts as no
    // selection.
    std::size_t from = static_cast<std::size_t>(std::max(0, f->selStart - 1));
    std::size_t to = static_cast<std::size_t>(std::max(0, f->selEnd));
    bool selection = f->selEnd >= f->selStart && from < f->text.size();
    to = std::min(to, f->text.size());
    if (a == StdAction::Copy || a == StdAction::Cut) {
      if (!selection || f->password) return true;  // a masked entry never gives its text away
      SetClipboard(f->text.substr(from, to - from));
      // On a read-only entry Cut stops here, having done no more than Copy.
      if (a == StdAction::Copy || f->readOnly) return true;
      ReplaceSelection(w, *f, "");
      return true;
    }
    if (f->readOnly) return true;
    ReplaceSelection(w, *f, Clipboard());
    return true;
  }

  // Typed characters, line breaks, paste and cut all change the text through here. Without a
  // selection it inserts at the caret. With 2 to 3 selected in "hello", inserting "X" gives
  // "hXlo"; selStart becomes 3, just after the X, and selEnd 0 clears the selection.
  static void ReplaceSelection(Window& w, ControlState& c, const std::string& insert) {
    std::string& t = c.text;
    std::size_t caret = std::min(static_cast<std::size_t>(std::max(1, c.selStart) - 1), t.size());
    if (c.selEnd >= c.selStart) {
      std::size_t end = std::min(static_cast<std::size_t>(c.selEnd), t.size());
      // The inner min gives a length of 0 when the end lies before the caret; a plain subtraction
      // of unsigned numbers would wrap to a huge length.
      t.erase(caret, end - std::min(end, caret));
    }
    t.insert(caret, insert);
    c.selStart = static_cast<int>(caret + insert.size()) + 1;
    c.selEnd = 0;
    Edited(w, c);
  }

  // Call it after text and caret are changed, as the backend is told here. The modified flag is
  // what makes LeaveFocused accept the control later, even when the focus leaves by a click.
  static void Edited(Window& w, ControlState& c) {
    c.modified = true;
    B().PropertyChanged(w, c.number, Prop::Text, 0);
    if (c.immediate) Queue(w, EventNewSelection, c.number);
  }

  static bool EditKey(Window& w, ControlState& c, int code, char32_t ch) {
    if (c.readOnly) return false;
    std::string& t = c.text;
    std::size_t caret = std::min(static_cast<std::size_t>(std::max(1, c.selStart) - 1), t.size());
    bool selection = c.selEnd >= c.selStart;
    const int key = KeyWithoutModifiers(code);
    const int mods = ModifiersOf(code);
    // Characters below 0x20 and those typed with Ctrl or Alt are commands, not text, and go on to
    // the cases below.
    if (ch != 0 && (mods & (CtrlKey | AltKey)) == 0 && ch >= 0x20) {
      ReplaceSelection(w, c, Utf8Of(ch));
      return true;
    }
    if (code == (CtrlKey | KeyOf('C'))) return ClipboardKey(w, StdAction::Copy);
    if (code == (CtrlKey | KeyOf('X'))) return ClipboardKey(w, StdAction::Cut);
    if (code == (CtrlKey | KeyOf('V'))) return ClipboardKey(w, StdAction::Paste);
    if (code == EnterKey && c.kind == ControlKind::Text) {
      ReplaceSelection(w, c, "\r\n");
      return true;
    }
    switch (key) {
      case BSKey:
        if (selection) {
          ReplaceSelection(w, c, "");
        } else if (caret > 0) {
          // Removes the whole UTF-8 character before the caret; taking a single byte could leave a
          // broken one behind. At the start of the text nothing changes and no event is queued,
          // but the key still counts as used.
          std::size_t p = PrevCharPos(t, caret);
          t.erase(p, caret - p);
          c.selStart = static_cast<int>(p) + 1;
          Edited(w, c);
        }
        return true;
      case DeleteKey:
        if (selection) {
          ReplaceSelection(w, c, "");
        } else if (caret < t.size()) {
          t.erase(caret, NextCharPos(t, caret) - caret);
          Edited(w, c);
        }
        return true;
      // The caret is stored as its byte offset plus 1. Setting selEnd to 0 drops the selection,
      // because selStart is at least 1.
      case LeftKey: c.selStart = static_cast<int>(PrevCharPos(t, caret)) + 1; c.selEnd = 0; return true;
      case RightKey: c.selStart = static_cast<int>(NextCharPos(t, caret)) + 1; c.selEnd = 0; return true;
      case HomeKey: c.selStart = 1; c.selEnd = 0; return true;
      case EndKey: c.selStart = static_cast<int>(t.size()) + 1; c.selEnd = 0; return true;
      default: return false;
    }
  }

  // Works out the target row from the key, then asks the owner for rows or chooses one. True means
  // that it was a movement key, even when the choice stays where it was.
  static bool MoveChoice(Window& w, ControlState& c, int key) {
    int rows = c.source ? c.source->Rows() : 0;
    // A page is a tenth of the height less one, and at least one row, so that a very low list
    // still moves: a height of 80 gives 7.
    int page = std::max(1, static_cast<int>(c.h / 10) - 1);
    int to = c.choice;
    switch (key) {
      case DownKey: to = c.choice + 1; break;
      case UpKey: to = c.choice - 1; break;
      case PgDnKey: to = c.choice + page; break;
      case PgUpKey: to = c.choice - page; break;
      case HomeKey: to = 1; break;
      case EndKey: to = rows; break;
      default: return false;
    }
    if (c.kind == ControlKind::List && c.immediate && (to < 1 || to > rows)) {
      // A page-loaded list asks its owner for the rows beyond its ends.
      Queue(w, to < 1 ? EventScrollUp : EventScrollDown, c.number);
      return true;
    }
    // With 5 rows, a page of 7 down from row 4 ends at 5. Without rows the range is 0 to 0, which
    // leaves no choice. If the clamped row is the current one, no event is queued.
    to = std::clamp(to, rows > 0 ? 1 : 0, rows);
    if (to == c.choice) return true;
    Choose(w, c, to);
    return true;
  }

  // The caller has checked the row; 0 stands for none and gives an empty text. A list reports only
  // the new selection. For a drop list or combo the choice completes the control, so it also takes
  // the text of the row and is accepted, with the accepted event after the new selection.
  static void Choose(Window& w, ControlState& c, int to) {
    c.choice = to;
    B().PropertyChanged(w, c.number, Prop::Choice, 0);
    if (c.kind == ControlKind::DropList || c.kind == ControlKind::Combo) {
      c.text = c.source && to >= 1 ? c.source->Cell(to, c.sourceColumn).ToText() : std::string();
      c.text = std::string(Clip(c.text));
      c.selStart = static_cast<int>(c.text.size()) + 1;
      c.selEnd = 0;
      B().PropertyChanged(w, c.number, Prop::Text, 0);
      Queue(w, EventNewSelection, c.number);
      w.Update(c.number);
      Queue(w, EventAccepted, c.number);
      return;
    }
    Queue(w, EventNewSelection, c.number);
  }

  // Moves the number by one step and holds it within the range: "98" with step 5 and range 0 to
  // 100 becomes "100". The sum is made in long long so that a large number plus a step does not
  // overflow an int. Only a new selection is queued; the modified flag brings the accepted event
  // when the focus leaves.
  static bool Step(Window& w, ControlState& c, int direction) {
    if (c.readOnly) return false;
    long long v = Value(c.text).ToInteger() + static_cast<long long>(direction) * c.step;
    v = std::clamp<long long>(v, c.rangeLow, c.rangeHigh);
    c.text = std::to_string(v);
    c.modified = true;
    B().PropertyChanged(w, c.number, Prop::Text, 0);
    Queue(w, EventNewSelection, c.number);
    return true;
  }

  // When several controls have the same key, the first in the window's order gets it. A matching
  // menu item ends the search even when disabled, whereas another control that cannot be used is
  // passed over.
  static bool Shortcut(Window& w, int code) {
    Window::Impl& d = w.Internals();
    for (auto& c : d.controls) {
      if (c->key != code || c->number == 0) continue;
      if (c->kind == ControlKind::Item || c->kind == ControlKind::Menu) {
        // A disabled item's shortcut does nothing.
        if (ItemUsable(w, c->number)) w.InputPress(c->number);
        return true;
      }
      if (Usable(w, c->number)) {
        w.InputPress(c->number);
        return true;
      }
    }
    return false;
  }

  // Controls that cannot be used do not end the search, so one letter may serve several controls
  // as long as one of them is usable at a time. DefaultKey tries shortcuts first, so a shortcut
  // with the same Alt key wins.
  static bool Mnemonic(Window& w, int code) {
    if ((ModifiersOf(code) & AltKey) == 0) return false;
    char letter = static_cast<char>(KeyWithoutModifiers(code));
    Window::Impl& d = w.Internals();
    for (std::size_t i = 0; i < d.controls.size(); ++i) {
      ControlState& c = *d.controls[i];
      if (c.number == 0 || MnemonicOf(c.text) != letter) continue;
      switch (c.kind) {
        case ControlKind::Prompt:
          if (!Usable(w, c.number)) continue;
          // The letter of a prompt goes to the first control after it that can take the focus. A
          // prompt must therefore be declared before its entry, with no other focusable control
          // between them.
          for (std::size_t j = i + 1; j < d.controls.size(); ++j)
            if (Focusable(w, *d.controls[j])) {
              w.InputFocus(d.controls[j]->number);
              SelectWholeEntry(w, d.controls[j]->number);
              return true;
            }
          continue;
        case ControlKind::Button:
        case ControlKind::Check:
        case ControlKind::Radio:
          if (!Usable(w, c.number)) continue;
          w.InputPress(c.number);
          return true;
        case ControlKind::Tab: {
          // A wizard's pages have no headers: only the program steps them.
          ControlState* sheet = d.Find(c.parent);
          if (!sheet || sheet->wizard || !Usable(w, c.number)) continue;
          // InputChoose wants the position of the tab within its sheet, from 1, so the sheet's
          // tabs are counted up to this one.
          int n = 0;
          for (auto& x : d.controls)
            if (x->parent == sheet->number && x->kind == ControlKind::Tab) {
              ++n;
              if (x.get() == &c) break;
            }
          w.InputChoose(sheet->number, n);
          return true;
        }
        case ControlKind::Menu:
          // A menu of the menu bar opens (the backend shows it); items are reached inside it.
          if (c.parent != 0 || !ItemUsable(w, c.number)) continue;
          return true;
        default: continue;
      }
    }
    return false;
  }

  // The first usable one wins when several are marked. With 0, Enter does no more than accept the
  // focused control.
  static Control DefaultButton(Window& w) {
    for (auto& c : w.Internals().controls)
      if (c->isDefault && c->number != 0 && Usable(w, c->number)) return c->number;
    return 0;
  }

  // Ctrl+Tab and Ctrl+Shift+Tab show the next or previous page of the sheet that holds the focus
  // (else of the window's first sheet with headers), as in any dialog with tab pages, and put the
  // focus on the first control of that page; without them the controls of the other pages could
  // not be reached from the keyboard. A wizard's pages are stepped by the program only.
  static bool NextPage(Window& w, int direction) {
    Window::Impl& d = w.Internals();
    ControlState* sheet = nullptr;
    // Climbs from the focused control through its parents and stops at the nearest sheet, so with
    // a sheet inside a sheet the inner one turns.
    for (ControlState* p = d.Find(d.focus); p && p->parent && !sheet; p = d.Find(p->parent)) {
      ControlState* parent = d.Find(p->parent);
      if (parent && parent->kind == ControlKind::Sheet) sheet = parent;
    }
    if (sheet && sheet->wizard) return false;
    if (!sheet)
      for (auto& c : d.controls)
        if (c->kind == ControlKind::Sheet && !c->wizard && Usable(w, c->number)) {
          sheet = c.get();
          break;
        }
    if (!sheet || !Usable(w, sheet->number)) return false;
    std::vector<int> pages;
    for (int n = 1;; ++n) {
      // Asks for tabs by position until there are no more. Hidden and disabled pages are left out,
      // but the others keep their own positions, which InputChoose needs.
      Control tab = w.TabOf(sheet->number, n);
      if (tab == 0) break;
      if (!w.Get(tab, Prop::Hide).IsTrue() && w.IsEnabled(tab)) pages.push_back(n);
    }
    if (pages.size() < 2) return true;
    auto at = std::find(pages.begin(), pages.end(), sheet->choice);
    // When the current page is not in the list, the first one is shown. With pages 1 and 3 usable
    // and 3 shown, going forward gives index 2, which wraps to 0: page 1.
    std::ptrdiff_t i = at == pages.end() ? 0 : (at - pages.begin()) + direction;
    std::ptrdiff_t n = static_cast<std::ptrdiff_t>(pages.size());
    const int page = pages[static_cast<std::size_t>((i % n + n) % n)];
    // An edited control on the old page is accepted before the page turns, so its event stands
    // ahead of the sheet's new selection.
    LeaveFocused(w, false);
    w.InputChoose(sheet->number, page);
    const Control tab = w.TabOf(sheet->number, page);
    for (auto& c : d.controls) {
      if (c->number == 0 || !Focusable(w, *c)) continue;
      bool onPage = false;
      // Follows the parents up to the new tab, so a control inside a group on the page counts as
      // well. If the page has no control that can take the focus, the focus stays where it was.
      for (ControlState* p = c.get(); p && p->parent && !onPage; p = d.Find(p->parent)) onPage = p->parent == tab;
      if (!onPage) continue;
      MoveFocus(w, c->number);
      SelectWholeEntry(w, c->number);
      break;
    }
    return true;
  }

  // The runtime's handling of a key that is not alerted.
  static bool DefaultKey(Window& w, int code, char32_t ch) {
    Window::Impl& d = w.Internals();
    // The order settles who gets the key: shortcuts and caption letters come before the focused
    // control, then Tab, Esc and Enter. What is left goes to the focused control according to its
    // kind.
    if (Shortcut(w, code)) return true;
    if (Mnemonic(w, code)) return true;
    ControlState* f = d.Find(d.focus);
    const int key = KeyWithoutModifiers(code);
    if (key == TabKey && (ModifiersOf(code) & (CtrlKey | AltKey)) == CtrlKey)
      return NextPage(w, (code & ShiftKey) ? -1 : 1);
    if (key == TabKey && (ModifiersOf(code) & (CtrlKey | AltKey)) == 0) {
      LeaveFocused(w, true);
      Control next = NextFocusable(w, d.focus, (code & ShiftKey) ? -1 : 1);
      if (next) {
        MoveFocus(w, next);
        SelectWholeEntry(w, next);
      }
      return true;
    }
    if (code == EscKey) {
      Queue(w, EventCloseWindow, 0);
      return true;
    }
    // Has to come before the general Enter case: in a multi-line text Enter breaks the line
    // instead of pressing the default button.
    if (f && f->kind == ControlKind::Text && code == EnterKey) return EditKey(w, *f, code, ch);
    if (code == EnterKey) {
      if (f && f->kind == ControlKind::Button) return w.InputPress(f->number);
      if (f && f->kind == ControlKind::List) {
        Queue(w, EventAccepted, f->number);
        return true;
      }
      LeaveFocused(w, true);
      // The press is queued so that the accepted event of the focused control is handled first. If
      // that handler disables or hides the button, InputPress then refuses it.
      if (Control b = DefaultButton(w)) QueueAction(w, [&w, b] { w.InputPress(b); });
      return true;
    }
    if (!f) return false;
    if (code == MouseLeft2 && f->kind == ControlKind::List) {
      Queue(w, EventAccepted, f->number);
      return true;
    }
    switch (f->kind) {
      case ControlKind::List:
      case ControlKind::DropList: return MoveChoice(w, *f, code);
      case ControlKind::Spin:
        if (code == UpKey) return Step(w, *f, 1);
        if (code == DownKey) return Step(w, *f, -1);
        return EditKey(w, *f, code, ch);
      case ControlKind::Combo:
        // The other keys edit the text, so Home and End move the caret of a combo, while in a list
        // they move the choice.
        if (code == (AltKey | DownKey) || code == DownKey || code == UpKey) return MoveChoice(w, *f, code);
        return EditKey(w, *f, code, ch);
      case ControlKind::Entry:
      case ControlKind::Text: return EditKey(w, *f, code, ch);
      case ControlKind::Check:
        if (code == SpaceKey) return w.InputPress(f->number);
        return false;
      default: return false;
    }
  }
};

bool Window::InputKey(int keyCode, char32_t character) {
  InputOps::Noted(*this);
  Impl& d = *d_;
  detail::RecordKey(keyCode, static_cast<int>(character));
  Control f = d.focus;
  // A key alerted for the focused control or for the window does not reach DefaultKey: it causes
  // no typing, focus move or press of its own.
  if ((f != 0 && IsAlerted(f, keyCode)) || IsAlerted(0, keyCode)) {
    InputOps::Queue(*this, EventPreAlertKey, f);
    // Queued behind the pre-alert event, so the key code is looked at after the pre-alert's
    // handlers had their chance to clear it.
    InputOps::QueueAction(*this, [this, f] {
      // Clearing the key code during the pre-alert drops the key.
      if (KeyCode() == 0) return;
      // Goes to the front so that the alert directly follows its pre-alert, ahead of input queued
      // in the meantime.
      d_->immediate.push_front(QueuedItem{EventAlertKey, f, {}});
    });
    return true;
  }
  return InputOps::DefaultKey(*this, keyCode, character);
}

// Replaces the whole text instead of inserting at the caret, and leaves the caret at the end. The
// control takes the focus first, so the events for leaving the old control come before those of
// the edit.
bool Window::InputText(Control c, std::string_view text) {
  InputOps::Noted(*this);
  ControlState* cs = d_->Find(c);
  if (!cs || !Editable(cs->kind) || !InputOps::Usable(*this, c) || cs->readOnly) return false;
  if (d_->focus != c) {
    InputOps::LeaveFocused(*this, false);
    InputOps::MoveFocus(*this, c);
  }
  cs->text = std::string(text);
  cs->selStart = static_cast<int>(cs->text.size()) + 1;
  cs->selEnd = 0;
  InputOps::Edited(*this, *cs);
  return true;
}

// Accepts the control whether or not it was changed, and leaves the focus where it is.
bool Window::InputAccept(Control c) {
  InputOps::Noted(*this);
  ControlState* cs = d_->Find(c);
  if (!cs || !InputOps::Usable(*this, c)) return false;
  Update(c);
  InputOps::Queue(*this, EventAccepted, c);
  return true;
}

bool Window::InputPress(Control c) {
  InputOps::Noted(*this);
  Impl& d = *d_;
  ControlState* cs = d.Find(c);
  if (!cs) return false;
  // Menu items and toolbar buttons are pressed without taking the focus. Cut, Copy and Paste
  // chosen from them depend on this, as they work on the focused entry.
  const bool item = cs->kind == ControlKind::Item ||
                    (cs->kind == ControlKind::Button && cs->parent != 0 && d.Find(cs->parent) &&
                     d.Find(cs->parent)->kind == ControlKind::Toolbar);
  if (item ? !InputOps::ItemUsable(*this, c) : !InputOps::Usable(*this, c)) return false;
  switch (cs->kind) {
    case ControlKind::Button:
    case ControlKind::Region:
      if (!item && CanHaveFocus(cs->kind) && d.focus != c) {
        InputOps::LeaveFocused(*this, false);
        InputOps::MoveFocus(*this, c);
      }
      [[fallthrough]];
    case ControlKind::Item:
      // A standard action takes the place of the event: no accepted event is queued for the
      // control.
      if (cs->std != StdAction::None) {
        InputOps::PerformStd(*this, *cs);
        return true;
      }
      InputOps::Queue(*this, EventAccepted, c);
      return true;
    case ControlKind::Check: {
      if (cs->readOnly) return false;
      if (d.focus != c) {
        InputOps::LeaveFocused(*this, false);
        InputOps::MoveFocus(*this, c);
      }
      // A value other than the true one counts as unchecked: with "1" and "0", an empty value
      // turns into "1". The new value is stored at once, so the handler of the accepted event
      // already finds it.
      bool checked = SameText((cs->use ? cs->use->Get() : cs->own).ToText(), cs->trueValue);
      Value next(checked ? cs->falseValue : cs->trueValue);
      if (cs->use) cs->use->Set(next);
      else cs->own = next;
      B().PropertyChanged(*this, c, Prop::Value, 0);
      InputOps::Queue(*this, EventAccepted, c);
      return true;
    }
    case ControlKind::Radio: {
      ControlState* option = d.Find(cs->parent);
      if (!option || option->kind != ControlKind::Option) return false;
      int n = 0, index = 0;
      for (auto& x : d.controls)
        if (x->parent == option->number && x->kind == ControlKind::Radio) {
          ++n;
          if (x.get() == cs) index = n;
        }
      return InputChoose(option->number, index);
    }
    default: return false;
  }
}

void Window::InputMouse(double x, double y) {
  d_->mouseX = x;
  d_->mouseY = y;
}

// Choices count from 1, and one that does not exist or cannot be used is refused before the focus
// moves. Choosing the current row or radio again still queues its events, while choosing the
// current page of a sheet queues none.
bool Window::InputChoose(Control c, int choice) {
  InputOps::Noted(*this);
  Impl& d = *d_;
  ControlState* cs = d.Find(c);
  if (!cs || !InputOps::Usable(*this, c)) return false;
  switch (cs->kind) {
    case ControlKind::List:
    case ControlKind::DropList:
    case ControlKind::Combo: {
      int rows = cs->source ? cs->source->Rows() : 0;
      if (choice < 1 || choice > rows) return false;
      if (d.focus != c) {
        InputOps::LeaveFocused(*this, false);
        InputOps::MoveFocus(*this, c);
      }
      InputOps::Choose(*this, *cs, choice);
      return true;
    }
    case ControlKind::Sheet: {
      if (cs->wizard) return false;  // no headers to click: the program steps a wizard's pages
      Control tab = TabOf(c, choice);
      if (tab == 0 || Get(tab, Prop::Hide).IsTrue() || !IsEnabled(tab)) return false;
      if (cs->choice == choice) return true;
      cs->choice = choice;
      B().PropertyChanged(*this, c, Prop::Choice, 0);
      InputOps::Queue(*this, EventNewSelection, c);
      return true;
    }
    case ControlKind::Option: {
      Control radio = static_cast<Control>(Get(c, Prop::Child, choice).ToInteger());
      ControlState* r = d.Find(radio);
      if (!r || r->kind != ControlKind::Radio || !InputOps::Usable(*this, radio)) return false;
      // The focus goes to the radio, not to the option around it, although the events below are
      // queued for the option.
      if (d.focus != radio) {
        InputOps::LeaveFocused(*this, false);
        InputOps::MoveFocus(*this, radio);
      }
      cs->choice = choice;
      Value v(r->trueValue);
      if (cs->use) {
        cs->use->Set(v);
        // Read back through the binding instead of copied from v, so lastShown matches what the
        // binding itself gives.
        cs->lastShown = cs->use->Get().ToText();
        cs->shown = true;
      } else {
        cs->own = v;
      }
      B().PropertyChanged(*this, c, Prop::Choice, 0);
      InputOps::Queue(*this, EventNewSelection, c);
      InputOps::Queue(*this, EventAccepted, c);
      return true;
    }
    default: return false;
  }
}

bool Window::InputFocus(Control c) {
  InputOps::Noted(*this);
  ControlState* cs = d_->Find(c);
  if (!cs || !CanHaveFocus(cs->kind) || !InputOps::Usable(*this, c)) return false;
  if (d_->focus == c) return true;
  InputOps::LeaveFocused(*this, false);
  InputOps::MoveFocus(*this, c);
  return true;
}

// Only the sign of the direction counts. Above 0 raises a spin but moves a list down by one row.
// Lists go through MoveChoice, so an immediate list at its end asks for more rows.
bool Window::InputScroll(Control c, int direction) {
  InputOps::Noted(*this);
  ControlState* cs = d_->Find(c);
  if (!cs || !InputOps::Usable(*this, c) || direction == 0) return false;
  if (cs->kind == ControlKind::Spin) return InputOps::Step(*this, *cs, direction > 0 ? 1 : -1);
  if (cs->kind != ControlKind::List && cs->kind != ControlKind::DropList) return false;
  return InputOps::MoveChoice(*this, *cs, direction > 0 ? DownKey : UpKey);
}

bool Window::InputThumb(Control c, int position) {
  InputOps::Noted(*this);
  Impl& d = *d_;
  ControlState* cs = d.Find(c);
  if (!cs || cs->kind != ControlKind::List || !cs->immediate || !cs->vscroll || !InputOps::Usable(*this, c))
    return false;
  position = std::clamp(position, 1, 100);
  // Working a list's scroll bar is working the list.
  if (d.focus != c) {
    InputOps::LeaveFocused(*this, false);
    InputOps::MoveFocus(*this, c);
  }
  // While one drag event waits, further moves change only the thumb. Dragging to 40 and then 55
  // before it is handled gives one event, and its handler finds 55.
  const bool waiting = std::any_of(d.immediate.begin(), d.immediate.end(), [c](const QueuedItem& q) {
    return q.event == EventScrollDrag && q.control == c;
  });
  if (position == cs->thumb) return true;
  cs->thumb = position;
  B().PropertyChanged(*this, c, Prop::Thumb, 0);
  if (!waiting) InputOps::Queue(*this, EventScrollDrag, c);
  return true;
}

// A list takes rows when its drop name equals the source's drag name. An empty drag name matches
// nothing, so two lists without names do not exchange rows, and a list never takes its own.
bool Window::TakesDrop(Control from, Control to) const {
  const ControlState* source = d_->Find(from);
  const ControlState* target = d_->Find(to);
  return source && target && from != to && source->kind == ControlKind::List && target->kind == ControlKind::List &&
         !source->dragId.empty() && source->dragId == target->dropId;
}

bool Window::InputDrop(Control from, int row, Control to, int dropRow) {
  InputOps::Noted(*this);
  Impl& d = *d_;
  ControlState* source = d.Find(from);
  ControlState* target = d.Find(to);
  if (!TakesDrop(from, to) || !InputOps::Usable(*this, from) || !InputOps::Usable(*this, to)) return false;
  if (row < 1 || row > Rows(*source)) return false;
  // Dragging counts as working the source list: it gets the focus and the dragged row becomes its
  // choice. Those events are queued before the drop, so the handler of the drop can read the row
  // from the source.
  if (d.focus != from) {
    InputOps::LeaveFocused(*this, false);
    InputOps::MoveFocus(*this, from);
  }
  if (source->choice != row) InputOps::Choose(*this, *source, row);
  target->dropFrom = from;
  // A drop outside the target's rows is still taken, with 0 as the row.
  target->dropRow = dropRow >= 1 && dropRow <= Rows(*target) ? dropRow : 0;
  InputOps::Queue(*this, EventDrop, to);
  return true;
}

bool Window::InputClose() {
  InputOps::Noted(*this);
  InputOps::Queue(*this, EventCloseWindow, 0);
  return true;
}

void Window::InputMoved(int x, int y) {
  InputOps::Noted(*this);
  // The new position is set before the event is queued, so handlers read the window as it now
  // stands. InputSized does the same with the size.
  Set(0, Prop::Xpos, x);
  Set(0, Prop::Ypos, y);
  InputOps::Queue(*this, EventMoved, 0);
}

void Window::InputSized(int width, int height) {
  InputOps::Noted(*this);
  Set(0, Prop::Width, width);
  Set(0, Prop::Height, height);
  InputOps::Queue(*this, EventSized, 0);
}

void Window::InputIconize() {
  InputOps::Noted(*this);
  InputOps::Queue(*this, EventIconize, 0);
  // The window is iconized only after EventIconize has been handled, so its handlers still see the
  // earlier state. EventIconized then goes to the front to follow at once.
  InputOps::QueueAction(*this, [this] {
    Set(0, Prop::Iconize, 1);
    d_->immediate.push_front(QueuedItem{EventIconized, 0, {}});
  });
}

void Window::InputMaximize() {
  InputOps::Noted(*this);
  Set(0, Prop::Maximize, 1);
  // Maximizing is reported as a change of size; it has no event of its own here.
  InputOps::Queue(*this, EventSized, 0);
}

void Window::InputRestore() {
  InputOps::Noted(*this);
  // Both states are cleared, so one call brings the window back whether it was iconized or
  // maximized.
  Set(0, Prop::Iconize, 0);
  Set(0, Prop::Maximize, 0);
  InputOps::Queue(*this, EventRestore, 0);
}

// Only queues the event: gaining the focus is not passed to TookInput as the user's input.
void Window::InputGainFocus() { InputOps::Queue(*this, EventGainFocus, 0); }

void Window::InputNoted() { InputOps::Noted(*this); }

}  // namespace rt
