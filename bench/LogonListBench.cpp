// The log-on to the account list with real windows under Wine: from the log-on's OK to the list
// drawn, with 1,000 and 10,000 accounts, then a sort tab and a saved query; and where the time
// goes. Run by `scripts/bench.sh logon` (not a test: it judges nothing, it prints figures).
//
// After OK the program opens the account list (the frame posts its menu item), whose thread reads
// every account in the order of its first tab into the list's rows, and the list view draws the
// rows it shows. Each figure is the median of a few rounds, each round a new list window:
// - key derivation: the master password made into the data file's key (600,000 rounds of
//   PBKDF2-HMAC-SHA256), which a log-on pays when the file's key must be unwrapped with it (a
//   file from another installation); an ordinary log-on compares the entry with the master
//   record, which costs nothing;
// - OK to the list drawn: the list's thread started until its rows are in and the list view has
//   drawn them;
// - opening the list window: the same with no accounts;
// - reading: the same accounts read in the same order through the store alone (a view over the
//   table, every field of every account), timed apart in this process;
// - making the rows and drawing them: the rest (the list's thread takes its events and paints in
//   turn, so the two come as one figure);
// - a sort tab: the second tab chosen until the list is drawn again in its order;
// - a query: a saved query chosen in the Queries list until the list shows its accounts.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "accounts/BrowseOVPAS.h"
#include "data/ProgramObjects.h"
#include "data/QueryWizardTexts.h"
#include "data/Settings.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "desktop/ListInstance.h"
#include "logon/NewThemeCellMap.h"
#include "platform/Runtime.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/core/Date.h"
#include "platform/os/Crypto.h"
#include "platform/store/View.h"
#include "platform/ui/Run.h"
#include "querywiz/Tamsel.h"
#include "querywiz/WindowControls.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/win32/NativeDriver.h"
#include "tests/support/win32/TestFiles.h"

