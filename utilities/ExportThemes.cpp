// ExportThemes: the image themes out to "ExGSD.BAS".
#include "utilities/ExportThemes.h"

#include "data/ExportImport.h"
#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "platform/ui/Dialogs.h"
#include "utilities/TransferWindow.h"

namespace {

// Fills the export record from the current theme and inserts it. The level returned does not
// depend on the insert, so one refused theme does not end the run, but it does raise the failed
// count that ExportThemes checks.
class ThemesOut : public rt::RecordProcessor {
 public:
  TransferTally tally;
  int TakeRecord() override {
    CopyThemeToExport();
    tally.Count(ExGSDAccess->TryInsert());
    return rt::LevelBenign;
  }
};

}  // namespace

void ExportThemes() {
  TransferTurn turn(ExGSD);
  if (!turn.Taken()) {
    TransferBusyMessage(turn.FileName());
    return;
  }
  ExportAside aside(ExGSD);
  // Nothing is open yet at this point, so a failed Begin can return without closing any table.
  if (!aside.Begin()) {
    ExportFailedMessage("image themes", aside.FileName(), {}, aside.ErrorText());
    return;
  }
  ExGSDRelations->Open();
  OVGSDRelations->Open();
  ThemesOut process;
  process.Init(OVGSD, GSD_K_GSD_ID);
  OVGSD.Handle().Send("QUICKSCAN=on");
  RunTransferWindow(procedure::ExportThemes, "Exporting themes", process);
  process.Kill();
  // The file is complete and in its place before the message counts what it holds.
  const int closed = ExGSDRelations->Close();
  OVGSDRelations->Close();

  std::string error;
  if (process.ReadError() != 0) error = "the themes could not be read (" + rt::ErrorTextOf(process.ReadError()) + ")";
  if (error.empty() && closed != 0) error = rt::ErrorCode() == rt::DriverError ? rt::FileErrorText() : rt::ErrorText();
  // Complete means that reading ended without an error, the export file closed properly and no
  // insert failed. One failed theme among many is enough to pass false to Finish and to show the
  // failure message with the tally.
  const bool complete = error.empty() && process.tally.failed == 0;
  if (!aside.Finish(complete) && complete) error = aside.ErrorText();
  if (!complete || !error.empty()) {
    ExportFailedMessage("image themes", aside.FileName(), process.tally, error);
    return;
  }
  // The count is of the themes written in this run, not of all the records the file may hold.
  rt::Message(std::to_string(process.tally.written) + " image themes have been exported to " + aside.FileName() + ".",
              "Complete", rt::MessageIcon::Information);
}
