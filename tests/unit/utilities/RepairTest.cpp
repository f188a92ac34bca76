// The repair window: its list and tags, the five actions on the program's tables (damaged keys
// rebuilt, held records released, tables packed, the outside repair program started), the
// closing of the other windows before a run, and Cancel.
#include <algorithm>
#include <atomic>

#include "data/Repair.h"
#include "platform/os/ProgramFolder.h"
#include "tests/unit/utilities/UtilityFixture.h"
#include "utilities/Repair.h"

namespace {

using namespace repair;
using utiltest::Account;
using utiltest::UtilityTest;

// The rows as the list sorts them.
enum Row { CategoryRow = 1, MasterRow, WordListRow, ExportedAccountsRow, AccountsRow, ExportedThemesRow, ThemesRow };

class RepairWindow : public UtilityTest {
 protected:
  void TearDown() override {
    ObserveRepairActions(nullptr);
    rt::os::UseProgramFolder("");
    UtilityTest::TearDown();
  }

  rt::test::WindowProbe StartRepair() {
    ObserveRepairActions([this](RepairAction a, const std::string& label) {
      std::lock_guard lock(mutex_);
      worked_.push_back(std::string(RepairActionName(a)) + " " + label);
    });
    thread_ = ui_->Start(Repair, 25000);
    return ui_->ActiveWindow(thread_);
  }
  std::vector<std::string> Worked() {
    std::lock_guard lock(mutex_);
    return worked_;
  }
  // Presses an action button and lets the run go to its end, answering messages with their
  // default; the messages shown.
  std::vector<std::string> Run(rt::test::WindowProbe& w, rt::Control button) {
    EXPECT_TRUE(w.Press(button));
    std::vector<std::string> shown;
    for (int i = 0; i < 100; ++i) {
      auto shownNow = AnswerMessages(thread_);
      shown.insert(shown.end(), shownNow.begin(), shownNow.end());
      if (ui_->ActiveWindow(thread_).Title() == "Repair") break;
      ui_->Advance(100);
    }
    EXPECT_EQ(ui_->ActiveWindow(thread_).Title(), "Repair");
    return shown;
  }
  static std::vector<int> Icons(const rt::test::WindowProbe& w) {
    std::vector<int> out;
    const rt::ListSource* rows = w.Raw()->Source(FileList);
    for (int r = 1; rows && r <= rows->Rows(); ++r) out.push_back(rows->CellIcon(r, 1));
    return out;
  }

  std::mutex mutex_;
  std::vector<std::string> worked_;
  int thread_ = 0;
};

TEST_F(RepairWindow, ListsTheTablesByDescriptionWithTheirButtons) {
  auto rows = RepairTables();
  std::vector<std::string> labels, descriptions, encrypted;
  for (const auto& r : rows) {
    labels.push_back(r.label);
    descriptions.push_back(r.description);
    encrypted.push_back(r.encrypted);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"OVCAT", "OVMAS", "OVWRD", "ExPAS", "OVPAS", "ExGSD", "OVGSD"}));
  EXPECT_EQ(encrypted, (std::vector<std::string>{"1", "1", "1", "", "1", "", "1"}));

  auto w = StartRepair();
  ASSERT_TRUE(w);
  EXPECT_EQ(w.Title(), "Repair");
  std::vector<std::string> shown;
  for (int r = 1; r <= 7; ++r) shown.push_back(w.Cell(FileList, r, 2));
  EXPECT_EQ(shown, (std::vector<std::string>{"Category", "Master information", "Password Generation Database", "Passwords",
                                             "Passwords", "Themes", "Themes"}));
  EXPECT_EQ(w.Raw()->Columns(FileList)[1].heading, "File");
  // The two "Passwords" and the two "Themes": the export file and the data file.
  EXPECT_EQ(w.Raw()->Columns(FileList)[2].heading, "Stored In");
  std::vector<std::string> files;
  for (int r = 1; r <= 7; ++r) files.push_back(w.Cell(FileList, r, 3));
  EXPECT_EQ(files, (std::vector<std::string>{"Orvalis.TPS", "Orvalis.TPS", "OVWRD.TPS", "ExPas.BAS", "Orvalis.TPS",
                                             "ExGSD.BAS", "Orvalis.TPS"}));
  EXPECT_EQ(w.Choice(FileList), 1);
  const std::pair<rt::Control, const char*> buttons[] = {
      {FixButton, "&Repair"}, {BuildButton, "&Build"},   {PackButton, "&Pack"},         {ReleaseButton, "Relea&se"},
      {TagButton, "&Tag"},    {UntagButton, "&Untag"},   {TagAllButton, "Ta&g All"},    {UntagAllButton, "U&ntag All"},
      {InfoButton, "&Info"},  {CloseButton, "Cl&ose"},   {HelpButton, "Help"}};
  for (const auto& [c, text] : buttons) EXPECT_EQ(w.Text(c), text);
  EXPECT_EQ(w.Get(BuildButton, rt::Prop::Tip).ToText(), "Build the key files for the tagged data files");
  EXPECT_EQ(w.Get(ReleaseButton, rt::Prop::Tip).ToText(), "Release any held records in the tagged files");

  ASSERT_TRUE(w.Press(CloseButton));
  EXPECT_TRUE(ui_->WaitThreadEnded(thread_));
  EXPECT_EQ(ActionResponse, rt::RequestCancelled);
}

