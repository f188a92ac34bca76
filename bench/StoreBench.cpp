// The store against SQLite (WAL, synchronous=FULL, the same indexes) on the program's accounts:
// open a file of 10,000 and 100,000 accounts, add one, update one, delete one, get one by key,
// scan all 100,000 with a condition (through a view with a filter, and by hand), and read one
// category through a view's range. Prints each pair's ratio and the targets at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/store/Table.h"
#include "platform/store/View.h"

namespace {

struct Account {
  rt::Long PAS_ID;
  rt::String<30> Category;
  rt::String<60> Description;
  rt::String<128> Name;
  rt::String<128> Password;
  rt::String<255> URL;
  rt::String<128> Custom1;
  rt::String<128> Custom2;
  rt::String<128> Custom3;
  rt::Date LastChange;
  rt::Date Expires;
  rt::Long ExpiryInterval;
  rt::String<128> TargetWindow;
  rt::String<60> TargetWindowText;
  rt::String<255> Action;
  rt::Byte Watch;
  rt::Byte Wait;
  rt::String<4096> Notes;
};

const rt::RecordLayout& AccountLayout() {
  static const rt::RecordLayout layout(
      "PAS",
      {RT_FIELD(Account, PAS_ID), RT_FIELD(Account, Category), RT_FIELD(Account, Description), RT_FIELD(Account, Name),
       RT_FIELD(Account, Password), RT_FIELD(Account, URL), RT_FIELD(Account, Custom1), RT_FIELD(Account, Custom2),
       RT_FIELD(Account, Custom3), RT_FIELD(Account, LastChange), RT_FIELD(Account, Expires),
       RT_FIELD(Account, ExpiryInterval), RT_FIELD(Account, TargetWindow), RT_FIELD(Account, TargetWindowText),
       RT_FIELD(Account, Action), RT_FIELD(Account, Watch), RT_FIELD(Account, Wait), RT_FIELD(Account, Notes)},
      sizeof(Account));
  return layout;
}

const char* const Owner = "bench owner key of forty characters....";
std::string Dir() { return std::filesystem::temp_directory_path() / "orvalis-bench"; }
std::string OurFile(int n) { return Dir() + "/accounts" + std::to_string(n) + ".TPS"; }
std::string SqlFile(int n) { return Dir() + "/accounts" + std::to_string(n) + ".db"; }

rt::TableDecl Decl(int n) {
  rt::TableDecl d;
  d.name = OurFile(n) + "\\!Passwords";
  d.owner = Owner;
  d.layout = &AccountLayout();
  d.version = 2;
  d.keys = {
      {"K_PAS_ID", {1}, rt::KeyUnique | rt::KeyPrimary | rt::KeyExcludesBlank | rt::KeyAutoNumber, "System ID"},
      {"K_Category", {2, 3}, 0, "Category"},
      {"K_Description", {3}, 0, "Description"},
      {"K_Name", {4}, 0, "Name"},
      {"K_URL", {6}, 0, "URL"},
      {"K_LastChangeDate", {10}, rt::KeyExcludesBlank, "Last Changed"},
      {"K_Expiry", {11}, 0, "Expiry"},
      {"K_Watch", {16}, rt::KeyExcludesBlank, "Watched accounts only"},
  };
  return d;
}

void Fill(Account& a, int i) {
  AccountLayout().Clear(&a);
  a.Category = i % 5 == 0 ? "Banking" : "Personal";
  a.Description = "Account number " + std::to_string(i);
  a.Name = "user" + std::to_string(i * 7 % 1000);
  a.Password = "p@ss-" + std::to_string(static_cast<long long>(i) * 7919);
  a.URL = "https://example.org/login/" + std::to_string(i);
  a.LastChange = 80000 + i % 365;
  a.Action = "[name][tab][password][tab]";
  a.Watch = static_cast<std::uint8_t>(i % 10 == 0);
  a.Wait = 2;
  a.Notes = "Notes for account " + std::to_string(i) + ": security question, recovery codes and the like.";
}

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
    sqlite3_free(err);
  }
}

sqlite3* OpenSql(int n) {
  sqlite3* db = nullptr;
  sqlite3_open(SqlFile(n).c_str(), &db);
  Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
  return db;
}

const char* const InsertSql =
    "INSERT INTO accounts(category,description,name,password,url,custom1,custom2,custom3,lastchange,expires,"
    "interval,targetwindow,targettext,action,watch,wait,notes) VALUES(?,?,?,?,?,'','','',?,0,0,'','',?,?,?,?)";

