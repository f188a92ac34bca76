// Export and import of accounts and themes: every field comes back exactly, the closing messages
// count and name the file, the field checks refuse what they must (once per record) and the end of
// an import names the categories its skipped accounts lack, duplicates are passed over, an export
// that could not write its file says so and leaves the file alone, an import reads its whole file
// before it stores anything and refuses one with a line that does not read, and it stores a slice
// of records in one transaction.
#include <cstring>
#include <random>
#include <thread>

#include "data/ExportImport.h"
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

// The complete closing message of a successful password export, caption included. Tests compare it
// as a one-element list, so a second message during the export fails them too.
const char* const PasswordsExported =
    "Complete: Passwords have been exported to ExPas.BAS.\nThe file holds every password in clear text.\nKeep it "
    "safe, and delete it when you no longer need it.";

class Transfer : public UtilityTest {
 protected:
  // Runs the procedure on a thread of its own and returns the messages it showed on the way. An
  // empty list therefore means that the procedure ended without saying anything.
  std::vector<std::string> RunProcedure(void (*procedure)()) { return RunToEnd(ui_->Start(procedure, 25000)); }

  // Starts the data file afresh: every table of the test's thread closed, "Orvalis.TPS" gone.
  void EmptyDataFile() {
    // Closing comes before removing: Windows does not delete a file that is open in the usual way,
    // and a table left open would still belong to the old file. The export files stay where they
    // are, so an import can follow.
    CloseAll();
    std::filesystem::remove("Orvalis.TPS");
  }

  // Files in the folder whose names end so (files written aside and left behind).
  std::vector<std::string> FilesEndingIn(const std::string& tail) const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      // The length is checked first because the subtraction is unsigned: for a name of 3
      // characters and the tail ".tmp", 3 - 4 would wrap to a huge position and compare would
      // throw.
      if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
        found.push_back(name);
    }
    return found;
  }

  static std::vector<std::string> Captions(const std::vector<std::string>& messages) {
    std::vector<std::string> out;
    // Cuts at the first colon, so "Range Error: ..." becomes "Range Error". A message without a
    // colon is kept whole, since substr accepts npos as a length.
    for (const auto& m : messages) out.push_back(m.substr(0, m.find(':')));
    return out;
  }
};

// Accounts whose every field is set, with the characters that comma-separated text must carry.
std::vector<PasswordRecord> TrickyAccounts() {
  // The records are value-initialised and PAS_ID is left alone here; the numbers are given when
  // the accounts are stored.
  std::vector<PasswordRecord> out(3);
  for (std::size_t i = 0; i < out.size(); ++i) {
    PasswordRecord& a = out[i];
    // The second category holds a comma and quotes itself, so the category lookup of the import
    // also depends on the field being unquoted correctly.
    a.Category = i == 1 ? "Mail, \"home\"" : "Web";
    a.Description = "Bank \"Nord\", Zürich " + std::to_string(i);
    a.Name = "jsmith,\"x\"";
    // The third password is one long run of 128 characters; the other two mix the separator,
    // quotes and multi-byte UTF-8 text.
    a.Password = i == 2 ? std::string(128, 'p') : "p,a\"s\"s;w\xC3\xB6rd \xE2\x9C\x93";
    a.URL = "https://example.com/?a=1,b=\"2\"";
    // A line break inside a quoted field must not end the record when the file is read back.
    a.Custom1 = "line one\r\nline two";
    a.Custom2 = "\xCE\xB1\xCE\xB2\xCE\xB3";
    a.Custom3 = "  leading blanks";
    a.LastChange = rt::DayNumber(2025, 12, 31);
    // Zero has to come back as zero, next to two accounts with a real day number.
    a.Expires = i == 0 ? 0 : rt::DayNumber(2027, 1, 1);
    a.ExpiryInterval = 90 + static_cast<int>(i);
    a.TargetWindow = "*Notepad*";
    a.TargetWindowText = "User name:";
    a.Action = "[name][tab][password][enter]";
    // Only the second account is watched, so both values of the flag make the trip.
    a.Watch = static_cast<std::uint8_t>(i == 1);
    a.Wait = static_cast<std::uint8_t>(3 + i);
    // The notes hold all three line endings (CR LF, LF alone, CR alone), and each must survive
    // unchanged. The last account's text is 44 + 3900 = 3944 characters long, the others' 54.
    a.Notes = "first line\r\nsecond, with \"quotes\"\nthird\rend " + std::string(i == 2 ? 3900 : 10, 'n');
  }
  return out;
}

