// The store beside SQLite (WAL, synchronous=FULL, the same indexes) on the program's accounts, at
// 1,000, 10,000 and 100,000 accounts. Both sides get the same accounts, built the same way into
// files like files in use (added, changed and deleted in many commits, the last one small), and
// start each case with the same cache state:
// - open and read every account: no open handle or connection left from before (the process's
//   caches are cold on both sides, the system's file cache warm); every account is read into
//   the program's fixed-width record on both sides;
// - the 4-field search a user types (INSTRING of an upper-cased term in the upper-cased
//   description, user name, address and notes): on an open table or connection, after a warm-up;
// - one durable insert, update and delete (each its own commit, synced), on copies of the files,
//   the two sides taking turns write by write, so that both meet the disk in the same mood;
// - file size per account, and a Pack against the size of the live data;
// - an open right after one large commit (an import) against one after a small commit;
// - loading accounts in transactions of 1,000, per account.
// At the end it prints one table of each case's medians and their ratio beside SQLite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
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
#include "platform/store/indexed/IndexedDriver.h"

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

// The installation's owner key: drawn at random, so no stretching (as the program keeps it).
const char* const Owner = "bench owner key 7Qx!m2@Lp9#vR4$tZ8%kW1^";
// A new name whenever the way the files are made changes, so that old files are made again.
const char* const Version = "v7";

std::string Dir() { return (std::filesystem::temp_directory_path() / "orvalis-bench").string(); }
std::string Name(const char* what, int n, const char* ext) {
  return Dir() + "/" + what + std::to_string(n) + "-" + Version + ext;
}

rt::TableDecl Decl(const std::string& file) {
  rt::TableDecl d;
  d.name = file + "\\!Passwords";
  d.owner = Owner;
  d.ownerKind = rt::OwnerKind::RandomKey;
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

// Account i, as a user keeps them: a handful of categories, short texts, some notes.
void Fill(Account& a, int i) {
  static const char* const categories[] = {"Personal", "Banking", "Work", "Shopping", "Travel", "Games", "Mail"};
  static const char* const sites[] = {"mail", "bank", "shop", "travel", "forum", "cloud", "news", "video"};
  AccountLayout().Clear(&a);
  a.Category = categories[i % 7];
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
    a.Notes = "Security question: first pet zebra" + std::to_string(i % 1000) + ". Recovery codes kept offline." +
              std::string(static_cast<std::size_t>(i % 5) * 30, '.');
}

// The search a user types: one term, in four text fields, without regard to case.
const char* const Term = "ZEBRA42";
const std::string OurSearch = std::string("INSTRING('") + Term + "', UPPER(PAS:Description), 1, 1) OR INSTRING('" + Term +
                              "', UPPER(PAS:Name), 1, 1) OR INSTRING('" + Term + "', UPPER(PAS:URL), 1, 1) OR INSTRING('" +
                              Term + "', UPPER(PAS:Notes), 1, 1)";
const char* const SqlSearch =
    "SELECT * FROM accounts WHERE instr(upper(description), ?1) OR instr(upper(name), ?1) OR instr(upper(url), ?1) "
    "OR instr(upper(notes), ?1)";
int SearchHits(int n) {  // notes name zebra42 and zebra420..429 of every thousand, on two thirds
  int hits = 0;
  for (int i = 1; i <= n; ++i)
    if (i % 3 != 0 && (i % 1000 == 42 || (i % 1000 >= 420 && i % 1000 <= 429)) && i % 25 != 0) ++hits;
  return hits;
}

// ---- SQLite

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
    sqlite3_free(err);
  }
}

sqlite3* OpenSql(const std::string& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
  return db;
}

const char* const InsertSql =
    "INSERT INTO accounts(category,description,name,password,url,custom1,custom2,custom3,lastchange,expires,"
    "interval,targetwindow,targettext,action,watch,wait,notes) VALUES(?,?,?,?,?,'','','',?,?,0,'','',?,?,?,?)";

