// ImportThemes: the image themes of "ExGSD.BAS" in.
#include "utilities/ImportThemes.h"

#include "data/ExportImport.h"
#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "utilities/TransferWindow.h"

namespace {

class ThemesIn : public rt::RecordProcessor {
 public:
  TransferTally tally;
  int TakeRecord() override {
    CopyExportToTheme();
    tally.Count(OVGSDAccess->TryInsert());
    return rt::LevelBenign;
  }
};

}  // namespace

void ImportThemes() {
  TransferTurn turn(ExGSD);
  const std::string fileName = turn.FileName();
  if (!turn.Taken()) {
    TransferBusyMessage(fileName);
    return;
  }
  std::string error;
  if (CheckImportFile(ExGSD, error) != 0) {
    ImportFailedMessage("image themes", fileName, {}, error);
    return;
  }
  ExGSDRelations->Open();
  OVGSDRelations->Open();
  ThemesIn process;
  process.Init(ExGSD, 0);
  ExGSD.Handle().Send("QUICKSCAN=on");
  RunTransferWindow(procedure::ImportThemes, "Importing themes", process);
  process.Kill();
  ExGSDRelations->Close();
  OVGSDRelations->Close();

  if (process.ReadError() != 0) error = fileName + " could not be read to its end (" + rt::ErrorTextOf(process.ReadError()) + ")";
  if (process.tally.failed > 0 || !error.empty()) ImportFailedMessage("image themes", fileName, process.tally, error);
}
