#pragma once
// FormController: the machinery every form shares. A form edits one record for a request (insert,
// change, delete): OK takes the entries through the accept-all pass and stores the record; Cancel
// or the close box on a changed record asks "Save Record" (Yes stores as OK does, Cancel returns
// to the form, No closes); a delete request asks "Confirm Delete" and deletes before any window
// opens. The history key puts a field's value of the last stored record into its control.
// Storing goes through a FormRecord (TableFormRecord for a table).

#include <functional>
#include <map>
#include <string>

#include "platform/classlib/ErrorReporter.h"
#include "platform/classlib/ToolbarRouter.h"
#include "platform/classlib/WindowController.h"
#include "platform/core/Layout.h"
#include "platform/core/Secret.h"

namespace rt {

// The record a form edits and how it is stored. The operations report their own failures and
// return 0 for success.
class FormRecord {
 public:
  virtual ~FormRecord() = default;
  virtual int Insert() = 0;
  virtual int Update() = 0;
  virtual int Delete() = 0;
  // The record's bytes, to tell whether the user changed it, and putting them back.
  virtual SecretString Snapshot() const = 0;
  virtual void Restore(std::string_view snapshot) = 0;
};

class FormController : public WindowController, public ToolbarTarget {
 public:
  explicit FormController(WindowDecl decl);

  void SetRecord(FormRecord* record) { record_ = record; }
  void SetErrorReporter(ErrorReporter* reporter) { reporter_ = reporter; }
  // Closing a changed insert or change form asks first (on by default).
  void SetAskOnClose(bool ask) { askOnClose_ = ask; }

  // Prepares the record for the request, after the tables are open and before the window opens:
  // an insert primes its fields (PrimeDefaults); a delete asks "Confirm Delete" and deletes, and
  // the result LevelNotify tells the form to end without opening its window (the response says
  // whether the record was deleted). Remembers the record as it stands, to find changes.
  int PrepareRecord();
  // True when the record differs from the one the form showed when its window opened (or the one
  // PrepareRecord saw, before that), after taking the entries.
  bool RecordChanged();

  // The history key (Ctrl+' by default) in a control puts the field of the history record into
  // it. `current` gives the form's record buffer; the history record takes it as OK stores it.
  // History records are overwritten by rt::WipeKeptSecrets() (log-off and the end).
  void SetHistory(const RecordLayout& layout, std::function<void*()> current, void* history,
                  int key = 0x200 + 0xDE);
  void AddHistoryField(Control c, int field);
  // The toolbar's "Copy field" does in the focused control what the history key does.
  bool TakeToolbar(Control button) override;

  int OnAccepted() override;
  int OnCompleted() override;
  int OnWindowEvent() override;
  int OnFieldEvent() override;
  void Open() override;

 protected:
  // Stores the record for the request; 0 when stored.
  virtual int SaveRecord();

 private:
  // Puts the history record's field into the control; false when the control takes no history.
  bool CopyHistoryField(Control c);
  int AskSave();
  ErrorReporter* Reporter();
  void RememberShownRecord();

  FormRecord* record_ = nullptr;
  ErrorReporter* reporter_ = nullptr;
  bool askOnClose_ = true;
  SecretString snapshot_;
  bool prepared_ = false;
  const RecordLayout* historyLayout_ = nullptr;
  std::function<void*()> historyCurrent_;
  void* history_ = nullptr;
  int historyKey_ = 0;
  std::map<Control, int> historyFields_;
};

}  // namespace rt
