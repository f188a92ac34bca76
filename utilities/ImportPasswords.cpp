// ImportPasswords: the accounts of "ExPas.BAS" in.
#include "utilities/ImportPasswords.h"

#include "data/ExportImport.h"
#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "session/Globals.h"
#include "platform/ui/Run.h"
#include "utilities/TransferWindow.h"

namespace {

class AccountsIn : public rt::RecordProcessor {
 public:
  TransferTally tally;
  int TakeRecord() override {
    CopyExportToAccount();
    tally.Count(OVPASAccess->TryInsert());
    return rt::LevelBenign;
  }
};

}  // namespace

void ImportPasswords() {
  TransferTurn turn(ExPAS);
  const std::string fileName = turn.FileName();
  if (!turn.Taken()) {
    TransferBusyMessage(fileName);
    return;
  }
  std::string error;
  if (CheckImportFile(ExPAS, error) != 0) {
    ImportFailedMessage("accounts", fileName, {}, error);
    return;
  }
  ExPASRelations->Open();
  OVPASRelations->Open();
  AccountsIn process;
  process.Init(ExPAS, 0);
  ExPAS.Handle().Send("QUICKSCAN=on");
  RunTransferWindow(procedure::ImportPasswords, "Importing passwords", process);
  process.Kill();
  ExPASRelations->Close();
  OVPASRelations->Close();

  // The frame watches the accounts that came in, as it does those added in the list.
  if (process.tally.written > 0) rt::Post(AccountsChangedEvent, 0, 1);
  if (process.ReadError() != 0) error = fileName + " could not be read to its end (" + rt::ErrorTextOf(process.ReadError()) + ")";
  if (process.tally.failed > 0 || !error.empty()) ImportFailedMessage("accounts", fileName, process.tally, error);
}