void BindAccount(sqlite3_stmt* s, const Account& a) {
  auto text = [&](int i, const std::string& v) { sqlite3_bind_text(s, i, v.c_str(), -1, SQLITE_TRANSIENT); };
  text(1, a.Category.Clip());
  text(2, a.Description.Clip());
  text(3, a.Name.Clip());
  text(4, a.Password.Clip());
  text(5, a.URL.Clip());
  sqlite3_bind_int(s, 6, a.LastChange);
  sqlite3_bind_int(s, 7, a.Expires);
  text(8, a.Action.Clip());
  sqlite3_bind_int(s, 9, a.Watch);
  sqlite3_bind_int(s, 10, a.Wait);
  text(11, a.Notes.Clip());
}

// A row into the program's fixed-width record, as a program on SQLite would have to.
void ReadRow(sqlite3_stmt* s, Account& a) {
  auto text = [&](int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    return std::string_view(t ? reinterpret_cast<const char*>(t) : "", static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
  };
  a.PAS_ID = sqlite3_column_int(s, 0);
  a.Category = text(1);
  a.Description = text(2);
  a.Name = text(3);
  a.Password = text(4);
  a.URL = text(5);
  a.Custom1 = text(6);
  a.Custom2 = text(7);
  a.Custom3 = text(8);
  a.LastChange = sqlite3_column_int(s, 9);
  a.Expires = sqlite3_column_int(s, 10);
  a.ExpiryInterval = sqlite3_column_int(s, 11);
  a.TargetWindow = text(12);
  a.TargetWindowText = text(13);
  a.Action = text(14);
  a.Watch = static_cast<std::uint8_t>(sqlite3_column_int(s, 15));
  a.Wait = static_cast<std::uint8_t>(sqlite3_column_int(s, 16));
  a.Notes = text(17);
}

void CreateSqlTable(sqlite3* db) {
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
}

// ---- Making the files

constexpr int Batch = 250;

// Accounts 1..n added in commits of 250; then every tenth account's password changed and every
// 25th account deleted, in commits of 250; last a commit that changes one account.
void MakeOurs(const std::string& file, int n) {
  std::filesystem::remove(file);
  Account a;
  rt::Table t(Decl(file));
  t.SetBuffer(&a);
  if (t.Open() != 0) std::abort();
  for (int i = 1; i <= n; i += Batch) {
    rt::BeginTransaction({&t}, 10);
    for (int j = i; j < i + Batch && j <= n; ++j) {
      Fill(a, j);
      t.Add();
    }
    rt::CommitTransaction();
  }
  auto each = [&](int step, bool remove) {
    for (int i = step; i <= n; i += step * Batch) {
      rt::BeginTransaction({&t}, 10);
      for (int j = i; j < i + step * Batch && j <= n; j += step) {
        a.PAS_ID = j;
        if (t.Get(1) != 0) continue;
        if (remove) {
          t.Delete();
        } else {
          a.Password = "changed " + std::to_string(j);
          t.Put();
        }
      }
      rt::CommitTransaction();
    }
  };
  each(10, false);
  each(25, true);
  a.PAS_ID = 1;
  t.Get(1);
  a.Password = "last change";
  t.Put();
}

void MakeSql(const std::string& file, int n) {
  std::filesystem::remove(file);
  std::filesystem::remove(file + "-wal");
  std::filesystem::remove(file + "-shm");
  sqlite3* db = OpenSql(file);
  CreateSqlTable(db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, InsertSql, -1, &s, nullptr);
  Account a;
  for (int i = 1; i <= n; i += Batch) {
    Exec(db, "BEGIN");
    for (int j = i; j < i + Batch && j <= n; ++j) {
      Fill(a, j);
      BindAccount(s, a);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    Exec(db, "COMMIT");
  }
  sqlite3_finalize(s);
  sqlite3_stmt* update = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_prepare_v2(db, "UPDATE accounts SET password=? WHERE id=?", -1, &update, nullptr);
  sqlite3_prepare_v2(db, "DELETE FROM accounts WHERE id=?", -1, &remove, nullptr);
  auto each = [&](int step, sqlite3_stmt* st) {
    for (int i = step; i <= n; i += step * Batch) {
      Exec(db, "BEGIN");
      for (int j = i; j < i + step * Batch && j <= n; j += step) {
        std::string p = "changed " + std::to_string(j);
        if (st == update) {
          sqlite3_bind_text(st, 1, p.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_int(st, 2, j);
        } else {
          sqlite3_bind_int(st, 1, j);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
      }
      Exec(db, "COMMIT");
    }
  };
  each(10, update);
  each(25, remove);
  Exec(db, "UPDATE accounts SET password='last change' WHERE id=1");
  sqlite3_finalize(update);
  sqlite3_finalize(remove);
  Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The files of n accounts in use, made once (and again when the way they are made changes).
void Prepare(int n) {
  std::filesystem::create_directories(Dir());
  if (!std::filesystem::exists(Name("ours", n, ".TPS"))) MakeOurs(Name("ours", n, ".TPS"), n);
  if (!std::filesystem::exists(Name("sql", n, ".db"))) MakeSql(Name("sql", n, ".db"), n);
}

int Kept(int n) { return n - n / 25; }

// Writes go to copies, which start as the prepared files.
std::string CopyOf(const std::string& file) {
  std::string copy = file + ".copy";
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(copy + "-wal");
  std::filesystem::remove(copy + "-shm");
  return copy;
}
void RemoveCopy(const std::string& copy) {
  for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(copy + end);
}

// ---- Cases

void OursOpenRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Prepare(n);
  Account a;
  for (auto _ : state) {
    rt::Table t(Decl(Name("ours", n, ".TPS")));
    t.SetBuffer(&a);
    if (t.Open(rt::ReadWriteDenyNone) != 0) state.SkipWithError("open failed");
    int read = 0;
    t.SetFileOrder();
    while (t.Next() == 0) ++read;
    if (read != Kept(n)) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(a);
  }
}

void SqliteOpenRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Prepare(n);
  Account a;
  for (auto _ : state) {
    sqlite3* db = OpenSql(Name("sql", n, ".db"));
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM accounts", -1, &s, nullptr);
    int read = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      ReadRow(s, a);
      ++read;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    if (read != Kept(n)) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(a);
  }
}

void OursSearch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Prepare(n);
  Account a;
  rt::Table t(Decl(Name("ours", n, ".TPS")));
  t.SetBuffer(&a);
  t.Open(rt::ReadOnlyDenyNone);
  rt::View view(t);
  if (view.SetFilter(OurSearch) != 0) state.SkipWithError("bad filter");
  for (int rc = view.First(); rc == 0; rc = view.Next()) {
  }
  for (auto _ : state) {
    int hits = 0;
    for (int rc = view.First(); rc == 0; rc = view.Next()) ++hits;
    if (hits != SearchHits(n)) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(hits);
  }
}

void SqliteSearch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Prepare(n);
  sqlite3* db = OpenSql(Name("sql", n, ".db"));
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, SqlSearch, -1, &s, nullptr);
  sqlite3_bind_text(s, 1, Term, -1, SQLITE_STATIC);
  Account a;
  auto run = [&] {
    int hits = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      ReadRow(s, a);
      ++hits;
    }
    sqlite3_reset(s);
    return hits;
  };
  run();
  for (auto _ : state) {
    int hits = run();
    if (hits != SearchHits(n)) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(hits);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// Durable writes: each its own commit, on copies of the files, accounts picked across the file.
// The disk's syncs are what these cost, and a shared machine's disk is slower one minute than
// the next: so both sides at all three sizes take turns, one write each, and each keeps its
// median write; their ratios then compare writes made side by side.
enum class Write { Insert, Update, Delete };

struct WriteSide {
  bool ours = true;
  int n = 0;
  std::string copy;
  std::unique_ptr<rt::Table> table;
  Account a;
  sqlite3* db = nullptr;
  sqlite3_stmt* s = nullptr;
  int next = 0, picked = 0;
  std::vector<double> ms;
};

template <Write W>
void DurableWrites(benchmark::State& state) {
  std::vector<std::unique_ptr<WriteSide>> sides;
  for (int n : {1000, 10000, 100000}) {
    Prepare(n);
    for (bool ours : {true, false}) {
      auto w = std::make_unique<WriteSide>();
      w->ours = ours;
      w->n = n;
      w->copy = CopyOf(ours ? Name("ours", n, ".TPS") : Name("sql", n, ".db"));
      if (ours) {
        w->table = std::make_unique<rt::Table>(Decl(w->copy));
        w->table->SetBuffer(&w->a);
        w->table->Open();
      } else {
        w->db = OpenSql(w->copy);
        sqlite3_prepare_v2(w->db,
                           W == Write::Insert   ? InsertSql
                           : W == Write::Update ? "UPDATE accounts SET password=? WHERE id=?"
                                                : "DELETE FROM accounts WHERE id=?",
                           -1, &w->s, nullptr);
      }
      sides.push_back(std::move(w));
    }
  }
  using Clock = std::chrono::steady_clock;
  std::size_t turn = 0;
  for (auto _ : state) {
    // Each side writes once, starting with another side each time.
    for (std::size_t k = 0; k < sides.size(); ++k) {
      WriteSide& w = *sides[(turn + k) % sides.size()];
      const int i = ++w.next;
      int id = 0;
      if (W != Write::Insert) {
        do id = 1 + static_cast<int>((static_cast<long long>(w.picked++) * 7919) % w.n);
        while (id % 25 == 0);  // deleted when the file was made
      }
      auto t0 = Clock::now();
      bool ok = true;
      if (w.ours) {
        rt::Table& t = *w.table;
        if (W == Write::Insert) {
          Fill(w.a, w.n + i);
          ok = t.Add() == 0;
        } else {
          w.a.PAS_ID = id;
          ok = t.Get(1) == 0;
          if (ok && W == Write::Update) {
            w.a.Password = "changed again " + std::to_string(i);
            ok = t.Put() == 0;
          } else if (ok) {
            ok = t.Delete() == 0;
          }
        }
      } else {
        if (W == Write::Insert) {
          Fill(w.a, w.n + i);
          BindAccount(w.s, w.a);
        } else if (W == Write::Update) {
          std::string p = "changed again " + std::to_string(i);
          sqlite3_bind_text(w.s, 1, p.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_int(w.s, 2, id);
        } else {
          sqlite3_bind_int(w.s, 1, id);
        }
        ok = sqlite3_step(w.s) == SQLITE_DONE;
        sqlite3_reset(w.s);
      }
      w.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (!ok) state.SkipWithError("a write failed");
    }
    ++turn;
  }
  for (auto& w : sides) {
    std::sort(w->ms.begin(), w->ms.end());
    state.counters[(w->ours ? "ours/" : "sqlite/") + std::to_string(w->n)] = w->ms.empty() ? 0.0 : w->ms[w->ms.size() / 2];
    w->table.reset();
    if (w->s) sqlite3_finalize(w->s);
    if (w->db) sqlite3_close(w->db);
    RemoveCopy(w->copy);
  }
}

// Loading n accounts into a new file in transactions of 1,000 (an import); time per account.
void OursLoad(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::filesystem::create_directories(Dir());
  const std::string file = Name("load", n, ".TPS");
  Account a;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(file);
    state.ResumeTiming();
    rt::Table t(Decl(file));
    t.SetBuffer(&a);
    t.Open();
    for (int i = 1; i <= n; i += 1000) {
      rt::BeginTransaction({&t}, 10);
      for (int j = i; j < i + 1000 && j <= n; ++j) {
        Fill(a, j);
        if (t.Add() != 0) state.SkipWithError("add failed");
      }
      if (rt::CommitTransaction() != 0) state.SkipWithError("commit failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  std::filesystem::remove(file);
}

void SqliteLoad(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::filesystem::create_directories(Dir());
  const std::string file = Name("load", n, ".db");
  Account a;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveCopy(file);
    state.ResumeTiming();
    sqlite3* db = OpenSql(file);
    CreateSqlTable(db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, InsertSql, -1, &s, nullptr);
    for (int i = 1; i <= n; i += 1000) {
      Exec(db, "BEGIN");
      for (int j = i; j < i + 1000 && j <= n; ++j) {
        Fill(a, j);
        BindAccount(s, a);
        sqlite3_step(s);
        sqlite3_reset(s);
      }
      Exec(db, "COMMIT");
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * n);
  RemoveCopy(file);
}

// Opening right after one large commit (n accounts imported at once) and right after a small one.
void OursOpenAfter(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool large = state.range(1) != 0;
  std::filesystem::create_directories(Dir());
  const std::string file = Name(large ? "import" : "import-then-small", n, ".TPS");
  if (!std::filesystem::exists(file)) {
    Account a;
    rt::Table t(Decl(file));
    t.SetBuffer(&a);
    t.Open();
    rt::BeginTransaction({&t}, 10);
    for (int i = 1; i <= n; ++i) {
      Fill(a, i);
      t.Add();
    }
    rt::CommitTransaction();
    if (!large) {
      a.PAS_ID = n / 2;
      t.Get(1);
      a.Password = "changed";
      t.Put();
    }
  }
  Account a;
  for (auto _ : state) {
    rt::Table t(Decl(file));
    t.SetBuffer(&a);
    if (t.Open() != 0) state.SkipWithError("open failed");
    a.PAS_ID = n / 3;
    if (t.Get(1) != 0) state.SkipWithError("get failed");
  }
}

#define CASES(name) BENCHMARK(name)->Arg(1000)->Arg(10000)->Arg(100000)
CASES(OursOpenRead)->Unit(benchmark::kMillisecond);
CASES(SqliteOpenRead)->Unit(benchmark::kMillisecond);
CASES(OursSearch)->Unit(benchmark::kMillisecond);
CASES(SqliteSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(DurableWrites<Write::Update>)->Name("Update")->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(DurableWrites<Write::Insert>)->Name("Insert")->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(DurableWrites<Write::Delete>)->Name("Delete")->Unit(benchmark::kMillisecond)->Iterations(200);
CASES(OursLoad)->Unit(benchmark::kMillisecond)->Iterations(1);
CASES(SqliteLoad)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OursOpenAfter)->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond);

// Remembers each benchmark's time per iteration in milliseconds: the median of its repetitions
// when it was repeated, else its one run.
class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      // The case's name and size only, without "/iterations:300" and the like.
      std::string name = r.run_name.str();
      for (const char* extra : {"/iterations:", "/min_time:", "/repeats:"})
        if (auto at = name.find(extra); at != std::string::npos) name.erase(at);
      const double t = r.GetAdjustedRealTime() * UnitMs(r.time_unit);
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name != "median") continue;
        ms[name] = t;
      } else if (r.repetitions <= 1) {
        ms[name] = t;
      } else {
        continue;
      }
      // The figures of each side of a case that runs several ("Insert/ours/1000").
      for (const auto& [side, counter] : r.counters) ms[name + "/" + side] = counter.value;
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

// Sizes: bytes per account of the files in use; the live data of ours (pages of its trees) and
// the file after a Pack; SQLite's file after VACUUM.
struct Sizes {
  double ours = 0, sql = 0, live = 0, packed = 0, vacuumed = 0;
};

Sizes MeasureSizes(int n) {
  Prepare(n);
  Sizes z;
  const double kept = Kept(n);
  z.ours = static_cast<double>(std::filesystem::file_size(Name("ours", n, ".TPS"))) / kept;
  z.sql = static_cast<double>(std::filesystem::file_size(Name("sql", n, ".db"))) / kept;
  const std::string copy = CopyOf(Name("ours", n, ".TPS"));
  {
    Account a;
    rt::Table t(Decl(copy));
    t.SetBuffer(&a);
    t.Open();
    t.Pack();
  }
  rt::store::FileUsage usage;
  rt::store::ExamineFile(copy, Owner, usage);
  z.live = (usage.live + 1.0) * 4096 / kept;  // the header counts as live
  z.packed = static_cast<double>(std::filesystem::file_size(copy)) / kept;
  RemoveCopy(copy);
  const std::string sqlCopy = CopyOf(Name("sql", n, ".db"));
  sqlite3* db = OpenSql(sqlCopy);
  Exec(db, "VACUUM");
  Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
  z.vacuumed = static_cast<double>(std::filesystem::file_size(sqlCopy)) / kept;
  RemoveCopy(sqlCopy);
  return z;
}

}  // namespace

