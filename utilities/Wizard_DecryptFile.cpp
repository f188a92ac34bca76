// Wizard:DecryptFile: the document of an encrypted file store back to its path.
#include "utilities/Wizard_DecryptFile.h"

#include <string>

#include "data/BlobTransfer.h"
#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "session/Globals.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Text.h"
#include "platform/os/File.h"
#include "platform/ui/Dialogs.h"
#include "utilities/EncryptedStore.h"
#include "utilities/FileWizardWindow.h"

namespace {

const FileWizardTexts WizardTexts{
    procedure::Wizard_DecryptFile,
    "Decryption Wizard",
    "This wizard allows you to securely decrypt a file.",
    "Which file do you wish to decrypt?",
    "Delete encrypted copy after decrypting",
    "decrypt.gif",
    "Select file to decrypt",
    {"Encrypted Files", "*.ENC"},
};

constexpr const char* NotOursText = "This file was not encrypted using this copy of Qel Orvalis.";

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

class DecryptFileWindow : public FileWizardWindow {
 public:
  DecryptFileWindow() : FileWizardWindow(WizardTexts) {}

 protected:
  // The result does not tell success: it is true after most failures too, and false when another
  // transfer holds the turn. Success shows in the response RequestCompleted.
  bool OnOk() override { return DecryptSelectedFile(); }

 private:
  bool DecryptSelectedFile();
  bool RestoreDocument(const std::string& store);
};

bool DecryptFileWindow::DecryptSelectedFile() {
  const std::string store = EnteredFile();
  // The turn lives until this function returns and so covers all work on the store. That matters
  // because OVEF and its record EF are shared objects, which a second transfer would overwrite.
  StoreTransferTurn turn;
  if (!turn.Take()) {
    Say(TransferBusyText);
    return false;
  }
  // The store is only read: a name that names no file never becomes an empty store.
  switch (OpenStore(store)) {
    case StoreOpen::Opened: break;
    case StoreOpen::Missing:
      Say("The file " + Quoted(store) + " does not exist.");
      return true;
    case StoreOpen::NotAStore:
      Say("The file " + Quoted(store) + " is not a file encrypted by Qel Orvalis, or it is damaged.");
      return true;
    case StoreOpen::OtherOwner:
      rt::Message(NotOursText, "Access Denied", rt::MessageIcon::Hand);
      return true;
    case StoreOpen::Failed:
      Say("The file " + Quoted(store) + " could not be opened.|" + LastFailureText());
      return true;
  }
  // RestoreDocument returns with the store closed on some paths (wrong stamp, after writing) and
  // open on others (no path, same file, replacement declined). The CloseStore below serves the
  // latter and therefore also runs on a store that is closed already.
  if (RestoreDocument(store)) SetResponse(rt::RequestCompleted);
  CloseStore();
  return true;
}

// With the store open: checks its stamp, writes its document, reads it back, and only then lets
// the store go.
bool DecryptFileWindow::RestoreDocument(const std::string& store) {
  // Clearing the buffer keeps values of an earlier record out of this one. The store's single
  // record is then fetched by its key, ID 1.
  OVEF.Layout().Clear(OVEF.Buffer());
  EF->ID = 1;
  // The order matters: the stamp is compared only once the fetch has filled the record. A store
  // without that record gets the same refusal as one with another stamp.
  if (OVEFAccess->TryFetch(EF_K_ID) != 0 || !StampAccepted(EF->Password.Raw(), FileEncryptionPassword.Get().Raw())) {
    CloseStore();
    rt::Message(NotOursText, "Access Denied", rt::MessageIcon::Hand);
    return false;
  }
  const std::string document = EF->OriginalFileName.Clip();
  if (document.empty()) {
    Say("The file " + Quoted(store) + " does not say where its file belongs, so it cannot be decrypted.");
    return false;
  }
  // A store renamed to its document's name would be overwritten by the document and then deleted.
  if (rt::os::FileIdentity(document) == rt::os::FileIdentity(store)) {
    // The suggested name is the one the encryption wizard gives: a store now called report.doc,
    // holding report.doc, should become report.doc.ENC.
    Say("The decrypted file would take the place of " + Quoted(store) + ".|Rename " + Quoted(store) +
        " (for example to " + Quoted(document + ".ENC") + "), then decrypt it again.");
    return false;
  }
  // No is the default button, and any answer but Yes stops here, before a byte of the existing
  // file has been touched.
  if (rt::os::FileExists(document) &&
      rt::Message("The file " + Quoted(document) + " already exists.|Do you want to replace it?", WizardTexts.title,
                  rt::MessageIcon::Question, rt::ButtonYes | rt::ButtonNo, rt::ButtonNo) != rt::ButtonYes)
    return false;

  bool written = false, verified = false;
  {
    rt::BusyCursor busy;
    // BlobToFile reports success as 1. The comparison gets just the document's path and takes the
    // other side from the open store, so it has to run before CloseStore; after a failed write it
    // is skipped.
    written = BlobToFile(OVEF, EF_Binary, document) == 1;
    verified = written && FileEqualsStoredBytes(document);
  }
  // The store must be closed before RemoveFile below can be expected to delete it.
  CloseStore();
  if (!written) {
    Say("The file could not be decrypted as " + Quoted(document) + ".|" + LastFailureText());
    return false;
  }
  // The document just written stays on disk in this case, next to the store.
  if (!verified) {
    Say("The decrypted file " + Quoted(document) + " could not be read back correctly, so the encrypted file " +
        Quoted(store) + " has been kept.");
    return false;
  }
  // From here on the document is known to match. A failed deletion is reported but does not change
  // the result, as the decryption itself is done.
  const bool deleteFailed = DeleteChecked() && !rt::os::RemoveFile(store);
  // The system's error text is fetched at once, because showing the next message could replace the
  // last error.
  const std::string why = deleteFailed ? rt::os::LastOsError().text : std::string();
  rt::Message("The file has been decrypted as " + document + ".", "Decryption Complete", rt::MessageIcon::Information,
              rt::ButtonOk);
  if (deleteFailed) Say("The encrypted file " + Quoted(store) + " could not be deleted.|" + why);
  return true;
}

}  // namespace

void Wizard_DecryptFile() {
  DecryptFileWindow window;
  ActionResponse = window.Run();
}
