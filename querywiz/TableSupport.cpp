/*
 * Turns table failures into messages for the user and opens tables, mending what it can on the
 * way. A failing operation can put its error aside in one shared record; the next warning
 * describes that record in preference to the current error, then clears it. This lets a rollback
 * come between the failure and its message. The opener tries a plain open first, then deals with a
 * busy file, a missing file or damaged keys, and reports what it cannot mend.
 */
#include "querywiz/TableSupport.h"

#include <string>

#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/store/Table.h"
#include "platform/ui/Dialogs.h"

namespace tamsel {

namespace {

// The error of the last failure that SaveTableError kept; all clear unless it has just run.
struct SavedError {
  // Zero marks the record as empty: readers then use the current error, whatever the other members
  // hold.
  int code = 0;
  std::string text;
  int fileCode = 0;
  std::string fileText;
};
SavedError& Saved() {
  static SavedError saved;
  return saved;
}

// For a driver error the driver's own text and code are shown in place of the general ones.
// Otherwise the text "Busy" with code 7 gives "Busy (7)".
std::string Describe(int code, const std::string& text, int fileCode, const std::string& fileText) {
  if (code == rt::DriverError) return std::string(rt::Clip(fileText)) + " (" + std::to_string(fileCode) + ")";
  return std::string(rt::Clip(text)) + " (" + std::to_string(code) + ")";
}

// The closing sentence of the warnings about a table that cannot be used: the library gives up
// what it was doing (its caller goes on).
constexpr const char* GiveUpText = "  Press OK to cancel this operation.";

// Changes only the ASCII letters A to Z; other bytes, such as those of accented letters in UTF-8,
// pass through.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

void SaveTableError() {
  SavedError& s = Saved();
  s.code = rt::ErrorCode();
  s.text = rt::ErrorText();
  s.fileCode = rt::FileErrorCode();
  s.fileText = rt::FileErrorText();
  // Comes last because a rollback is itself a table operation and may replace the current error.
  if (rt::InTransaction()) rt::RollbackTransaction();
}

void ClearSavedTableError() { Saved() = SavedError{}; }

int SavedTableErrorCode() { return Saved().code; }

// Reading does not clear the saved error, so TableWarning can take the description first and the
// code after it.
std::string TableErrorDescription() {
  const SavedError& s = Saved();
  if (s.code != 0) return Describe(s.code, s.text, s.fileCode, s.fileText);
  return Describe(rt::ErrorCode(), rt::ErrorText(), rt::FileErrorCode(), rt::FileErrorText());
}

int TableWarning(int id, std::string_view first, std::string_view second) {
  // Description and code are both taken before the saved error is cleared; afterwards they would
  // come from the current error. Clearing before the message shows keeps an old failure out of
  // later warnings.
  const std::string d = TableErrorDescription();
  const int codeInHand = Saved().code != 0 ? Saved().code : rt::ErrorCode();
  ClearSavedTableError();
  const std::string t1(rt::Clip(first)), t2(rt::Clip(second));
  using rt::MessageIcon;
  switch (id) {
    case WarnInvalidFile:
      rt::Message("Error: (" + d + ") accessing " + t1 + "." + GiveUpText, "Invalid File", MessageIcon::Information);
      return rt::ButtonOk;
    case WarnInvalidKey:
      return rt::Message(t1 + " key file is invalid.  Do you want to rebuild the key?", "Invalid Key",
                         MessageIcon::Exclamation, rt::ButtonYes | rt::ButtonNo, rt::ButtonYes);
    case WarnKeyRebuild:
      rt::Message("Error: (" + d + ") repairing key for " + t1 + "." + GiveUpText, "Key Rebuild Error", MessageIcon::Information);
      return rt::ButtonOk;
    case WarnCreate:
      rt::Message("Error: (" + d + ") creating " + t1 + "." + GiveUpText, "File Creation Error", MessageIcon::Information);
      return rt::ButtonOk;
    case WarnOpenCreated:
      rt::Message("Error: (" + d + ") opening created file:" + t1 + "." + GiveUpText, "File Creation Error",
                  MessageIcon::Information);
      return rt::ButtonOk;
    case WarnInsert:
      return rt::Message("An error was experienced during the update of record.  Error: " + d + ".",
                         "Record Insert Error", MessageIcon::Information);
    case WarnUpdateOperation: {
      // Code 0, with no error on record, is worded like RecordChanged, as a change by another
      // station. Other codes get the description and the probable cause given in t1.
      const std::string text = codeInHand == 0 || codeInHand == rt::RecordChanged
                                   ? std::string("This record was changed by another station.")
                                   : "An error (" + d + ") was experienced when attempting to update a record from the file.  Probable Cause: " + t1 + ".";
      return rt::Message(text, "Update Operation Error", MessageIcon::Information);
    }
    case WarnUpdateRetry:
      return rt::Message("An error was experienced changing this record.  Do you want to try to save again?",
                         "Record Update Error", MessageIcon::Information,
                         rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel, rt::ButtonCancel);
    case WarnDeleteOperation:
      return rt::Message("An error (" + d + ") was experienced when attempting to delete a record from the file " + t1 + ".",
                         "Delete Operation Error", MessageIcon::Information);
    case WarnDeleteRetry:
      return rt::Message("An error was experienced deleting this record.  Do you want to try to save again?",
                         "Record Update Error", MessageIcon::Information,
                         rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel, rt::ButtonCancel);
    case WarnCancelUpdate:
      return rt::Message("Are you sure you want to cancel?", "Update Cancelled", MessageIcon::Exclamation,
                         rt::ButtonYes | rt::ButtonNo, rt::ButtonNo);
    case WarnDuplicateKey:
      return rt::Message("Adding this record creates a duplicate entry for the key:" + t1, "Duplicate Key Error",
                         MessageIcon::Information);
    case WarnAutoIncrement:
      return rt::Message("Attempts to automatically number this record have failed.  Error: " + d + ".",
                         "Auto Increment Error", MessageIcon::Information, rt::ButtonRetry | rt::ButtonCancel,
                         rt::ButtonCancel);
    case WarnFileAccess:
      return rt::Message("File (" + t1 + ") could not be opened.  Error: " + d + "." + GiveUpText, "File Access Error",
                         MessageIcon::Information);
    case WarnConfirmDelete:
      return rt::Message(
          "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.",
          "Confirm Delete", MessageIcon::Exclamation, rt::ButtonOk | rt::ButtonCancel, rt::ButtonCancel);
    case WarnTransaction:
      // t1 names the action and appears twice: "Delete" gives "the delete transaction on" the
      // table in t2, then "Delete transaction cancelled."
      rt::Message("Error: (" + d + ") attempting to frame the " + Lower(t1) + " transaction on " + t2 + ".  " + t1 +
                      " transaction cancelled.",
                  "Transaction Framing Error", MessageIcon::Information);
      return 0;
    case WarnRetrieval:
      rt::Message("Error: (" + d + ") attempting to access a record from the " + t1 +
                      " file.  Returning to previous window.",
                  "Record Retrieval Error", MessageIcon::Information);
      return 0;
    case WarnViewOpen:
      rt::Message("Error: (" + d + ") attempting to open the current VIEW. Filter and Range Limits ignored.",
                  "View Open Error", MessageIcon::Information);
      return 0;
    // An unknown id shows nothing and returns 0, yet the saved error has already been cleared
    // above.
    default:
      return 0;
  }
}

int OpenTable(rt::Table& table) {
  const std::string name = table.Decl().name;
  int rc = table.Open(rt::ReadWriteDenyNone);
  if (rc == rt::FileLocked || rc == rt::AccessDenied) {
    // Another opener keeps the file to itself for the moment: wait for it a little.
    table.Send("Recover=10");
    // Tried once more only: a file that is still busy goes on to the general access warning at the
    // end.
    rc = table.Open(rt::ReadWriteDenyNone);
  }
  // AlreadyOpen counts as success, so a caller may ask for a table without knowing whether it is
  // open.
  if (rc == rt::NoError || rc == rt::AlreadyOpen) return rt::NoError;
  if (rc == rt::FileNotFound) {
    // The new file still has to be opened, hence the second step below. When creation fails the
    // caller gets FileNotFound, while the warning describes the current or saved error.
    if (table.Create() != 0) {
      TableWarningWithText(WarnCreate, name);
      return rt::FileNotFound;
    }
    if (table.Open(rt::ReadWriteDenyNone) != 0) {
      // Read before the warning, so that nothing done while it shows can change the code returned.
      rc = rt::ErrorCode();
      TableWarningWithText(WarnOpenCreated, name);
      return rc;
    }
    return rt::NoError;
  }
  if (rc == rt::KeysNeedRebuild) {
    // Any answer but Yes leaves the keys alone. The table is closed here and after a failed
    // rebuild, so neither failure leaves it open.
    if (TableWarningWithText(WarnInvalidKey, name) != rt::ButtonYes) {
      table.Close();
      return rc;
    }
    if (table.BuildKeys() != 0) {
      rc = rt::ErrorCode();
      TableWarningWithText(WarnKeyRebuild, name);
      table.Close();
      return rc;
    }
    // A result other than success leaves this block with the new rc and is still reported below,
    // as a differing layout or as a general failure.
    rc = table.Open(rt::ReadWriteDenyNone);
    if (rc == rt::NoError || rc == rt::AlreadyOpen) return rt::NoError;
  }
  if (rc == rt::LayoutDiffers) {
    TableWarningWithText(WarnInvalidFile, name);
    return rc;
  }
  TableWarningWithText(WarnFileAccess, name);
  return rc;
}

}  // namespace tamsel