// The ASSERT macros return from this helper only; the calling test carries on after a failure
// here, with the failure recorded.
void StoreAccounts(const std::vector<PasswordRecord>& accounts) {
  ASSERT_EQ(OVPASRelations->Open(), 0);
  for (const PasswordRecord& a : accounts) {
    *PAS = a;
    // Insert takes its record from the thread's account buffer, which is why the account is copied
    // there first.
    ASSERT_EQ(OVPASAccess->Insert(), 0);
  }
  OVPASRelations->Close();
}

// Whether two accounts have the same fields, the identifier aside.
bool SameBeyondId(const PasswordRecord& a, const PasswordRecord& b) {
  // Skips the first sizeof(rt::Long) bytes, which relies on the identifier being the first member
  // of the record. The rest is compared byte by byte, so a difference in what follows the end of a
  // text would count as well.
  return std::memcmp(reinterpret_cast<const char*>(&a) + sizeof(rt::Long), reinterpret_cast<const char*>(&b) + sizeof(rt::Long),
                     sizeof(PasswordRecord) - sizeof(rt::Long)) == 0;
}

// Round trip through the export file: store, export, drop the data file, import into a new one,
// then compare the records in memory with what was first stored.
TEST_F(Transfer, AccountsGoOutAndComeBackWithEveryFieldIntoAnEmptyDataFile) {
  AddCategories({"Web", "Mail, \"home\""});
  const auto accounts = TrickyAccounts();
  StoreAccounts(accounts);

  EXPECT_EQ(RunProcedure(ExportPasswords), std::vector<std::string>{PasswordsExported});
  EXPECT_EQ(Records<PasswordRecord>(ExPAS).size(), 3u);
  // A finished export leaves no temporary file in the folder.
  EXPECT_TRUE(FilesEndingIn(".tmp").empty());

  // Into a new data file that already holds one account: the imported ones come after it.
  EmptyDataFile();
  // The categories are spelled in another case than in the export file. The import must still find
  // them, while the accounts keep the spelling of the file, as the byte comparison below requires.
  AddCategories({"web", "MAIL, \"HOME\""});
  // This account takes number 1, so the imported ones are expected at 2, 3 and 4.
  AddAccounts({Account{.category = "web", .description = "Existing"}});
  EXPECT_EQ(RunProcedure(ImportPasswords), std::vector<std::string>{});
  auto stored = Records<PasswordRecord>(OVPAS, PAS_K_PAS_ID);
  ASSERT_EQ(stored.size(), 4u);
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    // stored[0] is the existing account, hence i + 1 for the position and i + 2 for the number.
    // The numbers follow on in the new data file instead of being taken from the export file.
    EXPECT_EQ(stored[i + 1].PAS_ID, static_cast<int>(i + 2));
    EXPECT_TRUE(SameBeyondId(stored[i + 1], accounts[i])) << "account " << i << ": " << stored[i + 1].Notes.Clip();
  }
  // One event for the whole import, not one for each of the three accounts.
  EXPECT_EQ(utiltest::Frame().Count(AccountsChangedEvent), 1) << "the frame watches the accounts that came in";

  // Importing the same file again stores every account again.
  EXPECT_EQ(RunProcedure(ImportPasswords), std::vector<std::string>{});
  // 4 + 3 = 7: accounts are not checked for duplicates, unlike themes.
  EXPECT_EQ(Records<PasswordRecord>(OVPAS).size(), 7u);
}

