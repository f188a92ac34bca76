/*
 * Reports table failures to the user and wraps the operations that can fail. A failed step in a
 * transaction goes through SaveTableError, which keeps the error and rolls back; TableWarning then
 * words that error, clears it and shows the message. That order matters, because the saved error
 * is held per thread and is gone once a warning has used it. OpenTable does not save errors first
 * and relies on the current one. The delete and update of a report record return codes, so their
 * callers need not show a message of their own.
 */
#include "reportwiz/TableSupport.h"

#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/core/Threads.h"
#include "platform/ui/Dialogs.h"
#include "reportwiz/ReportFile.h"

namespace {

// One saved error for each thread, so that a failure in one thread does not show up in another
// thread's warning.
rt::PerThread<SavedTableError> saved;

// How one numbered warning is shown; its wording is in TextOf under the same id. A new warning
// needs an entry in both places, as an id missing from the table shows nothing.
struct Warning {
  int id;
  const char* title;
  int buttons;
  int defaultButton;
  rt::MessageIcon icon;
  // When false, TableWarning returns 0 whichever button was pressed.
  bool returnsButton;
};

constexpr rt::MessageIcon Info = rt::MessageIcon::Information;
constexpr rt::MessageIcon Excl = rt::MessageIcon::Exclamation;

// The library's warnings. Where the library once ended the caller's program (1 to 5, 30) it gives
// up what it was doing instead (the window that asked does not open), and the texts that said the
// program would end say that now.
const Warning Warnings[] = {
    {1, "Invalid File", rt::ButtonOk, rt::ButtonOk, Info, true},
    {2, "Invalid Key", rt::ButtonYes | rt::ButtonNo, rt::ButtonYes, Excl, true},
    {3, "Key Rebuild Error", rt::ButtonOk, rt::ButtonOk, Info, true},
    {4, "File Creation Error", rt::ButtonOk, rt::ButtonOk, Info, true},
    {5, "File Creation Error", rt::ButtonOk, rt::ButtonOk, Info, true},
    {14, "Record Insert Error", rt::ButtonOk, rt::ButtonOk, Info, true},
    {15, "Update Operation Error", rt::ButtonOk, rt::ButtonOk, Info, true},
    {16, "Record Update Error", rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel, rt::ButtonCancel, Info, true},
    {17, "Delete Operation Error", rt::ButtonOk, rt::ButtonOk, Info, true},
    {18, "Record Update Error", rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel, rt::ButtonCancel, Info, true},
    {23, "Update Cancelled", rt::ButtonYes | rt::ButtonNo, rt::ButtonNo, Excl, true},
    {24, "Duplicate Key Error", rt::ButtonOk, rt::ButtonOk, Info, true},
    {25, "Auto Increment Error", rt::ButtonRetry | rt::ButtonCancel, rt::ButtonCancel, Info, true},
    {30, "File Access Error", rt::ButtonOk, rt::ButtonOk, Info, true},
    {32, "Confirm Delete", rt::ButtonOk | rt::ButtonCancel, rt::ButtonCancel, Excl, true},
    {34, "Transaction Framing Error", rt::ButtonOk, rt::ButtonOk, Info, false},
    {35, "Record Retrieval Error", rt::ButtonOk, rt::ButtonOk, Info, false},
    {36, "View Open Error", rt::ButtonOk, rt::ButtonOk, Info, false},
};

constexpr const char* GiveUpText = "  Press OK to cancel this operation.";

// Words an error as its text and code, such as "Some text (7)". For DriverError the general code
// says too little, so the file driver's own text and code are used instead.
std::string Described(int code, const std::string& text, int fileCode, const std::string& fileText) {
  if (code == rt::DriverError) return std::string(rt::Clip(fileText)) + " (" + std::to_string(fileCode) + ")";
  return std::string(rt::Clip(text)) + " (" + std::to_string(code) + ")";
}

// Words warning `id`: `d` is the described error, `t1` and `t2` the caller's texts, and
// `codeInHand` the bare error code, which warning 15 needs to choose its wording. An unknown id
// gives an empty text.
std::string TextOf(int id, const std::string& d, const std::string& t1, const std::string& t2, int codeInHand) {
  switch (id) {
    case 1: return "Error: (" + d + ") accessing " + t1 + "." + GiveUpText;
    case 2: return t1 + " key file is invalid.  Do you want to rebuild the key?";
    case 3: return "Error: (" + d + ") repairing key for " + t1 + "." + GiveUpText;
    case 4: return "Error: (" + d + ") creating " + t1 + "." + GiveUpText;
    case 5: return "Error: (" + d + ") opening created file:" + t1 + "." + GiveUpText;
    case 14: return "An error was experienced during the update of record.  Error: " + d + ".";
    case 15:
      // A changed record, or no error code at all, gets the plain message, and the caller's text
      // is left out of it.
      if (codeInHand == 0 || codeInHand == rt::RecordChanged) return "This record was changed by another station.";
      return "An error (" + d + ") was experienced when attempting to update a record from the file.  Probable Cause: " +
             t1 + ".";
    case 16: return "An error was experienced changing this record.  Do you want to try to save again?";
    case 17: return "An error (" + d + ") was experienced when attempting to delete a record from the file " + t1 + ".";
    case 18: return "An error was experienced deleting this record.  Do you want to try to save again?";
    case 23: return "Are you sure you want to cancel?";
    case 24: return "Adding this record creates a duplicate entry for the key:" + t1;
    case 25: return "Attempts to automatically number this record have failed.  Error: " + d + ".";
    case 30: return "File (" + t1 + ") could not be opened.  Error: " + d + "." + GiveUpText;
    case 32: return "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.";
    case 34:
      // With "Delete" and "RWReport" this reads "attempting to frame the delete transaction on
      // RWReport.  Delete transaction cancelled.", so the first text is passed with a capital.
      return "Error: (" + d + ") attempting to frame the " + rt::Lower(t1) + " transaction on " + t2 + ".  " + t1 +
             " transaction cancelled.";
    case 35: return "Error: (" + d + ") attempting to access a record from the " + t1 + " file.  Returning to previous window.";
    case 36: return "Error: (" + d + ") attempting to open the current VIEW. Filter and Range Limits ignored.";
    default: return {};
  }
}

}  // namespace

