/*
 * Keeps saved queries in two tables: one record per query in KQQW_Queries and its conditions in
 * KQQW_Elements, tied together by QUERYNO. The record buffers KQQW_QR and KQQW_EL are shared
 * state, so a call replaces whatever record the caller had there. Saving and the exported delete
 * set QueryRequest, run FormQBE and read the outcome from QueryResponse. A stored condition names
 * its field by registry number, while a condition in the queue holds a position in the field list;
 * loading and saving translate between the two.
 */
#include "querywiz/SavedQueries.h"

#include <map>

#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/store/Table.h"
#include "platform/ui/Dialogs.h"
#include "querywiz/DisplayTexts.h"
#include "querywiz/Library.h"
#include "querywiz/QueryFiles.h"
#include "querywiz/QueryWindows.h"
#include "querywiz/TableSupport.h"

namespace tamsel {

namespace {

// Reads the first condition of a query at or after the buffer's number; 0, or NoRecord when the
// conditions of `number` are through.
int FirstCondition(std::int32_t number) {
  rt::Table& e = KQQW_Elements();
  // The buffer is cleared first so that no leftover value from an earlier record takes part in the
  // key the read starts from.
  KQQW_EL = ElementRecord{};
  KQQW_EL.QUERYNO = number;
  if (int rc = e.SetKeyOrderFrom(KQQW_EL_BYQUERYNO); rc != 0) return rc;
  const int rc = e.Next();
  // The read can land on the next query's condition. With conditions stored for queries 4 and 9,
  // asking for 7 reads one of 9, which is reported as NoRecord.
  if (rc == 0 && KQQW_EL.QUERYNO != number) return rt::NoRecord;
  return rc;
}

// Relies on the key order and place that FirstCondition set, so nothing else may move
// KQQW_Elements between the calls.
int NextCondition(std::int32_t number) {
  const int rc = KQQW_Elements().Next();
  if (rc == 0 && KQQW_EL.QUERYNO != number) return rt::NoRecord;
  return rc;
}

std::string ErrorLine() { return std::to_string(rt::ErrorCode()) + "-" + rt::ErrorText(); }

// The defaults stand for a field that is no longer in the list: position -1 and a description of
// question marks, which then shows in the condition line.
struct FieldInfo {
  int position = -1;
  std::string description = "?????";
  std::string name, picture;
  int dataType = 0, control = 0;
};

// Copies the rows into a map keyed by registry number, so each condition is resolved without
// another pass over the list. If two rows share a number, the later one wins.
std::map<int, FieldInfo> FieldsByNumber(KQQW_FieldsQueue& fields) {
  std::map<int, FieldInfo> out;
  for (int i = 1; i <= fields.Records(); ++i) {
    const KQQW_FIELDSQUEUE* row = static_cast<const KQQW_FIELDSQUEUE*>(fields.RowData(i));
    out[row->QWFLDFIELDPOINTER] = FieldInfo{row->QWFLDQPOINTER, row->QWFLDDESC.Clip(), row->QWFLDNAME.Clip(),
                                            row->QWFLDPICTURE.Clip(), row->QWFLDDATATYPE, row->QWFLDCONTROL};
  }
  return out;
}

// The registry number of the field at a position of the field list (sorted by rank); -1 when
// there is none.
std::int32_t NumberAt(KQQW_FieldsQueue& fields, int position) {
  // Positions count from 1, so 0, -1 and anything past the last row give -1.
  if (position < 1 || position > fields.Records()) return -1;
  const KQQW_FIELDSQUEUE* row = static_cast<const KQQW_FIELDSQUEUE*>(fields.RowData(position));
  return row->QWFLDFIELDPOINTER;
}

}  // namespace

void ReportQueryTooLong() {
  rt::Message("This query is longer than " + std::to_string(MaxQueryLength) +
                  " characters and cannot be kept.|Remove some conditions or shorten their values.",
              "Query Too Long", rt::MessageIcon::Information);
}

// Deletes the query in KQQW_QR together with its conditions in one transaction over both tables.
// Returns 0 when done and 1 after a warning has been shown.
int DeleteSavedQuery() {
  rt::Table& q = KQQW_Queries();
  const rt::Position position = q.CurrentPosition();
  const std::int32_t number = KQQW_QR.QUERYNO;
  TableUse elements(KQQW_Elements());
  if (!elements) return 1;
  if (rt::BeginTransaction({&q, &KQQW_Elements()}, 2) != 0) {
    SaveTableError();
    TableWarning(WarnTransaction, "Delete", "KQQW_Queries");
    return 1;
  }
  // The position finds the same record again; if there is none or the read fails, the number
  // remembered above is looked up by key instead.
  int rc = position.empty() ? rt::RecordNotFound : q.Reget(position);
  if (rc != 0) {
    KQQW_QR.QUERYNO = number;
    rc = q.Get(KQQW_QR_BYQUERYNO);
  }
  if (rc != 0) {
    SaveTableError();
    TableWarningWithText(WarnRetrieval, "KQQW_Queries");
    return 1;
  }
  for (;;) {
    // Starts again from the first condition after each delete rather than stepping on from a
    // deleted record. Three conditions take four calls, the last giving NoRecord.
    rc = FirstCondition(number);
    if (rc == rt::NoRecord) break;
    if (rc != 0) {
      SaveTableError();
      TableWarningWithText(WarnRetrieval, "KQQW_Elements");
      return 1;
    }
    if (KQQW_Elements().Delete() != 0) {
      SaveTableError();
      TableWarningWithText(WarnDeleteOperation, "KQQW_Elements");
      return 1;
    }
  }
  if (q.Delete() != 0 || rt::CommitTransaction() != 0) {
    SaveTableError();
    TableWarningWithText(WarnDeleteOperation, "KQQW_Queries");
    return 1;
  }
  return 0;
}

// Writes KQQW_QR as it stands over the stored record, so the caller must have read that record and
// made its changes in the buffer. Returns 0 or 1 like DeleteSavedQuery.
int UpdateSavedQuery() {
  rt::Table& q = KQQW_Queries();
  if (rt::BeginTransaction({&q}, 2) != 0) {
    SaveTableError();
    TableWarning(WarnTransaction, "Update", "KQQW_Queries");
    return 1;
  }
  if (q.Put() != 0 || rt::CommitTransaction() != 0) {
    SaveTableError();
    // The code comes from what SaveTableError kept, so that call has to come before this test.
    TableWarningWithText(WarnUpdateOperation, SavedTableErrorCode() == rt::RecordChanged
                                                  ? "Record Changed by Another Station"
                                                  : "KQQW_Queries");
    return 1;
  }
  return 0;
}

// Appends to the queue the conditions of the query whose number is in KQQW_QR. Rows already in the
// queue stay.
void LoadQueryConditions(KQQW_FieldsQueue& fields, ConditionQueue& conditions) {
  BuildQueryFileNames(1);
  TableUse elements(KQQW_Elements());
  if (!elements) return;
  const std::map<int, FieldInfo> byNumber = FieldsByNumber(fields);
  auto field = [&](std::int32_t number) {
    auto it = byNumber.find(number);
    // A number below 1 or not in the list yields the FieldInfo defaults, so the condition is still
    // loaded.
    return number >= 1 && it != byNumber.end() ? it->second : FieldInfo{};
  };
  const std::int32_t number = KQQW_QR.QUERYNO;
  for (int rc = FirstCondition(number); rc == 0; rc = NextCondition(number)) {
    const FieldInfo f = field(KQQW_EL.FIELDPOINTER);
    QDAT& row = conditions.Buffer();
    row = QDAT{};
    row.FLDQPOINTER = f.position;
    row.FIELDNAME = f.name;
    row.DATATYPE = static_cast<std::uint8_t>(f.dataType);
    row.CONJUNCTION = KQQW_EL.CONJUNCTION.Raw();
    row.OPCODE = KQQW_EL.OPCODE;
    row.VALUE = KQQW_EL.VALUE.Raw();
    row.EXPRESSION = KQQW_EL.EXPRESSION;
    row.MATCHTYPE = KQQW_EL.MATCHTYPE;
    row.NORMALFG = ConjunctionColor;
    row.NORMALBG = -1;
    row.SELECTFG = -1;
    row.SELECTBG = -1;
    const std::string value = KQQW_EL.VALUE.Clip();
    // For control type 2 the stored operator is replaced: a value of "0" becomes CmpNotChecked,
    // any other value CmpChecked.
    if (f.control == 2) row.OPCODE = static_cast<std::uint8_t>(value == "0" ? CmpNotChecked : CmpChecked);
    std::string shown;
    // The right-hand side is another field's description, an expression shown as typed, or a value
    // formatted with the field's picture, tested in that order.
    if (KQQW_EL.CMPPOINTER != 0) {
      const FieldInfo other = field(KQQW_EL.CMPPOINTER);
      shown = other.description;
      row.CMPFLDQPOINTER = other.position;
    } else if (KQQW_EL.EXPRESSION == 1) {
      shown = value;
    } else {
      shown = ShownValue(value, f.picture);
    }
    row.DESC = ConditionLine(f.description, row.OPCODE, shown);
    conditions.Add();
  }
}

// Writes the query record through FormQBE, then replaces its conditions in a separate transaction.
// QueryResponse tells the caller whether it worked.
void SaveQuery(KQQW_FieldsQueue& fields, ConditionQueue& conditions, int page, std::int32_t queryNo,
               const std::string& className, const std::string& queryText, bool asNew) {
  BuildQueryFileNames(1);
  const std::int32_t remembered = KQQW_QR.QUERYNO;
  // Leaves an empty record carrying only the number KQQW_QR held on entry, and reports the save as
  // cancelled.
  auto notSaved = [&] {
    KQQW_QR = QueryRecord{};
    KQQW_QR.QUERYNO = remembered;
    QueryResponse = QueryCancelled;
  };
  // A cut filter would mean something else: a query that does not fit is not kept at all.
  if (rt::Clip(queryText).size() > MaxQueryLength) {
    ReportQueryTooLong();
    return notSaved();
  }
  TableUse queries(KQQW_Queries());
  if (!queries) return notSaved();
  TableUse elements(KQQW_Elements());
  if (!elements) return notSaved();
  rt::Table& q = KQQW_Queries();

  QueryRecord previous;
  if (asNew) {
    QueryRequest = QueryAdd;
    KQQW_QR = QueryRecord{};
    KQQW_QR.CLASSNAME = rt::Upper(className);
  } else {
    QueryRequest = QueryChange;
    KQQW_QR = QueryRecord{};
    KQQW_QR.QUERYNO = queryNo;
    if (q.Get(KQQW_QR_BYQUERYNO) != 0) {
      rt::Message("Error Retrieving Query File: " + ErrorLine(), "Query Restore Error");
      return notSaved();
    }
    // Kept so that undo can put the old record back if the conditions fail.
    previous = KQQW_QR;
  }
  if (page == ManualPage) {
    // A manual query has no conditions, so with the queue emptied the loop below adds none, and a
    // change still removes the old ones.
    conditions.Free();
    KQQW_QR.MANUAL = 1;
  } else {
    KQQW_QR.MANUAL = 0;
  }
  KQQW_QR.INVALID = 0;
  KQQW_QR.QUERYSTRING = rt::Clip(queryText);

  FormQBE();
  if (QueryResponse != QueryCompleted) return notSaved();
  // Taken after FormQBE because the number and whatever else the form settled are needed for the
  // conditions and the final buffer.
  const QueryRecord saved = KQQW_QR;

  // The query record is written; its conditions follow. When they cannot be written the record
  // goes back to what it was, so nothing is left half saved.
  auto undo = [&] {
    // The record lies outside the conditions' transaction, so a rollback does not reach it. It is
    // read again by number, then deleted if new or overwritten with the previous contents.
    KQQW_QR = QueryRecord{};
    KQQW_QR.QUERYNO = saved.QUERYNO;
    if (q.Get(KQQW_QR_BYQUERYNO) == 0) {
      if (asNew) {
        q.Delete();
      } else {
        KQQW_QR = previous;
        q.Put();
      }
    }
    notSaved();
  };
  rt::Table& e = KQQW_Elements();
  if (rt::BeginTransaction({&e}, 7) != 0) {
    rt::Message("Error Starting Transaction: " + ErrorLine(), "Query Save Error");
    return undo();
  }
  int rc = 0;
  // A change deletes the old conditions before adding the current ones; NoRecord ends the loop as
  // success, and any other error skips the adding.
  if (!asNew) {
    while (rc == 0) {
      rc = FirstCondition(saved.QUERYNO);
      if (rc == rt::NoRecord) {
        rc = 0;
        break;
      }
      if (rc == 0) rc = e.Delete();
    }
  }
  for (int i = 1; i <= conditions.Records() && rc == 0; ++i) {
    conditions.Get(i);
    const QDAT& c = conditions.Buffer();
    KQQW_EL = ElementRecord{};
    KQQW_EL.QUERYNO = saved.QUERYNO;
    KQQW_EL.CONJUNCTION = c.CONJUNCTION.Raw();
    KQQW_EL.VALUE = c.VALUE.Raw();
    KQQW_EL.OPCODE = c.OPCODE;
    KQQW_EL.EXPRESSION = c.EXPRESSION;
    KQQW_EL.MATCHTYPE = c.MATCHTYPE;
    KQQW_EL.FIELDPOINTER = NumberAt(fields, c.FLDQPOINTER);
    // Zero means no comparison field and is stored as zero. A position of -1, from a field missing
    // at load, becomes -1 again and so stays distinct from zero.
    KQQW_EL.CMPPOINTER = c.CMPFLDQPOINTER != 0 ? NumberAt(fields, c.CMPFLDQPOINTER) : 0;
    rc = e.Add();
  }
  if (rc != 0) {
    // The error text is built before the rollback, which could replace the current error.
    const std::string error = ErrorLine();
    rt::RollbackTransaction();
    rt::Message("Error Saving Query Conditions: " + error, "Query Save Error");
    return undo();
  }
  if (rt::CommitTransaction() != 0) {
    rt::Message("Error Committing Transaction: " + ErrorLine(), "Query Save Error");
    return undo();
  }
  KQQW_QR = saved;
  QueryResponse = QueryCompleted;
}

// ---- the exported operations of the store

extern "C" void KQ_GETQUERY(std::int32_t queryNo, rt::TextRef* query) {
  if (!query) return;
  *query = "";
  if (queryNo == 0) return;
  BuildQueryFileNames(1);
  TableUse queries(KQQW_Queries());
  if (!queries) return;
  KQQW_QR = QueryRecord{};
  KQQW_QR.QUERYNO = queryNo;
  if (KQQW_Queries().Get(KQQW_QR_BYQUERYNO) == 0) {
    *query = KQQW_QR.QUERYSTRING.Clip();
  } else {
    KQQW_QR = QueryRecord{};
  }
}

// Returns 1 only when FormQBE reports completion; a cancelled form or a query that is not found
// gives 0.
extern "C" std::uint8_t KQ_DELETEQUERY(std::int32_t queryNo, const std::uint8_t* unused) {
  (void)unused;
  BuildQueryFileNames(1);
  TableUse queries(KQQW_Queries());
  if (!queries) return 0;
  KQQW_QR = QueryRecord{};
  KQQW_QR.QUERYNO = queryNo;
  if (KQQW_Queries().Get(KQQW_QR_BYQUERYNO) != 0) return 0;
  QueryRequest = QueryDelete;
  FormQBE();
  return QueryResponse == QueryCompleted ? 1 : 0;
}

// Fills the queue with the saved queries of one class, after one or two fixed rows. A null class
// name counts as empty.
extern "C" void KQ_FILLQWQUEUE(KQQW_QueriesQueue* queries, const char* className, const std::uint8_t* addCustom) {
  if (!queries) return;
  BuildQueryFileNames(1);
  queries->Free();
  const std::string upperClass = rt::Upper(rt::Clip(className ? className : ""));
  {
    TableUse table(KQQW_Queries());
    if (table) {
      rt::Table& q = KQQW_Queries();
      KQQW_QR = QueryRecord{};
      KQQW_QR.CLASSNAME = upperClass;
      if (q.SetKeyOrderFrom(KQQW_QR_BYCLASSNAME) == 0) {
        // Records come in class name order, so the first one of another class ends the list.
        while (q.Next() == 0 && rt::Upper(KQQW_QR.CLASSNAME.Clip()) == upperClass) {
          KQQW_QUERIESQUEUE& row = queries->Buffer();
          row.QWQRYDESC = KQQW_QR.DESCRIPTION.Raw();
          row.QWQRYNO = KQQW_QR.QUERYNO;
          // The leading digit keeps saved queries behind the fixed rows in a sort: "Overdue" gets
          // "3OVERDUE", after "1" and "2".
          std::string sortKey = "3";
          sortKey += rt::Upper(KQQW_QR.DESCRIPTION.Clip());
          row.QWQRYSORTKEY = sortKey;
          queries->Add();
        }
      }
    }
  }
  auto fixedRow = [&](int text, const char* sortKey, int position) {
    KQQW_QUERIESQUEUE& row = queries->Buffer();
    row.QWQRYDESC = DisplayText(text);
    row.QWQRYNO = 0;
    row.QWQRYSORTKEY = sortKey;
    queries->Add(position);
  };
  // Added even when the table could not be opened, so the list has at least this row. Its number 0
  // makes KQ_GETQUERY return empty text.
  fixedRow(302, "1", 1);
  if (addCustom && *addCustom != 0) fixedRow(303, "2", 2);
}

}  // namespace tamsel