TEST_F(Transfer, ThemesExportCountsWhatItWroteAndAddsToTheFile) {
  AddThemes({{"Autumn"}, {"Beach", 9, 1}, {"Castle", 1, 9}});
  EXPECT_EQ(RunProcedure(ExportThemes),
            std::vector<std::string>{"Complete: 3 image themes have been exported to ExGSD.BAS."});
  auto exported = Records<ThemeRecord>(ExGSD);
  ASSERT_EQ(exported.size(), 3u);
  auto themes = Records<ThemeRecord>(OVGSD, GSD_K_GSD_ID);
  // Whole records are compared here, identifier included, so the export must write the themes' own
  // numbers and write them in number order.
  for (std::size_t i = 0; i < themes.size(); ++i)
    EXPECT_EQ(std::memcmp(&exported[i], &themes[i], sizeof(ThemeRecord)), 0) << i;
  EXPECT_EQ(RunProcedure(ExportThemes),
            std::vector<std::string>{"Complete: 3 image themes have been exported to ExGSD.BAS."});
  // The second run appends, giving 3 + 3 records, while its message still counts only the 3 it
  // wrote itself.
  EXPECT_EQ(Records<ThemeRecord>(ExGSD).size(), 6u);
}

TEST_F(Transfer, AccountsWhoseCategoryIsMissingAreRefusedOneByOneAndTheEndNamesTheCategories) {
  AddCategories({"Web", "Mail"});
  AddAccounts({Account{.category = "Mail", .description = "a"}, Account{.description = "b"},
               Account{.category = "Mail", .description = "c"}});
  ASSERT_EQ(RunProcedure(ExportPasswords), std::vector<std::string>{PasswordsExported});

  // Only the data file goes; ExPas.BAS from the export above is what the import reads next.
  EmptyDataFile();
  AddCategories({"Web"});
  // "a" and "c" are in Mail, which the new data file lacks: two refusals followed by one summary.
  // The summary warns about a second copy because "b" did come in.
  auto shown = RunProcedure(ImportPasswords);
  ASSERT_EQ(Captions(shown),
            (std::vector<std::string>{"Field contents error", "Field contents error", "Accounts Skipped"}));
  EXPECT_EQ(shown[2],
            "Accounts Skipped: 1 account was imported from ExPas.BAS.\n2 accounts were skipped: this category is not "
            "in the category list: Mail (2).\nTo import them, add the category (Lists menu, Categories) and import "
            "ExPas.BAS again; the 1 account imported now would then come in a second time.");
  auto stored = Records<PasswordRecord>(OVPAS);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0].Description == "b");

  // A fresh installation has none of the categories: nothing comes in, and the end says what to add.
  EmptyDataFile();
  shown = RunProcedure(ImportPasswords);
  // Three refusals and the summary. With nothing imported, the advice to import again carries no
  // warning about accounts arriving twice.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[3],
            "Accounts Skipped: No account was imported from ExPas.BAS.\n3 accounts were skipped: these categories are "
            "not in the category list: Mail (2), Web (1).\nTo import them, add the categories (Lists menu, "
            "Categories) and import ExPas.BAS again.");
  EXPECT_TRUE(Records<PasswordRecord>(OVPAS).empty());
  // The count runs on through the whole test: the first import raised it to 1 and the second,
  // which stored nothing, must leave it there.
  EXPECT_EQ(utiltest::Frame().Count(AccountsChangedEvent), 1) << "only the import that added an account tells";
}

// An export line of an account (18 fields).
std::string AccountLine(int id, const std::string& category, const std::string& description,
                        const std::string& wait = "2") {
  // The wait is passed as text and written unquoted, so a case can put something that is no number
  // into field 17. Category and description are quoted but not escaped: a quote in them would have
  // to be doubled by the caller.
  return std::to_string(id) + ",\"" + category + "\",\"" + description +
         "\",\"jsmith\",\"s3cret\",\"\",\"\",\"\",\"\",80000,0,0,\"\",\"\",\"[name]\",0," + wait + ",\"notes\"\r\n";
}

