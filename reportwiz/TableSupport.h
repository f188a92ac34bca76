#pragma once
// The library's table support: the saved error of a failed table operation, the numbered
// warnings that report table failures, the open of a table with its recovery, and the
// transactional delete and update of the current report definition.

#include <string>
#include <string_view>

#include "platform/store/Table.h"

// The error of the last failed table operation, kept by SaveTableError until the next warning
// shows it (the calling thread's).
struct SavedTableError {
  int SavedErrorCode = 0;
  std::string SavedError;
  int SavedFileErrorCode = 0;
  std::string SavedFileError;
};
const SavedTableError& SavedError();

// Keeps the current error (and the file driver's) and rolls back the calling thread's
// transaction.
void SaveTableError();

// Shows warning `id` with the texts First and Second and returns the button chosen (0 for the
// warnings that return nothing). The error described is the saved one when there is one, else
// the current one; the saved error is cleared.
int TableWarning(int id, std::string_view first, std::string_view second);
int TableWarningWithText(int id, std::string_view text);
int TableWarningNoText(int id);

// Opens a table for reading and writing shared with everyone, creating it when it is missing
// and rebuilding its keys when the user agrees. False when it could not be opened: the warning
// has been shown, and the caller's window closes (the caller's program goes on).
bool OpenTable(rt::Table& table);

// The current RWReport record in a transaction: 0 done, 1 failed (warned), 2 (update) changed
// by another program since it was read: the record has been read again.
int DeleteReportRecord();
int UpdateReportRecord();
