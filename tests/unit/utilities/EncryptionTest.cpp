// The encryption and decryption wizards driven as a user would: documents of every size through a
// store and back, the stamp a store keeps, and every way a transfer can go wrong without losing a
// byte of the user's file.
#include <algorithm>

#include "platform/os/File.h"
#include "platform/ui/Keys.h"
#include "tests/unit/utilities/WizardsFixture.h"
#include "utilities/EncryptedStore.h"
#include "utilities/FileWizardWindow.h"
#include "utilities/Wizard_DecryptFile.h"
#include "utilities/Wizard_EncryptFile.h"

namespace {

using rt::test::WindowProbe;
using W = FileWizardWindow;

std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 65535) % 256);
  return s;
}

class Encryption : public wizardtest::WizardsTest {
 protected:
  WindowProbe Open(void (*wizard)()) {
    thread_ = ui_->Start(wizard);
    return ui_->ActiveWindow(thread_);
  }
  // Runs a wizard on a file: the name typed, the box as asked, "&OK", the message boxes answered
  // (first with `answers`, then with OK). The messages the run showed.
  std::vector<std::string> Run(void (*wizard)(), const std::string& file, bool deleteAfter = true,
                               std::vector<int> answers = {}) {
    const std::size_t before = Messages().size();
    WindowProbe w = Open(wizard);
    EXPECT_TRUE(w);
    EXPECT_TRUE(w.Type(W::FileEntry, file));
    if (!deleteAfter) {
      EXPECT_TRUE(w.Press(W::DeleteCheck));
    }
    EXPECT_TRUE(w.Press(W::OkButton));
    AnswerUntilEnded(thread_, std::move(answers));
    EXPECT_TRUE(ui_->WaitThreadEnded(thread_));
    auto all = Messages();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
  std::vector<std::string> Encrypt(const std::string& file, bool deleteAfter = true, std::vector<int> answers = {}) {
    return Run(&Wizard_EncryptFile, file, deleteAfter, std::move(answers));
  }
  std::vector<std::string> Decrypt(const std::string& file, bool deleteAfter = true, std::vector<int> answers = {}) {
    return Run(&Wizard_DecryptFile, file, deleteAfter, std::move(answers));
  }
  // Record 1 of a store, read on the test's thread.
  bool ReadStore(const std::string& store) {
    if (OpenStore(store) != StoreOpen::Opened) return false;
    OVEF.Layout().Clear(OVEF.Buffer());
    EF->ID = 1;
    const bool found = OVEFAccess->TryFetch(EF_K_ID) == 0;
    if (!found) CloseStore();
    return found;
  }
  static std::vector<std::string> One(std::string m) { return {std::move(m)}; }
  static std::string Encrypted(const std::string& store) {
    return "Encryption Complete: The file has been encrypted, and stored as " + store + ".";
  }
  static std::string Decrypted(const std::string& document) {
    return "Decryption Complete: The file has been decrypted as " + document + ".";
  }
  static std::string Denied() { return "Access Denied: This file was not encrypted using this copy of Qel Orvalis."; }

  int thread_ = 0;
};

TEST_F(Encryption, DocumentsOfEverySizeComeBackByteForByte) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536}, std::size_t{1} << 20}) {
    SCOPED_TRACE(size);
    const std::string doc = "doc" + std::to_string(size) + ".bin", store = doc + ".ENC";
    const std::string bytes = Pattern(size);
    WriteAll(doc, bytes);
    EXPECT_EQ(Encrypt(doc), One(Encrypted(store)));
    EXPECT_FALSE(Exists(doc));
    ASSERT_TRUE(Exists(store));
    EXPECT_EQ(Decrypt(store), One(Decrypted(doc)));
    EXPECT_EQ(ReadAll(doc), bytes);
    EXPECT_FALSE(Exists(store));
  }
}