void BindAccount(sqlite3_stmt* s, const Account& a) {
  auto text = [&](int i, const std::string& v) { sqlite3_bind_text(s, i, v.c_str(), -1, SQLITE_TRANSIENT); };
  text(1, a.Category.Clip());
  text(2, a.Description.Clip());
  text(3, a.Name.Clip());
  text(4, a.Password.Clip());
  text(5, a.URL.Clip());
  sqlite3_bind_int(s, 6, a.LastChange);
  text(7, a.Action.Clip());
  sqlite3_bind_int(s, 8, a.Watch);
  sqlite3_bind_int(s, 9, a.Wait);
  text(10, a.Notes.Clip());
}

// Both files of n accounts, made once.
void Prepare(int n) {
  std::filesystem::create_directories(Dir());
  if (!std::filesystem::exists(OurFile(n))) {
    Account a;
    rt::Table t(Decl(n));
    t.SetBuffer(&a);
    t.Open();
    for (int i = 1; i <= n; i += 5000) {
      rt::BeginTransaction({&t}, 10);
      for (int j = i; j < i + 5000 && j <= n; ++j) {
        Fill(a, j);
        t.Add();
      }
      rt::CommitTransaction();
    }
  }
  if (!std::filesystem::exists(SqlFile(n))) {
    sqlite3* db = OpenSql(n);
    Exec(db,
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
    Exec(db, "BEGIN");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, InsertSql, -1, &s, nullptr);
    Account a;
    for (int i = 1; i <= n; ++i) {
      Fill(a, i);
      BindAccount(s, a);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    Exec(db, "COMMIT");
    sqlite3_close(db);
  }
}

void OursOpen(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Prepare(n);
  Account a;
  {
    rt::Table warm(Decl(n));  // derives and caches the key: key derivation aside
    warm.SetBuffer(&a);
    warm.Open(rt::ReadOnlyDenyNone);
  }
  for (auto _ : state) {
    rt::Table t(Decl(n));
    t.SetBuffer(&a);
    if (t.Open(rt::ReadWriteDenyNone) != 0) state.SkipWithError("open failed");
    a.PAS_ID = n / 2;
    t.Get(1);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(OursOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void SqliteOpen(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Prepare(n);
  for (auto _ : state) {
    sqlite3* db = OpenSql(n);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM accounts WHERE id=?", -1, &s, nullptr);
    sqlite3_bind_int(s, 1, n / 2);
    sqlite3_step(s);
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
}
BENCHMARK(SqliteOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Writes go to copies of the prepared files, which stay as they were made.
std::string CopyOf(const std::string& file) {
  std::string copy = file + ".copy";
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

rt::TableDecl CopyDecl(const std::string& copy) {
  rt::TableDecl decl = Decl(10000);
  decl.name = copy + "\\!Passwords";
  return decl;
}

sqlite3* OpenSqlCopy(const std::string& copy) {
  sqlite3* db = nullptr;
  sqlite3_open(copy.c_str(), &db);
  Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
  return db;
}

void OursInsert(benchmark::State& state) {
  Prepare(10000);
  const std::string copy = CopyOf(OurFile(10000));
  Account a;
  {
    rt::Table t(CopyDecl(copy));
    t.SetBuffer(&a);
    t.Open();
    int i = 1000000;
    for (auto _ : state) {
      Fill(a, i++);
      if (t.Add() != 0) state.SkipWithError("add failed");
    }
  }
  std::filesystem::remove(copy);
}
BENCHMARK(OursInsert)->Unit(benchmark::kMillisecond);

void SqliteInsert(benchmark::State& state) {
  Prepare(10000);
  const std::string copy = CopyOf(SqlFile(10000));
  sqlite3* db = OpenSqlCopy(copy);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, InsertSql, -1, &s, nullptr);
  Account a;
  int i = 1000000;
  for (auto _ : state) {
    Fill(a, i++);
    BindAccount(s, a);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  std::filesystem::remove(copy);
}
BENCHMARK(SqliteInsert)->Unit(benchmark::kMillisecond);

void OursUpdate(benchmark::State& state) {
  Prepare(10000);
  const std::string copy = CopyOf(OurFile(10000));
  Account a;
  {
    rt::Table t(CopyDecl(copy));
    t.SetBuffer(&a);
    t.Open();
    int i = 0;
    for (auto _ : state) {
      a.PAS_ID = 1 + (i * 37) % 10000;
      t.Get(1);
      a.Password = "changed " + std::to_string(i++);
      if (t.Put() != 0) state.SkipWithError("put failed");
    }
  }
  std::filesystem::remove(copy);
}
BENCHMARK(OursUpdate)->Unit(benchmark::kMillisecond);

void SqliteUpdate(benchmark::State& state) {
  Prepare(10000);
  const std::string copy = CopyOf(SqlFile(10000));
  sqlite3* db = OpenSqlCopy(copy);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "UPDATE accounts SET password=? WHERE id=?", -1, &s, nullptr);
  int i = 0;
  for (auto _ : state) {
    std::string p = "changed " + std::to_string(i);
    sqlite3_bind_text(s, 1, p.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, 1 + (i++ * 37) % 10000);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  std::filesystem::remove(copy);
}
BENCHMARK(SqliteUpdate)->Unit(benchmark::kMillisecond);

// Deletes from a copy of the file of 10,000, one account after another.
void OursDelete(benchmark::State& state) {
  Prepare(10000);
  const std::string copy = CopyOf(OurFile(10000));
  Account a;
  {
    rt::Table t(CopyDecl(copy));
    t.SetBuffer(&a);
    t.Open();
    int i = 1;
    for (auto _ : state) {
      a.PAS_ID = i++;
      if (t.Get(1) != 0 || t.Delete() != 0) state.SkipWithError("delete failed");
    }
  }
  std::filesystem::remove(copy);
}
BENCHMARK(OursDelete)->Unit(benchmark::kMillisecond);

void SqliteDelete(benchmark::State& state) {
  Prepare(10000);
  const std::string copy = CopyOf(SqlFile(10000));
  sqlite3* db = OpenSqlCopy(copy);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "DELETE FROM accounts WHERE id=?", -1, &s, nullptr);
  int i = 1;
  for (auto _ : state) {
    sqlite3_bind_int(s, 1, i++);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  std::filesystem::remove(copy);
}
BENCHMARK(SqliteDelete)->Unit(benchmark::kMillisecond);

void OursGetByKey(benchmark::State& state) {
  Prepare(100000);
  Account a;
  rt::Table t(Decl(100000));
  t.SetBuffer(&a);
  t.Open(rt::ReadOnlyDenyNone);
  int i = 0;
  for (auto _ : state) {
    a.Description = "ACCOUNT NUMBER " + std::to_string(1 + (i++ * 7919) % 100000);
    if (t.Get(3) != 0) state.SkipWithError("get failed");
  }
}
BENCHMARK(OursGetByKey)->Unit(benchmark::kMicrosecond);

void SqliteGetByKey(benchmark::State& state) {
  Prepare(100000);
  sqlite3* db = OpenSql(100000);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM accounts WHERE description=? COLLATE NOCASE LIMIT 1", -1, &s, nullptr);
  int i = 0;
  for (auto _ : state) {
    std::string d = "ACCOUNT NUMBER " + std::to_string(1 + (i++ * 7919) % 100000);
    sqlite3_bind_text(s, 1, d.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) != SQLITE_ROW) state.SkipWithError("not found");
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(SqliteGetByKey)->Unit(benchmark::kMicrosecond);

// The condition of a typical filter: watched accounts of one category.
void OursFilteredScan(benchmark::State& state) {
  Prepare(100000);
  Account a;
  rt::Table t(Decl(100000));
  t.SetBuffer(&a);
  t.Open(rt::ReadOnlyDenyNone);
  for (auto _ : state) {
    int hits = 0;
    t.SetFileOrder();
    while (t.Next() == 0)
      if (a.Watch != 0 && a.Category == "Banking") ++hits;
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(OursFilteredScan)->Unit(benchmark::kMillisecond);

// The same through a view: its filter compiled once and evaluated on each record.
void OursViewScan(benchmark::State& state) {
  Prepare(100000);
  Account a;
  rt::Table t(Decl(100000));
  t.SetBuffer(&a);
  t.Open(rt::ReadOnlyDenyNone);
  rt::View view(t);
  if (view.SetFilter("PAS:Watch <> 0 AND PAS:Category = 'Banking'") != 0) state.SkipWithError("bad filter");
  for (auto _ : state) {
    int hits = 0;
    for (int rc = view.First(); rc == 0; rc = view.Next()) ++hits;
    if (hits != 10000) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(OursViewScan)->Unit(benchmark::kMillisecond);

void SqliteFilteredScan(benchmark::State& state) {
  Prepare(100000);
  sqlite3* db = OpenSql(100000);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM accounts NOT INDEXED WHERE watch<>0 AND category='Banking'", -1, &s, nullptr);
  for (auto _ : state) {
    int hits = 0;
    while (sqlite3_step(s) == SQLITE_ROW) ++hits;
    sqlite3_reset(s);
    benchmark::DoNotOptimize(hits);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(SqliteFilteredScan)->Unit(benchmark::kMillisecond);

// One category (a fifth of the accounts) in key order: a view's range against an index.
void OursViewRange(benchmark::State& state) {
  Prepare(100000);
  Account a;
  rt::Table t(Decl(100000));
  t.SetBuffer(&a);
  t.Open(rt::ReadOnlyDenyNone);
  rt::View view(t);
  view.SetOrder(2);
  view.SetRange({"BANKING"});
  view.SetFilter("PAS:Watch <> 0");
  for (auto _ : state) {
    int hits = 0;
    for (int rc = view.First(); rc == 0; rc = view.Next()) ++hits;
    if (hits != 10000) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(OursViewRange)->Unit(benchmark::kMillisecond);

void SqliteRange(benchmark::State& state) {
  Prepare(100000);
  sqlite3* db = OpenSql(100000);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT * FROM accounts INDEXED BY k_category WHERE category='BANKING' COLLATE NOCASE AND "
                     "watch<>0 ORDER BY category COLLATE NOCASE, description COLLATE NOCASE",
                     -1, &s, nullptr);
  for (auto _ : state) {
    int hits = 0;
    while (sqlite3_step(s) == SQLITE_ROW) ++hits;
    sqlite3_reset(s);
    if (hits != 10000) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(hits);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(SqliteRange)->Unit(benchmark::kMillisecond);

// Remembers each benchmark's time per iteration in milliseconds: the median of its repetitions
// when it was repeated, else its one run.
class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      const std::string name = r.run_name.str();
      const double t = r.GetAdjustedRealTime() * UnitMs(r.time_unit);
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") ms[name] = t;
      } else if (r.repetitions <= 1) {
        ms[name] = t;
      }
    }
  }
  static double UnitMs(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond: return 1e-6;
      case benchmark::kMicrosecond: return 1e-3;
      case benchmark::kMillisecond: return 1;
      default: return 1000;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  rt::SetKeyDerivationIterations(rt::DefaultKeyDerivationIterations);
  // Writes wait for the disk, and machines are shared: three repetitions and their medians,
  // unless the command line asks otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=3", aggregates = "--benchmark_report_aggregates_only=true";
  bool repeated = false;
  for (int i = 1; i < argc; ++i) repeated = repeated || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
  if (!repeated) {
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  auto& ms = recorder.ms;
  std::printf("\n%-26s %12s %12s %8s   %s\n", "work", "ours (ms)", "SQLite (ms)", "ratio", "target");
  struct Pair {
    const char *label, *ours, *theirs, *target;
  };
  const Pair pairs[] = {
      {"open 10,000 accounts", "OursOpen/10000", "SqliteOpen/10000", "ours < 100 ms"},
      {"open 100,000 accounts", "OursOpen/100000", "SqliteOpen/100000", "ours < 1000 ms"},
      {"insert one", "OursInsert", "SqliteInsert", ""},
      {"update one", "OursUpdate", "SqliteUpdate", "ratio <= 2"},
      {"delete one", "OursDelete", "SqliteDelete", ""},
      {"get by key (100,000)", "OursGetByKey", "SqliteGetByKey", ""},
      {"filtered scan (view)", "OursViewScan", "SqliteFilteredScan", "ours < 50 ms"},
      {"filtered scan (by hand)", "OursFilteredScan", "SqliteFilteredScan", ""},
      {"one category (view range)", "OursViewRange", "SqliteRange", ""},
  };
  for (const auto& p : pairs) {
    if (!ms.count(p.ours) || !ms.count(p.theirs)) continue;
    std::printf("%-26s %12.3f %12.3f %8.2f   %s\n", p.label, ms[p.ours], ms[p.theirs], ms[p.ours] / ms[p.theirs], p.target);
  }
  benchmark::Shutdown();
  return 0;
}