// An export line of a theme (11 fields).
std::string ThemeLine(int id, const std::string& description) {
  // The grid of 3 by 3 lies within 1 to 9, so the field check lets these themes in.
  return std::to_string(id) + ",\"" + description + "\",3,3,\"\",\"Grid\",\"Actual Size\",0,0,0,\"\"\r\n";
}

std::string RandomBytes(std::size_t n) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(35);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The cases share one data file that grows as they run, so each is judged by the difference it
// makes: records added, messages shown and events sent.
TEST_F(Transfer, AnImportReadsItsWholeFileFirstAndRefusesOneWithALineThatDoesNotRead) {
  AddCategories({"Web"});
  AddThemes({{"Existing"}});
  // This opening and the advice below frame the one sentence that differs between the refusals,
  // the line number and what is wrong with it.
  const std::string refusedAccounts =
      "Import Refused: Nothing was imported from ExPas.BAS: a line of it does not read as a record of accounts.\n";
  const std::string mendAccounts = "\nMend that line, or export the accounts again, and import once more.";
  const std::string twoLines = AccountLine(1, "Web", "a") + AccountLine(2, "Web", "b");
  struct Case {
    const char* what;
    bool themes;
    std::string file;
    std::size_t stored;
    std::string said;       // the messages, "\n" between them
    bool saidStartsSo = false;  // `said` is how the message starts (it goes on with a line of random bytes)
  };
  // Removing every LF from lines ended by CR LF leaves CR as the only line ending.
  std::string crOnly = AccountLine(1, "Web", "a") + AccountLine(2, "Web", "b");
  std::erase(crOnly, '\n');
  const Case cases[] = {
      {"a valid file", false, twoLines + AccountLine(3, "Web", "c"), 3, ""},
      {"a byte-order mark first", false, "\xEF\xBB\xBF" + twoLines, 2, ""},
      {"lines ended by CR alone", false, crOnly, 2, ""},
      {"an empty file", false, "", 0, ""},
      {"a quote left open in the last line", false, twoLines + "3,\"Web\",\"c\",\"never closed", 0,
       refusedAccounts + "Line 3: a quoted field is not closed before the end of the file." + mendAccounts},
      {"a quote left open in the middle", false,
       AccountLine(1, "Web", "a") + "2,\"Web\",\"b\",\"jsmith\",\"s3cret\",\"\",\"\",\"\",\"\",80000,0,0,\"\",\"\",\"\",0,2,\"notes\r\n" +
           AccountLine(3, "Web", "c") + AccountLine(4, "Web", "d"),
       0,
       refusedAccounts +
           "Line 2: a quoted field is not closed on its line (the quote on line 3 that would close it is followed by "
           "text)." +
           mendAccounts},
      {"too many fields", false, AccountLine(1, "Web", "a") + "2,\"Web\",\"b\",1," + AccountLine(9, "Web", "x").substr(2), 0,
       refusedAccounts + "Line 2: 21 fields, an export line has 18." + mendAccounts},
      {"too few fields", false, twoLines + "3,\"Web\",\"c\"\r\n", 0,
       refusedAccounts + "Line 3: 3 fields, an export line has 18." + mendAccounts},
      {"a zero byte", false, AccountLine(1, "Web", "a") + AccountLine(2, "Web", std::string("b\0c", 3)), 0,
       refusedAccounts + "Line 2: holds a zero byte, which no text file holds." + mendAccounts},
      {"a number that is none", false, AccountLine(1, "Web", "a") + AccountLine(2, "Web", "b", "two"), 0,
       refusedAccounts + "Line 2: field 17 (Wait) is not a number from 0 to 255." + mendAccounts},
      {"20 KB of random bytes", false, RandomBytes(20000), 0,
       "Import Refused: ExPas.BAS is not an export file of accounts.\nLine ", true},
      {"a valid themes file", true, ThemeLine(1, "Autumn") + ThemeLine(2, "Beach"), 2, ""},
      {"a themes line of too many fields", true, ThemeLine(1, "Autumn") + "2,\"Beach\",3," + ThemeLine(3, "x").substr(2), 0,
       "Import Refused: Nothing was imported from ExGSD.BAS: a line of it does not read as a record of image "
       "themes.\nLine 2: 13 fields, an export line has 11.\nMend that line, or export the image themes again, and "
       "import once more."},
      {"random bytes as themes", true, RandomBytes(20000), 0,
       "Import Refused: ExGSD.BAS is not an export file of image themes.\nLine ",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const char* file = c.themes ? "ExGSD.BAS" : "ExPas.BAS";
    WriteAll(file, c.file);
    // Taken before the run, because accounts and themes of earlier cases are still stored.
    const std::size_t before = c.themes ? Records<ThemeRecord>(OVGSD).size() : Records<PasswordRecord>(OVPAS).size();
    const int told = utiltest::Frame().Count(AccountsChangedEvent);
    std::vector<std::string> shown = RunProcedure(c.themes ? ImportThemes : ImportPasswords);
    std::string said;
    for (const std::string& m : shown) said += (said.empty() ? "" : "\n") + m;
    // Which line of the random bytes is named, and why, is left open: only the start, the end and
    // the number of messages are checked.
    if (c.saidStartsSo) {
      EXPECT_EQ(said.substr(0, c.said.size()), c.said);
      EXPECT_EQ(shown.size(), 1u);
      EXPECT_TRUE(said.ends_with("\nNothing was imported.")) << said;
    } else {
      EXPECT_EQ(said, c.said);
    }
    const std::size_t after = c.themes ? Records<ThemeRecord>(OVGSD).size() : Records<PasswordRecord>(OVPAS).size();
    EXPECT_EQ(after - before, c.stored);
    EXPECT_EQ(ReadAll(file), c.file) << "the import leaves its file as it was";
    if (!c.themes) {
      // A refused or empty file must not alert the frame, and a file that brought in several
      // accounts alerts it once.
      EXPECT_EQ(utiltest::Frame().Count(AccountsChangedEvent) - told, c.stored > 0 ? 1 : 0);
    }
  }
  // The accounts of the valid files, whole.
  auto stored = Records<PasswordRecord>(OVPAS, PAS_K_PAS_ID);
  // 3 + 2 + 2 from the valid files; the refused ones added nothing, even where good lines came
  // before the bad one. Positions 3 and 4 are the accounts of the file with the byte-order mark.
  ASSERT_EQ(stored.size(), 7u);
  EXPECT_TRUE(stored[3].Description == "a");
  EXPECT_TRUE(stored[4].Description == "b");
  EXPECT_TRUE(stored[4].Password == "s3cret");
  EXPECT_EQ(stored[4].LastChange, 80000);
  EXPECT_EQ(stored[4].Wait, 2);
  EXPECT_TRUE(stored[4].Notes == "notes");
}

// What another thread's opener of the accounts saw each time the import took a record: the slice the record
// was in, and how many accounts were stored.
struct Look {
  int slice;
  std::size_t stored;
};
// Kept outside the test because the import gets CopyAndLook as a plain function pointer, which can
// carry no state. The test resets both before it starts.
std::vector<Look> looks;
int slice = 0;

void CopyAndLook() {
  // The thread that stores sees its own transaction: another one looks.
  std::size_t stored = 0;
  // Joined at once, so the count is complete before it is read and the two threads never touch it
  // together.
  std::thread([&] { stored = utiltest::UtilityTest::Records<PasswordRecord>(OVPAS).size(); }).join();
  looks.push_back({slice, stored});
  // The look only adds to the import's own copying step; without this call the buffer would not
  // receive the record about to be stored.
  CopyExportToAccount();
}

TEST_F(Transfer, AnImportStoresEachSliceOfRecordsInOneTransaction) {
  AddCategories({"Web"});
  std::string file;
  for (int i = 1; i <= 7; ++i) file += AccountLine(i, "Web", "account " + std::to_string(i));
  WriteAll("ExPas.BAS", file);
  looks.clear();
  slice = 0;
  // The test drives ImportRecords itself instead of running ImportPasswords, so it has to open
  // both tables first and close them after Kill.
  ASSERT_EQ(ExPASRelations->Open(), 0);
  ASSERT_EQ(OVPASRelations->Open(), 0);
  ImportRecords process(*OVPASAccess, &CopyAndLook);
  process.Init(ExPAS, 0);
  std::vector<std::size_t> storedAfter;  // by slice
  for (bool more = true; more;) {
    // Raised before the slice runs, so the looks taken during the first slice carry the number 1.
    ++slice;
    more = process.TakeSlice(3);
    // Entry 0 belongs to slice 1. A look during slice n is therefore compared with entry n - 2,
    // the count when the previous slice had ended: slice 3 must see what entry 1 holds.
    storedAfter.push_back(Records<PasswordRecord>(OVPAS).size());
  }
  process.Kill();
  ExPASRelations->Close();
  OVPASRelations->Close();
  EXPECT_EQ(process.tally.written, 7);
  ASSERT_EQ(looks.size(), 7u);
  // While a slice runs, the others see none of its records; once it has ended, all of them.
  for (const Look& l : looks)
    EXPECT_EQ(l.stored, l.slice == 1 ? 0 : storedAfter[static_cast<std::size_t>(l.slice - 2)]) << "slice " << l.slice;
  EXPECT_EQ(storedAfter.back(), 7u);
  // Seven records in slices of at most three need 3 + 3 + 1. A further slice that only finds the
  // end of the file is allowed.
  EXPECT_GE(storedAfter.size(), 3u);
}

TEST_F(Transfer, TheMessageOfARefusedAccountWaitsWithWhatCameBeforeItStoredAndNothingHeld) {
  AddCategories({"Web"});
  WriteAll("ExPas.BAS", AccountLine(1, "Web", "a") + AccountLine(2, "Mail", "b") + AccountLine(3, "Web", "c"));
  const int t = ui_->Start(ImportPasswords, 25000);
  // Advances in small steps until the refusal of the second account appears, and gives up after
  // 100 steps so that a missing message fails the test instead of hanging it.
  for (int i = 0; i < 100 && !ui_->PendingMessage(t); ++i) ui_->Advance(10);
  auto message = ui_->PendingMessage(t);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->caption, "Field contents error");
  EXPECT_EQ(Records<PasswordRecord>(OVPAS).size(), 1u) << "the account before it is stored";
  // Another writer does not wait for the import while its message is up.
  BuildFileOwnerKey();
  PasswordRecord r{};
  r.Category = "Web";
  r.Description = "typed meanwhile";
  rt::Table other(OVPAS.CurrentDecl());
  other.SetBuffer(&r);
  ASSERT_EQ(other.Open(), 0);
  // With no waiting time, Add fails at once if the import still holds the file; with a wait, the
  // test could not tell a held file from a free one so directly.
  rt::SetWriteWaitMilliseconds(0);
  EXPECT_EQ(other.Add(), 0);
  rt::SetWriteWaitMilliseconds(5000);
  other.Close();
  const auto shown = RunToEnd(t);
  EXPECT_EQ(Captions(shown), (std::vector<std::string>{"Field contents error", "Accounts Skipped"}));
  std::vector<std::string> stored;
  for (const auto& a : Records<PasswordRecord>(OVPAS, PAS_K_PAS_ID)) stored.push_back(a.Description.Clip());
  // Read in number order: the account added meanwhile comes between "a" and "c", so the import
  // takes a number when it stores a record, not ahead of time.
  EXPECT_EQ(stored, (std::vector<std::string>{"a", "typed meanwhile", "c"}));
}