TEST_F(Encryption, AStoreHoldsThePathTheDateAndASaltedHashOfTheStamp) {
  WriteAll("letter.txt", "Dear bank");
  ASSERT_EQ(Encrypt("letter.txt", false), One(Encrypted("letter.txt.ENC")));
  EXPECT_EQ(ReadAll("letter.txt"), "Dear bank");  // the box was cleared: the document stays
  ASSERT_TRUE(ReadStore("letter.txt.ENC"));
  EXPECT_EQ(EF->ID, 1);
  EXPECT_EQ(EF->OriginalFileName.Clip(), "letter.txt");
  EXPECT_EQ(EF->Description.Clip(), "3/14/2026 12:00 PM letter.txt");
  const std::string kept = EF->Password.Clip();
  EXPECT_EQ(kept.rfind("PBKDF2-SHA256$10$", 0), 0u) << kept;
  EXPECT_EQ(kept.find("installation-stamp"), std::string::npos);
  EXPECT_TRUE(StampAccepted(kept, "installation-stamp"));
  EXPECT_FALSE(StampAccepted(kept, "installation-stamp2"));
  CloseStore();
  // Another store of the same stamp keeps another salt.
  WriteAll("memo.txt", "x");
  Encrypt("memo.txt");
  ASSERT_TRUE(ReadStore("memo.txt.ENC"));
  EXPECT_NE(EF->Password.Clip(), kept);
  CloseStore();
}

TEST_F(Encryption, KeptStampsThatAreMalformedOrTooCostlyAreRefused) {
  const std::string good = HashStamp("s");
  ASSERT_FALSE(good.empty());
  EXPECT_TRUE(StampAccepted("", "anything"));
  EXPECT_TRUE(StampAccepted(good, "s   "));
  std::string badHash = good;
  badHash.back() = badHash.back() == '0' ? '1' : '0';
  std::vector<std::string> refused = {
      badHash, std::string("s"), std::string("PBKDF2-SHA256$0$00$00"), "PBKDF2-SHA256$99999999999$" + good.substr(17),
      "PBKDF2-SHA256$20000000$" + good.substr(17), "MD5$10$" + good.substr(17), good + "$"};
  // A hash that differs in any one of its bytes.
  for (std::size_t at = good.rfind('$') + 1; at < good.size(); at += 2) {
    std::string differs = good;
    differs[at] = differs[at] == '0' ? '1' : '0';
    refused.push_back(differs);
  }
  for (const std::string& kept : refused) EXPECT_FALSE(StampAccepted(kept, "s")) << kept;
  EXPECT_EQ(HashStamp("   "), "");
}

TEST_F(Encryption, AStoreWithABlankStampOpensInAnyInstallation) {
  FileEncryptionPassword.Set(Stamp(""));
  WriteAll("a.txt", "alpha");
  ASSERT_EQ(Encrypt("a.txt"), One(Encrypted("a.txt.ENC")));
  FileEncryptionPassword.Set(Stamp("another installation"));
  EXPECT_EQ(Decrypt("a.txt.ENC"), One(Decrypted("a.txt")));
  EXPECT_EQ(ReadAll("a.txt"), "alpha");
}

TEST_F(Encryption, AStoreOfAnotherInstallationIsRefused) {
  WriteAll("a.txt", "alpha");
  ASSERT_EQ(Encrypt("a.txt"), One(Encrypted("a.txt.ENC")));
  const std::string store = ReadAll("a.txt.ENC");
  // Another stamp ...
  FileEncryptionPassword.Set(Stamp("another installation"));
  EXPECT_EQ(Decrypt("a.txt.ENC"), One(Denied()));
  // ... or another owner key.
  FileEncryptionPassword.Set(Stamp("installation-stamp"));
  const auto key = DataFileOwnerKey.Get();
  rt::String<40> other;
  other = "another key of another installation....";
  DataFileOwnerKey.Set(other);
  EXPECT_EQ(Decrypt("a.txt.ENC"), One(Denied()));
  DataFileOwnerKey.Set(key);
  // Nothing written, nothing deleted.
  EXPECT_FALSE(Exists("a.txt"));
  EXPECT_EQ(ReadAll("a.txt.ENC"), store);
}

TEST_F(Encryption, AMissingFileOrOneThatIsNoStoreGivesAMessageAndCreatesNothing) {
  EXPECT_EQ(Decrypt("nothing.ENC"), One("Decryption Wizard: The file \"nothing.ENC\" does not exist."));
  EXPECT_FALSE(Exists("nothing.ENC"));
  EXPECT_EQ(Decrypt(""), One("Decryption Wizard: The file \"\" does not exist."));
  EXPECT_FALSE(Exists(".ENC"));
  WriteAll("notes.txt", "just some text, no store");
  EXPECT_EQ(Decrypt("notes.txt"),
            One("Decryption Wizard: The file \"notes.txt\" is not a file encrypted by Qel Orvalis, or it is damaged."));
  EXPECT_EQ(ReadAll("notes.txt"), "just some text, no store");
  // The program's own data file, and a copy of it made while it was open: files of the store's
  // kind under the same owner key, without a store's table in them. They are there, so neither is
  // ever called missing, and neither is changed.
  ASSERT_EQ(OVPASRelations->Open(), 0);
  WriteAll("copy of data.TPS", ReadAll("Orvalis.TPS"));
  OVPASRelations->Close();
  for (const std::string file : {"Orvalis.TPS", "copy of data.TPS"}) {
    const std::string data = ReadAll(file);
    ASSERT_FALSE(data.empty()) << file;
    EXPECT_EQ(Decrypt(file), One("Decryption Wizard: The file \"" + file +
                                 "\" is not a file encrypted by Qel Orvalis, or it is damaged."));
    EXPECT_EQ(ReadAll(file), data) << file;
  }
  EXPECT_EQ(Encrypt("absent.txt"), One("Encryption Wizard: The file \"absent.txt\" does not exist."));
  EXPECT_FALSE(Exists("absent.txt.ENC"));
  // The program goes on: no fatal message (checked by the fixture).
}

