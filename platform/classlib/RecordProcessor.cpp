/*
 * Reads a table through a view in short slices, and runs those slices from a window's timer. Init
 * only resets the state; the first TakeSlice opens the view, and later calls go on from where it
 * stands. Each record is counted, covered by a slice transaction if tables were named for one, and
 * handed to TakeRecord. ReportController repeats this on each tick until TakeSlice returns false,
 * then closes the window.
 */
#include "platform/classlib/RecordProcessor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>

#include "platform/core/Errors.h"
#include "platform/store/Table.h"

namespace rt {

namespace {
// One limit shared by all processors, atomic because threads may set and read it at the same time.
std::atomic<int> sliceRecords{RecordProcessor::DefaultSliceRecords};
// A slice ends early once it has taken this long, so that the window answers the user.
constexpr auto SliceTime = std::chrono::milliseconds(40);
}  // namespace

void RecordProcessor::SetSliceRecords(int records) { sliceRecords = std::max(records, 1); }
int RecordProcessor::SliceRecords() { return sliceRecords; }

RecordProcessor::~RecordProcessor() = default;

void RecordProcessor::Init(TableFile& table, int key) {
  file_ = &table;
  key_ = key;
  view_.reset();
  started_ = finished_ = cancelled_ = false;
  read_ = total_ = 0;
  readError_ = 0;
}

void RecordProcessor::Kill() {
  // Stores what an open transaction still holds before the view and the table are let go.
  CommitSlice();
  view_.reset();
  file_ = nullptr;
}

int RecordProcessor::Percent() const {
  // A complete run shows 100 even if the table was empty. Otherwise 42 of 200 records give 21,
  // capped at 100 because records added during the run can take read_ past total_.
  if (finished_ && !cancelled_ && readError_ == 0) return 100;
  if (total_ <= 0) return 0;
  return static_cast<int>(std::min<std::int64_t>(read_ * 100 / total_, 100));
}

bool RecordProcessor::TakeSlice(int limit) {
  if (finished_ || cancelled_ || !file_) return false;
  Table& table = file_->Handle();
  if (!started_) {
    started_ = true;
    total_ = table.Records();
    view_ = std::make_unique<View>(table);
    int rc = view_->SetOrder(key_);
    if (rc == 0) rc = view_->SetStart();
    if (rc != 0) {
      readError_ = rc;
      finished_ = true;
      return false;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  bool more = true;
  // A failed begin counts for one slice only; the next slice tries again.
  beginFailed_ = false;
  for (int n = 0; n < limit; ++n) {
    int rc = view_->Next();
    if (rc != 0) {
      // NoRecord is the normal end of the table; any other code is kept as the error.
      if (rc != NoRecord) readError_ = rc;
      finished_ = true;
      more = false;
      break;
    }
    ++read_;
    // Called for each record, but does nothing while a transaction is open. It begins a new one
    // when TakeRecord has just committed or forgotten the last.
    BeginSlice();
    TakeRecord();
    if (cancelled_) {
      more = false;
      break;
    }
    // Checked after a record is taken, so even a slow record moves the run forward.
    if (std::chrono::steady_clock::now() - start >= SliceTime) break;
  }
  // Reached after a cancel or a read error as well, so the records already taken are still stored.
  CommitSlice();
  return more;
}

void RecordProcessor::StoreInSlices(std::vector<TableFile*> tables) { sliceTables_ = std::move(tables); }

void RecordProcessor::BeginSlice() {
  if (sliceTables_.empty() || inTransaction_ || beginFailed_) return;
  std::vector<Table*> handles;
  for (TableFile* t : sliceTables_) handles.push_back(&t->Handle());
  // As long as a write outside a transaction waits for another writer.
  inTransaction_ = BeginTransaction(handles, 5) == 0;
  // Keeps the slice's remaining records from each waiting again for the same writer.
  beginFailed_ = !inTransaction_;
}

int RecordProcessor::CommitSlice() {
  if (!inTransaction_) return 0;
  // Cleared before SliceEnded runs, so that the hook sees no open transaction and a CommitSlice
  // call from it does nothing.
  inTransaction_ = false;
  const int rc = CommitTransaction();
  SliceEnded(rc);
  return rc;
}

void RecordProcessor::ForgetSlice() {
  if (!inTransaction_) return;
  inTransaction_ = false;
  RollbackTransaction();
  SliceEnded(TransactionFailed);
}

// ---------------------------------------------------------------- ReportController

ReportController::ReportController(WindowDecl decl, RecordProcessor& processor)
    : WindowController(std::move(decl)), processor_(processor) {}

void ReportController::SetProgressControls(Control bar, Control percentText) {
  bar_ = bar;
  percent_ = percentText;
}

int ReportController::Init() {
  if (!Opened() && !OpenWindow()) return LevelNotify;
  W().Set(0, Prop::Timer, std::max(interval_, 1));
  ShowProgress();
  return LevelBenign;
}

int ReportController::OnAccepted() {
  // Cancel only sets a flag; if the window is still open at the next tick, TakeSlice returns false
  // and closes it.
  if (CancelControl() != 0 && Field() == CancelControl()) processor_.Cancel();
  return WindowController::OnAccepted();
}

int ReportController::OnWindowEvent() {
  switch (Event()) {
    case EventTimer: TakeSlice(); return LevelBenign;
    case EventCloseWindow:
    case EventCloseDown: processor_.Cancel(); break;
    default: break;
  }
  return WindowController::OnWindowEvent();
}

void ReportController::TakeSlice() {
  const bool more = processor_.TakeSlice(RecordProcessor::SliceRecords());
  ShowProgress();
  if (!more && Opened()) {
    if (!processor_.Cancelled()) SetResponse(RequestCompleted);
    W().Close();
  }
}

void ReportController::ShowProgress() {
  if (!Opened()) return;
  const int percent = processor_.Percent();
  if (bar_ != 0) W().Set(bar_, Prop::Value, percent);
  if (percent_ != 0) {
    std::string text = std::to_string(percent);
    text += "% Completed";
    W().SetText(percent_, text);
  }
}

}  // namespace rt
