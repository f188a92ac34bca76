#include "platform/classlib/FormController.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/ui/Run.h"

namespace rt {

namespace {
// A form's history record lives for the process; two copies of a form may run on two threads.
std::mutex historyMutex;

// Every history record a form has used (under historyMutex), with its length.
std::map<void*, std::size_t>& HistoryRecords() {
  static auto* all = new std::map<void*, std::size_t>;
  return *all;
}

// The last stored record of each form holds an account's fields for as long as the process runs.
void WipeHistoryRecords() {
  std::lock_guard lock(historyMutex);
  for (auto& [record, length] : HistoryRecords()) WipeBytes(record, length);
}

ErrorReporter& FallbackReporter() {
  static auto* r = new ErrorReporter;
  return *r;
}
}  // namespace

FormController::FormController(WindowDecl decl) : WindowController(std::move(decl)) {}

ErrorReporter* FormController::Reporter() { return reporter_ ? reporter_ : &FallbackReporter(); }

int FormController::PrepareRecord() {
  prepared_ = true;
  switch (Request()) {
    case RequestInsert: PrimeDefaults(); break;
    case RequestDelete: {
      int answer = Reporter()->Ask(MsgConfirmDelete);
      bool deleted = answer == ButtonYes && record_ && record_->Delete() == 0;
      SetResponse(deleted ? RequestCompleted : RequestCancelled);
      return LevelNotify;
    }
    default: break;
  }
  snapshot_ = record_ ? record_->Snapshot() : SecretString();
  return LevelBenign;
}

bool FormController::RecordChanged() {
  if (!record_ || !prepared_) return false;
  if (Opened()) W().Update();
  return record_->Snapshot() != snapshot_;
}

void FormController::SetHistory(const RecordLayout& layout, std::function<void*()> current, void* history, int key) {
  historyLayout_ = &layout;
  historyCurrent_ = std::move(current);
  history_ = history;
  historyKey_ = key;
  if (!history) return;
  std::lock_guard lock(historyMutex);
  HistoryRecords()[history] = layout.Length();
  static const bool wipes = (AddSecretWipe(&WipeHistoryRecords), true);
  (void)wipes;
}

void FormController::AddHistoryField(Control c, int field) { historyFields_[c] = field; }

void FormController::Open() {
  if (history_ && historyKey_ != 0)
    for (auto& [control, field] : historyFields_) W().Alert(control, historyKey_);
  WindowController::Open();
  RememberShownRecord();
}

// The record as the opened form shows it is what "Save Record" compares with: a field that the
// form's start changed, or one that its control cannot show exactly, is no change of the user's.
// The record itself is left as it was.
void FormController::RememberShownRecord() {
  if (!record_ || !prepared_ || !Opened()) return;
  const SecretString before = record_->Snapshot();
  W().Display();
  W().Update();
  snapshot_ = record_->Snapshot();
  record_->Restore(before);
  W().Display();
}

int FormController::SaveRecord() {
  if (!record_) return 0;
  switch (Request()) {
    case RequestInsert: return record_->Insert();
    case RequestChange: return record_->Update();
    default: return 0;
  }
}

int FormController::AskSave() {
  const bool editing = Request() == RequestInsert || Request() == RequestChange;
  if (!editing || !askOnClose_ || !RecordChanged()) {
    SetResponse(RequestCancelled);
    W().Close();
    return LevelBenign;
  }
  switch (Reporter()->Ask(MsgSaveRecord)) {
    case ButtonYes: W().AcceptAll(); break;  // stored as OK stores it
    case ButtonNo:
      SetResponse(RequestCancelled);
      W().Close();
      break;
    default: {
      // Back to the form, on its first control.
      Control first = static_cast<Control>(W().Get(0, Prop::FirstControl).ToInteger());
      if (first == 0) first = W().NextControl(0);
      if (first != 0) W().Select(first);
      break;
    }
  }
  return LevelNotify;
}

int FormController::OnAccepted() {
  if (CancelControl() != 0 && Field() == CancelControl()) return AskSave();
  return WindowController::OnAccepted();
}

int FormController::OnWindowEvent() {
  if (Event() == EventCloseWindow) return AskSave();
  return WindowController::OnWindowEvent();
}

bool FormController::CopyHistoryField(Control c) {
  if (!history_ || !Opened()) return false;
  auto it = historyFields_.find(c);
  if (it == historyFields_.end()) return false;
  Value value;
  {
    std::lock_guard lock(historyMutex);
    value = historyLayout_->Get(history_, it->second);
  }
  W().Set(c, Prop::UseValue, value);
  return true;
}

int FormController::OnFieldEvent() {
  if (Event() == EventAlertKey && history_ && historyKey_ != 0 && KeyCode() == historyKey_ &&
      CopyHistoryField(Field())) {
    SetKeyCode(0);
    return LevelBenign;
  }
  return WindowController::OnFieldEvent();
}

bool FormController::TakeToolbar(Control button) {
  if (button != ToolbarCopyField) return false;
  CopyHistoryField(W().Focus());
  return true;
}

int FormController::OnCompleted() {
  // The history record takes the record as the completion begins, before it is stored.
  if (history_ && historyCurrent_) {
    if (void* current = historyCurrent_()) {
      std::lock_guard lock(historyMutex);
      std::memcpy(history_, current, historyLayout_->Length());
    }
  }
  if (SaveRecord() != 0) return LevelBenign;  // the failure was reported; the form stays
  return WindowController::OnCompleted();
}

}  // namespace rt
