// ImportPasswords: the accounts of "ExPas.BAS" in.
#include "utilities/ImportPasswords.h"

#include <map>
#include <utility>

#include "data/ExportImport.h"
#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "session/Globals.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "utilities/TransferWindow.h"

namespace {

// The accounts of the file into OVPAS. The one field check of an account is that its category is
// in OVCAT: a refused account names a missing category.
class AccountsIn : public ImportRecords {
 public:
  AccountsIn() : ImportRecords(*OVPASAccess, &CopyExportToAccount) {}

  // The missing categories by their names in capitals (as the categories compare): the name as
  // the file spells it first, and how many accounts name it.
  std::map<std::string, std::pair<std::string, int>> missing;

 protected:
  void Refused() override {
    const std::string name = PAS->Category.Clip();
    auto& entry = missing[rt::Upper(name)];
    if (entry.second++ == 0) entry.first = name;
  }
};

std::string Accounts(std::int64_t n) {
  std::string text = std::to_string(n);
  text += n == 1 ? " account" : " accounts";
  return text;
}

// How many accounts came in and which categories the skipped ones lack, so that the user can add
// them and import again.
void AccountsSkippedMessage(const std::string& fileName, const AccountsIn& process) {
  constexpr std::size_t Named = 10;
  const TransferTally& tally = process.tally;
  const bool one = process.missing.size() == 1;
  std::string text;
  if (tally.written == 0) {
    text += "No account was imported from ";
  } else {
    text += Accounts(tally.written);
    text += tally.written == 1 ? " was imported from " : " were imported from ";
  }
  text += fileName;
  text += ".|";
  text += Accounts(tally.refused);
  text += tally.refused == 1 ? " was skipped: " : " were skipped: ";
  text += one ? "this category is not in the category list: " : "these categories are not in the category list: ";
  std::size_t shown = 0;
  for (const auto& [upper, entry] : process.missing) {
    if (shown == Named) break;
    if (shown++ > 0) text += ", ";
    text += entry.first.empty() ? std::string("(none)") : entry.first;
    text += " (";
    text += std::to_string(entry.second);
    text += ")";
  }
  if (process.missing.size() > Named) {
    text += " and ";
    text += std::to_string(process.missing.size() - Named);
    text += " more";
  }
  text += ".|To import ";
  text += tally.refused == 1 ? "it" : "them";
  text += one ? ", add the category" : ", add the categories";
  text += " (Lists menu, Categories) and import ";
  text += fileName;
  if (tally.written == 0) {
    text += " again.";
  } else {
    text += " again; the ";
    text += Accounts(tally.written);
    text += " imported now would then come in a second time.";
  }
  rt::Message(text, "Accounts Skipped", rt::MessageIcon::Exclamation);
}

}  // namespace

void ImportPasswords() {
  TransferTurn turn(ExPAS);
  const std::string fileName = turn.FileName();
  if (!turn.Taken()) {
    TransferBusyMessage(fileName);
    return;
  }
  if (!ImportFileReadable(ExPAS, "accounts", fileName)) return;
  ExPASRelations->Open();
  OVPASRelations->Open();
  AccountsIn process;
  process.Init(ExPAS, 0);
  ExPAS.Handle().Send("QUICKSCAN=on");
  RunTransferWindow(procedure::ImportPasswords, "Importing passwords", process);
  process.Kill();
  ExPASRelations->Close();
  OVPASRelations->Close();

  // The frame watches the accounts that came in, and an open account list shows them.
  if (process.tally.written > 0) PostAccountsAdded();
  if (process.tally.refused > 0) AccountsSkippedMessage(fileName, process);
  std::string error;
  if (process.ReadError() != 0) error = fileName + " could not be read to its end (" + rt::ErrorTextOf(process.ReadError()) + ")";
  if (process.tally.failed > 0 || !error.empty()) ImportFailedMessage("accounts", fileName, process.tally, error);
}
