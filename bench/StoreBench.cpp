// The store beside SQLite (WAL, synchronous=FULL, the same indexes) and SQLCipher (the same, with
// its default cipher settings, opened with a raw key so that no key is derived, as the store's
// owner key here is a random one) on the program's accounts, at 1,000, 10,000 and 100,000
// accounts. Every side gets the same accounts, built the same way into files like files in use
// (added, changed and deleted in many commits, the last one small), and does the same work:
// - a read hands every field of every account to the caller as text: the store through the
//   record buffer as the account list takes it (a view, each text field's Clip, each number
//   spelled), SQL through sqlite3_column_text of each column;
// - open and read every account in a warm process (it read before: no handle or connection
//   left open, the process's caches of the file gone, the system's file cache warm), and in a
//   fresh process: its whole time from start to exit and its peak memory;
// - the 4-field search a user types (the query wizard's INSTRING of an upper-cased term in the
//   upper-cased description, user name, address and notes; LIKE '%term%' on the SQL side, with
//   the same hits), each hit handed over as a read does: the first search after an open in a
//   fresh process, and a search on an open table after a warm-up;
// - one durable insert, update and delete (each its own commit, synced), on copies of the files,
//   the sides taking turns write by write, so that all meet the disk in the same mood;
// - file size per account, and a Pack against the size of the live data;
// - an open right after one large commit (an import) against one after a small commit;
// - loading accounts in transactions of 1,000, per account.
// Fresh processes are this program started again with --child; their rounds run the sides in
// turn. At the end it prints one table of each case's medians and their ratios to both.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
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


// Every field of an account handed to the caller as text, as the account list takes them from
// the record buffer: each text without its padding (Clip), each number spelled. Gives the bytes
// handed over, so that nothing is optimised away.
std::size_t TakeFields(const Account& a) {
  std::size_t bytes = 0;
  auto text = [&](const std::string& s) {
    benchmark::DoNotOptimize(s.data());
    bytes += s.size();
  };
  auto number = [&](long long v) {
    char b[24];
    bytes += static_cast<std::size_t>(std::to_chars(b, b + sizeof b, v).ptr - b);
    benchmark::DoNotOptimize(b);
  };
  number(a.PAS_ID);
  text(a.Category.Clip());
  text(a.Description.Clip());
  text(a.Name.Clip());
  text(a.Password.Clip());
  text(a.URL.Clip());
  text(a.Custom1.Clip());
  text(a.Custom2.Clip());
  text(a.Custom3.Clip());
  number(a.LastChange);
  number(a.Expires);
  number(a.ExpiryInterval);
  text(a.TargetWindow.Clip());
  text(a.TargetWindowText.Clip());
  text(a.Action.Clip());
  number(a.Watch);
  number(a.Wait);
  text(a.Notes.Clip());
  return bytes;
}

// The search a user types: one term, in four text fields, without regard to case (the query
// wizard's condition "contains" on each, joined with OR).
const char* const Term = "ZEBRA42";
const std::string OurSearch = std::string("INSTRING('") + Term + "',UPPER(PAS:Description),1,1) OR INSTRING('" + Term +
                              "',UPPER(PAS:Name),1,1) OR INSTRING('" + Term + "',UPPER(PAS:URL),1,1) OR INSTRING('" +
                              Term + "',UPPER(PAS:Notes),1,1)";
const char* const SqlSearch =
    "SELECT * FROM accounts WHERE description LIKE ?1 OR name LIKE ?1 OR url LIKE ?1 OR notes LIKE ?1";
const char* const SqlTerm = "%zebra42%";
int SearchHits(int n) {  // notes name zebra42 and zebra420..429 of every thousand, on two thirds
  int hits = 0;
  for (int i = 1; i <= n; ++i)
    if (i % 3 != 0 && (i % 1000 == 42 || (i % 1000 >= 420 && i % 1000 <= 429)) && i % 25 != 0) ++hits;
  return hits;
}

