/*
 * Turns a message number into a dialog box and a result code. A caller first fills in substitution
 * texts with the Set methods, then calls Throw or one of its variants; the number is looked up in
 * the table, the placeholders are expanded and Show puts up the box. Throw also applies the
 * severity, which decides whether the caller gets a button, gets the severity or loses the
 * process, while Ask just returns the button. The table belongs to one reporter, the substitutions
 * to one thread of it, and the fatal hook is shared by all reporters.
 */
#include "platform/classlib/ErrorReporter.h"

#include <cstdlib>
#include <mutex>

#include "platform/core/Errors.h"

namespace rt {

namespace {

// The mutex and the hook are allocated on first use and never freed, so a fatal message raised
// while static objects are being destroyed can still use them.
std::mutex& HookMutex() {
  static auto* m = new std::mutex;
  return *m;
}
ErrorReporter::FatalHook& Hook() {
  static auto* h = new ErrorReporter::FatalHook;
  return *h;
}

std::vector<ErrorEntry> StandardTable() {
  const MessageIcon warn = MessageIcon::Exclamation, stop = MessageIcon::Hand, ask = MessageIcon::Question;
  return {
      {MsgFieldNotInFile, "Field contents error", "The value of %Field must be found in the %Message file.", warn,
       ButtonOk, ButtonOk, LevelNotify},
      {MsgFieldOutOfRange, "Range Error", "The value of %Field must be between %Message.", warn, ButtonOk, ButtonOk,
       LevelNotify},
      {MsgRestrictDelete, "Referential Integrity Delete Error",
       "This record is referenced from the file %File. This record cannot be deleted while these references exist.",
       warn, ButtonOk, ButtonOk, LevelNotify},
      // The text is the description of the key that another record already holds.
      {MsgDuplicateKey, "Duplicate Key Error", "%Message", warn, ButtonOk, ButtonOk, LevelNotify},
      {MsgInvalidKey, "Invalid Key", "%File key file is invalid. Key must be rebuilt.", warn, ButtonOk, ButtonOk,
       LevelNotify},
      {MsgAccessDenied, "Access Denied", "Could not get write access to %File so trying read-only.", warn, ButtonOk,
       ButtonOk, LevelNotify},
      {MsgCreateError, "File Creation Error", "File (%File) could not be created.  Error: %ErrorText.", stop, ButtonOk,
       ButtonOk, LevelFatal},
      {MsgRebuildError, "Key was not built", "The keys of %File could not be built.  Error: %ErrorText.", stop,
       ButtonOk, ButtonOk, LevelFatal},
      {MsgOpenError, "File Access Error", "File (%File) could not be opened.  Error: %ErrorText.", stop, ButtonOk,
       ButtonOk, LevelFatal},
      {MsgSaveRecord, "Save Record", "Do you want to save the changes to this record?", ask,
       ButtonYes | ButtonNo | ButtonCancel, ButtonYes, LevelUser},
      {MsgConfirmDelete, "Confirm Delete", "Are you sure you want to delete the highlighted record?", ask,
       ButtonYes | ButtonNo, ButtonNo, LevelUser},
  };
}

}  // namespace

ErrorReporter::ErrorReporter() : table_(StandardTable()) {}
ErrorReporter::~ErrorReporter() = default;

void ErrorReporter::Init() {}
void ErrorReporter::Kill() {}

void ErrorReporter::PushProcedure(std::string_view name) { state_->procedures.emplace_back(name); }

void ErrorReporter::PopProcedure() {
  auto& p = state_->procedures;
  if (!p.empty()) p.pop_back();
}

std::string ErrorReporter::ProcedureName() const {
  auto& p = state_->procedures;
  return p.empty() ? std::string() : p.back();
}

void ErrorReporter::SetFile(std::string_view text) { state_->file = std::string(text); }
void ErrorReporter::SetField(std::string_view text) { state_->field = std::string(text); }
void ErrorReporter::SetMessageText(std::string_view text) { state_->message = std::string(text); }
// The flag, not the content, marks the text as given, so even an empty text replaces that of the
// current error.
void ErrorReporter::SetErrorText(std::string_view text) {
  state_->errorText = std::string(text);
  state_->errorTextSet = true;
}

// The result points into the table; an AddEntry that appends can move the entries and leave it
// dangling.
const ErrorEntry* ErrorReporter::Find(int id) const {
  for (const ErrorEntry& e : table_)
    if (e.id == id) return &e;
  return nullptr;
}

void ErrorReporter::AddEntry(ErrorEntry entry) {
  for (ErrorEntry& e : table_)
    if (e.id == entry.id) {
      e = std::move(entry);
      return;
    }
  table_.push_back(std::move(entry));
}

std::string ErrorReporter::TextOf(const ErrorEntry& entry) const {
  const ThreadState& s = state_.Get();
  // Without a text from SetErrorText the current error code decides, so code that throws must not
  // disturb that code beforehand.
  const std::string errorText = s.errorTextSet                          ? s.errorText
                                : rt::HasDriverDetail(rt::ErrorCode()) ? rt::FileErrorText()
                                                                        : rt::ErrorText();
  const std::pair<const char*, std::string> names[] = {
      {"%ErrorText", errorText},
      {"%ErrorCode", std::to_string(rt::ErrorCode())},
      {"%Procedure", s.procedures.empty() ? std::string() : s.procedures.back()},
      {"%Message", s.message},
      {"%Field", s.field},
      {"%File", s.file},
  };
  // One pass from left to right: a substituted text is never expanded again.
  std::string out;
  const std::string& t = entry.text;
  for (std::size_t i = 0; i < t.size();) {
    bool replaced = false;
    if (t[i] == '%') {
      for (const auto& [name, value] : names) {
        std::string_view n(name);
        // With field "Age" and message "1 and 99", the range text becomes "The value of Age must
        // be between 1 and 99."
        if (t.compare(i, n.size(), n) == 0) {
          out += value;
          i += n.size();
          replaced = true;
          break;
        }
      }
    }
    // A percent sign that starts none of the names is copied like any other character.
    if (!replaced) out += t[i++];
  }
  return out;
}

int ErrorReporter::Show(const ErrorEntry& entry) {
  std::string text = TextOf(entry);
  if (entry.severity == LevelFatal) {
    text += "  Press OK to end this application";
    Message(text, entry.title, entry.icon, ButtonOk, ButtonOk);
    FatalHook hook;
    {
      // The hook is copied under the lock and called after its release, so it can itself call
      // SetFatalHook without deadlocking.
      std::lock_guard lock(HookMutex());
      hook = Hook();
    }
    if (hook) {
      hook(entry.id, text);
      // Reached only when the hook returns; the caller then carries on and must handle this
      // result.
      return LevelFatal;
    }
    // Ends the process without running destructors or exit handlers.
    std::_Exit(3);
  }
  int button = Message(text, entry.title, entry.icon, entry.buttons, entry.defaultButton);
  {
    ThreadState& s = state_.Get();
    // A given error text serves one message; file, field and message texts stay until they are set
    // again.
    s.errorTextSet = false;
  }
  return entry.severity == LevelUser ? button : entry.severity;
}

int ErrorReporter::Throw(int id) {
  if (const ErrorEntry* e = Find(id)) return Show(*e);
  ErrorEntry unknown{id, "Unknown error", "Unknown error " + std::to_string(id) + ".", MessageIcon::Hand, ButtonOk,
                     ButtonOk, LevelProgram};
  return Show(unknown);
}

int ErrorReporter::ThrowFile(int id, std::string_view file) {
  SetFile(file);
  return Throw(id);
}

int ErrorReporter::ThrowMessage(int id, std::string_view message) {
  SetMessageText(message);
  return Throw(id);
}

int ErrorReporter::Ask(int id) {
  const ErrorEntry* e = Find(id);
  // Zero means that nothing was shown, unlike Throw, which reports an unknown number.
  if (!e) return 0;
  return Message(TextOf(*e), e->title, e->icon, e->buttons, e->defaultButton);
}

void ErrorReporter::SetFatalHook(FatalHook hook) {
  std::lock_guard lock(HookMutex());
  // An empty function brings back the immediate exit.
  Hook() = std::move(hook);
}

}  // namespace rt