namespace {

using rt::test::NativeDriver;
using rt::test::NativeProbe;
using Clock = std::chrono::steady_clock;
namespace wizard = tamsel::wizard;
namespace browse = tamsel::browse;
namespace form = tamsel::form;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Accounts `from` to `to` as a user keeps them: a handful of categories, short texts, some notes.
void AddAccounts(int from, int to) {
  static const char* const categories[] = {"Personal", "Banking", "Work", "Shopping", "Travel", "Games", "Mail"};
  static const char* const sites[] = {"mail", "bank", "shop", "travel", "forum", "cloud", "news", "video"};
  ASSERT_EQ(OVCATRelations->Open(), 0);
  for (const char* c : categories) {
    if (from > 1) break;
    OVCATAccess->PrimeRecord();
    CAT->Category = c;
    ASSERT_EQ(OVCATAccess->Insert(), 0);
  }
  for (int i = from; i <= to; i += 1000) {
    ASSERT_EQ(rt::BeginTransaction({&OVPAS.Handle()}, 10), 0);
    for (int j = i; j < i + 1000 && j <= to; ++j) {
      OVPASAccess->PrimeRecord();
      PAS->Category = categories[j % 7];
      PAS->Description = std::string(sites[j % 8]) + " account " + std::to_string(j);
      PAS->Name = "user" + std::to_string(j * 7 % 1000) + "@example.org";
      PAS->Password = "p@ss-" + std::to_string(static_cast<long long>(j) * 7919 % 1000003) + "-Xy";
      PAS->URL = "https://www." + std::string(sites[(j / 8) % 8]) + std::to_string(j % 500) + ".example.com/login";
      PAS->LastChange = 80000 + j % 365;
      PAS->Expires = j % 4 == 0 ? 80400 + j % 100 : 0;
      PAS->Watch = static_cast<std::uint8_t>(j % 10 == 0);
      if (j % 3 != 0) PAS->Notes = "Security question: first pet zebra" + std::to_string(j % 1000) + ".";
      ASSERT_EQ(OVPASAccess->Insert(), 0);
    }
    ASSERT_EQ(rt::CommitTransaction(), 0);
  }
  OVCATRelations->Close();
}

// Every account read through the store in the list's first order (category), every field as text.
double ReadingMs(int n) {
  EXPECT_EQ(OVCATRelations->Open(), 0);
  rt::Table& accounts = OVPAS.Handle();
  const rt::RecordLayout& layout = accounts.Layout();
  auto t0 = Clock::now();
  rt::View view(accounts);
  view.SetOrder(PAS_K_Category);
  int read = 0;
  std::size_t bytes = 0;
  for (int rc = view.First(); rc == 0; rc = view.Next(), ++read)
    for (int f = 1; f <= layout.Count(); ++f) bytes += layout.Get(accounts.Buffer(), f).ToText().size();
  const double ms = Ms(t0, Clock::now());
  EXPECT_EQ(read, n);
  OVCATRelations->Close();
  return bytes > 0 ? ms : 0;
}

class LogonList : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("orvlogonbench");
    for (const char* icon : {"GLASSES.ICO", "GREEN.ICO", "RED.ICO", "YELLOW.ICO", "winpyr.ico"})
      if (!rt::test::CopyFromSources("app/icons", icon)) rt::test::WriteIcon(icon, 0x808080);
    SetQueryWizardTexts();
    GM_RECORD.Set(MasterRecord{});
    LoggedOn = true;
    RequestedAction = 0;
    frameThread_ = ui_.Start([] { rt::test::StandInFrame(620, 400); });
    ASSERT_EQ(frameThread_, 1);
  }

  void TearDown() override {
    CloseList();
    auto frame = ui_.ActiveWindow(frameThread_);
    if (frame.Exists()) frame.Close();
    EXPECT_TRUE(ui_.WaitThreadEnded(frameThread_));
    folder_.reset();
  }

  HWND ListView() { return list_.ControlWindow(AccountList); }
  // The category and description of the first rows: another order shows others.
  std::string FirstRows() {
    std::string rows;
    for (int r = 1; r <= 5; ++r) rows += list_.Cell(AccountList, r, 2) + "|" + list_.Cell(AccountList, r, 3) + "\n";
    return rows;
  }
  int ShownRows() { return static_cast<int>(SendMessageW(ListView(), LVM_GETITEMCOUNT, 0, 0)); }

  // The list view has drawn what it shows: its thread has handled the paint (a message sent to
  // the thread returns once the paint before it is done).
  void Drawn() {
    ui_.Settle();
    UpdateWindow(list_.Handle());
    UpdateWindow(ListView());
  }

  // Opens the list as a log-on does; the time until its rows are in and drawn.
  double OpenList(int rows) {
    auto t0 = Clock::now();
    listThread_ = ui_.Start(BrowseOVPAS, 50000);
    EXPECT_TRUE(NativeDriver::WaitFor(
        [&] {
          list_ = ui_.ActiveWindow(listThread_);
          return list_.Exists() && ListView() != nullptr && ShownRows() == rows;
        },
        120000));
    Drawn();
    return Ms(t0, Clock::now());
  }

  void CloseList() {
    if (listThread_ == 0) return;
    for (int i = 0; i < 5; ++i) {
      NativeProbe top = ui_.ActiveWindow(listThread_);
      if (!top.Exists() || top.Raw() == list_.Raw()) break;
      top.Close();
    }
    if (list_.Exists()) list_.Close();
    EXPECT_TRUE(ui_.WaitThreadEnded(listThread_, 60000));
    listThread_ = 0;
  }

  NativeProbe Top() { return ui_.ActiveWindow(listThread_); }
  NativeProbe WaitTop(const std::string& title) {
    NativeDriver::WaitFor([&] { return Top().Title() == title && IsWindowVisible(Top().Handle()); }, 60000);
    ui_.Settle();
    return Top();
  }

  // Saves the query "Category is Banking" through the query wizard, as a user does once.
  void SaveQuery() {
    ASSERT_TRUE(list_.Press(QueryButton));
    ASSERT_TRUE(WaitTop("Queries").Press(browse::NewButton));
    NativeProbe w = WaitTop("(New Query)");
    ASSERT_TRUE(w.Choose(wizard::FieldList, Rank("Category of account")));
    ASSERT_TRUE(w.Press(wizard::NextButton));
    ASSERT_TRUE(w.Choose(wizard::OperationList, 1));
    ASSERT_TRUE(w.Press(wizard::NextButton));
    ASSERT_TRUE(w.Type(wizard::ValueEntry, "Banking"));
    ASSERT_TRUE(w.Press(wizard::NextButton));
    ASSERT_TRUE(w.Press(wizard::FinishButton));
    ASSERT_TRUE(ui_.PendingMessage(listThread_));
    ASSERT_TRUE(ui_.Answer(rt::ButtonYes, listThread_));
    NativeProbe description = WaitTop("Add New Query");
    ASSERT_TRUE(description.Type(form::DescriptionEntry, "Banking"));
    ASSERT_TRUE(description.Press(form::OkButton));
    NativeDriver::WaitFor([this] { return Top().Raw() == list_.Raw(); }, 60000);
    ui_.Settle();
    ASSERT_TRUE(list_.Press(ResetButton));
    ui_.Settle();
  }

  static int Rank(const char* description) {
    KQQW_FieldsQueue fields;
    std::int32_t err = 0;
    KQ_ADDFIELDSQUEUEDATA(&fields, &err, AccountQueryFieldBlock().c_str());
    fields.Sort("+QWFLDDESC");
    for (int i = 1; i <= fields.Records(); ++i) {
      fields.Get(i);
      if (fields->QWFLDDESC.Clip() == std::string(description).substr(0, 40)) return i;
    }
    return 0;
  }

  std::optional<rt::test::ProgramFolder> folder_;
  NativeDriver ui_{rt::DayNumber(2026, 3, 14)};
  int frameThread_ = 0, listThread_ = 0;
  NativeProbe list_;
};