TEST_F(Transfer, CancellingAnImportKeepsTheSlicesStoredAndTheBarFollowsTheRecords) {
  AddCategories({"Web"});
  std::string file;
  for (int i = 1; i <= 5; ++i) file += AccountLine(i, "Web", "account " + std::to_string(i));
  WriteAll("ExPas.BAS", file);
  // Two records to a slice: after one slice 2 of 5 records are done, which is the 40% expected
  // below.
  rt::RecordProcessor::SetSliceRecords(2);
  const int t = ui_->Start(ImportPasswords, 25000);
  auto w = ui_->ActiveWindow(t);
  ASSERT_EQ(w.Title(), "Processing Records");
  EXPECT_EQ(w.Text(transfer::ProcessText), "Importing passwords");
  EXPECT_EQ(w.Text(transfer::PercentText), "0% Completed");
  ui_->Advance(10);
  EXPECT_EQ(w.Text(transfer::PercentText), "40% Completed");
  EXPECT_EQ(w.Get(transfer::ProgressBar, rt::Prop::Value).ToInteger(), 40);
  EXPECT_EQ(Records<PasswordRecord>(OVPAS).size(), 2u);
  ASSERT_TRUE(w.Press(transfer::CancelButton));
  EXPECT_EQ(RunToEnd(t), std::vector<std::string>{});
  // Cancel stops further slices but does not take back the one already stored. The frame is told,
  // since two accounts did come in.
  EXPECT_EQ(Records<PasswordRecord>(OVPAS).size(), 2u);
  EXPECT_EQ(utiltest::Frame().Count(AccountsChangedEvent), 1);
}

