// The progress window of ExportPasswords, ImportPasswords, ExportThemes and ImportThemes.
#include "utilities/TransferWindow.h"

#include "data/ProgramObjects.h"
#include "desktop/LookupKeyClass.h"
#include "desktop/MouseWheelClass.h"
#include "desktop/WindowList.h"
#include "session/Globals.h"
#include "platform/core/Errors.h"
#include "platform/ui/Decl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

namespace {

using namespace transfer;

rt::WindowDecl Layout(const char* text) {
  return rt::window("Processing Records", {0, 0, 180, 66})
      .centered()
      .add(rt::progress(ProgressBar, {10, 8, 160, 12}).range(0, 100))
      .add(rt::string(ProcessText, text, {10, 24, 160, 10}))
      .add(rt::string(PercentText, "0% Completed", {10, 35, 160, 10}))
      .add(rt::button(CancelButton, "Cancel", {65, 48, 50, 14}));
}

// Runs one transfer from Init to Kill. It keeps the two text pointers as they are given, without
// copying the characters, so both strings must outlive Run.
class TransferWindow : public rt::ReportController {
 public:
  TransferWindow(const char* procedure, const char* text, rt::RecordProcessor& processor)
      : ReportController(Layout(text), processor), procedure_(procedure), text_(text) {}

  // The procedure's name goes to the error reporter before the window opens, so that an error
  // while opening is reported under it. When opening fails, Init returns at once with the name
  // still pushed, and pushed_ makes Kill take it off again. The base Init comes last, after the
  // progress and cancel controls have been named to it.
  int Init() override {
    GlobalErrorReporter.PushProcedure(procedure_);
    pushed_ = true;
    if (!OpenWindow()) return rt::LevelNotify;
    LookupKeys_.Init(W(), rt::F5Key, 0);
    MouseWheel_.Init(W());
    GlobalIniStore.RestoreWindow(procedure_, W());
    SetProgressControls(ProgressBar, PercentText);
    W().SetText(0, "Processing Records");
    W().SetText(PercentText, "0% Completed");
    W().SetText(ProcessText, text_);
    SetCancelControl(CancelButton);
    return ReportController::Init();
  }

  int Kill() override {
    // The position is read from the window, so this has to come before the base Kill. A window
    // that did not open has no position to keep, and the saved one stays.
    if (Opened()) SaveWindowPosition(GlobalIniStore, W(), procedure_);
    MouseWheel_.Kill();
    LookupKeys_.Kill();
    int level = ReportController::Kill();
    // Popping only what Init pushed keeps the reporter's stack in balance: a Kill without Init, or
    // a second Kill, leaves the name of the calling procedure in place.
    if (pushed_) GlobalErrorReporter.PopProcedure();
    pushed_ = false;
    return level;
  }

  int OnAccepted() override {
    RecordActivity();
    return ReportController::OnAccepted();
  }

  int OnFieldEvent() override {
    int level = ReportController::OnFieldEvent();
    // Opened() is asked after the base has handled the event, because that handling may have
    // closed the window.
    if (Opened()) LookupKeys_.OnEvent(W());
    return level;
  }

  int OnWindowEvent() override {
    if (Event() == rt::EventGainFocus) {
      FillWindowQueue();
      FillWindowQueue();
    }
    return ReportController::OnWindowEvent();
  }

 private:
  const char* procedure_;
  const char* text_;
  bool pushed_ = false;
  LookupKeyClass LookupKeys_;
  MouseWheelClass MouseWheel_;
};

}  // namespace

bool RunTransferWindow(const char* procedure, const char* text, rt::RecordProcessor& processor) {
  TransferWindow window(procedure, text, processor);
  window.Run();
  // The processor belongs to the caller and can still be asked after the window has ended. A
  // window closed before the last record gives false through Finished(). No TransferTally is
  // looked at here, so a caller that must know about single failed records has to check its own
  // tally.
  return processor.Finished() && !processor.Cancelled() && processor.ReadError() == 0;
}

void TransferBusyMessage(const std::string& fileName) {
  rt::Message(fileName + " is being exported or imported already.|Try again when that has finished.", "Busy",
              rt::MessageIcon::Exclamation);
}

namespace {

// "2 of 5 records could not be written.|Error: Access Denied", or the error alone.
std::string Detail(const TransferTally& tally, const std::string& error, const char* verb) {
  // A non-empty error describes the run as a whole, so the counts are left out.
  if (!error.empty()) return "Error: " + error;
  // The total covers the four outcomes, not just the failures: 2 written, 0 refused, 1 duplicate
  // and 2 failed give "2 of 5 records".
  const std::int64_t handed = tally.written + tally.refused + tally.duplicates + tally.failed;
  return std::to_string(tally.failed) + " of " + std::to_string(handed) + " records could not be " + verb +
         ".|Error: " + tally.firstErrorText;
}

}  // namespace

void ExportFailedMessage(const std::string& what, const std::string& fileName, const TransferTally& tally,
                         const std::string& error) {
  // The last sentence is fixed text and nothing here checks it, so call this only when the export
  // file really is unchanged.
  rt::Message("The " + what + " could not be exported to " + fileName + ".|" + Detail(tally, error, "written") +
                  "|" + fileName + " was left as it was.",
              "Export Failed", rt::MessageIcon::Exclamation);
}

void ImportFailedMessage(const std::string& what, const std::string& fileName, const TransferTally& tally,
                         const std::string& error) {
  // Counts written records alone: with 3 written, 1 duplicate and 2 failed the text is "The other
  // 3 were imported." With none written the sentence is dropped.
  const std::string done = tally.written > 0 ? "|The other " + std::to_string(tally.written) + " were imported." : "";
  // An empty error means that the run got through but some records failed, hence "not all". With
  // an error, the wording is that of a complete failure and the sentence about the other records
  // is left out.
  rt::Message("The " + what + (error.empty() ? " could not all be imported from " : " could not be imported from ") +
                  fileName + ".|" + Detail(tally, error, "stored") + (error.empty() ? done : std::string()),
              "Import Failed", rt::MessageIcon::Exclamation);
}

bool ImportFileReadable(rt::TableFile& exportFile, const std::string& what, const std::string& fileName) {
  const ImportFileCheck check = CheckImportFile(exportFile);
  if (check.error == 0) return true;
  // Any code but BadRecord concerns the file itself, not one of its lines. An empty tally will do
  // here, since Detail returns a non-empty error text before it reads the counts.
  if (check.error != rt::BadRecord) {
    ImportFailedMessage(what, fileName, {}, check.text);
    return false;
  }
  const std::string text =
      check.records == 0
          ? fileName + " is not an export file of " + what + ".|" + check.text + "|Nothing was imported."
          : "Nothing was imported from " + fileName + ": a line of it does not read as a record of " + what + ".|" +
                check.text + "|Mend that line, or export the " + what + " again, and import once more.";
  rt::Message(text, "Import Refused", rt::MessageIcon::Exclamation);
  return false;
}
