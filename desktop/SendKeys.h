#pragma once
// SendKeysClass types a text into whatever window has the keyboard focus, by simulated key
// strokes and mouse clicks: literal characters as the keyboard layout produces them, bracketed
// tokens ("[tab]", "[^%F1]", "[MouseLeft2]") as the keys, key combinations and clicks they name
// (KeyNames.h). "[[" types one "["; a token that names no key is typed as it stands.
//
// One send at a time in the whole process: a send holds a process-wide lock from its first
// keystroke to its last, so two sends never mix their keystrokes.

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/KeyNames.h"
#include "platform/core/Queue.h"
#include "platform/core/Secret.h"
#include "platform/os/Desktop.h"

// A piece of a send: text whose bracketed tokens are keys, or (literal) a value that is typed
// exactly as it stands, so that a delimiter inside it never starts or ends a token.
struct SendPart {
  rt::SecretString text;
  bool literal = false;
};

class SendKeysClass {
 public:
  static constexpr std::size_t WorkingTextSize = 2048;   // bytes; a longer text is cut
  static constexpr std::size_t TokenSize = 32;           // bytes; a longer token is cut

  rt::Queue<KeyStringRow> KEYQ;  // created at initialisation; no operation uses it
  KeyNameQueue TRNQ;             // the key names, all 105
  char DELIMITERLEFT = ' ';
  char DELIMITERRIGHT = ' ';
  // Pause after each step, in units of 10 milliseconds, yielding first; 0: no pause and no yield.
  std::atomic<std::int32_t> DELAY{0};

  // Sets the delimiters from the clipped text (empty: a blank for both; one character: that one
  // for both; else the first opens and the second closes) and loads the key names.
  void Init(std::string_view delimiters);
  void LoadKeyTable(std::size_t tableSize, const unsigned char* table);
  int ParseKey(std::string_view token) const;

  // Types the text into the focused window.
  void SendString(std::string_view text);

  // Types the parts as one send, as SendString types their concatenation, except that the
  // delimiters inside a literal part are ordinary characters. With a target window, nothing is
  // typed unless it is a visible, enabled window of another program in front; each keystroke
  // waits until the target has taken it (Desktop::AwaitInput), and typing stops as soon as the
  // target is no longer in front, so nothing goes to a window it turned to. True when everything was typed; false when nothing or not all
  // of it was typed (target not in front, or a send already running on this thread).
  // `typedAny`, when given, tells whether any keystroke went out (false: nothing was typed).
  bool SendParts(std::span<const SendPart> parts, rt::os::WindowHandle target = 0, bool* typedAny = nullptr);
};

// The program's one key sender, with the delimiters "[" and "]" once the start-up has run
// GlobalSendKeys.Init("[]").
extern SendKeysClass GlobalSendKeys;
