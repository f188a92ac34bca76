// ExportPasswords: the accounts out to "ExPas.BAS".
#include "utilities/ExportPasswords.h"

#include "data/ExportImport.h"
#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "platform/ui/Dialogs.h"
#include "utilities/TransferWindow.h"

namespace {

// Copies each account read from OVPAS into the export record and inserts it. A failed insert is
// only counted, and the benign level lets the run go on to the next account; ExportPasswords
// judges the tally at the end.
class AccountsOut : public rt::RecordProcessor {
 public:
  TransferTally tally;
  int TakeRecord() override {
    CopyAccountToExport();
    tally.Count(ExPASAccess->TryInsert());
    return rt::LevelBenign;
  }
};

}  // namespace

void ExportPasswords() {
  TransferTurn turn(ExPAS);
  if (!turn.Taken()) {
    TransferBusyMessage(turn.FileName());
    return;
  }
  ExportAside aside(ExPAS);
  if (!aside.Begin()) {
    ExportFailedMessage("passwords", aside.FileName(), {}, aside.ErrorText());
    return;
  }
  ExPASRelations->Open();
  OVPASRelations->Open();
  AccountsOut process;
  process.Init(OVPAS, PAS_K_PAS_ID);
  OVPAS.Handle().Send("QUICKSCAN=on");
  RunTransferWindow(procedure::ExportPasswords, "Exporting passwords", process);
  process.Kill();
  // The result of closing the export file is kept because a failed close makes the export
  // incomplete, even if every insert succeeded.
  const int closed = ExPASRelations->Close();
  OVPASRelations->Close();

  std::string error;
  if (process.ReadError() != 0) error = "the accounts could not be read (" + rt::ErrorTextOf(process.ReadError()) + ")";
  if (error.empty() && closed != 0) error = rt::ErrorCode() == rt::DriverError ? rt::FileErrorText() : rt::ErrorText();
  const bool complete = error.empty() && process.tally.failed == 0;
  // Finish is called for a failed run too, so that it learns the outcome. Its own error is taken
  // only when all went well before, so it never hides an earlier cause. With failed inserts alone,
  // the error text stays empty and the tally tells the user.
  if (!aside.Finish(complete) && complete) error = aside.ErrorText();
  if (!complete || !error.empty()) {
    ExportFailedMessage("passwords", aside.FileName(), process.tally, error);
    return;
  }
  rt::Message("Passwords have been exported to " + aside.FileName() +
                  ".|The file holds every password in clear text.|Keep it safe, and delete it when you no longer "
                  "need it.",
              "Complete", rt::MessageIcon::Information);
}
