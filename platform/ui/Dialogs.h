#pragma once
// The standard dialogs and the small desktop services the windows use: message boxes, file and
// colour dialogs, the clipboard, the help engine, starting a program, the busy cursor. Each goes
// through the current backend (headless in tests, Win32 in the program).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

enum MessageButton : int {
  ButtonOk = 1,
  ButtonYes = 2,
  ButtonNo = 4,
  ButtonAbort = 8,
  ButtonRetry = 16,
  ButtonIgnore = 32,
  ButtonCancel = 64,
};

enum class MessageIcon : int { None = 0, Exclamation, Information, Question, Hand };

struct MessageRequest {
  std::string caption;
  std::string text;        // lines separated by "\n"
  MessageIcon icon = MessageIcon::None;
  int buttons = ButtonOk;  // a sum of MessageButton
  int defaultButton = 0;   // 0: the first of the buttons
};

// Shows a message box on the calling thread and returns the button pressed. In `text` a "|" starts
// a new line. Closing the box without a button gives Cancel when it is offered, else the default.
int Message(std::string_view text, std::string_view caption = {}, MessageIcon icon = MessageIcon::None,
            int buttons = ButtonOk, int defaultButton = 0);
// The answer of a message box that its thread's withdrawal ended (rt::Withdraw): the button that
// commits to least, whatever the default: Cancel, else No, else Abort, else OK.
int DeclinedAnswer(int buttons);

struct FileFilter {
  std::string name;     // "All Files"
  std::string pattern;  // "*.*"
};

struct FileDialogRequest {
  std::string title;
  std::vector<FileFilter> filters;
  bool save = false;        // a file to write (else one to open, which must exist)
  bool longNames = true;
  std::string directory;
  std::string fileName;     // proposed name
};

// Asks for a file; true and the full name in `path` when the user chose one.
bool FileDialog(const FileDialogRequest& request, std::string& path);
// Asks for a colour (0xBBGGRR); `colour` holds the one to start from and receives the choice.
bool ColorDialog(std::string_view title, int& colour);

struct PopupItem {
  std::string text;     // "-" for a separator
  std::string icon;
  bool enabled = true;
  bool checked = false;
};

// Shows a popup menu at the mouse position; the chosen item's position (from 1), 0 for none.
int PopupAtCursor(const std::vector<PopupItem>& items);

void SetClipboard(std::string_view text);
std::string Clipboard();
// Puts a secret on the clipboard (an account's field, a generated password): at log-off and at
// the end (rt::WipeKeptSecrets) it is taken off again, unless something else was put there since.
void PlaceSecretOnClipboard(std::string_view text);

// The help file the topics belong to ("Orvalis.hlp").
void SetHelpFile(std::string_view file);
std::string HelpFile();
// Opens a topic of the help file (`file` empty: the current help file); an empty topic opens the
// contents.
void ShowHelp(std::string_view topic, std::string_view file = {});
enum class HelpCommand : int { Topic = 0, Contents, Search, HelpOnHelp };
void ShowHelpCommand(HelpCommand command);

// The system's warning sound.
void Beep();

// Starts a program without waiting for it; false when it could not be started.
bool RunProgram(std::string_view commandLine);

// The busy cursor while an object of this class lives on the thread.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace rt
