#pragma once
// The library's table support: the saved error of a failed operation, the numbered warnings
// that report every table failure, and the open that creates a missing table and rebuilds
// damaged keys.
//
// A table that cannot be opened is reported and the operation that needed it gives up; the
// library never ends its caller's program (the warnings that would have said so say only what
// failed).

#include <string>
#include <string_view>

namespace rt {
class Table;
}

namespace tamsel {

// Keeps the current error (code and text, and the driver's own) for the next warning, then rolls
// back the calling thread's transaction when one runs.
void SaveTableError();
void ClearSavedTableError();
// The code SaveTableError kept (0 when none).
int SavedTableErrorCode();

// Shows warning `id` with its two texts and returns the button chosen (0 for the warnings that
// only inform). The error it describes is the saved one when there is one, else the current one;
// the saved error is cleared.
int TableWarning(int id, std::string_view first, std::string_view second);
inline int TableWarningWithText(int id, std::string_view text) { return TableWarning(id, text, {}); }
inline int TableWarningNoText(int id) { return TableWarning(id, {}, {}); }

// The error description of the warnings: "text (code)", the driver's for a driver error.
std::string TableErrorDescription();

// Opens a table for reading and writing shared with everyone, creating it when it is missing and
// rebuilding its keys when the user agrees. 0 when it is open; otherwise the failure has been
// reported and the error code comes back.
int OpenTable(rt::Table& table);

// Warning numbers.
enum TableWarningId : int {
  WarnInvalidFile = 1,
  WarnInvalidKey = 2,
  WarnKeyRebuild = 3,
  WarnCreate = 4,
  WarnOpenCreated = 5,
  WarnInsert = 14,
  WarnUpdateOperation = 15,
  WarnUpdateRetry = 16,
  WarnDeleteOperation = 17,
  WarnDeleteRetry = 18,
  WarnCancelUpdate = 23,
  WarnDuplicateKey = 24,
  WarnAutoIncrement = 25,
  WarnFileAccess = 30,
  WarnConfirmDelete = 32,
  WarnTransaction = 34,
  WarnRetrieval = 35,
  WarnViewOpen = 36,
};

}  // namespace tamsel
