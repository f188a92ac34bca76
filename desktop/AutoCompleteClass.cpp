#include "desktop/AutoCompleteClass.h"

#include <mutex>

#include "platform/core/Secret.h"
#include "platform/core/Text.h"
#include "platform/core/Wildcard.h"
#include "platform/ui/Events.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Run.h"

namespace {

// One text for the whole process (every window and thread), as the completion step expects.
std::mutex lastMutex;
rt::String<256> lastCompletion;

// What was typed into an entry of an account's form: overwritten at log-off and at the end.
void WipeLastCompletion() {
  std::lock_guard lock(lastMutex);
  rt::WipeBytes(&lastCompletion, sizeof lastCompletion);
  lastCompletion = "";
}

}  // namespace

std::string AutoCompleteClass::LastCompletionText() {
  std::lock_guard lock(lastMutex);
  return lastCompletion.Clip();
}

void AutoCompleteClass::SetLastCompletionText(std::string_view text) {
  static const bool wipes = (rt::AddSecretWipe(&WipeLastCompletion), true);
  (void)wipes;
  std::lock_guard lock(lastMutex);
  lastCompletion = text;
}

void AutoCompleteClass::Init(rt::Window& window, rt::Use useField, rt::Control entry, rt::Use fromField,
                             int mustValidate, rt::TableAccess& file, int key) {
  window_ = &window;
  USEFIELD = std::move(useField);
  ENTRYFIELD = entry;
  FROMFIELD = std::move(fromField);
  MUSTVALIDATE = static_cast<std::uint8_t>(mustValidate);
  FILEMGR = &file;
  FILEKEY = key;
  ECON = 0;
  WINDOWAUTODISPLAY = window.Get(0, rt::Prop::AutoDisplay).IsTrue() ? 1 : 0;
  MODE = 1;
}

void AutoCompleteClass::Kill() {
  window_ = nullptr;
  FILEMGR = nullptr;
}

int AutoCompleteClass::Find(std::string_view text) {
  if (!FILEMGR || !FROMFIELD || FILEKEY == 0) return 0;
  rt::Table& table = FILEMGR->File().Handle();
  if (!table.IsOpen()) return 0;
  FILEMGR->PrimeRecord();
  FROMFIELD->Set(rt::Value(std::string(text)));
  if (table.SetKeyOrderFrom(FILEKEY) != 0 || table.Next() != 0) return 0;
  const std::string value(rt::Clip(FROMFIELD->Get().ToText()));
  const std::string typed(rt::Clip(text));
  if (value.size() >= typed.size() && rt::Upper(value.substr(0, typed.size())) == rt::Upper(typed)) return 1;
  return rt::WildMatch(value, typed, false) ? 1 : 0;
}

void AutoCompleteClass::OnEvent() {
  if (!window_ || MODE == 0) return;
  rt::Window& w = *window_;
  switch (w.Event()) {
    case rt::EventOpenWindow:
      // The entry reports every keystroke, and the window's redisplay leaves what it shows alone.
      w.Set(ENTRYFIELD, rt::Prop::Immediate, 1);
      w.Set(ENTRYFIELD, rt::Prop::AutoDisplay, 0);
      break;
    case rt::EventSelected:
      if (w.Field() == ENTRYFIELD) {
        w.Set(0, rt::Prop::AutoDisplay, 0);
        ECON = 1;
        // What was typed the last time the entry (or another one) was entered is no reason to
        // pass over the first character typed now.
        SetLastCompletionText("");
      } else if (ECON == 1) {
        if (WINDOWAUTODISPLAY != 0) w.Set(0, rt::Prop::AutoDisplay, WINDOWAUTODISPLAY);
        ECON = 0;
      }
      OnFieldEvent();
      break;
    case rt::EventNewSelection: OnFieldEvent(); break;
    case rt::EventAccepted:
      if (w.Field() == ENTRYFIELD) OnAccepted();
      break;
    default: break;
  }
}

void AutoCompleteClass::OnAccepted() {
  if (!window_) return;
  rt::Window& w = *window_;
  if (w.Field() != ENTRYFIELD || w.AcceptingAll() || MUSTVALIDATE == 0) return;
  const std::string shown = w.Text(ENTRYFIELD);
  USEFIELD->Set(rt::Value(shown));
  if (Find(shown) == 0) {
    w.Select(ENTRYFIELD);
    USEFIELD->Set(rt::Value(std::string()));
  }
}

void AutoCompleteClass::OnFieldEvent() {
  if (window_) OnNewSelection(window_->Field());
}

void AutoCompleteClass::OnNewSelection(rt::Control control) {
  if (!window_) return;
  rt::Window& w = *window_;
  if (control != ENTRYFIELD) {
    ECON = 0;
    return;
  }
  if (!IsTypingKey()) return;
  if (ECON == 0) {
    // The first character after the entry was entered without a Selected event, or after a
    // look-up that found nothing, passes without a completion.
    ECON = 1;
    return;
  }
  const std::string screen = w.Text(ENTRYFIELD);
  const auto caret = static_cast<std::size_t>(std::max<std::int64_t>(1, w.Get(ENTRYFIELD, rt::Prop::SelStart).ToInteger()));
  std::string typed = screen.substr(0, std::min(screen.size(), caret - 1));
  if (rt::KeyWithoutModifiers(rt::KeyCode()) == rt::BSKey && !typed.empty()) {
    // Backspace backs up one more character than the entry removed (the selected completion):
    // the text typed before the last character is completed again.
    std::size_t cut = typed.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(typed[cut]) & 0xC0) == 0x80) --cut;
    typed.resize(cut);
  }
  if (rt::SameText(typed, LastCompletionText()) && !typed.empty()) return;
  if (rt::IsBlank(typed)) {
    SetLastCompletionText("");
    return;
  }
  if (Find(typed) == 0) {
    ECON = 0;
  } else {
    const std::string value(rt::Clip(FROMFIELD->Get().ToText()));
    USEFIELD->Set(rt::Value(value));
    w.SetText(ENTRYFIELD, value);
    w.Set(ENTRYFIELD, rt::Prop::SelStart, static_cast<std::int64_t>(typed.size()) + 1);
    w.Set(ENTRYFIELD, rt::Prop::SelEnd, static_cast<std::int64_t>(value.size()));
  }
  SetLastCompletionText(typed);
}

bool AutoCompleteClass::IsTypingKey() {
  const int code = rt::KeyCode();
  const int key = rt::KeyWithoutModifiers(code);
  if ((rt::KeyState() & (rt::CtrlDown | rt::AltDown)) != 0) return false;
  if (key == rt::LeftKey || key == rt::RightKey) return false;
  if (key == rt::BSKey) return true;
  return rt::KeyChar() != 0;
}
