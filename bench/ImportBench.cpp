// The import and the export of the program's accounts (10,000 unless told otherwise), timed as the
// user meets them: the procedures themselves (ImportPasswords, ExportPasswords) on the headless
// window runtime with the real clock, so that their progress windows tick in real time, from the
// start of the procedure's thread to its end. The import reads its whole file first, then stores
// it a slice at a time; the export writes its file aside and puts it in place.
//
// Beside it, where SQLite is at hand (the native build): SQLite importing the same records, read
// through the same comma-separated reader, each category looked up as the import checks it, into
// a table with the program's indexes, in one transaction (WAL, synchronous=FULL).
//
// It runs natively (scripts/bench.sh import) and under Wine (scripts/bench.sh import-wine). Each
// case runs five times in a fresh data file; it prints the medians, the ratio beside SQLite and the
// targets: an import of 10,000 accounts under 3 s natively and under 10 s under Wine, an export of
// 10,000 under 1 s natively.
//
// Usage: bench_import [accounts] [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#ifdef ORVALIS_BENCH_SQLITE
#include <sqlite3.h>
#endif

#include "app/ProgramMain.h"
#include "data/ProgramObjects.h"
#include "data/Settings.h"
#include "data/TableObjects.h"
#include "data/Tables.h"
#include "logon/NewThemeCellMap.h"
#include "session/Globals.h"
#include "platform/classlib/ErrorReporter.h"
#include "platform/Runtime.h"
#include "platform/store/basic/CommaText.h"
#include "platform/store/Table.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "platform/ui/Run.h"
#include "utilities/ExportPasswords.h"
#include "utilities/ImportPasswords.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const Categories[] = {"Personal", "Banking", "Work", "Shopping", "Travel", "Games", "Mail"};

// Account i, as accounts in use look.
PasswordRecord Account(int i) {
  static const char* const sites[] = {"mail", "bank", "shop", "travel", "forum", "cloud", "news", "video"};
  PasswordRecord a{};
  PasswordLayout().Clear(&a);
  a.PAS_ID = i;
  a.Category = Categories[i % 7];
  a.Description = std::string(sites[i % 8]) + " account " + std::to_string(i);
  a.Name = "user" + std::to_string(i * 7 % 1000) + "@example.org";
  a.Password = "p@ss-" + std::to_string(static_cast<long long>(i) * 7919 % 1000003) + "-Xy";
  a.URL = "https://www." + std::string(sites[(i / 8) % 8]) + std::to_string(i % 500) + ".example.com/login";
  a.LastChange = 80000 + i % 365;
  a.Expires = i % 4 == 0 ? 80400 + i % 100 : 0;
  a.Action = "[name][tab][password][tab]";
  a.Watch = static_cast<std::uint8_t>(i % 10 == 0);
  a.Wait = 2;
  if (i % 3 != 0)
    a.Notes = "Security question: first pet zebra" + std::to_string(i % 1000) + ".\r\nRecovery codes, kept \"offline\"." +
              std::string(static_cast<std::size_t>(i % 5) * 30, '.');
  return a;
}

// The export file of accounts 1..n, as the export writes it.
std::string ExportFile(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    const PasswordRecord a = Account(i);
    text += rt::commatext::FormatRecord(PasswordLayout(), &a);
  }
  return text;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_import: %s\n", what.c_str());
  std::exit(1);
}

// A new data file with the accounts' categories.
void FreshDataFile() {
  fs::remove("Orvalis.TPS");
  if (OVCATRelations->Open() != 0) Fail("the categories do not open");
  for (const char* c : Categories) {
    OVCATAccess->PrimeRecord();
    CAT->Category = c;
    if (OVCATAccess->Insert() != 0) Fail("a category cannot be added");
  }
  OVCATRelations->Close();
}

