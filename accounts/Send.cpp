/*
 * Turns an account's action text into typed parts and hands them to the key sender once the right
 * window is in front. SendToTargetWindow works on the calling thread's PAS, Q_WIN and Q_CWIN,
 * which must stay on their rows between its steps. It settles the target and its required text
 * first, then takes the process-wide turn, activates the window, expands the tokens, sits out the
 * account's delay and activates once more before typing. The title match, target test, expansion
 * and turn are separate functions so that other sends follow the same rules.
 */
#include "accounts/Send.h"

#include <array>
#include <atomic>

#include "data/Tables.h"
#include "desktop/WindowList.h"
#include "session/Globals.h"
#include "platform/core/Clock.h"
#include "platform/core/Picture.h"
#include "platform/core/Text.h"
#include "platform/core/Wildcard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Run.h"

using rt::os::WindowHandle;

namespace {

std::atomic<bool> sendRunning{false};

// The getter is a plain function pointer, so a lambda in the table can't capture: what it needs
// has to come in as the account or the day.
struct Token {
  std::string_view text;
  rt::SecretString (*value)(const PasswordRecord& account, int today);
};

// An account's field without its padding, read in place.
template <std::size_t N>
rt::SecretString FieldText(const rt::String<N>& field) {
  return rt::SecretString(rt::Clip(field.Raw()));
}

// The tokens in their order; a token is found wherever it starts, in any letter case.
const std::array<Token, 10> Tokens{{
    {"[PASSWORD]", [](const PasswordRecord& a, int) { return FieldText(a.Password); }},
    {"[DESCRIPTION]", [](const PasswordRecord& a, int) { return FieldText(a.Description); }},
    {"[NAME]", [](const PasswordRecord& a, int) { return FieldText(a.Name); }},
    {"[URL]", [](const PasswordRecord& a, int) { return FieldText(a.URL); }},
    {"[CUSTOM1]", [](const PasswordRecord& a, int) { return FieldText(a.Custom1); }},
    {"[CUSTOM2]", [](const PasswordRecord& a, int) { return FieldText(a.Custom2); }},
    {"[CUSTOM3]", [](const PasswordRecord& a, int) { return FieldText(a.Custom3); }},
    {"[NOTES]", [](const PasswordRecord& a, int) { return FieldText(a.Notes); }},
    {"[CATEGORY]", [](const PasswordRecord& a, int) { return FieldText(a.Category); }},
    {"[TODAY]", [](const PasswordRecord&, int today) { return rt::SecretString(rt::Format(rt::Value(today), "@d17")); }},
}};

// `at` must not lie beyond the end of the text, or the unsigned subtraction wraps round. No token
// is the start of another, because each ends at its own bracket, so the table's order doesn't
// affect the result.
const Token* TokenAt(std::string_view text, std::size_t at) {
  for (const Token& t : Tokens) {
    if (text.size() - at >= t.text.size() && rt::SameNoCase(text.substr(at, t.text.size()), t.text)) return &t;
  }
  return nullptr;
}

void Show(const std::string& message) { rt::Message(message, CannotSendCaption); }

constexpr std::size_t MessageStack = 25000;

// Waits on the runtime's clock with the windows painted; 0 only lets the other threads run.
void Pause(int milliseconds) { rt::WaitMilliseconds(milliseconds); }

// Brings the target to the front: once, then up to ten rounds while it is not in front.
bool BringToFront(WindowHandle target) {
  auto& desktop = rt::os::CurrentDesktop();
  desktop.SetFocus(target);
  desktop.SetForeground(target);
  desktop.SetActive(target);
  Pause(0);
  // The test comes before each round, so a window that is already in front costs no pause. A full
  // round pauses three times 20 ms; ten of them wait 600 ms in all, and the return tests once more
  // after the last.
  for (int round = 0; round < 10; ++round) {
    if (desktop.Foreground() == target) break;
    Pause(ActivationPauseMs);
    desktop.SetFocus(target);
    Pause(ActivationPauseMs);
    desktop.SetForeground(target);
    Pause(ActivationPauseMs);
    desktop.SetActive(target);
  }
  return desktop.Foreground() == target;
}

// The first window of this thread's Q_WIN whose title matches the pattern and that may receive
// keystrokes; Q_WIN's buffer is left on its row. 0 when there is none.
WindowHandle FindTarget(std::string_view pattern) {
  for (int i = 1; i <= static_cast<int>(Q_WIN->Records()); ++i) {
    Q_WIN->Get(i);
    const WindowRow& row = Q_WIN->Buffer();
    // A matching title alone doesn't end the search: when the first match is hidden or disabled, a
    // later window with a matching title can still be taken.
    if (TitleMatches(row.TITLE.View(), pattern) && IsSendTarget(row.HANDLE)) return row.HANDLE;
  }
  return 0;
}

}  // namespace

std::string TargetMissingMessage(std::string_view pattern) {
  return "Target window (" + std::string(rt::Clip(pattern)) + ") does not exist.";
}

std::string TextMissingMessage(std::string_view pattern, std::string_view text) {
  return "Target window (" + std::string(rt::Clip(pattern)) + ") does not contain \"" + std::string(rt::Clip(text)) +
         "\".";
}

bool TitleMatches(std::string_view title, std::string_view pattern) {
  return rt::WildMatch(rt::Clip(title), rt::Clip(pattern), true);
}

