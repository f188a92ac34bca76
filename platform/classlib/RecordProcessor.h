#pragma once
// RecordProcessor and ReportController: a loop over every record of one table, run in time
// slices on a progress window's timer, so that the window stays responsive and "Cancel" stops it.
//
// RecordProcessor reads the records of its table (the calling thread's handle and buffer) in
// the order of a key or in file order and hands each to TakeRecord, which the program overrides
// (an export copies the record to its file). What TakeRecord writes to tables named with
// StoreInSlices is stored one slice at a time, in one transaction. ReportController runs the
// progress window: on each timer tick it lets the processor take a slice of records, moves the
// progress bar and the percentage text ("42% Completed"), and closes the window when every record
// is done or the cancel control is pressed.
//
//   class Export : public rt::RecordProcessor {
//     int TakeRecord() override { *EXPAS = *PAS; ExPASAccess->TryInsert(); return rt::LevelBenign; }
//   };
//   Export process;
//   process.Init(OVPAS, PAS_K_PAS_ID);
//   rt::ReportController window(Layout, process);
//   window.SetProgressControls(ProgressBar, PercentText);
//   window.SetCancelControl(CancelButton);
//   window.Run();

#include <cstdint>
#include <vector>

#include "platform/classlib/TableAccess.h"
#include "platform/classlib/WindowController.h"
#include "platform/store/View.h"

namespace rt {

class RecordProcessor {
 public:
  RecordProcessor() = default;
  virtual ~RecordProcessor();
  RecordProcessor(const RecordProcessor&) = delete;
  RecordProcessor& operator=(const RecordProcessor&) = delete;

  // The table to read, already open on the calling thread, in the order of a key (numbered from
  // 1) or in file order (0). Reading starts at the first record.
  void Init(TableFile& table, int key = 0);
  void Kill();

  // A record read is in the table's buffer. The result is the platform's level: processing goes
  // on with the next record whatever it is.
  virtual int TakeRecord() { return LevelBenign; }

  // Reads and hands on records until `limit` have been taken or the slice's time is used up;
  // false when nothing is left to do (every record read, cancelled, or a read failed).
  bool TakeSlice(int limit);
  void Cancel() { cancelled_ = true; }

  bool Cancelled() const { return cancelled_; }
  bool Finished() const { return finished_; }
  // The records read so far, and as many as the table held when reading began.
  std::int64_t RecordsRead() const { return read_; }
  std::int64_t RecordsToRead() const { return total_; }
  int Percent() const;
  // The error that ended reading early (0 none): a damaged file, a file closed meanwhile.
  int ReadError() const { return readError_; }

  // Records per slice (tests make slices small to see a run in the middle). A slice also ends once
  // it has taken 40 ms, so that the window answers the user; the count is large enough that the
  // time decides, and the window's timer, due again at once after such a slice, never keeps the
  // records waiting.
  static constexpr int DefaultSliceRecords = 2000;
  static void SetSliceRecords(int records);
  static int SliceRecords();

  // ---- storing a slice at a time
  // What TakeRecord writes to these tables (open on the calling thread) is stored in one
  // transaction per slice: it begins before the slice's first record and commits when the slice
  // ends, so that many records cost about one commit, and a process that dies loses at most the
  // slice in progress, never a part of a record. When it cannot begin (a table open for reading
  // only, another writer that keeps the file longer than the wait), the slice's records are
  // stored one by one as TakeRecord writes them.
  void StoreInSlices(std::vector<TableFile*> tables);
  bool InSliceTransaction() const { return inTransaction_; }
  // Ends the slice's transaction early, from TakeRecord: commits what it stored so far (before
  // the hook shows a message that waits for the user, so that no other writer waits that long),
  // or forgets it (after a write that failed halfway). The next record begins a new one.
  int CommitSlice();
  void ForgetSlice();
  // Told when a slice's transaction has ended: 0 when what it stored is kept, else the error that
  // lost it (a commit that failed; TransactionFailed after ForgetSlice).
  virtual void SliceEnded(int /*result*/) {}

 private:
  void BeginSlice();

  TableFile* file_ = nullptr;
  int key_ = 0;
  std::unique_ptr<View> view_;
  bool started_ = false, finished_ = false, cancelled_ = false;
  std::int64_t read_ = 0, total_ = 0;
  int readError_ = 0;
  std::vector<TableFile*> sliceTables_;
  bool inTransaction_ = false, beginFailed_ = false;
};

class ReportController : public WindowController {
 public:
  ReportController(WindowDecl decl, RecordProcessor& processor);

  // The progress bar (0 to 100) and the text that shows "N% Completed".
  void SetProgressControls(Control bar, Control percentText);
  // Hundredths of a second between slices.
  void SetTimerInterval(int hundredths) { interval_ = hundredths; }

  RecordProcessor& Processor() { return processor_; }

  // Opens the window (when the procedure has not), starts the timer and shows "0% Completed".
  int Init() override;
  int OnAccepted() override;
  int OnWindowEvent() override;

 protected:
  // One slice of records, then the progress; the window closes when nothing is left.
  virtual void TakeSlice();
  void ShowProgress();

 private:
  RecordProcessor& processor_;
  Control bar_ = 0, percent_ = 0;
  int interval_ = 1;
};

}  // namespace rt
