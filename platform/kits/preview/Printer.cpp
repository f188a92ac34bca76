/*
 * Holds the process-wide copy count and the choice of print target, both atomic so that threads
 * can read and change them without a lock, and records jobs for RecordingPrintTarget.
 */
#include "platform/kits/preview/Printer.h"

#include <algorithm>
#include <atomic>

namespace rt::preview {

namespace {
std::atomic<int> copies{1};
std::atomic<PrintTarget*> installed{nullptr};
}  // namespace

int PrinterCopies() { return copies.load(); }
void SetPrinterCopies(int n) { copies = std::max(1, n); }

PrintTarget& CurrentPrintTarget() {
  PrintTarget* t = installed.load();
  return t ? *t : SystemPrintTarget();
}

void UsePrintTarget(PrintTarget* target) { installed = target; }

bool RecordingPrintTarget::PrintPages(const std::string& title, const std::vector<const Page*>& pages) {
  if (refuse_) return false;
  Job job;
  job.title = title;
  // Copied, so a recorded job does not depend on the caller's pages living on.
  for (const Page* p : pages) job.pages.push_back(*p);
  job.printerCopies = PrinterCopies();
  // Locked only once the job is built, so copying its pages does not hold up Jobs.
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  return true;
}

std::vector<RecordingPrintTarget::Job> RecordingPrintTarget::Jobs() const {
  std::lock_guard lock(mutex_);
  return jobs_;
}

}  // namespace rt::preview