bool IsSendTarget(WindowHandle window) {
  auto& desktop = rt::os::CurrentDesktop();
  const WindowHandle frame = FrameWindowHandle.load();
  if (window == 0 || window == DesktopWindowHandle.load()) return false;
  // With no frame handle this test is skipped. Otherwise a window whose parent is reported as 0
  // would equal the empty frame handle and be refused.
  if (frame != 0 && (window == frame || desktop.Parent(window) == frame || desktop.TopChild(frame) == window)) {
    return false;
  }
  return desktop.IsWindow(window) && desktop.IsVisible(window) && desktop.IsEnabled(window) &&
         !desktop.IsOwnWindow(window) && !desktop.IsShellWindow(window);
}

bool ChildWindowShows(std::string_view text) {
  for (int i = 1; i <= static_cast<int>(Q_CWIN->Records()); ++i) {
    Q_CWIN->Get(i);
    if (TitleMatches(Q_CWIN->Buffer().TITLE.View(), text)) return true;
  }
  return false;
}

std::vector<SendPart> ExpandActionTokens(const PasswordRecord& account, int today) {
  const std::string_view action = rt::Clip(account.Action.Raw());
  std::vector<SendPart> parts;
  std::size_t size = 0;
  // Adds one part within the space left: with 1000 bytes used, at most 24 more are taken, and once
  // 1024 are reached later parts are dropped. Literal values stay separate parts so that brackets
  // in them aren't read as keys. Plain text joins a plain part before it, which happens when a
  // value was empty: "a[NOTES]b" without notes becomes the single part "ab".
  auto add = [&](rt::SecretString text, bool literal) {
    if (size >= ActionTextSize || text.empty()) return;
    text.resize(rt::CutPoint(text, ActionTextSize - size));
    size += text.size();
    if (!literal && !parts.empty() && !parts.back().literal) {
      parts.back().text += text;
    } else {
      parts.push_back(SendPart{std::move(text), literal});
    }
  };
  std::size_t plain = 0;   // start of the action text not yet added
  for (std::size_t at = 0; at < action.size(); ++at) {
    // A bracket that opens none of the ten tokens stays in the plain text, so "[tab]" reaches the
    // key sender unchanged.
    if (action[at] != '[') continue;
    const Token* token = TokenAt(action, at);
    if (!token) continue;
    add(rt::SecretString(action.substr(plain, at - plain)), false);
    add(token->value(account, today), true);
    // Stops on the closing bracket because the loop adds one more. In "a[NAME]b" the token starts
    // at 1, `at` becomes 6 and `plain` 7, so "b" is the next plain text.
    at += token->text.size() - 1;
    plain = at + 1;
  }
  add(rt::SecretString(action.substr(plain)), false);
  return parts;
}

void TellCannotSend(std::string message) {
  // The thread may outlive the caller's string, so the lambda owns the message.
  rt::Start([message = std::move(message)] { Show(message); }, MessageStack);
}

SendTurn::SendTurn(Mode mode) {
  for (;;) {
    // Reset on each pass: a failed exchange writes the current value, true, into `expected`, and
    // the next attempt would then succeed against a turn that is still taken.
    bool expected = false;
    if (sendRunning.compare_exchange_strong(expected, true)) {
      held_ = true;
      return;
    }
    // Leaves held_ false; a caller using TryOnce has to ask Held() before it sends.
    if (mode == TryOnce) return;
    Pause(50);
  }
}

SendTurn::~SendTurn() {
  // Without this test, an object that failed to get the turn would release the one another send
  // holds.
  if (held_) sendRunning.store(false);
}

void SendToTargetWindow() {
  auto& desktop = rt::os::CurrentDesktop();
  FillWindowQueue();
  const std::string pattern = PAS->TargetWindow.Clip();
  WindowHandle target = 0;
  if (!pattern.empty() && pattern[0] != '\0') {
    target = FindTarget(pattern);
    if (target == 0) return Show(TargetMissingMessage(pattern));
    // Called while Q_WIN's buffer is still on the row FindTarget stopped at.
    FillChildWindowQueue();
    const std::string required = PAS->TargetWindowText.Clip();
    if (!required.empty() && !ChildWindowShows(required)) return Show(TextMissingMessage(pattern, required));
  } else {
    target = LastForegroundWindow.load();
    if (target == 0) return Show(NoTargetMessage);
    // The window last in front may have closed or been hidden since.
    if (!IsSendTarget(target)) return Show(NoFocusMessage);
  }

  // Taken only after the target checks, so their messages don't hold up another send. It is kept
  // to the end of the function, the account's delay included.
  SendTurn turn(SendTurn::WaitForTurn);
  if (!BringToFront(target)) return Show(NoFocusMessage);
  // Expanded before the delay, so the values typed are those the account had when its target came
  // to the front.
  const std::vector<SendPart> parts = ExpandActionTokens(*PAS, rt::Today());
  if (PAS->Wait != 0) Pause(PAS->Wait * 1000);
  // A log-off during the wait ends the send: nothing is typed once the user is logged off.
  if (!LoggedOn.load()) return;
  // The user may have moved to another window during the delay, so the target is activated again.
  // SendParts also gets the handle, and its false result is reported as lost focus.
  desktop.SetForeground(target);
  desktop.SetActive(target);
  desktop.SetFocus(target);
  if (!GlobalSendKeys.SendParts(parts, target)) Show(NoFocusMessage);
}
