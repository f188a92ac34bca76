// ImportThemes: the image themes of "ExGSD.BAS" in.
#include "utilities/ImportThemes.h"

#include "data/ExportImport.h"
#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "utilities/TransferWindow.h"

// Reads ExGSD from start to end and adds its records through OVGSDAccess, with CopyExportToTheme
// filling each theme. The turn and the readability check come first, so both early returns leave
// the tables unopened.
void ImportThemes() {
  TransferTurn turn(ExGSD);
  const std::string fileName = turn.FileName();
  if (!turn.Taken()) {
    TransferBusyMessage(fileName);
    return;
  }
  if (!ImportFileReadable(ExGSD, "image themes", fileName)) return;
  ExGSDRelations->Open();
  OVGSDRelations->Open();
  ImportRecords process(*OVGSDAccess, &CopyExportToTheme);
  process.Init(ExGSD, 0);
  ExGSD.Handle().Send("QUICKSCAN=on");
  RunTransferWindow(procedure::ImportThemes, "Importing themes", process);
  process.Kill();
  ExGSDRelations->Close();
  OVGSDRelations->Close();

  std::string error;
  if (process.ReadError() != 0) error = fileName + " could not be read to its end (" + rt::ErrorTextOf(process.ReadError()) + ")";
  // Failed inserts and a read that stopped early share one message; without either, the import
  // ends here with no message of its own.
  if (process.tally.failed > 0 || !error.empty()) ImportFailedMessage("image themes", fileName, process.tally, error);
}