// ---- SQL engines: SQLite as linked, SQLCipher loaded aside (both name their calls alike, so it
// is loaded with its own calls bound to itself), each through the same table of calls.

struct SqlEngine {
  const char* label = "";
  const char* tag = "";     // in file names
  bool encrypted = false;
  bool usable = false;
  int (*open)(const char*, sqlite3**) = nullptr;
  int (*close)(sqlite3*) = nullptr;
  int (*exec)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**) = nullptr;
  void (*free)(void*) = nullptr;
  int (*prepare)(sqlite3*, const char*, int, sqlite3_stmt**, const char**) = nullptr;
  int (*step)(sqlite3_stmt*) = nullptr;
  int (*reset)(sqlite3_stmt*) = nullptr;
  int (*finalize)(sqlite3_stmt*) = nullptr;
  const unsigned char* (*columnText)(sqlite3_stmt*, int) = nullptr;
  int (*columnBytes)(sqlite3_stmt*, int) = nullptr;
  int (*columnCount)(sqlite3_stmt*) = nullptr;
  int (*bindText)(sqlite3_stmt*, int, const char*, int, void (*)(void*)) = nullptr;
  int (*bindInt)(sqlite3_stmt*, int, int) = nullptr;
};

const SqlEngine& Sqlite() {
  static const SqlEngine e = [] {
    SqlEngine s;
    s.label = "SQLite";
    s.tag = "sql";
    s.usable = true;
    s.open = &sqlite3_open;
    s.close = &sqlite3_close;
    s.exec = &sqlite3_exec;
    s.free = &sqlite3_free;
    s.prepare = &sqlite3_prepare_v2;
    s.step = &sqlite3_step;
    s.reset = &sqlite3_reset;
    s.finalize = &sqlite3_finalize;
    s.columnText = &sqlite3_column_text;
    s.columnBytes = &sqlite3_column_bytes;
    s.columnCount = &sqlite3_column_count;
    s.bindText = &sqlite3_bind_text;
    s.bindInt = &sqlite3_bind_int;
    return s;
  }();
  return e;
}

template <typename F>
bool Bind(void* lib, const char* name, F& to) {
  to = reinterpret_cast<F>(dlsym(lib, name));
  return to != nullptr;
}

