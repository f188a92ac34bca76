#pragma once
// Sending an account to a target window: the manual Send (SendToTargetWindow, run by the account
// list on its own thread) and what it shares with the watch pass: the token expansion of an
// account's action text, the title match, the windows that may receive keystrokes, and the turn
// that lets one send run at a time.

#include <string>
#include <string_view>
#include <vector>

#include "data/Records.h"
#include "desktop/SendKeys.h"
#include "platform/os/Desktop.h"

// Types the calling thread's current account (PAS) into its target window: the first window
// whose title matches the account's pattern, or with a blank pattern the last foreground window
// outside the program. Failures are shown under the caption "Cannot Send" and nothing is typed.
// Nothing is typed either once the user has been logged off (the account list calls it only while
// logged on; a log-off may come during the account's delay).
void SendToTargetWindow();

// The action text with its ten tokens ("[PASSWORD]", "[DESCRIPTION]", "[NAME]", "[URL]",
// "[CUSTOM1]", "[CUSTOM2]", "[CUSTOM3]", "[NOTES]", "[CATEGORY]", "[TODAY]", in any letter case)
// replaced by the account's values, as parts for the key sender: the action's own text keeps its
// key tokens ("[tab]"), each value is a literal part that is typed exactly as it stands and never
// expanded again. The whole is cut at 1024 bytes. `today` is a day number.
std::vector<SendPart> ExpandActionTokens(const PasswordRecord& account, int today);
inline constexpr std::size_t ActionTextSize = 1024;

// A window title against a target-window pattern: "*" and "?" wildcards, letter case and trailing
// blanks ignored.
bool TitleMatches(std::string_view title, std::string_view pattern);

// True for a window that keystrokes may go to: a visible, enabled window of another program that is
// neither the frame, the desktop, a child of the frame, the frame's topmost child nor a window of
// the shell (taskbar, notification area).
bool IsSendTarget(rt::os::WindowHandle window);

// True when one of the windows in the calling thread's Q_CWIN has a title that matches `text`.
bool ChildWindowShows(std::string_view text);

// One send at a time in the whole process: a send holds the turn from bringing its target to the
// front until its last keystroke, so neither the other send's activation nor its keystrokes come
// in between.
class SendTurn {
 public:
  enum Mode {
    WaitForTurn,   // waits (windows painted) until the running send ends
    TryOnce,       // takes the turn only when no send runs
  };
  explicit SendTurn(Mode mode);
  ~SendTurn();
  SendTurn(const SendTurn&) = delete;
  SendTurn& operator=(const SendTurn&) = delete;
  bool Held() const { return held_; }

 private:
  bool held_ = false;
};

// Pause between the activation rounds, in milliseconds.
inline constexpr int ActivationPauseMs = 20;

// Messages of the manual Send (caption "Cannot Send").
inline constexpr const char* CannotSendCaption = "Cannot Send";
std::string TargetMissingMessage(std::string_view pattern);
std::string TextMissingMessage(std::string_view pattern, std::string_view text);
inline constexpr const char* NoTargetMessage =
    "Target window not set, and no window has received focus since Qel Orvalis has started.";
inline constexpr const char* NoFocusMessage = "Unable to set focus on target window.";

// Shows a "Cannot Send" message on a thread of its own, so that the caller (the frame's watch
// pass) goes on meanwhile.
void TellCannotSend(std::string message);
