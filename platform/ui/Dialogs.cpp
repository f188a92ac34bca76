/*
 * Turns requests for dialogs, clipboard, help, sound and the busy cursor into calls on the current
 * backend. The state kept here is small: the help file name behind a mutex, the stamp of a secret
 * left on the clipboard, and a busy count for each thread. Calls that show a box or a popup first
 * ask whether the thread is withdrawn; if so, they give the answer of a user who declined.
 */
#include "platform/ui/Dialogs.h"

#include <atomic>
#include <mutex>

#include "platform/core/Secret.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Run.h"
#include "platform/ui/ThreadTable.h"

namespace rt {

namespace {

// The clipboard as the program's last secret left it (0: none of the program's is there).
std::atomic<std::uint64_t> secretOnClipboard{0};

// The exchange hands the stamp to one caller and leaves 0, so a second wipe does nothing. The
// backend gets the stamp so that text put there later stays.
void TakeSecretOffClipboard() {
  if (const std::uint64_t stamp = secretOnClipboard.exchange(0)) CurrentBackend().EmptyClipboardIf(stamp);
}

// Allocated and never freed, so it stays usable while other static objects are destroyed.
std::mutex& HelpMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::string& HelpFileName() {
  static auto* s = new std::string;
  return *s;
}

thread_local int busyDepth = 0;

}  // namespace

int Message(std::string_view text, std::string_view caption, MessageIcon icon, int buttons, int defaultButton) {
  MessageRequest r;
  r.caption = std::string(caption);
  r.text.reserve(text.size());
  for (char c : text) r.text += (c == '|') ? '\n' : c;
  r.icon = icon;
  r.buttons = buttons == 0 ? ButtonOk : buttons;
  // The default is one of the buttons offered, else the first of them.
  int first = 0;
  for (int b = ButtonOk; b <= ButtonCancel; b <<= 1)
    if (r.buttons & b) {
      first = b;
      break;
    }
  // A default that is not offered, or has more than one bit, gives way to the first button: Yes
  // and No (6) with default Cancel (64) gives Yes (2).
  r.defaultButton = (defaultButton & r.buttons) && (defaultButton & (defaultButton - 1)) == 0 ? defaultButton : first;
  // A withdrawn thread shows nothing: the box is declined before anyone could see it.
  if (Withdrawn()) return DeclinedAnswer(r.buttons);
  return CurrentBackend().RunMessage(r);
}

int DeclinedAnswer(int buttons) {
  if (buttons == 0) buttons = ButtonOk;
  for (int b : {ButtonCancel, ButtonNo, ButtonAbort, ButtonOk, ButtonIgnore, ButtonRetry, ButtonYes})
    if (buttons & b) return b;
  return ButtonOk;
}

bool FileDialog(const FileDialogRequest& request, std::string& path) {
  if (Withdrawn()) return false;
  return CurrentBackend().RunFileDialog(request, path);
}

bool ColorDialog(std::string_view title, int& colour) {
  if (Withdrawn()) return false;
  return CurrentBackend().RunColorDialog(std::string(title), colour);
}

int PopupAtCursor(const std::vector<PopupItem>& items) {
  if (Withdrawn()) return 0;
  return CurrentBackend().RunPopup(items);
}

void SetClipboard(std::string_view text) { CurrentBackend().SetClipboard(std::string(text)); }
std::string Clipboard() { return CurrentBackend().Clipboard(); }

void PlaceSecretOnClipboard(std::string_view text) {
  std::string copy(text);
  secretOnClipboard.store(CurrentBackend().SetClipboard(copy));
  WipeText(copy);
  // The initializer of a static runs once, so the wipe is registered a single time however many
  // secrets are placed.
  static const bool wipes = (AddSecretWipe(&TakeSecretOffClipboard), true);
  (void)wipes;
}

void SetHelpFile(std::string_view file) {
  std::lock_guard lock(HelpMutex());
  HelpFileName() = std::string(file);
}

std::string HelpFile() {
  std::lock_guard lock(HelpMutex());
  return HelpFileName();
}

void ShowHelp(std::string_view topic, std::string_view file) {
  std::string f = file.empty() ? HelpFile() : std::string(file);
  CurrentBackend().ShowHelp(f, std::string(topic), topic.empty() ? HelpCommand::Contents : HelpCommand::Topic);
}

void ShowHelpCommand(HelpCommand command) { CurrentBackend().ShowHelp(HelpFile(), {}, command); }

void Beep() { CurrentBackend().Beep(); }

bool RunProgram(std::string_view commandLine) { return CurrentBackend().RunProgram(std::string(commandLine)); }

BusyCursor::BusyCursor() {
  // The outermost object on the thread switches the cursor; nested ones only count.
  if (busyDepth++ == 0) CurrentBackend().SetBusy(true);
}

BusyCursor::~BusyCursor() {
  if (--busyDepth == 0) CurrentBackend().SetBusy(false);
}

}  // namespace rt
