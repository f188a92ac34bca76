// Files written aside with account data or a document in clear: the start removes what a killed
// run left (the export files' new copies by their names, decrypted documents by the record kept in
// "Orvalis.INI"), and the writer of a document records it before its first byte.

#include "data/BlobTransfer.h"
#include "data/FilesAside.h"
#include "platform/os/File.h"
#include "platform/store/dos/PlainFile.h"
#include "tests/unit/data/DataFixture.h"

namespace {

using datatest::DataTest;
namespace fs = std::filesystem;

class FilesAside : public DataTest {
 protected:
  void TearDown() override {
    OVEF.SetName("OVEF");
    ByteFile.SetName("");
    DataTest::TearDown();
  }
  static std::vector<std::string> Folder(const fs::path& folder = ".") {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FilesAside, TheStartRemovesTheExportFilesNewCopiesAndNothingElse) {
  const std::vector<std::string> leftovers = {"ExPas.BAS.0123456789abcdef.tmp", "ExGSD.BAS.fedcba9876543210.tmp",
                                              "XPort.CSV.4711-0.tmp", "XPort.HTM.12-345.tmp"};
  const std::vector<std::string> kept = {
      "ExPas.BAS",                        // the export file itself stays
      "ExGSD.BAS",
      "ExPas.BAS.tmp",                    // not a name a copy is given
      "ExPas.BAS.0123456789abcde.tmp",    // 15 digits
      "ExPas.BAS.00000000000000AB.tmp",   // capitals
      "ExPas.BAS.0123456789abcdeg.tmp",
      "ExPas.BAS.0123456789abcdef.tmpx",
      "Orvalis.TPS.0123456789abcdef.tmp",  // the store's own, not plain text
      "other.0123456789abcdef.tmp",
      "XPort.CSV",
      "XPort.CSV.4711.tmp",
      "XPort.CSV.47a1-0.tmp",
      "XPort.CSV.-0.tmp",
      "Orvalis.INI.4711-0.tmp",          // the settings' own copy: no account data
  };
  for (const auto& name : leftovers) WriteAll(name, "\"Bank\",\"s3cret\"\r\n");
  for (const auto& name : kept) WriteAll(name, "kept");
  fs::create_directory("ExPas.BAS.00000000000000ff.tmp");  // a folder is no file

  EXPECT_EQ(RemoveLeftoverFiles(), 4);
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(name)) << name;
  for (const auto& name : kept) EXPECT_EQ(ReadAll(name), "kept") << name;
  EXPECT_TRUE(fs::is_directory("ExPas.BAS.00000000000000ff.tmp"));
}

TEST_F(FilesAside, TheStartRemovesARecordedDocumentUnlessAnotherCopyIsStillWritingIt) {
  fs::create_directories("Documents");
  const std::string left = "Documents/blob.00112233445566aa.tmp", missing = "Documents/blob.00112233445566bb.tmp",
                    busy = "Documents/blob.00112233445566cc.tmp";
  for (const auto& path : {left, missing, busy}) ASSERT_TRUE(NoteFileAside(path));
  WriteAll(left, "the document");
  WriteAll(busy, "the document, half");
  WriteAll("Documents/report.txt", "the user's own");
  {
    // Another copy of the program (a second Windows user's) writes `busy` now.
    rt::plainfile::SharedFile writer;
    ASSERT_EQ(writer.Open(busy, rt::ReadWriteDenyWrite, false), 0);
    EXPECT_EQ(RemoveLeftoverFiles(), 1);
    EXPECT_EQ(Folder("Documents"), (std::vector<std::string>{"blob.00112233445566cc.tmp", "report.txt"}));
    const std::string ini = ReadAll("Orvalis.INI");
    EXPECT_EQ(ini.find("00112233445566aa"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("00112233445566bb"), std::string::npos) << ini;
    EXPECT_NE(ini.find("00112233445566cc"), std::string::npos) << "kept for the next start: " << ini;
  }
  // Its writer was killed: the next start removes it.
  EXPECT_EQ(RemoveLeftoverFiles(), 1);
  EXPECT_EQ(Folder("Documents"), (std::vector<std::string>{"report.txt"}));
  EXPECT_EQ(ReadAll("Orvalis.INI").find("blob."), std::string::npos);
}

TEST_F(FilesAside, ADocumentIsRecordedWhileItIsWrittenAndForgottenOnceInPlaceOrGone) {
  OVEF.SetName("store.ENC");
  ASSERT_EQ(OVEFAccess->Open(), 0);
  OVEFAccess->PrimeRecord();
  const std::string document(70000, 'd');
  ASSERT_EQ(OVEF.Handle().WriteBlob(EF_Binary, 0, document.data(), document.size()), 0);
  fs::create_directories("Documents/folder.txt");
  struct Case {
    const char* target;
    int written;
  } cases[] = {{"Documents/letter.txt", 1}, {"Documents/folder.txt", 0}, {"Documents/no/such/x.txt", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(BlobToFile(OVEF, EF_Binary, c.target), c.written);
    EXPECT_EQ(ReadAll("Orvalis.INI").find("blob."), std::string::npos);
    EXPECT_EQ(Folder("Documents"), (std::vector<std::string>{"folder.txt", "letter.txt"}));
  }
  EXPECT_EQ(ReadAll("Documents/letter.txt"), document);

  // Where the record cannot be kept, no byte of the document is written.
  fs::create_directories("ReadOnly");
  UseSettingsFile("Missing/Orvalis.INI");
  EXPECT_EQ(BlobToFile(OVEF, EF_Binary, "ReadOnly/letter.txt"), 0);
  UseSettingsFile("Orvalis.INI");
  EXPECT_TRUE(Folder("ReadOnly").empty());
}

}  // namespace
