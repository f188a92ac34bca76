// Export and import of accounts and themes: every field comes back exactly, the closing messages
// count and name the file, the field checks refuse what they must (once per record), duplicates
// are passed over, and an export that could not write its file says so and leaves the file alone.
#include <cstring>

#include "tests/unit/utilities/UtilityFixture.h"
#include "utilities/ExportPasswords.h"
#include "utilities/ExportThemes.h"
#include "utilities/ImportPasswords.h"
#include "utilities/ImportThemes.h"
#include "utilities/TransferWindow.h"

namespace {

using utiltest::Account;
using utiltest::Theme;
using utiltest::UtilityTest;

const char* const PasswordsExported =
    "Complete: Passwords have been exported to ExPas.BAS.\nThe file holds every password in clear text.\nKeep it "
    "safe, and delete it when you no longer need it.";

class Transfer : public UtilityTest {
 protected:
  std::vector<std::string> RunProcedure(void (*procedure)()) { return RunToEnd(ui_->Start(procedure, 25000)); }

  // Starts the data file afresh: every table of the test's thread closed, "Orvalis.TPS" gone.
  void EmptyDataFile() {
    CloseAll();
    std::filesystem::remove("Orvalis.TPS");
  }

  // Files in the folder whose names end so (files written aside and left behind).
  std::vector<std::string> FilesEndingIn(const std::string& tail) const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
        found.push_back(name);
    }
    return found;
  }

  static std::vector<std::string> Captions(const std::vector<std::string>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.substr(0, m.find(':')));
    return out;
  }
};

// Accounts whose every field is set, with the characters that comma-separated text must carry.
std::vector<PasswordRecord> TrickyAccounts() {
  std::vector<PasswordRecord> out(3);
  for (std::size_t i = 0; i < out.size(); ++i) {
    PasswordRecord& a = out[i];
    a.Category = i == 1 ? "Mail, \"home\"" : "Web";
    a.Description = "Bank \"Nord\", Zürich " + std::to_string(i);
    a.Name = "jsmith,\"x\"";
    a.Password = i == 2 ? std::string(128, 'p') : "p,a\"s\"s;w\xC3\xB6rd \xE2\x9C\x93";
    a.URL = "https://example.com/?a=1,b=\"2\"";
    a.Custom1 = "line one\r\nline two";
    a.Custom2 = "\xCE\xB1\xCE\xB2\xCE\xB3";
    a.Custom3 = "  leading blanks";
    a.LastChange = rt::DayNumber(2025, 12, 31);
    a.Expires = i == 0 ? 0 : rt::DayNumber(2027, 1, 1);
    a.ExpiryInterval = 90 + static_cast<int>(i);
    a.TargetWindow = "*Notepad*";
    a.TargetWindowText = "User name:";
    a.Action = "[name][tab][password][enter]";
    a.Watch = static_cast<std::uint8_t>(i == 1);
    a.Wait = static_cast<std::uint8_t>(3 + i);
    a.Notes = "first line\r\nsecond, with \"quotes\"\nthird\rend " + std::string(i == 2 ? 3900 : 10, 'n');
  }
  return out;
}

void StoreAccounts(const std::vector<PasswordRecord>& accounts) {
  ASSERT_EQ(OVPASRelations->Open(), 0);
  for (const PasswordRecord& a : accounts) {
    *PAS = a;
    ASSERT_EQ(OVPASAccess->Insert(), 0);
  }
  OVPASRelations->Close();
}

// Whether two accounts have the same fields, the identifier aside.
bool SameBeyondId(const PasswordRecord& a, const PasswordRecord& b) {
  return std::memcmp(reinterpret_cast<const char*>(&a) + sizeof(rt::Long), reinterpret_cast<const char*>(&b) + sizeof(rt::Long),
                     sizeof(PasswordRecord) - sizeof(rt::Long)) == 0;
}