TEST_F(Encryption, AnExistingStoreIsNeverReplaced) {
  WriteAll("a.txt", "first");
  ASSERT_EQ(Encrypt("a.txt", false), One(Encrypted("a.txt.ENC")));
  const std::string store = ReadAll("a.txt.ENC");
  WriteAll("a.txt", "second");
  EXPECT_EQ(Encrypt("a.txt"), One("Encryption Wizard: The file \"a.txt.ENC\" already exists.\nMove or rename it, "
                                  "then encrypt \"a.txt\" again."));
  EXPECT_EQ(ReadAll("a.txt"), "second");
  EXPECT_EQ(ReadAll("a.txt.ENC"), store);
}

TEST_F(Encryption, DecryptingOverAFileAsksFirst) {
  WriteAll("a.txt", "stored");
  ASSERT_EQ(Encrypt("a.txt"), One(Encrypted("a.txt.ENC")));
  WriteAll("a.txt", "newer");
  const std::string question = "Decryption Wizard: The file \"a.txt\" already exists.\nDo you want to replace it?";
  EXPECT_EQ(Decrypt("a.txt.ENC", true, {rt::ButtonNo}), One(question));
  EXPECT_EQ(ReadAll("a.txt"), "newer");
  EXPECT_TRUE(Exists("a.txt.ENC"));
  EXPECT_EQ(Decrypt("a.txt.ENC", true, {rt::ButtonYes}), std::vector<std::string>({question, Decrypted("a.txt")}));
  EXPECT_EQ(ReadAll("a.txt"), "stored");
  EXPECT_FALSE(Exists("a.txt.ENC"));
  // No file is left beside it.
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_TRUE(e.path().filename() == "a.txt" || e.path().filename() == "Orvalis.INI") << e.path();
}

TEST_F(Encryption, AStoreRenamedToItsDocumentsNameIsNotOverwrittenByIt) {
  WriteAll("a.txt", "stored");
  ASSERT_EQ(Encrypt("a.txt"), One(Encrypted("a.txt.ENC")));
  std::filesystem::rename("a.txt.ENC", "a.txt");
  const std::string store = ReadAll("a.txt");
  const auto shown = Decrypt("a.txt", true, {rt::ButtonYes});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Decryption Wizard: The decrypted file would take the place of \"a.txt\".", 0), 0u);
  EXPECT_EQ(ReadAll("a.txt"), store);
}

// Whatever write of the store is lost (a full disk, a failing one), and whatever read gives wrong
// bytes without an error (a failing disk or cable), of the document or of the store, the document
// is deleted only when the store holds all of it, equal to the document.
TEST_F(Encryption, TheOriginalIsKeptUnlessTheStoreReadsBackComplete) {
  const std::string bytes = Pattern(70000);
  struct Fault {
    const char* what;
    void (*simulate)(int pass, int count);
    int passes, count;
    std::vector<std::string> said;  // how the message that says why the document was kept begins
  } faults[] = {
      {"lost writes", rt::os::SimulateLostWrites, 40, 1000, {"Encryption Wizard: "}},
      {"damaged reads", rt::os::SimulateDamagedReads, 30, 1, {"Encryption Wizard: ", "Record Insert Error: "}},
  };
  for (const Fault& fault : faults) {
    int failures = 0;
    for (int pass = 0; pass < fault.passes; ++pass) {
      SCOPED_TRACE(std::string(fault.what) + " after " + std::to_string(pass));
      WriteAll("doc.bin", bytes);
      std::filesystem::remove("doc.bin.ENC");
      WindowProbe w = Open(&Wizard_EncryptFile);
      ASSERT_TRUE(w.Type(W::FileEntry, "doc.bin"));
      fault.simulate(pass, fault.count);
      ASSERT_TRUE(w.Press(W::OkButton));
      fault.simulate(0, 0);
      AnswerUntilEnded(thread_);
      ASSERT_TRUE(ui_->WaitThreadEnded(thread_));
      if (Exists("doc.bin")) {
        ++failures;
        EXPECT_EQ(ReadAll("doc.bin"), bytes);
        EXPECT_FALSE(Exists("doc.bin.ENC"));  // the store it could not fill is gone
        const std::string said = Messages().back();
        EXPECT_TRUE(std::any_of(fault.said.begin(), fault.said.end(),
                                [&](const std::string& start) { return said.rfind(start, 0) == 0; }))
            << said;
      } else {
        ASSERT_TRUE(ReadStore("doc.bin.ENC"));
        EXPECT_EQ(OVEF.Handle().BlobSize(EF_Binary), 70000);
        CloseStore();
        EXPECT_EQ(Decrypt("doc.bin.ENC"), One(Decrypted("doc.bin")));
        EXPECT_EQ(ReadAll("doc.bin"), bytes);
      }
    }
    EXPECT_GT(failures, 0) << fault.what;
  }
}