const SavedTableError& SavedError() { return *saved; }

// Takes over the error before rolling back, since the rollback is an operation of its own and
// could replace the current error. Outside a transaction it just keeps the error.
void SaveTableError() {
  SavedTableError& s = *saved;
  s.SavedErrorCode = rt::ErrorCode();
  s.SavedError = rt::ErrorText();
  s.SavedFileErrorCode = rt::FileErrorCode();
  s.SavedFileError = rt::FileErrorText();
  if (rt::InTransaction()) rt::RollbackTransaction();
}

int TableWarning(int id, std::string_view first, std::string_view second) {
  const Warning* w = nullptr;
  for (const Warning& x : Warnings)
    if (x.id == id) w = &x;
  // An unknown id shows nothing and leaves the saved error for the next warning.
  if (!w) return 0;
  SavedTableError& s = *saved;
  // A saved code of 0 means that nothing is saved, and the current error is described instead. The
  // choice covers the code and the text together, so the two cannot come from different errors.
  const bool fromSaved = s.SavedErrorCode != 0;
  const int code = fromSaved ? s.SavedErrorCode : rt::ErrorCode();
  const std::string d = fromSaved ? Described(s.SavedErrorCode, s.SavedError, s.SavedFileErrorCode, s.SavedFileError)
                                  : Described(rt::ErrorCode(), rt::ErrorText(), rt::FileErrorCode(), rt::FileErrorText());
  // `s` refers to the saved error itself, so the code and description must be taken before this
  // line. Clearing it keeps a later warning from reporting the same failure again.
  s = SavedTableError{};
  const std::string text = TextOf(id, d, std::string(rt::Clip(first)), std::string(rt::Clip(second)), code);
  const int button = rt::Message(text, w->title, w->icon, w->buttons, w->defaultButton);
  return w->returnsButton ? button : 0;
}