TEST_F(Transfer, ThemesThatExistAlreadyArePassedOverAndBadGridsRefused) {
  AddThemes({{"Autumn"}, {"Beach"}, {""}});
  ASSERT_EQ(RunProcedure(ExportThemes),
            std::vector<std::string>{"Complete: 3 image themes have been exported to ExGSD.BAS."});
  // Back into the installation they came from: only the one without a description comes in.
  EXPECT_EQ(RunProcedure(ImportThemes), std::vector<std::string>{});
  // 3 + 1: "Autumn" and "Beach" are recognised by their description and passed over silently,
  // while the blank one is not treated as a duplicate.
  EXPECT_EQ(Records<ThemeRecord>(OVGSD).size(), 4u);

  // A theme whose grid lies outside 1 to 9 is refused by the field check.
  std::filesystem::remove("ExGSD.BAS");
  {
    // Written straight into the export file, so the 12 columns get past the checks that a form
    // would apply and meet only those of the import.
    ThemeRecord t{};
    t.Description = "Wide";
    t.Columns = 12;
    t.Rows = 3;
    rt::Table file(ExGSD.CurrentDecl());
    file.SetBuffer(&t);
    ASSERT_EQ(file.Open(), 0);
    ASSERT_EQ(file.Add(), 0);
  }
  // The refusal is the only message; a themes import adds no summary of what it skipped.
  EXPECT_EQ(Captions(RunProcedure(ImportThemes)), std::vector<std::string>{"Range Error"});
  EXPECT_EQ(Records<ThemeRecord>(OVGSD).size(), 4u);
}