TEST_F(LogonList, FromOkToTheListDrawn) {
  int rounds = 3;
  if (const char* r = std::getenv("ORVALIS_BENCH_ROUNDS")) rounds = std::max(1, std::atoi(r));
  // The master password into the data file's key, as a log-on that must unwrap it does.
  std::vector<double> derivation;
  for (int i = 0; i < rounds; ++i) {
    unsigned char salt[16] = {1, 2, 3}, key[32];
    auto t0 = Clock::now();
    ASSERT_TRUE(rt::os::DerivePbkdf2Sha256("correct horse battery", salt, sizeof salt, 600000, key, sizeof key));
    derivation.push_back(Ms(t0, Clock::now()));
  }
  // An empty list window: what opening it costs without rows.
  std::vector<double> emptyOpen;
  for (int i = 0; i < rounds; ++i) {
    emptyOpen.push_back(OpenList(0));
    CloseList();
  }
  int added = 0;
  for (int n : {1000, 10000}) {
    AddAccounts(added + 1, n);
    added = n;
    std::vector<double> reading, toDrawn, tab, query;
    for (int i = 0; i < rounds; ++i) reading.push_back(ReadingMs(n));
    bool saved = false;
    for (int i = 0; i < rounds; ++i) {
      toDrawn.push_back(OpenList(n));
      // The second tab (Description): the list loads its rows again in that order.
      const std::string before = FirstRows();
      auto t0 = Clock::now();
      ASSERT_TRUE(list_.Choose(SortSheet, 2));
      NativeDriver::WaitFor([&] { return FirstRows() != before; }, 60000);
      Drawn();
      tab.push_back(Ms(t0, Clock::now()));
      if (!saved) {
        SaveQuery();
        saved = true;
      }
      // The saved query chosen: the list shows the accounts of one category.
      ASSERT_TRUE(list_.Press(QueryButton));
      NativeProbe queries = WaitTop("Queries");
      t0 = Clock::now();
      ASSERT_TRUE(queries.Press(browse::SelectButton));
      NativeDriver::WaitFor([&] { return Top().Raw() == list_.Raw() && ShownRows() < n; }, 60000);
      Drawn();
      query.push_back(Ms(t0, Clock::now()));
      ASSERT_TRUE(list_.Press(ResetButton));
      ui_.Settle();
      CloseList();
    }
    // The list's thread takes its events and paints in turn, and the driver's wait for its rows
    // returns once it is idle: the rows' making and their first drawing come as one figure.
    const double rest = Median(toDrawn) - Median(reading) - Median(emptyOpen);
    const double figures[] = {Median(derivation), Median(toDrawn), Median(emptyOpen), Median(reading), rest,
                              Median(tab),        Median(query),   Median(toDrawn) + Median(derivation)};
    const char* const rows[] = {"key derivation (600,000 rounds)",
                                "OK to the list drawn",
                                "  opening the list window (no rows)",
                                "  reading the accounts (the store alone)",
                                "  making the rows and drawing them",
                                "a sort tab: chosen to the list drawn",
                                "a saved query: chosen to the list drawn",
                                "OK to the list drawn, with key derivation"};
    std::printf("\n%d accounts (medians of %d rounds, ms; target OK to drawn, derivation aside: %s)\n", n, rounds,
                n <= 1000 ? "500" : "1500");
    for (std::size_t r = 0; r < std::size(rows); ++r) std::printf("%-44s %10.1f\n", rows[r], figures[r]);
    std::fflush(stdout);
  }
}

}  // namespace