TEST_F(RepairWindow, TagsShowAsIconsAndTaggedTablesAreWorkedOnInListOrder) {
  auto w = StartRepair();
  ASSERT_TRUE(w.Choose(FileList, AccountsRow));
  ASSERT_TRUE(w.Press(TagButton));
  ASSERT_TRUE(w.Choose(FileList, CategoryRow));
  ASSERT_TRUE(w.Press(TagButton));
  EXPECT_EQ(Icons(w), (std::vector<int>{1, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(ui_->ActiveWindow(thread_).FocusControl(), FileList);
  ASSERT_TRUE(w.Press(UntagButton));
  EXPECT_EQ(Icons(w), (std::vector<int>{0, 0, 0, 0, 1, 0, 0}));
  ASSERT_TRUE(w.Press(TagAllButton));
  EXPECT_EQ(Icons(w), std::vector<int>(7, 1));

  // Info opens and closes each table in turn.
  EXPECT_EQ(Run(w, InfoButton), std::vector<std::string>{});
  EXPECT_EQ(Worked(), (std::vector<std::string>{"Info OVCAT", "Info OVMAS", "Info OVWRD", "Info ExPAS", "Info OVPAS",
                                                "Info ExGSD", "Info OVGSD"}));
  ASSERT_TRUE(w.Press(UntagAllButton));
  EXPECT_EQ(Icons(w), std::vector<int>(7, 0));
}

// An action on a small table is over before its progress window can be seen: each row says what
// the last run did to it, and a new run starts from blank rows. (No master record, theme, word
// list or export file exists: those rows have no file to work on.)
TEST_F(RepairWindow, EachRowSaysWhatTheLastActionDidToIt) {
  AddCategories({"Web"});
  AddAccounts({Account{}});
  struct Case {
    rt::Control button;
    int highlighted;  // 0: every row tagged
    std::vector<std::string> results;
  };
  const Case cases[] = {
      {PackButton, 0, {"Packed", "No file", "No file", "No file", "Packed", "No file", "No file"}},
      {BuildButton, 0, {"Keys built", "No file", "No file", "No file", "Keys built", "No file", "No file"}},
      {ReleaseButton, 0, {"Released", "No file", "No file", "No file", "Released", "No file", "No file"}},
      {InfoButton, 0, {"Opened", "No file", "No file", "No file", "Opened", "No file", "No file"}},
      {FixButton, AccountsRow, {"", "", "", "", "Not done", "", ""}},
      {FixButton, ExportedAccountsRow, {"", "", "", "Failed", "", "", ""}},
  };
  auto w = StartRepair();
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(&c - cases));
    ASSERT_TRUE(w.Press(c.highlighted ? UntagAllButton : TagAllButton));
    if (c.highlighted) {
      ASSERT_TRUE(w.Choose(FileList, c.highlighted));
    }
    Run(w, c.button);
    std::vector<std::string> results;
    for (int r = 1; r <= 7; ++r) results.push_back(w.Cell(FileList, r, 4));
    EXPECT_EQ(results, c.results);
  }
  EXPECT_EQ(w.Raw()->Columns(FileList)[3].heading, "Result");
}

TEST_F(RepairWindow, WithNothingTaggedOnlyTheHighlightedTableIsPacked) {
  AddCategories({"Web"});
  AddAccounts({Account{}, Account{.description = "Mail"}});
  auto w = StartRepair();
  ASSERT_TRUE(w.Choose(FileList, AccountsRow));
  EXPECT_EQ(Run(w, PackButton), std::vector<std::string>{});
  EXPECT_EQ(Worked(), std::vector<std::string>{"Pack OVPAS"});
  auto accounts = Records<PasswordRecord>(OVPAS, PAS_K_Description);
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_TRUE(accounts[0].Description == "Bank");
  EXPECT_TRUE(accounts[1].Description == "Mail");
}

TEST_F(RepairWindow, MissingFilesArePassedOverWithoutAMessage) {
  // Neither export file nor the word list exists.
  auto w = StartRepair();
  for (int row : {WordListRow, ExportedAccountsRow, ExportedThemesRow}) {
    ASSERT_TRUE(w.Choose(FileList, row));
    ASSERT_TRUE(w.Press(TagButton));
  }
  for (rt::Control action : {BuildButton, PackButton, ReleaseButton}) EXPECT_EQ(Run(w, action), std::vector<std::string>{});
  EXPECT_EQ(Worked().size(), 9u);
  EXPECT_FALSE(std::filesystem::exists("ExPas.BAS"));
  EXPECT_FALSE(std::filesystem::exists("ExGSD.BAS"));
  EXPECT_FALSE(std::filesystem::exists("OVWRD.TPS"));
}

// A table that something else holds open (another program, a copy of this one) cannot be worked
// on: Build, Pack and Release say so, and the file is left as it was.
TEST_F(RepairWindow, ATableHeldOpenElsewhereIsLeftWithAMessage) {
  const std::string exported = "1,\"Web\",\"Bank\"\r\n";
  WriteAll("ExPas.BAS", exported);
  PasswordRecord r{};
  rt::Table other(ExPAS.CurrentDecl());
  other.SetBuffer(&r);
  ASSERT_EQ(other.Open(rt::ReadOnlyDenyNone), 0);
  auto w = StartRepair();
  ASSERT_TRUE(w.Choose(FileList, ExportedAccountsRow));
  for (rt::Control action : {BuildButton, PackButton, ReleaseButton}) {
    const std::vector<std::string> shown = Run(w, action);
    ASSERT_EQ(shown.size(), 1u) << action;
    EXPECT_EQ(shown[0].rfind("File Access Error: This option requires exclusive file access.", 0), 0u) << shown[0];
  }
  EXPECT_EQ(Worked(), (std::vector<std::string>{"Build ExPAS", "Pack ExPAS", "Release ExPAS"}));
  other.Close();
  EXPECT_EQ(ReadAll("ExPas.BAS"), exported);
}

TEST_F(RepairWindow, FixRefusesEncryptedTablesAndStartsTheRepairProgramByItsFullPath) {
  auto w = StartRepair();
  ASSERT_TRUE(w.Choose(FileList, AccountsRow));
  EXPECT_EQ(Run(w, FixButton), std::vector<std::string>{": Can't fix encrypted file : OVPAS"});

  // The export files are comma-separated text, no file of the indexed store.
  ASSERT_TRUE(w.Choose(FileList, ExportedAccountsRow));
  EXPECT_EQ(Run(w, FixButton), std::vector<std::string>{"Error: Unable to create TPE Example file."});
  WriteAll("ExPas.BAS", "1,\"Web\",\"Bank\"\r\n");
  EXPECT_EQ(Run(w, FixButton), std::vector<std::string>{"Error: Not a TOPSPEED file."});

  // A store file under the export file's name: its example file is written and the repair
  // program beside this program is started on it, not one found elsewhere.
  std::filesystem::remove("ExPas.BAS");
  {
    rt::TableDecl decl = ExPAS.CurrentDecl();
    decl.driver = std::string(rt::IndexedDriver);
    PasswordRecord r{};
    rt::Table store(decl);
    store.SetBuffer(&r);
    ASSERT_EQ(store.Open(), 0);
  }
  const std::filesystem::path tools = dir_ / "tools";
  std::filesystem::create_directories(tools);
  rt::os::UseProgramFolder((tools / "").string());
  WriteAll("tpsfix.exe", "not the one");
  EXPECT_EQ(Run(w, FixButton), std::vector<std::string>{"Error: The repair program tpsfix.exe was not found beside this program."});
  EXPECT_TRUE(ui_->Backend().ProgramsRun().empty());
  const std::string program = rt::os::ProgramFolder() + "tpsfix.exe";
  WriteAll(program, "");
  EXPECT_EQ(Run(w, FixButton), std::vector<std::string>{});
  EXPECT_EQ(ui_->Backend().ProgramsRun(), std::vector<std::string>{"\"" + program + "\" ExPas.BAS  /E:ExPas.tpe /K "});
  EXPECT_TRUE(std::filesystem::exists("ExPas.tpe"));
}

// Damages, one after another, the pages of the data file until one of them breaks only a key of
// the accounts (the accounts still read in file order); false when none does.
bool DamageAnAccountKey(const std::vector<std::string>& expected) {
  const std::string good = UtilityTest::ReadAll("Orvalis.TPS");
  for (std::size_t page = 1; page < good.size() / 4096; ++page) {
    std::string bad = good;
    bad[page * 4096 + 200] = static_cast<char>(bad[page * 4096 + 200] ^ 0x08);
    UtilityTest::WriteAll("Orvalis.TPS", bad);
    auto inFileOrder = UtilityTest::Records<PasswordRecord>(OVPAS);
    if (inFileOrder.size() != expected.size()) continue;
    BuildFileOwnerKey();
    rt::TableDecl decl = OVPAS.CurrentDecl();
    PasswordRecord r{};
    rt::Table t(decl);
    t.SetBuffer(&r);
    if (t.Open(rt::ReadOnlyDenyNone) != 0) continue;
    bool broken = false;
    for (int key = 1; key <= 8 && !broken; ++key) {
      t.SetKeyOrder(key);
      int rc;
      while ((rc = t.Next()) == 0) {
      }
      broken = rc == rt::InvalidFile;
    }
    if (broken) return true;
  }
  UtilityTest::WriteAll("Orvalis.TPS", good);
  return false;
}

TEST_F(RepairWindow, BuildRebuildsDamagedKeys) {
  AddCategories({"Web"});
  std::vector<Account> accounts;
  std::vector<std::string> descriptions;
  for (int i = 0; i < 60; ++i) {
    accounts.push_back(Account{.description = "Account " + std::to_string(100 + (i * 37) % 60), .name = "n" + std::to_string(i)});
    descriptions.push_back(accounts.back().description);
  }
  AddAccounts(accounts);
  // A later commit, so that damage to the accounts' pages is not taken for a commit cut short.
  AddCategories({"Mail"});
  ASSERT_TRUE(DamageAnAccountKey(descriptions));

  auto w = StartRepair();
  ASSERT_TRUE(w.Choose(FileList, AccountsRow));
  EXPECT_EQ(Run(w, BuildButton), std::vector<std::string>{});
  EXPECT_EQ(Worked(), std::vector<std::string>{"Build OVPAS"});
  // Every key reads every account again, the description key in order.
  std::sort(descriptions.begin(), descriptions.end());
  for (int key = 1; key <= 8; ++key) {
    auto read = Records<PasswordRecord>(OVPAS, key);
    if (key == PAS_K_LastChangeDate || key == PAS_K_Watch) continue;  // they leave blanks out
    EXPECT_EQ(read.size(), 60u) << "key " << key;
  }
  auto byDescription = Records<PasswordRecord>(OVPAS, PAS_K_Description);
  std::vector<std::string> got;
  for (const auto& a : byDescription) got.push_back(a.Description.Clip());
  EXPECT_EQ(got, descriptions);
}

// The frame keeps the data file's tables open for its whole run; a record of the accounts is
// held on its thread (as a window left holding one would).
class RepairBesideTheFrame : public RepairWindow {
 protected:
  void SetUp() override {
    Start([] {
      OVMASRelations->Open();
      OVPASRelations->Open();
      PAS->PAS_ID = 2;
      OVPAS.Handle().Hold(0);
      OVPAS.Handle().Get(PAS_K_PAS_ID);
    }, [] {
      OVMASRelations->Close();
      OVPASRelations->Close();
    });
  }
  void TearDown() override {
    // The frame's tables go with its thread.
    ui_->ActiveWindow(frameThread_).Close();
    ui_->WaitThreadEnded(frameThread_);
    RepairWindow::TearDown();
  }

  // Whether a record of the accounts can be held at once.
  static bool FreeToHold(int id) {
    BuildFileOwnerKey();
    PasswordRecord r{};
    rt::Table t(OVPAS.CurrentDecl());
    t.SetBuffer(&r);
    EXPECT_EQ(t.Open(), 0);
    r.PAS_ID = id;
    t.Hold(0);
    return t.Get(PAS_K_PAS_ID) == 0;
  }
};

TEST_F(RepairBesideTheFrame, ReleaseFreesARecordLeftHeldAndBuildWorksOnTheFramesTables) {
  // The data was written before the frame started.
  ui_->ActiveWindow(frameThread_).Close();
  ASSERT_TRUE(ui_->WaitThreadEnded(frameThread_));
  AddCategories({"Web"});
  AddAccounts({Account{.description = "one"}, Account{.description = "two"}, Account{.description = "three"}});
  frameThread_ = ui_->Start(utiltest::FrameProcedure);
  ASSERT_EQ(frameThread_, 1);
  ASSERT_FALSE(FreeToHold(2));
  EXPECT_TRUE(FreeToHold(3));

  auto w = StartRepair();
  ASSERT_TRUE(w.Choose(FileList, AccountsRow));
  EXPECT_EQ(Run(w, ReleaseButton), std::vector<std::string>{});
  EXPECT_TRUE(FreeToHold(2));
  EXPECT_EQ(Run(w, BuildButton), std::vector<std::string>{});
  EXPECT_EQ(Records<PasswordRecord>(OVPAS, PAS_K_Description).size(), 3u);
  EXPECT_EQ(Worked(), (std::vector<std::string>{"Release OVPAS", "Build OVPAS"}));
  EXPECT_TRUE(rt::ThreadRunning(frameThread_)) << "the frame's window stays open";
}

// A window of another thread that keeps the word list open until it closes; asked to close, it
// first asks a question (as a form with changes does).
void WordListWindow() {
  OVWRDAccess->Open();
  auto w = rt::Window::Open(rt::window("Generator", {0, 0, 100, 60}));
  while (w->Accept()) {
    if (w->Event() == rt::EventCloseWindow || w->Event() == rt::EventCloseDown) {
      rt::Message("Save the list?", "Generator", rt::MessageIcon::Question);
      w->Close();
    }
  }
  w.reset();
  OVWRDAccess->Close();
}

// A window that does not close when asked.
void StubbornWindow() {
  auto w = rt::Window::Open(rt::window("Stubborn", {0, 0, 100, 60}));
  while (w->Accept())
    if (w->Event() == rt::EventAccepted) w->Close();
}

TEST_F(RepairWindow, OtherWindowsCloseFirstAndTheRunWaitsForThem) {
  const int generator = ui_->Start(WordListWindow);
  auto w = StartRepair();
  ASSERT_TRUE(w.Choose(FileList, WordListRow));
  ASSERT_TRUE(w.Press(BuildButton));
  ui_->Advance(500);
  // The generator asks its question; nothing has been done meanwhile.
  auto question = ui_->PendingMessage(generator);
  ASSERT_TRUE(question);
  EXPECT_EQ(question->text, "Save the list?");
  EXPECT_EQ(ui_->ActiveWindow(thread_).Text(TableLabel), "Closing the other windows");
  EXPECT_TRUE(Worked().empty());
  ASSERT_TRUE(ui_->Answer(rt::ButtonOk, generator));
  ASSERT_TRUE(ui_->WaitThreadEnded(generator));
  ui_->Advance(100);
  EXPECT_EQ(ui_->ActiveWindow(thread_).Title(), "Repair");
  EXPECT_EQ(AnswerMessages(thread_), std::vector<std::string>{}) << "the word list was still open";
  EXPECT_EQ(Worked(), std::vector<std::string>{"Build OVWRD"});
}

TEST_F(RepairWindow, CancelStopsTheRun) {
  // While the run waits for a window that does not close, Cancel ends it before any table.
  const int stubborn = ui_->Start(StubbornWindow);
  auto w = StartRepair();
  ASSERT_TRUE(w.Press(TagAllButton));
  ASSERT_TRUE(w.Press(BuildButton));
  ui_->Advance(500);
  auto progress = ui_->ActiveWindow(thread_);
  ASSERT_EQ(progress.Title(), "Progress...");
  EXPECT_EQ(progress.Text(TableLabel), "Closing the other windows");
  EXPECT_EQ(progress.Text(ActionName), "Build");
  EXPECT_EQ(progress.Text(FilesLeft), "7");
  ASSERT_TRUE(progress.Press(CancelButton));
  EXPECT_EQ(ui_->ActiveWindow(thread_).Title(), "Repair");
  EXPECT_TRUE(Worked().empty());
  rt::Post(rt::EventAccepted, 0, stubborn);

  // Cancel during a table's action stops the run after it.
  ObserveRepairActions([this](RepairAction a, const std::string& label) {
    {
      std::lock_guard lock(mutex_);
      worked_.push_back(std::string(RepairActionName(a)) + " " + label);
    }
    rt::Post(rt::EventAccepted, CancelButton);
  });
  ASSERT_TRUE(ui_->WaitThreadEnded(stubborn));
  EXPECT_EQ(Run(w, InfoButton), std::vector<std::string>{});
  EXPECT_EQ(Worked(), std::vector<std::string>{"Info OVCAT"});
}

}  // namespace