TEST_F(Transfer, AccountsGoOutAndComeBackWithEveryFieldIntoAnEmptyDataFile) {
  AddCategories({"Web", "Mail, \"home\""});
  const auto accounts = TrickyAccounts();
  StoreAccounts(accounts);

  EXPECT_EQ(RunProcedure(ExportPasswords), std::vector<std::string>{PasswordsExported});
  EXPECT_EQ(Records<PasswordRecord>(ExPAS).size(), 3u);
  EXPECT_TRUE(FilesEndingIn(".tmp").empty());

  // Into a new data file that already holds one account: the imported ones come after it.
  EmptyDataFile();
  AddCategories({"web", "MAIL, \"HOME\""});
  AddAccounts({Account{.category = "web", .description = "Existing"}});
  EXPECT_EQ(RunProcedure(ImportPasswords), std::vector<std::string>{});
  auto stored = Records<PasswordRecord>(OVPAS, PAS_K_PAS_ID);
  ASSERT_EQ(stored.size(), 4u);
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    EXPECT_EQ(stored[i + 1].PAS_ID, static_cast<int>(i + 2));
    EXPECT_TRUE(SameBeyondId(stored[i + 1], accounts[i])) << "account " << i << ": " << stored[i + 1].Notes.Clip();
  }
  EXPECT_EQ(utiltest::Frame().Count(AccountsChangedEvent), 1) << "the frame watches the accounts that came in";

  // Importing the same file again stores every account again.
  EXPECT_EQ(RunProcedure(ImportPasswords), std::vector<std::string>{});
  EXPECT_EQ(Records<PasswordRecord>(OVPAS).size(), 7u);
}

TEST_F(Transfer, ThemesExportCountsWhatItWroteAndAddsToTheFile) {
  AddThemes({{"Autumn"}, {"Beach", 9, 1}, {"Castle", 1, 9}});
  EXPECT_EQ(RunProcedure(ExportThemes),
            std::vector<std::string>{"Complete: 3 image themes have been exported to ExGSD.BAS."});
  auto exported = Records<ThemeRecord>(ExGSD);
  ASSERT_EQ(exported.size(), 3u);
  auto themes = Records<ThemeRecord>(OVGSD, GSD_K_GSD_ID);
  for (std::size_t i = 0; i < themes.size(); ++i)
    EXPECT_EQ(std::memcmp(&exported[i], &themes[i], sizeof(ThemeRecord)), 0) << i;
  EXPECT_EQ(RunProcedure(ExportThemes),
            std::vector<std::string>{"Complete: 3 image themes have been exported to ExGSD.BAS."});
  EXPECT_EQ(Records<ThemeRecord>(ExGSD).size(), 6u);
}

TEST_F(Transfer, AnAccountWhoseCategoryIsMissingIsRefusedWithOneMessage) {
  AddCategories({"Web", "Mail"});
  AddAccounts({Account{.category = "Mail", .description = "a"}, Account{.description = "b"},
               Account{.category = "Mail", .description = "c"}});
  ASSERT_EQ(RunProcedure(ExportPasswords), std::vector<std::string>{PasswordsExported});

  EmptyDataFile();
  AddCategories({"Web"});
  auto shown = RunProcedure(ImportPasswords);
  EXPECT_EQ(Captions(shown), (std::vector<std::string>{"Field contents error", "Field contents error"}));
  auto stored = Records<PasswordRecord>(OVPAS);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0].Description == "b");
}

TEST_F(Transfer, ThemesThatExistAlreadyArePassedOverAndBadGridsRefused) {
  AddThemes({{"Autumn"}, {"Beach"}, {""}});
  ASSERT_EQ(RunProcedure(ExportThemes),
            std::vector<std::string>{"Complete: 3 image themes have been exported to ExGSD.BAS."});
  // Back into the installation they came from: only the one without a description comes in.
  EXPECT_EQ(RunProcedure(ImportThemes), std::vector<std::string>{});
  EXPECT_EQ(Records<ThemeRecord>(OVGSD).size(), 4u);

  // A theme whose grid lies outside 1 to 9 is refused by the field check.
  std::filesystem::remove("ExGSD.BAS");
  {
    ThemeRecord t{};
    t.Description = "Wide";
    t.Columns = 12;
    t.Rows = 3;
    rt::Table file(ExGSD.CurrentDecl());
    file.SetBuffer(&t);
    ASSERT_EQ(file.Open(), 0);
    ASSERT_EQ(file.Add(), 0);
  }
  EXPECT_EQ(Captions(RunProcedure(ImportThemes)), std::vector<std::string>{"Range Error"});
  EXPECT_EQ(Records<ThemeRecord>(OVGSD).size(), 4u);
}

