// Wizard:EncryptFile: a document into a new encrypted file store.
#include "utilities/Wizard_EncryptFile.h"

#include <cstdint>
#include <string>

#include "data/BlobTransfer.h"
#include "data/Names.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "session/Globals.h"
#include "platform/classlib/Requests.h"
#include "platform/core/Clock.h"
#include "platform/core/Picture.h"
#include "platform/core/Text.h"
#include "platform/os/File.h"
#include "platform/os/Locale.h"
#include "platform/ui/Dialogs.h"
#include "utilities/EncryptedStore.h"
#include "utilities/FileWizardWindow.h"

namespace {

const FileWizardTexts WizardTexts{
    procedure::Wizard_EncryptFile,
    "Encryption Wizard",
    "This wizard allows you to securely encrypt a file.",
    "Which file do you wish to encrypt?",
    "Delete original file after encrypting",
    "encrypt.gif",
    "Select file to encrypt",
    {"All Files", "*.*"},
};

// The store's name variable is 255 bytes: a longer name would name another file.
constexpr std::size_t MaxStoreName = 255;

class EncryptFileWindow : public FileWizardWindow {
 public:
  EncryptFileWindow() : FileWizardWindow(WizardTexts) {}

 protected:
  // As in the decryption wizard, true does not mean success; that is told by the response
  // RequestCompleted.
  bool OnOk() override { return EncryptSelectedFile(); }

 private:
  bool EncryptSelectedFile();
  bool KeepDocument(const std::string& document, const std::string& store, std::uint64_t size);
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Today's date and time in the system's short formats, then the document's path.
std::string DescriptionOf(const std::string& document) {
  // One reading of the clock serves both parts. With two readings around midnight, the old date
  // could be joined to the new day's time.
  const rt::LocalTime now = rt::CurrentClock().Now();
  return rt::FormatDate(now.date, rt::os::ShortDatePattern()) + " " +
         rt::FormatTime(now.time, rt::os::ShortTimePattern()) + " " + document;
}

// Makes its checks before anything is created, so that a return from one of them leaves the disk
// as it was. KeepDocument then does the work, with the size measured here as its yardstick.
bool EncryptFileWindow::EncryptSelectedFile() {
  const std::string document = EnteredFile();
  const std::string store = document + ".ENC";
  StoreTransferTurn turn;
  if (!turn.Take()) {
    Say(TransferBusyText);
    return false;
  }
  // The four characters of ".ENC" count too: a document name of 251 bytes gives 255 and passes,
  // one of 252 gives 256 and is refused.
  if (store.size() > MaxStoreName) {
    Say("The name of the file " + Quoted(document) + " is too long to add \".ENC\" to it.");
    return true;
  }

  bool missing = false;
  std::uint64_t size = 0;
  {
    // Opened just to prove that the document can be read and to learn its size. The inner block
    // closes the file again before it is read into the store, and before it may be deleted.
    auto file = rt::os::File::Open(document, false, rt::os::OpenFile::Existing, &missing);
    if (!file || !file->Size(size)) {
      // An empty entry is reported as a file that does not exist, whatever Open said about it.
      Say(missing || document.empty() ? "The file " + Quoted(document) + " does not exist."
                                      : "The file " + Quoted(document) + " could not be read.|" +
                                            rt::os::LastOsError().text);
      return true;
    }
  }
  // A store holds one document: a second one would be a document that decryption never restores.
  if (rt::os::FileExists(store)) {
    Say("The file " + Quoted(store) + " already exists.|Move or rename it, then encrypt " + Quoted(document) +
        " again.");
    return true;
  }
  if (KeepDocument(document, store, size)) SetResponse(rt::RequestCompleted);
  return true;
}

// Writes the store, reads it back and only then lets the document go. Any failure removes the
// store this wizard made and leaves the document as it was.
bool EncryptFileWindow::KeepDocument(const std::string& document, const std::string& store, std::uint64_t size) {
  if (CreateStore(store) != StoreOpen::Opened) {
    Say("The encrypted copy " + Quoted(store) + " could not be created.|" + LastFailureText());
    return false;
  }
  OVEFAccess->PrimeRecord();
  // The record keeps a stamp made from the password, not the password itself. The decryption
  // wizard checks this stamp before it writes anything.
  EF->Password = HashStamp(FileEncryptionPassword.Get().Raw());
  EF->OriginalFileName = document;
  EF->Description = DescriptionOf(document);
  std::int32_t stored = 0;
  {
    rt::BusyCursor busy;
    stored = FileToBlob(OVEF, EF_Binary, document);
  }
  // A negative count means failure and is tested before the cast, which would turn -1 into a huge
  // positive number. A differing count means a partial read or a document that changed its length
  // meanwhile. As the count is a 32-bit signed number, a document above 2147483647 bytes cannot
  // match and is refused here.
  if (stored < 0 || static_cast<std::uint64_t>(stored) != size) {
    RemoveStore(store);
    Say("The file " + Quoted(document) + " could not be read completely, so it has not been encrypted.");
    return false;
  }
  if (OVEFAccess->Insert() != 0) {  // the table object has said why
    RemoveStore(store);
    return false;
  }
  // Closing and opening again makes the check below read the store as decryption will find it, not
  // as it stands in memory after the insert.
  CloseStore();

  bool verified = false;
  if (OpenStore(store) == StoreOpen::Opened) {
    // The buffer still holds the values set for the insert. Without clearing it, the comparison of
    // the path could succeed on those leftovers.
    OVEF.Layout().Clear(OVEF.Buffer());
    EF->ID = 1;
    rt::BusyCursor busy;
    // Comparing the path matters as much as comparing the bytes: decryption writes to this path,
    // so a name that was cut short in its field would send the document elsewhere.
    verified = OVEFAccess->TryFetch(EF_K_ID) == 0 && EF->OriginalFileName.Clip() == document &&
               FileEqualsStoredBytes(document);
  }
  // Comes before both outcomes, since RemoveStore needs the file released and a good store should
  // not stay open while messages wait for the user.
  CloseStore();
  if (!verified) {
    RemoveStore(store);
    Say("The encrypted copy of " + Quoted(document) + " could not be read back correctly, so it has been " +
        "removed and the file has been left as it was.");
    return false;
  }

  // This is the first step that can touch the document, and it is reached only with a verified
  // store. If deletion fails, both files remain and the encryption still counts as completed.
  const bool deleteFailed = DeleteChecked() && !rt::os::RemoveFile(document);
  const std::string why = deleteFailed ? rt::os::LastOsError().text : std::string();
  rt::Message("The file has been encrypted, and stored as " + store + ".", "Encryption Complete",
              rt::MessageIcon::Information, rt::ButtonOk);
  if (deleteFailed) Say("The original file " + Quoted(document) + " could not be deleted.|" + why);
  return true;
}

}  // namespace

void Wizard_EncryptFile() {
  EncryptFileWindow window;
  ActionResponse = window.Run();
}