TEST_F(Transfer, AnExportToAFolderThatCannotBeWrittenFailsAndSaysSo) {
  AddCategories({"Web"});
  AddAccounts({Account{}});
  const std::string name = (dir_ / "missing" / "ExPas.BAS").string();
  ExPAS.SetName(name);
  auto shown = RunProcedure(ExportPasswords);
  // The name is put back before the first ASSERT, which could leave the test early and hand the
  // wrong name on.
  ExPAS.SetName("ExPas.BAS");
  ASSERT_EQ(shown.size(), 1u);
  // Only the start is compared, as the error text after "Error: " is not fixed here.
  EXPECT_EQ(shown[0].rfind("Export Failed: The passwords could not be exported to " + name + ".\nError: ", 0), 0u)
      << shown[0];
  EXPECT_NE(shown[0].find("\n" + name + " was left as it was."), std::string::npos) << shown[0];
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

TEST_F(Transfer, CancellingAnExportHalfwayKeepsWhatWasWrittenAndSaysHowMuch) {
  AddThemes({{"Autumn"}, {"Beach"}, {"Castle"}});
  WriteAll("ExGSD.BAS", "7,\"Kept\",3,3,\"\",\"Grid\",\"Actual Size\",0,0,0,\"\"\r\n");
  // One theme to a slice: the first of three makes 33.3, shown as 33%.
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
  // The line that was there and the one theme exported before Cancel; the theme is appended after
  // the existing line.
  ASSERT_EQ(file.size(), 2u);
  EXPECT_TRUE(file[0].Description == "Kept");
  EXPECT_TRUE(file[1].Description == "Autumn");
}

TEST_F(Transfer, OneRunAtATimeWorksOnAnExportFile) {
  AddCategories({"Web"});
  AddAccounts({Account{}, Account{.description = "Mail"}});
  // With one record to a slice, the export of two accounts is still under way when the import is
  // started.
  rt::RecordProcessor::SetSliceRecords(1);
  const int exporting = ui_->Start(ExportPasswords, 25000);
  ASSERT_EQ(ui_->ActiveWindow(exporting).Title(), "Processing Records");
  EXPECT_EQ(RunProcedure(ImportPasswords),
            std::vector<std::string>{"Busy: ExPas.BAS is being exported or imported already.\nTry again when that has "
                                     "finished."});
  // The turned-away import must not disturb the export, which still finishes with both accounts.
  EXPECT_EQ(RunToEnd(exporting), std::vector<std::string>{PasswordsExported});
  EXPECT_EQ(Records<PasswordRecord>(ExPAS).size(), 2u);
}

TEST_F(Transfer, AnImportWithoutItsFileStoresNothingAndSaysNothing) {
  // A file that is simply absent counts as nothing to import. The cases further down differ: there
  // the folder is missing too, and that is reported.
  EXPECT_EQ(RunProcedure(ImportPasswords), std::vector<std::string>{});
  EXPECT_EQ(RunProcedure(ImportThemes), std::vector<std::string>{});
  EXPECT_TRUE(Records<PasswordRecord>(OVPAS).empty());
  EXPECT_TRUE(Records<ThemeRecord>(OVGSD).empty());
  EXPECT_EQ(utiltest::Frame().Count(AccountsChangedEvent), 0);

  // A file that cannot be made is reported, not a reason to end the program (no fatal message:
  // the fixture's end checks) and not a run that goes on.
  struct Case {
    rt::TableFile& file;
    const char* name;
    void (*procedure)();
    const char* said;
  } cases[] = {{ExPAS, "ExPas.BAS", ImportPasswords, "Import Failed: The accounts could not be imported from "},
               {ExGSD, "ExGSD.BAS", ImportThemes, "Import Failed: The image themes could not be imported from "}};
  for (const Case& c : cases) {
    c.file.SetName((dir_ / "missing" / c.name).string());
    auto shown = RunProcedure(c.procedure);
    c.file.SetName(c.name);
    ASSERT_EQ(shown.size(), 1u) << c.name;
    EXPECT_EQ(shown[0].rfind(c.said, 0), 0u) << shown[0];
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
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
  // The other table may write and lets others only read, so the import can open the accounts but
  // not add to them.
  ASSERT_EQ(other.Open(rt::ReadWriteDenyWrite), 0);
  OVPASAccess->SetLockRecover(0);
  auto shown = RunProcedure(ImportPasswords);
  OVPASAccess->SetLockRecover(10);
  // The denial is shown once, not for each record; the closing message then gives the number that
  // could not be stored.
  ASSERT_EQ(Captions(shown), (std::vector<std::string>{"Access Denied", "Import Failed"}));
  EXPECT_EQ(shown[1],
            "Import Failed: The accounts could not all be imported from ExPas.BAS.\n2 of 2 records could not be "
            "stored.\nError: Access Denied");
  other.Close();
  // Still the two original accounts; a successful import would have made them four.
  EXPECT_EQ(Records<PasswordRecord>(OVPAS).size(), 2u);
}

}  // namespace