// Debian's libsqlcipher0 (scripts/install.sh installs it); unusable when it is not there.
const SqlEngine& Cipher() {
  static const SqlEngine e = [] {
    SqlEngine s;
    s.label = "SQLCipher";
    s.tag = "cipher";
    s.encrypted = true;
    void* lib = dlopen("libsqlcipher.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!lib) return s;
    s.usable = Bind(lib, "sqlite3_open", s.open) && Bind(lib, "sqlite3_close", s.close) &&
               Bind(lib, "sqlite3_exec", s.exec) && Bind(lib, "sqlite3_free", s.free) &&
               Bind(lib, "sqlite3_prepare_v2", s.prepare) && Bind(lib, "sqlite3_step", s.step) &&
               Bind(lib, "sqlite3_reset", s.reset) && Bind(lib, "sqlite3_finalize", s.finalize) &&
               Bind(lib, "sqlite3_column_text", s.columnText) && Bind(lib, "sqlite3_column_bytes", s.columnBytes) &&
               Bind(lib, "sqlite3_column_count", s.columnCount) && Bind(lib, "sqlite3_bind_text", s.bindText) &&
               Bind(lib, "sqlite3_bind_int", s.bindInt);
    return s;
  }();
  return e;
}

void Exec(const SqlEngine& e, sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (e.exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", e.label, err ? err : "?");
    e.free(err);
  }
}

sqlite3* OpenSql(const SqlEngine& e, const std::string& file) {
  sqlite3* db = nullptr;
  e.open(file.c_str(), &db);
  // A raw key of 32 bytes: SQLCipher derives none from it (the store's owner key here is random
  // too, made into the file's key by one HKDF step).
  if (e.encrypted) Exec(e, db, "PRAGMA key = \"x'3C1F6A22B09E4D7581C2A4F0E95D3B7768A1F4C20D9E8B3716A5C2F0E4B9D187'\";");
  Exec(e, db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
  return db;
}

struct Statement {
  const SqlEngine& e;
  sqlite3_stmt* s = nullptr;
  Statement(const SqlEngine& engine, sqlite3* db, const char* sql) : e(engine) { e.prepare(db, sql, -1, &s, nullptr); }
  ~Statement() { e.finalize(s); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
};

const char* const InsertSql =
    "INSERT INTO accounts(category,description,name,password,url,custom1,custom2,custom3,lastchange,expires,"
    "interval,targetwindow,targettext,action,watch,wait,notes) VALUES(?,?,?,?,?,'','','',?,?,0,'','',?,?,?,?)";

void BindAccount(const SqlEngine& e, sqlite3_stmt* s, const Account& a) {
  auto text = [&](int i, const std::string& v) { e.bindText(s, i, v.c_str(), -1, SQLITE_TRANSIENT); };
  text(1, a.Category.Clip());
  text(2, a.Description.Clip());
  text(3, a.Name.Clip());
  text(4, a.Password.Clip());
  text(5, a.URL.Clip());
  e.bindInt(s, 6, a.LastChange);
  e.bindInt(s, 7, a.Expires);
  text(8, a.Action.Clip());
  e.bindInt(s, 9, a.Watch);
  e.bindInt(s, 10, a.Wait);
  text(11, a.Notes.Clip());
}

// Every column of the row handed to the caller as text; the bytes handed over.
std::size_t TakeColumns(const SqlEngine& e, sqlite3_stmt* s) {
  std::size_t bytes = 0;
  const int columns = e.columnCount(s);
  for (int c = 0; c < columns; ++c) {
    benchmark::DoNotOptimize(e.columnText(s, c));
    bytes += static_cast<std::size_t>(e.columnBytes(s, c));
  }
  return bytes;
}

void CreateSqlTable(const SqlEngine& e, sqlite3* db) {
  Exec(e, db,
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

// ---- The sides

enum Side { Ours, SqliteSide, CipherSide };
constexpr Side AllSides[] = {Ours, SqliteSide, CipherSide};
const char* const SideNames[] = {"ours", "sqlite", "cipher"};

const SqlEngine& EngineOf(Side side) { return side == CipherSide ? Cipher() : Sqlite(); }
bool Usable(Side side) { return side == Ours || EngineOf(side).usable; }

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

void MakeSql(const SqlEngine& e, const std::string& file, int n) {
  for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(file + end);
  sqlite3* db = OpenSql(e, file);
  CreateSqlTable(e, db);
  Account a;
  {
    Statement insert(e, db, InsertSql);
    for (int i = 1; i <= n; i += Batch) {
      Exec(e, db, "BEGIN");
      for (int j = i; j < i + Batch && j <= n; ++j) {
        Fill(a, j);
        BindAccount(e, insert.s, a);
        e.step(insert.s);
        e.reset(insert.s);
      }
      Exec(e, db, "COMMIT");
    }
    Statement update(e, db, "UPDATE accounts SET password=? WHERE id=?");
    Statement remove(e, db, "DELETE FROM accounts WHERE id=?");
    auto each = [&](int step, sqlite3_stmt* st) {
      for (int i = step; i <= n; i += step * Batch) {
        Exec(e, db, "BEGIN");
        for (int j = i; j < i + step * Batch && j <= n; j += step) {
          std::string p = "changed " + std::to_string(j);
          if (st == update.s) {
            e.bindText(st, 1, p.c_str(), -1, SQLITE_TRANSIENT);
            e.bindInt(st, 2, j);
          } else {
            e.bindInt(st, 1, j);
          }
          e.step(st);
          e.reset(st);
        }
        Exec(e, db, "COMMIT");
      }
    };
    each(10, update.s);
    each(25, remove.s);
  }
  Exec(e, db, "UPDATE accounts SET password='last change' WHERE id=1");
  Exec(e, db, "PRAGMA wal_checkpoint(TRUNCATE)");
  e.close(db);
}

std::string FileOf(Side side, int n) {
  return side == Ours ? Name("ours", n, ".TPS") : Name(EngineOf(side).tag, n, ".db");
}

// The files of n accounts in use, made once (and again when the way they are made changes).
void Prepare(int n) {
  std::filesystem::create_directories(Dir());
  for (Side side : AllSides) {
    if (!Usable(side) || std::filesystem::exists(FileOf(side, n))) continue;
    if (side == Ours) MakeOurs(FileOf(side, n), n);
    else MakeSql(EngineOf(side), FileOf(side, n), n);
  }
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

// ---- The work of the read cases, the same in a warm process and a fresh one

// Opens the file and reads every account, each field handed over as text; the accounts read.
int ReadAll(Side side, int n, std::size_t& bytes) {
  int read = 0;
  if (side == Ours) {
    Account a;
    rt::Table t(Decl(FileOf(side, n)));
    t.SetBuffer(&a);
    if (t.Open(rt::ReadWriteDenyNone) != 0) return -1;
    rt::View view(t);
    for (int rc = view.First(); rc == 0; rc = view.Next()) {
      bytes += TakeFields(a);
      ++read;
    }
    return read;
  }
  const SqlEngine& e = EngineOf(side);
  sqlite3* db = OpenSql(e, FileOf(side, n));
  {
    Statement all(e, db, "SELECT * FROM accounts");
    while (e.step(all.s) == SQLITE_ROW) {
      bytes += TakeColumns(e, all.s);
      ++read;
    }
  }
  e.close(db);
  return read;
}

// A search on an open table or connection: the hits, each handed over as a read does.
class Searcher {
 public:
  Searcher(Side side, int n) : side_(side) {
    if (side == Ours) {
      table_ = std::make_unique<rt::Table>(Decl(FileOf(side, n)));
      table_->SetBuffer(&a_);
      table_->Open(rt::ReadWriteDenyNone);
      view_ = std::make_unique<rt::View>(*table_);
      view_->SetFilter(OurSearch);
    } else {
      db_ = OpenSql(EngineOf(side), FileOf(side, n));
      statement_ = std::make_unique<Statement>(EngineOf(side), db_, SqlSearch);
      EngineOf(side).bindText(statement_->s, 1, SqlTerm, -1, SQLITE_STATIC);
    }
  }
  ~Searcher() {
    view_.reset();
    table_.reset();
    statement_.reset();
    if (db_) EngineOf(side_).close(db_);
  }
  int Run(std::size_t& bytes) {
    int hits = 0;
    if (side_ == Ours) {
      for (int rc = view_->First(); rc == 0; rc = view_->Next()) {
        bytes += TakeFields(a_);
        ++hits;
      }
      return hits;
    }
    const SqlEngine& e = EngineOf(side_);
    while (e.step(statement_->s) == SQLITE_ROW) {
      bytes += TakeColumns(e, statement_->s);
      ++hits;
    }
    e.reset(statement_->s);
    return hits;
  }

 private:
  Side side_;
  Account a_;
  std::unique_ptr<rt::Table> table_;
  std::unique_ptr<rt::View> view_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<Statement> statement_;
};

// ---- Cases in a warm process

template <Side S>
void OpenRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!Usable(S)) return state.SkipWithError("not installed");
  Prepare(n);
  std::size_t bytes = 0;
  ReadAll(S, n, bytes);  // the process has read before
  for (auto _ : state) {
    if (ReadAll(S, n, bytes) != Kept(n)) state.SkipWithError("wrong count");
  }
  benchmark::DoNotOptimize(bytes);
}

template <Side S>
void Search(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!Usable(S)) return state.SkipWithError("not installed");
  Prepare(n);
  Searcher search(S, n);
  std::size_t bytes = 0;
  search.Run(bytes);
  for (auto _ : state) {
    if (search.Run(bytes) != SearchHits(n)) state.SkipWithError("wrong count");
  }
  benchmark::DoNotOptimize(bytes);
}

// Durable writes: each its own commit, on copies of the files, accounts picked across the file.
// The disk's syncs are what these cost, and a shared machine's disk is slower one minute than
// the next: so every side at all three sizes takes turns, one write each, and each keeps its
// median write; their ratios then compare writes made side by side.
enum class Write { Insert, Update, Delete };

struct WriteSide {
  Side side = Ours;
  int n = 0;
  std::string copy;
  std::unique_ptr<rt::Table> table;
  Account a;
  sqlite3* db = nullptr;
  std::unique_ptr<Statement> s;
  int next = 0, picked = 0;
  std::vector<double> ms;
};

template <Write W>
void DurableWrites(benchmark::State& state) {
  std::vector<std::unique_ptr<WriteSide>> sides;
  for (int n : {1000, 10000, 100000}) {
    Prepare(n);
    for (Side side : AllSides) {
      if (!Usable(side)) continue;
      auto w = std::make_unique<WriteSide>();
      w->side = side;
      w->n = n;
      w->copy = CopyOf(FileOf(side, n));
      if (side == Ours) {
        w->table = std::make_unique<rt::Table>(Decl(w->copy));
        w->table->SetBuffer(&w->a);
        w->table->Open();
      } else {
        w->db = OpenSql(EngineOf(side), w->copy);
        w->s = std::make_unique<Statement>(EngineOf(side), w->db,
                                           W == Write::Insert   ? InsertSql
                                           : W == Write::Update ? "UPDATE accounts SET password=? WHERE id=?"
                                                                : "DELETE FROM accounts WHERE id=?");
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
      if (w.side == Ours) {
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
        const SqlEngine& e = EngineOf(w.side);
        sqlite3_stmt* s = w.s->s;
        if (W == Write::Insert) {
          Fill(w.a, w.n + i);
          BindAccount(e, s, w.a);
        } else if (W == Write::Update) {
          std::string p = "changed again " + std::to_string(i);
          e.bindText(s, 1, p.c_str(), -1, SQLITE_TRANSIENT);
          e.bindInt(s, 2, id);
        } else {
          e.bindInt(s, 1, id);
        }
        ok = e.step(s) == SQLITE_DONE;
        e.reset(s);
      }
      w.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (!ok) state.SkipWithError("a write failed");
    }
    ++turn;
  }
  for (auto& w : sides) {
    std::sort(w->ms.begin(), w->ms.end());
    state.counters[std::string(SideNames[w->side]) + "/" + std::to_string(w->n)] =
        w->ms.empty() ? 0.0 : w->ms[w->ms.size() / 2];
    w->table.reset();
    w->s.reset();
    if (w->db) EngineOf(w->side).close(w->db);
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

template <Side S>
void SqlLoad(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!Usable(S)) return state.SkipWithError("not installed");
  const SqlEngine& e = EngineOf(S);
  std::filesystem::create_directories(Dir());
  const std::string file = Name((std::string("load-") + e.tag).c_str(), n, ".db");
  Account a;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveCopy(file);
    state.ResumeTiming();
    sqlite3* db = OpenSql(e, file);
    CreateSqlTable(e, db);
    {
      Statement insert(e, db, InsertSql);
      for (int i = 1; i <= n; i += 1000) {
        Exec(e, db, "BEGIN");
        for (int j = i; j < i + 1000 && j <= n; ++j) {
          Fill(a, j);
          BindAccount(e, insert.s, a);
          e.step(insert.s);
          e.reset(insert.s);
        }
        Exec(e, db, "COMMIT");
      }
    }
    e.close(db);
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
CASES(OpenRead<Ours>)->Name("OpenRead/ours")->Unit(benchmark::kMillisecond);
CASES(OpenRead<SqliteSide>)->Name("OpenRead/sqlite")->Unit(benchmark::kMillisecond);
CASES(OpenRead<CipherSide>)->Name("OpenRead/cipher")->Unit(benchmark::kMillisecond);
CASES(Search<Ours>)->Name("Search/ours")->Unit(benchmark::kMillisecond);
CASES(Search<SqliteSide>)->Name("Search/sqlite")->Unit(benchmark::kMillisecond);
CASES(Search<CipherSide>)->Name("Search/cipher")->Unit(benchmark::kMillisecond);
BENCHMARK(DurableWrites<Write::Update>)->Name("Update")->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(DurableWrites<Write::Insert>)->Name("Insert")->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(DurableWrites<Write::Delete>)->Name("Delete")->Unit(benchmark::kMillisecond)->Iterations(200);
CASES(OursLoad)->Name("Load/ours")->Unit(benchmark::kMillisecond)->Iterations(1);
CASES(SqlLoad<SqliteSide>)->Name("Load/sqlite")->Unit(benchmark::kMillisecond)->Iterations(1);
CASES(SqlLoad<CipherSide>)->Name("Load/cipher")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OursOpenAfter)->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond);

// Remembers each benchmark's time per iteration in milliseconds: the median of its repetitions
// when it was repeated, else its one run.
class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred) continue;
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

// ---- Cases in a fresh process: this program started again with --child <case> <side> <n>.

// Its own peak resident memory in MiB (the kernel's count for the process since it started this
// program; what the parent had when it forked does not count).
double PeakMiB() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kib = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
  std::fclose(f);
  return kib / 1024.0;
}

// What a child does. It prints the first search's milliseconds (0 for the other cases) and its
// peak memory.
int Child(const std::string& what, const std::string& sideName, int n) {
  Side side = Ours;
  for (Side s : AllSides)
    if (sideName == SideNames[s]) side = s;
  if (!Usable(side)) return 2;
  std::size_t bytes = 0;
  double searchMs = 0;
  if (what == "read") {
    if (ReadAll(side, n, bytes) != Kept(n)) return 1;
  } else if (what == "search") {
    Searcher search(side, n);
    auto t0 = std::chrono::steady_clock::now();
    if (search.Run(bytes) != SearchHits(n)) return 1;
    searchMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  } else if (what != "start") {
    return 2;
  }
  benchmark::DoNotOptimize(bytes);
  std::printf("%.4f %.3f\n", searchMs, PeakMiB());
  return 0;
}

struct ChildRun {
  bool ok = false;
  double ms = 0;          // from its start to its end, as the parent saw it
  double peakMiB = 0;     // its peak resident memory
  double reported = 0;    // the first search's milliseconds
};

ChildRun RunChild(const char* what, Side side, int n) {
  ChildRun out;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return out;
  const std::string size = std::to_string(n);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execl("/proc/self/exe", "bench_store", "--child", what, SideNames[side], size.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  close(pipeFds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return out;
  out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::sscanf(text.c_str(), "%lf %lf", &out.reported, &out.peakMiB);
  return out;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Rounds of fresh processes: in each round every case at every size runs once for each side, the
// sides in turn starting with another one each round, so that a busy minute falls on all.
void FreshCases(int rounds, std::map<std::string, double>& ms) {
  std::map<std::string, std::vector<double>> figures;
  for (int n : {10000, 100000}) Prepare(n);
  std::printf("\nFresh processes, %d rounds:", rounds);
  for (int round = 0; round < rounds; ++round) {
    std::printf(" %d", round + 1);
    std::fflush(stdout);
    for (int n : {10000, 100000}) {
      for (const char* what : {"read", "search"}) {
        for (int k = 0; k < 3; ++k) {
          Side side = AllSides[(round + k) % 3];
          if (!Usable(side)) continue;
          ChildRun r = RunChild(what, side, n);
          if (!r.ok) {
            std::printf(" (%s %s %d failed)", what, SideNames[side], n);
            continue;
          }
          const std::string at = std::string("/") + SideNames[side] + "/" + std::to_string(n);
          if (std::string(what) == "read") {
            figures["Process" + at].push_back(r.ms);
            figures["Peak" + at].push_back(r.peakMiB);
          } else {
            figures["FirstSearch" + at].push_back(r.reported);
          }
        }
      }
    }
    if (ChildRun r = RunChild("start", Ours, 0); r.ok) {
      figures["Start"].push_back(r.ms);
      figures["StartPeak"].push_back(r.peakMiB);
    }
  }
  std::printf("\n");
  for (auto& [name, values] : figures) ms[name] = Median(values);
}

// Sizes: bytes per account of the files in use; the live data of ours (pages of its trees) and
// the file after a Pack; SQLite's file after VACUUM.
struct Sizes {
  double ours = 0, sql = 0, live = 0, packed = 0, vacuumed = 0;
};

Sizes MeasureSizes(int n) {
  Prepare(n);
  Sizes z;
  const double kept = Kept(n);
  z.ours = static_cast<double>(std::filesystem::file_size(FileOf(Ours, n))) / kept;
  z.sql = static_cast<double>(std::filesystem::file_size(FileOf(SqliteSide, n))) / kept;
  const std::string copy = CopyOf(FileOf(Ours, n));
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
  const SqlEngine& e = Sqlite();
  const std::string sqlCopy = CopyOf(FileOf(SqliteSide, n));
  sqlite3* db = OpenSql(e, sqlCopy);
  Exec(e, db, "VACUUM");
  Exec(e, db, "PRAGMA wal_checkpoint(TRUNCATE)");
  e.close(db);
  z.vacuumed = static_cast<double>(std::filesystem::file_size(sqlCopy)) / kept;
  RemoveCopy(sqlCopy);
  return z;
}

// One row of the table: ours, SQLite's and SQLCipher's figures and ours against each.
void Row(std::map<std::string, double>& ms, const std::string& label, const std::string& key, const char* unit,
         double scale, const char* target) {
  auto figure = [&](const char* side, double& v) {
    std::string name = key;
    name.replace(name.find("%s"), 2, side);
    if (!ms.count(name)) return false;
    v = ms[name] * scale;
    return true;
  };
  double ours = 0, sql = 0, cipher = 0;
  if (!figure("ours", ours) || !figure("sqlite", sql)) return;
  const bool withCipher = figure("cipher", cipher);
  char c[32] = "", rc[16] = "";
  if (withCipher) {
    std::snprintf(c, sizeof c, "%9.3f %-3s", cipher, unit);
    std::snprintf(rc, sizeof rc, "%7.2f", ours / cipher);
  }
  std::printf("%-50s %9.3f %-3s %9.3f %-3s %-13s %7.2f %7s   %s\n", label.c_str(), ours, unit, sql, unit, c, ours / sql,
              rc, target);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--child") return Child(argv[2], argv[3], std::atoi(argv[4]));
  // Writes wait for the disk, and machines are shared: five repetitions of each case, run in
  // random order among the others (so that a busy minute does not fall on one side only), and
  // their medians, unless the command line asks otherwise. --fresh_rounds=N: rounds of fresh
  // processes (7; 0 leaves them out).
  std::vector<char*> args;
  int rounds = 7;
  bool repeated = false, filtered = false;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--fresh_rounds=", 0) == 0) {
      rounds = std::atoi(a.c_str() + 15);
      continue;
    }
    repeated = repeated || a.rfind("--benchmark_repetitions", 0) == 0;
    filtered = filtered || a.rfind("--benchmark_filter", 0) == 0;
    args.push_back(argv[i]);
  }
  std::string repetitions = "--benchmark_repetitions=5", aggregates = "--benchmark_report_aggregates_only=true",
              interleave = "--benchmark_enable_random_interleaving=true";
  if (!repeated) {
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
    args.push_back(interleave.data());
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (!Cipher().usable) std::printf("SQLCipher is not installed (libsqlcipher0): its column stays empty.\n");
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  auto& ms = recorder.ms;
  if (rounds > 0) FreshCases(rounds, ms);

  std::printf("\n%-50s %13s %13s %13s %7s %7s   %s\n", "work (medians)", "ours", "SQLite", "SQLCipher", "/SQLite",
              "/Cipher", "target");
  for (int n : {1000, 10000, 100000}) {
    const std::string k = std::to_string(n);
    const std::string at = " (" + std::to_string(n / 1000) + "k)";
    Row(ms, "open and read every account, warm process" + at, "OpenRead/%s/" + k, "ms", 1,
        n >= 10000 ? "/SQLite <= 1.0" : "");
    Row(ms, "a process that opens and reads every account" + at, "Process/%s/" + k, "ms", 1,
        n == 100000 ? "/SQLite <= 1.5, /Cipher < 1.0" : "");
    Row(ms, "peak memory of that process" + at, "Peak/%s/" + k, "MiB", 1, n == 100000 ? "/SQLite <= 2.0" : "");
    Row(ms, "first 4-field search after an open, fresh process" + at, "FirstSearch/%s/" + k, "ms", 1,
        n >= 10000 ? "/SQLite <= 1.5" : "");
    Row(ms, "4-field search, warm" + at, "Search/%s/" + k, "ms", 1, "");
    Row(ms, "one durable update" + at, "Update/%s/" + k, "ms", 1, n <= 10000 ? "/SQLite <= 1.5" : "");
    Row(ms, "one durable insert" + at, "Insert/%s/" + k, "ms", 1, n <= 10000 ? "/SQLite <= 1.5" : "");
    Row(ms, "one durable delete" + at, "Delete/%s/" + k, "ms", 1, n <= 10000 ? "/SQLite <= 1.5" : "");
    Row(ms, "load in transactions of 1,000, per account" + at, "Load/%s/" + k, "us", 1000.0 / n,
        "flat as the table grows");
  }
  if (ms.count("Start"))
    std::printf("%-50s %9.3f ms  %9.3f MiB\n", "a process of this program that only starts", ms["Start"],
                ms["StartPeak"]);
  // The 100k figures of the writes against the 1k ones, and the opens after an import.
  for (const char* w : {"Update", "Insert", "Delete"}) {
    for (Side side : {Ours, SqliteSide}) {
      std::string big = std::string(w) + "/" + SideNames[side] + "/100000",
                  small = std::string(w) + "/" + SideNames[side] + "/1000";
      if (ms.count(big) && ms.count(small))
        std::printf("%-50s %9.3f ms  %9.3f ms  %7.2f\n",
                    (std::string(side == Ours ? "ours" : "SQLite") + ": " + w + " at 100k against 1k").c_str(),
                    ms[big], ms[small], ms[big] / ms[small]);
    }
  }
  if (ms.count("OursOpenAfter/100000/1") && ms.count("OursOpenAfter/100000/0"))
    std::printf("%-50s %9.3f ms  %9.3f ms  %7.2f   <= 2\n", "ours: open after a 100k import against a small commit",
                ms["OursOpenAfter/100000/1"], ms["OursOpenAfter/100000/0"],
                ms["OursOpenAfter/100000/1"] / ms["OursOpenAfter/100000/0"]);
  if (!filtered) {
    for (int n : {1000, 10000, 100000}) {
      Sizes z = MeasureSizes(n);
      const std::string at = " (" + std::to_string(n / 1000) + "k)";
      std::printf("%-50s %9.0f B   %9.0f B   %13s %7.2f   <= 1.5\n", ("file size per account" + at).c_str(), z.ours,
                  z.sql, "", z.ours / z.sql);
      std::printf("%-50s %9.0f B   %9.0f B   %13s %7.2f   <= 1.1 (after Pack / live)\n",
                  ("after Pack, per account" + at).c_str(), z.packed, z.live, "", z.packed / z.live);
      std::printf("%-50s %9.0f B   %9.0f B   %13s %7.2f\n", ("after Pack / after VACUUM" + at).c_str(), z.packed,
                  z.vacuumed, "", z.packed / z.vacuumed);
    }
  }
  benchmark::Shutdown();
  return 0;
}
