#pragma once
// The printer as reports use it: the process's printer settings (the number of copies) and where
// printed pages go. The system's target asks the user with the Windows print dialog and prints
// with GDI (win32/SystemPrinter.cpp); where there is no printer it prints nothing. Tests install
// a RecordingPrintTarget.

#include <mutex>
#include <string>
#include <vector>

#include "platform/kits/preview/PageModel.h"

namespace rt::preview {

// The printer's number of copies, shared by the process (at least 1).
int PrinterCopies();
void SetPrinterCopies(int copies);

class PrintTarget {
 public:
  virtual ~PrintTarget() = default;
  // Prints the pages as one job of `title`, each in the order given; false when nothing was
  // printed (the user cancelled, or there is no printer).
  virtual bool PrintPages(const std::string& title, const std::vector<const Page*>& pages) = 0;
};

PrintTarget& SystemPrintTarget();
// The target in use: the system's unless a test installed another (nullptr: the system's again).
PrintTarget& CurrentPrintTarget();
void UsePrintTarget(PrintTarget* target);

// Keeps the jobs it is given.
class RecordingPrintTarget : public PrintTarget {
 public:
  struct Job {
    std::string title;
    std::vector<Page> pages;
    int printerCopies = 0;   // the printer's copies while the job was printed
  };
  bool PrintPages(const std::string& title, const std::vector<const Page*>& pages) override;
  std::vector<Job> Jobs() const;
  void SetRefuse(bool refuse) { refuse_ = refuse; }

 private:
  mutable std::mutex mutex_;
  std::vector<Job> jobs_;
  bool refuse_ = false;
};

}  // namespace rt::preview