int TableWarningWithText(int id, std::string_view text) { return TableWarning(id, text, ""); }
int TableWarningNoText(int id) { return TableWarning(id, "", ""); }

// Tries the plain open first and then one remedy, chosen by the error code. Errors are not saved
// on the way, so a warning describes the current error unless an earlier saved one is still
// waiting.
bool OpenTable(rt::Table& table) {
  const std::string name = table.Decl().name;
  int rc = table.Open(rt::ReadWriteDenyNone);
  // A locked file gets one recovery and one more try; if that fails too, the new code is handled
  // below like that of a first open.
  if (rc == rt::FileLocked) {
    table.Send("Recover=10");
    rc = table.Open(rt::ReadWriteDenyNone);
  }
  // A table that is already open counts as success.
  if (rc == rt::NoError || rc == rt::AlreadyOpen) return true;
  switch (rc) {
    case rt::FileNotFound:
      if (table.Create() != 0) {
        TableWarningWithText(4, name);
        return false;
      }
      if (table.Open(rt::ReadWriteDenyNone) != 0) {
        TableWarningWithText(5, name);
        return false;
      }
      return true;
    // Any answer but Yes gives up, and the table is closed before returning. After a rebuild it is
    // opened again, and a failure of that open leaves the switch for the general warning 30.
    case rt::KeysNeedRebuild:
      if (TableWarningWithText(2, name) != rt::ButtonYes) {
        table.Close();
        return false;
      }
      if (table.BuildKeys() != 0) {
        TableWarningWithText(3, name);
        table.Close();
        return false;
      }
      rc = table.Open(rt::ReadWriteDenyNone);
      if (rc == rt::NoError || rc == rt::AlreadyOpen) return true;
      break;
    case rt::LayoutDiffers: TableWarningWithText(1, name); return false;
    default: break;
  }
  // Reached by the codes without a case of their own and by a failed open after a key rebuild.
  TableWarningWithText(30, name);
  if (table.IsOpen()) table.Close();
  return false;
}

// Deletes the current record by its position: it is noted first, the record is read again inside
// the transaction and then deleted. Each failure path saves the error, which also rolls back, then
// warns and returns 1.
int DeleteReportRecord() {
  rt::Table& table = ReportTable();
  const rt::Position at = table.CurrentPosition();
  if (rt::BeginTransaction({&table}, 2) != 0) {
    SaveTableError();
    TableWarning(34, "Delete", "RWReport");
    return 1;
  }
  // The delete is not tried when the record cannot be read again; both failures give the same
  // warning.
  if (table.Reget(at) != 0 || table.Delete() != 0) {
    SaveTableError();
    TableWarningWithText(17, "RWReport");
    return 1;
  }
  if (rt::CommitTransaction() != 0) {
    SaveTableError();
    TableWarningWithText(17, "RWReport");
    return 1;
  }
  return 0;
}

// Writes the record buffer as it stands, so the caller must have the right record current and its
// changes in the buffer. Return codes 1 and 2 both mean that nothing was saved and the user has
// been told.
int UpdateReportRecord() {
  rt::Table& table = ReportTable();
  if (rt::BeginTransaction({&table}, 2) != 0) {
    SaveTableError();
    TableWarning(34, "Update", "RWReport");
    return 1;
  }
  // Taken before the write, so that the record can be found again if another station has changed
  // it.
  const rt::Position at = table.CurrentPosition();
  if (table.Put() != 0) {
    SaveTableError();
    // The saved code has to be tested before the warning, which clears it.
    if (SavedError().SavedErrorCode == rt::RecordChanged) {
      TableWarningWithText(15, "Record Changed by Another Station");
      table.Watch();
      // Reading the record again replaces the buffer, so the changes that could not be saved are
      // gone from it.
      table.Reget(at);
      return 2;
    }
    TableWarningWithText(15, "RWReport");
    return 1;
  }
  if (rt::CommitTransaction() != 0) {
    SaveTableError();
    TableWarningWithText(15, "RWReport");
    return 1;
  }
  return 0;
}