int main(int argc, char** argv) {
  // Writes wait for the disk, and machines are shared: five repetitions of each case, run in
  // random order among the others (so that a busy minute does not fall on one side only), and
  // their medians, unless the command line asks otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5", aggregates = "--benchmark_report_aggregates_only=true",
              interleave = "--benchmark_enable_random_interleaving=true";
  bool repeated = false;
  for (int i = 1; i < argc; ++i) repeated = repeated || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
  if (!repeated) {
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
    args.push_back(interleave.data());
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  auto& ms = recorder.ms;
  std::printf("\n%-44s %12s %12s %8s   %s\n", "work (medians)", "ours", "SQLite", "ratio", "target");
  auto row = [&](const std::string& label, const std::string& ours, const std::string& theirs, const char* unit,
                 double scale, const char* target) {
    if (!ms.count(ours) || !ms.count(theirs)) return;
    double a = ms[ours] * scale, b = ms[theirs] * scale;
    std::printf("%-44s %9.3f %-2s %9.3f %-2s %8.2f   %s\n", label.c_str(), a, unit, b, unit, a / b, target);
  };
  for (int n : {1000, 10000, 100000}) {
    const std::string k = std::to_string(n);
    const std::string at = " (" + std::to_string(n / 1000) + "k)";
    row("open and read every account" + at, "OursOpenRead/" + k, "SqliteOpenRead/" + k, "ms", 1,
        n >= 10000 ? "<= 1.0" : "");
    row("4-field substring search" + at, "OursSearch/" + k, "SqliteSearch/" + k, "ms", 1,
        n == 100000 ? "<= 1.0, ours < 50 ms" : "");
    row("one durable update" + at, "Update/ours/" + k, "Update/sqlite/" + k, "ms", 1, "<= 1.5");
    row("one durable insert" + at, "Insert/ours/" + k, "Insert/sqlite/" + k, "ms", 1, "<= 1.5");
    row("one durable delete" + at, "Delete/ours/" + k, "Delete/sqlite/" + k, "ms", 1, "<= 1.5");
    row("load in transactions of 1,000, per account" + at, "OursLoad/" + k, "SqliteLoad/" + k, "us", 1000.0 / n,
        "flat as the table grows");
  }
  // The 100k figures of the updates against the 1k ones, and the opens after an import.
  for (const char* w : {"Update", "Insert", "Delete"}) {
    for (const char* side : {"ours", "sqlite"}) {
      std::string big = std::string(w) + "/" + side + "/100000", small = std::string(w) + "/" + side + "/1000";
      if (ms.count(big) && ms.count(small))
        std::printf("%-44s %9.3f ms %9.3f ms %8.2f   %s\n",
                    (std::string(side == std::string("ours") ? "ours" : "SQLite") + ": " + w + " at 100k against 1k").c_str(),
                    ms[big], ms[small], ms[big] / ms[small], side == std::string("ours") ? "<= 1.2" : "");
    }
  }
  if (ms.count("OursOpenAfter/100000/1") && ms.count("OursOpenAfter/100000/0"))
    std::printf("%-44s %9.3f ms %9.3f ms %8.2f   <= 2\n", "ours: open after a 100k import against a small commit",
                ms["OursOpenAfter/100000/1"], ms["OursOpenAfter/100000/0"],
                ms["OursOpenAfter/100000/1"] / ms["OursOpenAfter/100000/0"]);
  bool sizes = true;
  for (int i = 1; i < argc; ++i) sizes = sizes && std::string(argv[i]).rfind("--benchmark_filter", 0) != 0;
  if (sizes) {
    for (int n : {1000, 10000, 100000}) {
      Sizes z = MeasureSizes(n);
      const std::string at = " (" + std::to_string(n / 1000) + "k)";
      std::printf("%-44s %9.0f B  %9.0f B  %8.2f   <= 1.5\n", ("file size per account" + at).c_str(), z.ours, z.sql,
                  z.ours / z.sql);
      std::printf("%-44s %9.0f B  %9.0f B  %8.2f   <= 1.1 (after Pack / live)\n", ("after Pack, per account" + at).c_str(),
                  z.packed, z.live, z.packed / z.live);
      std::printf("%-44s %9.0f B  %9.0f B  %8.2f\n", ("after Pack / after VACUUM" + at).c_str(), z.packed, z.vacuumed,
                  z.packed / z.vacuumed);
    }
  }
  benchmark::Shutdown();
  return 0;
}
