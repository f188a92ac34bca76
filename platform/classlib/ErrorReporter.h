#pragma once
// ErrorReporter: the standard messages of the class library, by number, with their titles, texts,
// icons, buttons and severities. A text may name %File (the table's error text), %Field (the
// field's description), %Message (a text the caller gives), %ErrorText (the current error's
// text), %ErrorCode and %Procedure (the current procedure). The substitutions and the stack of
// current procedures are kept per thread, so windows on different threads do not mix them.
//
// A fatal message adds "  Press OK to end this application" and, once the user pressed OK, ends
// the process through the fatal hook (tests install one that records instead).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Threads.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"

namespace rt {

// The numbers of the standard messages.
enum StandardMessage : int {
  MsgFieldNotInFile = 14,        // "Field contents error"
  MsgFieldOutOfRange = 16,       // "Range Error"
  MsgRestrictDelete = 30,        // "Referential Integrity Delete Error"
  MsgDuplicateKey = 40,          // "Duplicate Key Error"
  MsgInvalidKey = 46,            // "Invalid Key"
  MsgAccessDenied = 5,           // "Access Denied"
  MsgCreateError = 60,           // "File Creation Error"
  MsgRebuildError = 61,          // "Key was not built"
  MsgOpenError = 62,             // "File Access Error"
  MsgSaveRecord = 70,            // "Save Record"
  MsgConfirmDelete = 71,         // "Confirm Delete"
};

struct ErrorEntry {
  int id = 0;
  std::string title;
  std::string text;
  MessageIcon icon = MessageIcon::Exclamation;
  int buttons = ButtonOk;
  int defaultButton = 0;
  // LevelBenign .. LevelNotify; LevelUser messages are questions whose answer is the result,
  // LevelFatal ends the process.
  int severity = LevelNotify;
};

class ErrorReporter {
 public:
  ErrorReporter();
  ~ErrorReporter();

  void Init();
  void Kill();

  // The current procedure of the calling thread.
  void PushProcedure(std::string_view name);
  void PopProcedure();
  std::string ProcedureName() const;

  // Substitutions of the calling thread, used by the next message.
  void SetFile(std::string_view text);
  void SetField(std::string_view text);
  void SetMessageText(std::string_view text);
  // Replaces %ErrorText (else the current error code's text is used).
  void SetErrorText(std::string_view text);

  // Shows a message. The result is the severity, or the button for a question (LevelUser).
  // An unknown number shows "Unknown error" with the number.
  int Throw(int id);
  int ThrowFile(int id, std::string_view file);
  int ThrowMessage(int id, std::string_view message);
  // Asks a question of the table: the button pressed.
  int Ask(int id);

  // The table.
  const ErrorEntry* Find(int id) const;
  void AddEntry(ErrorEntry entry);  // replaces one with the same number
  // The text of a message with the substitutions of the calling thread.
  std::string TextOf(const ErrorEntry& entry) const;

  // What ends the process after a fatal message; the default ends it at once (exit code 3).
  using FatalHook = std::function<void(int id, const std::string& text)>;
  static void SetFatalHook(FatalHook hook);

 private:
  struct ThreadState {
    std::vector<std::string> procedures;
    std::string file, field, message, errorText;
    bool errorTextSet = false;
  };
  int Show(const ErrorEntry& entry);

  std::vector<ErrorEntry> table_;
  mutable PerThread<ThreadState> state_;
};

}  // namespace rt
