/*
 * Finds the first control of a form that must be filled in but holds nothing, focuses it and shows
 * a message built from a template. Init gathers the candidates into a list sorted by control,
 * SetField changes or extends that list by binary search, and ValidateAll walks it, asking Missing
 * about each eligible control and calling ShowMissing for the first hit. The window pointer that
 * Init stores is used until Kill clears it, so the window has to live that long.
 */
#include "desktop/RequiredFieldsClass.h"

#include <algorithm>
#include <string>

#include "desktop/ReplaceAll.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"

namespace {

bool Collected(rt::ControlKind kind) {
  switch (kind) {
    case rt::ControlKind::Entry:
    case rt::ControlKind::Option:
    case rt::ControlKind::Combo:
    case rt::ControlKind::Spin:
    case rt::ControlKind::Text: return true;
    default: return false;
  }
}

// A prompt's text as the message names it: every "&" and ":" left out.
template <std::size_t N>
void PromptText(rt::String<N>& out, std::string_view text) {
  // The replacements work in place, so the text has to be copied first: "&Name:" becomes "Name",
  // with the rest moved up.
  out = text;
  ReplaceAllNoCase(out, "&", "");
  ReplaceAllNoCase(out, ":", "");
}

// A text in double quotes (built by appending: the 32-bit compiler's overlap check misreads
// "\"" + text + "\"").
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// The picture's letter, without its "@" and without regard to case.
char PictureKind(std::string_view picture) {
  // "@n8.2" gives 'N'; an empty picture or a lone "@" gives 0, which matches no kind that Missing
  // tests.
  if (!picture.empty() && picture.front() == '@') picture.remove_prefix(1);
  if (picture.empty()) return 0;
  const char c = picture.front();
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

void RequiredFieldsClass::Init(rt::Window& window, int validateOnFieldAccept, std::string_view title,
                               std::string_view text) {
  window_ = &window;
  REQFLDQ.clear();
  TITLE = title;
  TEXT = text;
  VALIDATEONFIELDACCEPT = static_cast<std::uint8_t>(validateOnFieldAccept);
  // Kept across the loop: a prompt serves each control after it until the next prompt, so two
  // entries behind one prompt share its text.
  rt::String<40> prompt;
  for (rt::Control c : window.Controls()) {
    const rt::ControlKind kind = window.KindOf(c);
    if (kind == rt::ControlKind::Prompt) {
      PromptText(prompt, window.Text(c));
      continue;
    }
    if (!Collected(kind) || !window.Get(c, rt::Prop::Required).IsTrue()) continue;
    RequiredFieldRow row;
    row.FEQ = c;
    row.PPROMPT = prompt.Raw();
    row.PMSG = window.Get(c, rt::Prop::Msg).ToText();
    row.PTIP = window.Get(c, rt::Prop::Tip).ToText();
    row.FLDNAME = window.Get(c, rt::Prop::Use).ToText();
    REQFLDQ.push_back(row);
  }
  // SetField's binary search needs this order, and ValidateAll reports the first missing control
  // in it.
  std::stable_sort(REQFLDQ.begin(), REQFLDQ.end(), [](const auto& a, const auto& b) { return a.FEQ < b.FEQ; });
}

void RequiredFieldsClass::SetField(rt::Control control, int add, std::string_view fieldName, std::string_view tip,
                                   std::string_view message, std::string_view prompt) {
  // Gives the control's row or the place where a new one keeps the order: with rows 3 and 7,
  // control 5 goes in before 7.
  auto it = std::lower_bound(REQFLDQ.begin(), REQFLDQ.end(), control,
                             [](const RequiredFieldRow& r, rt::Control c) { return r.FEQ < c; });
  const bool found = it != REQFLDQ.end() && it->FEQ == control;
  if (!found && add == 0) return;
  RequiredFieldRow row;
  row.FEQ = control;
  PromptText(row.PPROMPT, prompt);
  row.PMSG = message;
  row.PTIP = tip;
  row.FLDNAME = fieldName;
  // The row is rewritten as a whole, but a mark set earlier survives a later call with `add` 0.
  row.ADDED = add != 0 || (found && it->ADDED);
  if (found) *it = row;
  else REQFLDQ.insert(it, row);
}

bool RequiredFieldsClass::Missing(rt::Control c) {
  rt::Window& w = *window_;
  if (w.KindOf(c) == rt::ControlKind::Text) {
    // Only blanks and line breaks count as nothing at all.
    const std::string text = w.Text(c);
    if (!text.empty() && text.find_first_not_of(" \r\n") == std::string::npos) {
      w.SetText(c, "");
      w.Update(c);
    }
  }
  if (rt::IsBlank(w.Text(c))) return true;
  // Under an "@n8.2" picture a field value of 0 counts as missing although "0.00" is shown; under
  // "@s10" the same text counts as filled.
  const char kind = PictureKind(w.Get(c, rt::Prop::Picture).ToText());
  if (kind != 'N' && kind != 'D') return false;
  // The shown text is converted only when the control names no field.
  const rt::Value value = w.Get(c, rt::Prop::Use).ToText().empty() ? rt::Value(w.Text(c)) : w.Get(c, rt::Prop::UseValue);
  return value.ToReal() == 0;
}

int RequiredFieldsClass::ValidateAll(int includeInvisible) {
  if (!window_ || REQFLDQ.empty()) return 0;
  rt::Window& w = *window_;
  // Comes before the checks because Missing reads field values as well as screen text.
  w.Update();
  for (std::size_t i = 0; i < REQFLDQ.size(); ++i) {
    const rt::Control c = REQFLDQ[i].FEQ;
    if (!w.Exists(c) || !w.IsEnabled(c) || w.Get(c, rt::Prop::Hide).IsTrue()) continue;
    if (includeInvisible == 0 && !w.IsVisible(c)) continue;
    // The attribute is read afresh, so a control that has lost it since Init is passed over unless
    // SetField added it or it is a text control.
    const bool checked = REQFLDQ[i].ADDED || w.Get(c, rt::Prop::Required).IsTrue() ||
                         w.KindOf(c) == rt::ControlKind::Text;
    if (!checked || !Missing(c)) continue;
    w.Select(c);  // brings its tab to the front
    ShowMissing(i);
    return c;
  }
  return 0;
}

void RequiredFieldsClass::ShowMissing(std::size_t row) {
  if (row >= REQFLDQ.size()) return;
  const RequiredFieldRow& r = REQFLDQ[row];
  // A copy, so that TEXT keeps its placeholders for the next message.
  rt::String<1024> text(TEXT.Raw());
  ReplaceAllNoCase(text, "@PROMPT", Quoted(r.PPROMPT.Clip()));
  ReplaceAllNoCase(text, "@MSG", r.PMSG.Clip());
  ReplaceAllNoCase(text, "@TIP", r.PTIP.Clip());
  ReplaceAllNoCase(text, "@FIELD", Quoted(r.FLDNAME.Clip()));
  rt::Message(text.Clip(), TITLE.Clip(), rt::MessageIcon::Exclamation, rt::ButtonOk);
}

void RequiredFieldsClass::Kill() {
  REQFLDQ.clear();
  window_ = nullptr;
}