// Runs a procedure on a thread of its own to its end; the seconds it took. A message box it shows
// is answered with OK and named, unless it is the one expected.
double Run(void (*procedure)(), const std::string& expectedCaption = {}) {
  rt::Headless().Reset();
  const auto start = Clock::now();
  const int thread = rt::Start(procedure, 25000);
  if (thread == 0) Fail("no thread");
  while (rt::ThreadRunning(thread)) {
    for (const rt::ShownDialog& d : rt::Headless().Pending()) {
      if (d.message.caption != expectedCaption) Fail("a message: " + d.message.caption + ": " + d.message.text);
      rt::Headless().Answer(rt::DialogAnswer{.button = rt::ButtonOk});
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::int64_t StoredAccounts() {
  PasswordRecord r{};
  rt::Table t(OVPAS.CurrentDecl());
  t.SetBuffer(&r);
  if (t.Open(rt::ReadOnlyDenyNone) != 0) return -1;
  return t.Records();
}

#ifdef ORVALIS_BENCH_SQLITE
void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) Fail(std::string("sqlite: ") + (err ? err : "?"));
}

// SQLite's import of the export file: every record read through the comma-separated reader, its
// category looked up, inserted; one transaction.
double SqliteImport(int n) {
  for (const char* f : {"import.db", "import.db-wal", "import.db-shm"}) fs::remove(f);
  sqlite3* db = nullptr;
  sqlite3_open("import.db", &db);
  Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
  Exec(db,
       "CREATE TABLE categories(category TEXT PRIMARY KEY COLLATE NOCASE);"
       "CREATE TABLE accounts(id INTEGER PRIMARY KEY, category TEXT, description TEXT, name TEXT, password TEXT,"
       " url TEXT, custom1 TEXT, custom2 TEXT, custom3 TEXT, lastchange INT, expires INT, interval INT,"
       " targetwindow TEXT, targettext TEXT, action TEXT, watch INT, wait INT, notes TEXT);"
       "CREATE INDEX k_category ON accounts(category COLLATE NOCASE, description COLLATE NOCASE);"
       "CREATE INDEX k_description ON accounts(description COLLATE NOCASE);"
       "CREATE INDEX k_name ON accounts(name COLLATE NOCASE);"
       "CREATE INDEX k_url ON accounts(url COLLATE NOCASE);"
       "CREATE INDEX k_lastchange ON accounts(lastchange) WHERE lastchange <> 0;"
       "CREATE INDEX k_expiry ON accounts(expires);"
       "CREATE INDEX k_watch ON accounts(watch) WHERE watch <> 0;");
  for (const char* c : Categories) Exec(db, (std::string("INSERT INTO categories VALUES('") + c + "')").c_str());

  const auto start = Clock::now();
  sqlite3_stmt* find = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "SELECT 1 FROM categories WHERE category = ?", -1, &find, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO accounts(category,description,name,password,url,custom1,custom2,custom3,lastchange,"
                     "expires,interval,targetwindow,targettext,action,watch,wait,notes) "
                     "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                     -1, &insert, nullptr);
  Exec(db, "BEGIN");
  PasswordRecord a{};
  rt::Table file(ExPAS.CurrentDecl());
  file.SetBuffer(&a);
  if (file.Open(rt::ReadOnly) != 0) Fail("the export file does not open");
  int read = 0;
  while (file.Next() == 0) {
    ++read;
    const std::string category = a.Category.Clip();
    sqlite3_bind_text(find, 1, category.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(find) == SQLITE_ROW;
    sqlite3_reset(find);
    if (!found) continue;
    int column = 0;
    auto text = [&](const auto& field) {
      const std::string v = field.Clip();
      sqlite3_bind_text(insert, ++column, v.c_str(), -1, SQLITE_TRANSIENT);
    };
    auto number = [&](std::int64_t v) { sqlite3_bind_int64(insert, ++column, v); };
    text(a.Category);
    text(a.Description);
    text(a.Name);
    text(a.Password);
    text(a.URL);
    text(a.Custom1);
    text(a.Custom2);
    text(a.Custom3);
    number(a.LastChange);
    number(a.Expires);
    number(a.ExpiryInterval);
    text(a.TargetWindow);
    text(a.TargetWindowText);
    text(a.Action);
    number(a.Watch);
    number(a.Wait);
    text(a.Notes);
    if (sqlite3_step(insert) != SQLITE_DONE) Fail("sqlite insert");
    sqlite3_reset(insert);
  }
  Exec(db, "COMMIT");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sqlite3_finalize(find);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  if (read != n) Fail("SQLite read " + std::to_string(read) + " records");
  return seconds;
}
#endif

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
  const fs::path dir = fs::temp_directory_path() / "orvalis-import-bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);

  rt::StartRuntime();
  rt::EnterRuntime();  // thread 1, as the frame's: the runs' events for the frame go nowhere
  UseSettingsFile("Orvalis.INI");
  rt::ErrorReporter::SetFatalHook([](int, const std::string& text) { Fail("fatal: " + text); });
  GlobalErrorReporter.Init();
  GlobalIniStore.Init("Orvalis.INI");
  BuildFileOwnerKey();
  UseNewThemeCellMap(&NewThemeCellMap);
  InitTables();
  RegisterTablesWithUpgradeKit();
  LoggedOn = true;

  const std::string file = ExportFile(n);
  std::vector<double> imports, exports, sqlite;
  for (int r = 0; r < repetitions; ++r) {
    FreshDataFile();
    { std::ofstream("ExPas.BAS", std::ios::binary) << file; }
    imports.push_back(Run(ImportPasswords));
    if (StoredAccounts() != n) Fail("the import stored " + std::to_string(StoredAccounts()) + " accounts");
#ifdef ORVALIS_BENCH_SQLITE
    sqlite.push_back(SqliteImport(n));
#endif
    fs::remove("ExPas.BAS");
    exports.push_back(Run(ExportPasswords, "Complete"));
    if (ReadAll("ExPas.BAS") != file) Fail("the export did not write back what was imported");
    std::printf("run %d: import %.3f s, export %.3f s%s\n", r + 1, imports.back(), exports.back(),
                sqlite.empty() ? "" : (", SQLite's import " + std::to_string(sqlite.back()) + " s").c_str());
    std::fflush(stdout);
  }
  KillTables();
  GlobalIniStore.Kill();
  GlobalErrorReporter.Kill();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);

#ifdef _WIN32
  const double importTarget = 10.0;
  const char* where = "under Wine";
#else
  const double importTarget = 3.0;
  const char* where = "natively";
#endif
  const double import = Median(imports), exported = Median(exports);
  std::printf("\n%d accounts, medians of %d runs          seconds   per account   target (%s)\n", n, repetitions, where);
  std::printf("import (ImportPasswords)              %7.3f   %8.1f us   < %.0f s at 10,000: %s\n", import,
              import * 1e6 / n, importTarget, import * 10000 / n < importTarget ? "met" : "missed");
  if (!sqlite.empty()) {
    const double s = Median(sqlite);
    std::printf("SQLite's import, one transaction      %7.3f   %8.1f us   (ratio %.2f)\n", s, s * 1e6 / n, import / s);
  }
  std::printf("export (ExportPasswords)              %7.3f   %8.1f us   %s\n", exported, exported * 1e6 / n,
#ifdef _WIN32
              "");
#else
              exported * 10000 / n < 1.0 ? "< 1 s at 10,000: met" : "< 1 s at 10,000: missed");
#endif
  return 0;
}