TEST_F(Transfer, AnExportToAFolderThatCannotBeWrittenFailsAndSaysSo) {
  AddCategories({"Web"});
  AddAccounts({Account{}});
  const std::string name = (dir_ / "missing" / "ExPas.BAS").string();
  ExPAS.SetName(name);
  auto shown = RunProcedure(ExportPasswords);
  ExPAS.SetName("ExPas.BAS");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Export Failed: The passwords could not be exported to " + name + ".\nError: ", 0), 0u)
      << shown[0];
  EXPECT_NE(shown[0].find("\n" + name + " was left as it was."), std::string::npos) << shown[0];
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

TEST_F(Transfer, CancellingAnExportHalfwayKeepsWhatWasWrittenAndSaysHowMuch) {
  AddThemes({{"Autumn"}, {"Beach"}, {"Castle"}});
  WriteAll("ExGSD.BAS", "7,\"Kept\",3,3,\"\",\"Grid\",\"Actual Size\",0,0,0,\"\"\r\n");
  rt::RecordProcessor::SetSliceRecords(1);
  const int t = ui_->Start(ExportThemes, 25000);
  auto w = ui_->ActiveWindow(t);
  ASSERT_EQ(w.Title(), "Processing Records");
  EXPECT_EQ(w.Text(transfer::ProcessText), "Exporting themes");
  EXPECT_EQ(w.Text(transfer::PercentText), "0% Completed");
  ui_->Advance(10);
  EXPECT_EQ(w.Text(transfer::PercentText), "33% Completed");
  EXPECT_EQ(w.Get(transfer::ProgressBar, rt::Prop::Value).ToInteger(), 33);
  // The file is not touched while the export runs.
  EXPECT_EQ(Records<ThemeRecord>(ExGSD, 0, "ExGSD.BAS").size(), 1u);
  ASSERT_TRUE(w.Press(transfer::CancelButton));
  EXPECT_EQ(RunToEnd(t), std::vector<std::string>{"Complete: 1 image themes have been exported to ExGSD.BAS."});
  auto file = Records<ThemeRecord>(ExGSD);
  ASSERT_EQ(file.size(), 2u);
  EXPECT_TRUE(file[0].Description == "Kept");
  EXPECT_TRUE(file[1].Description == "Autumn");
}

TEST_F(Transfer, OneRunAtATimeWorksOnAnExportFile) {
  AddCategories({"Web"});
  AddAccounts({Account{}, Account{.description = "Mail"}});
  rt::RecordProcessor::SetSliceRecords(1);
  const int exporting = ui_->Start(ExportPasswords, 25000);
  ASSERT_EQ(ui_->ActiveWindow(exporting).Title(), "Processing Records");
  EXPECT_EQ(RunProcedure(ImportPasswords),
            std::vector<std::string>{"Busy: ExPas.BAS is being exported or imported already.\nTry again when that has "
                                     "finished."});
  EXPECT_EQ(RunToEnd(exporting), std::vector<std::string>{PasswordsExported});
  EXPECT_EQ(Records<PasswordRecord>(ExPAS).size(), 2u);
}

TEST_F(Transfer, AnImportWithoutItsFileStoresNothingAndSaysNothing) {
  EXPECT_EQ(RunProcedure(ImportPasswords), std::vector<std::string>{});
  EXPECT_EQ(RunProcedure(ImportThemes), std::vector<std::string>{});
  EXPECT_TRUE(Records<PasswordRecord>(OVPAS).empty());
  EXPECT_TRUE(Records<ThemeRecord>(OVGSD).empty());
  EXPECT_EQ(utiltest::Frame().Count(AccountsChangedEvent), 0);

  // A file that cannot be made is reported, not a reason to end the program.
  ExGSD.SetName((dir_ / "missing" / "ExGSD.BAS").string());
  auto shown = RunProcedure(ImportThemes);
  ExGSD.SetName("ExGSD.BAS");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Import Failed: The image themes could not be imported from ", 0), 0u) << shown[0];
}

TEST_F(Transfer, AnImportWhoseAccountsCannotBeStoredSaysHowMany) {
  AddCategories({"Web"});
  AddAccounts({Account{}, Account{.description = "Mail"}});
  ASSERT_EQ(RunProcedure(ExportPasswords), std::vector<std::string>{PasswordsExported});
  // Another program keeps the accounts for reading only; the import gets them read-only.
  BuildFileOwnerKey();
  PasswordRecord r{};
  rt::Table other(OVPAS.CurrentDecl());
  other.SetBuffer(&r);
  ASSERT_EQ(other.Open(rt::ReadWriteDenyWrite), 0);
  OVPASAccess->SetLockRecover(0);
  auto shown = RunProcedure(ImportPasswords);
  OVPASAccess->SetLockRecover(10);
  ASSERT_EQ(Captions(shown), (std::vector<std::string>{"Access Denied", "Import Failed"}));
  EXPECT_EQ(shown[1],
            "Import Failed: The accounts could not all be imported from ExPas.BAS.\n2 of 2 records could not be "
            "stored.\nError: Access Denied");
  other.Close();
  EXPECT_EQ(Records<PasswordRecord>(OVPAS).size(), 2u);
}

}  // namespace
