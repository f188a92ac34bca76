#pragma once
// What the four export and import runs share beyond their windows (utilities/): the copy of one
// record, the tally of what the target did with each, one run at a time per export file, and the
// export file written aside.
//
// An export never touches the export file until it is complete: the file's records are copied to
// a new file beside it, the new records are added there, and the new file takes the old one's
// place only when every record was written (or the user cancelled: the records written so far).
// When a record could not be written the new file is thrown away and the export reports failure.
//
//   TransferTurn turn(ExPAS);                      // one run at a time on "ExPas.BAS"
//   if (!turn.Taken()) { ... tell the user ...; return; }
//   ExportAside aside(ExPAS);
//   if (!aside.Begin()) { ... aside.ErrorText() ...; return; }   // ExPAS now names the new file
//   ... open the tables, copy records (Tally counts them), close the tables ...
//   if (!aside.Finish(tally.failed == 0)) ...     // the new file takes the old one's place

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/classlib/RecordProcessor.h"
#include "platform/classlib/TableAccess.h"

// ---- copying one record (the two records have the same fields in the same order)

// EXPAS := PAS, all 18 fields; PAS := EXPAS; EXGSD := GSD, all 11 fields; GSD := EXGSD.
void CopyAccountToExport();
void CopyExportToAccount();
void CopyThemeToExport();
void CopyExportToTheme();

// ---- what the target did with the records handed to it

struct TransferTally {
  std::int64_t written = 0;     // stored
  std::int64_t refused = 0;     // a field check refused it (its message was shown)
  std::int64_t duplicates = 0;  // a unique key holds its value already
  std::int64_t failed = 0;      // the driver could not store it
  int firstError = 0;           // the first failure's code and text
  std::string firstErrorText;

  // Counts the result of an insert without messages (TableAccess::TryInsert).
  void Count(int result);
};

// ---- one run at a time per export file

// The export files have one record buffer and one name for the whole process: while one run
// (an export or an import) works on a file, another run on the same file must not start.
class TransferTurn {
 public:
  explicit TransferTurn(rt::TableFile& exportFile);
  ~TransferTurn();
  TransferTurn(const TransferTurn&) = delete;
  TransferTurn& operator=(const TransferTurn&) = delete;
  bool Taken() const { return taken_; }
  // The export file's name without trailing blanks ("ExPas.BAS"): while an export runs, the
  // table's name points at the file written aside, so this is the name the run started with.
  const std::string& FileName() const { return name_; }

 private:
  std::mutex* mutex_ = nullptr;
  bool taken_ = false;
  std::string name_;
};

// ---- the export file written aside

class ExportAside {
 public:
  explicit ExportAside(rt::TableFile& exportFile);
  // Throws the new file away unless Finish put it in place; the name is the export file's again.
  ~ExportAside();
  ExportAside(const ExportAside&) = delete;
  ExportAside& operator=(const ExportAside&) = delete;

  // Copies the export file (when it exists) to a new file beside it and points the export
  // table's name at the new file. False when that could not be done (ErrorText says why).
  bool Begin();
  // With the export table closed: `keep` puts the new file in the export file's place, else it is
  // removed. False when the new file could not take the old one's place.
  bool Finish(bool keep);

  // The export file's name, without trailing blanks ("ExPas.BAS").
  const std::string& FileName() const { return name_; }
  const std::string& ErrorText() const { return error_; }

 private:
  rt::TableFile& file_;
  std::string name_, aside_, error_;
  bool begun_ = false, finished_ = false;
};

// ---- the file an import reads

// What the check of an import's file found.
struct ImportFileCheck {
  int error = 0;             // 0: the file opens (a missing one was made empty) and every record reads
  std::string text;          // else why: the open's error, or the line and what is wrong (BadRecord)
  std::int64_t records = 0;  // the records that read, up to the first that does not
};

// An import reads the export file where it lies; a missing one is made empty, as the export
// table's open would make it. The whole file is read before anything is stored: the comma driver
// refuses a record that does not read (rt::BadRecord, its line and what is wrong in the text), and
// an import whose file has one stores nothing. The import tells the user instead of failing to
// open or storing half a file.
ImportFileCheck CheckImportFile(rt::TableFile& exportFile);

// ---- the record processor of an import

// Hands each record of the export file (in file order) to the target: copied into the target's
// buffer and inserted without messages (the field checks still show theirs), the records of a
// slice stored in one transaction. Counts what became of them. A record that the checks refuse
// shows its message only after what the slice stored so far is committed; a write that fails
// halfway forgets the slice, whose records then count as not stored.
//
//   ImportRecords process(*OVPASAccess, &CopyExportToAccount);
//   process.Init(ExPAS, 0);                  // the export file, open on this thread
//   RunTransferWindow(..., process);          // process.tally says what was stored
class ImportRecords : public rt::RecordProcessor {
 public:
  ImportRecords(rt::TableAccess& target, void (*copy)());

  TransferTally tally;

 protected:
  // A field check refused the record that the target's buffer holds (its message was shown).
  virtual void Refused() {}

 private:
  int TakeRecord() override;
  void SliceEnded(int result) override;

  rt::TableAccess& target_;
  void (*copy_)();
  std::int64_t inSlice_ = 0;  // stored in the slice's transaction, not yet committed
};