TEST_F(Encryption, OneTransferAtATime) {
  WriteAll("a.txt", "alpha");
  WindowProbe w = Open(&Wizard_EncryptFile);
  ASSERT_TRUE(w.Type(W::FileEntry, "a.txt"));
  {
    StoreTransferTurn other;
    ASSERT_TRUE(other.Take());
    ASSERT_TRUE(w.Press(W::OkButton));
    ASSERT_TRUE(ui_->PendingMessage(thread_));
    EXPECT_EQ(ui_->PendingMessage(thread_)->text, TransferBusyText);
    ASSERT_TRUE(ui_->Answer(rt::ButtonOk, thread_));
    EXPECT_TRUE(w.Exists());  // the user may try again
    EXPECT_TRUE(Exists("a.txt"));
  }
  ASSERT_TRUE(w.Press(W::OkButton));
  AnswerUntilEnded(thread_);
  EXPECT_EQ(Messages().back(), Encrypted("a.txt.ENC"));
}

TEST_F(Encryption, TheLookupButtonFillsTheEntryAndF5PressesIt) {
  WindowProbe w = Open(&Wizard_DecryptFile);
  ASSERT_TRUE(w);
  EXPECT_EQ(w.Title(), "Decryption Wizard");
  EXPECT_TRUE(w.Get(W::DeleteCheck, rt::Prop::Value).IsTrue());  // the box starts checked
  ASSERT_TRUE(w.Press(W::LookupButton));
  auto pending = ui_->Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].file.title, "Select file to decrypt");
  ASSERT_EQ(pending[0].file.filters.size(), 1u);
  EXPECT_EQ(pending[0].file.filters[0].name, "Encrypted Files");
  EXPECT_EQ(pending[0].file.filters[0].pattern, "*.ENC");
  ASSERT_TRUE(ui_->AnswerFile("C:\\Documents\\tax.pdf.ENC", thread_));
  EXPECT_EQ(w.Text(W::FileEntry), "C:\\Documents\\tax.pdf.ENC");
  // F5 in the entry looks again; cancelling empties the entry.
  ASSERT_TRUE(w.Focus(W::FileEntry));
  ASSERT_TRUE(w.Key(rt::F5Key));
  ASSERT_TRUE(ui_->CancelFile(thread_));
  EXPECT_EQ(w.Text(W::FileEntry), "");
  ASSERT_TRUE(w.Press(W::CancelButton));
  ASSERT_TRUE(ui_->WaitThreadEnded(thread_));
  EXPECT_EQ(ActionResponse.load(), rt::RequestCancelled);
}

#ifdef _WIN32
// A folder whose name starts with "!" makes "\!" in the path, which the store must not read as
// "file\!table".
TEST_F(Encryption, AFolderStartingWithAnExclamationMarkIsAnOrdinaryFolder) {
  std::filesystem::create_directories("!Important");
  const std::string doc = (dir_ / "!Important" / "plan.txt").string();
  WriteAll(doc, "the plan");
  ASSERT_EQ(Encrypt(doc), One(Encrypted(doc + ".ENC")));
  EXPECT_TRUE(Exists(doc + ".ENC"));
  EXPECT_EQ(Decrypt(doc + ".ENC"), One(Decrypted(doc)));
  EXPECT_EQ(ReadAll(doc), "the plan");
}
#endif

}  // namespace
