#include "platform/store/indexed/IndexedDriver.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "platform/core/Text.h"
#include "platform/core/Threads.h"
#include "platform/store/indexed/BTree.h"
#include "platform/store/indexed/Catalog.h"
#include "platform/store/indexed/Commands.h"
#include "platform/store/indexed/Holds.h"

namespace rt {

namespace store {
namespace {

using Clock = std::chrono::steady_clock;

// ---- Names: "file\!table", or a plain file name; ".TPS" when the file name has no extension.

struct Name {
  std::string path;
  std::string table;
  bool multi = false;
};

bool ParseName(std::string_view text, Name& out) {
  text = Clip(text);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::size_t sep = text.find("\\!");
  out.multi = sep != std::string_view::npos;
  std::string file(out.multi ? text.substr(0, sep) : text);
  out.table = out.multi ? std::string(Clip(text.substr(sep + 2))) : std::string();
  if (file.empty() || (out.multi && out.table.empty())) return false;
  std::size_t slash = file.find_last_of("\\/");
  std::string_view last = slash == std::string::npos ? std::string_view(file) : std::string_view(file).substr(slash + 1);
  if (last.empty()) return false;
  if (last.find('.') == std::string_view::npos) file += ".TPS";
  out.path = file;
  return true;
}

}  // namespace

bool StoreFilePath(std::string_view name, std::string& path) {
  Name n;
  if (!ParseName(name, n)) return false;
  path = n.path;
  return true;
}

namespace {

// ---- Write transactions of this thread, one per file.

struct ThreadTxn {
  std::shared_ptr<StoreFile> file;
  std::unique_ptr<WriteTxn> txn;
  std::map<std::string, TableDesc> descs;  // by catalog prefix
  std::set<std::string> dirty;
  int participants = 0;  // handles that joined an explicit transaction
  bool explicitTxn = false;
};

// Kept per runtime thread rather than thread_local: a thread-local object with a destructor in a
// DLL is destroyed under the loader's lock at thread exit, where rolling back a transaction could
// wait on another thread. A runtime thread's transactions are rolled back when it ends.
std::map<StoreFile*, std::unique_ptr<ThreadTxn>>& ThreadTxns() {
  static auto* txns = new rt::PerThread<std::map<StoreFile*, std::unique_ptr<ThreadTxn>>>;
  return txns->Get();
}

ThreadTxn* FindTxn(StoreFile* f) {
  auto& m = ThreadTxns();
  auto it = m.find(f);
  return it == m.end() ? nullptr : it->second.get();
}

int ReadChunks(PageSource& src, PageRef root, const std::string& prefix, std::string& out, bool& found) {
  found = false;
  out.clear();
  Cursor c;
  int rc = SeekGE(src, root, prefix, c);
  while (rc == 0 && c.valid && c.key().substr(0, prefix.size()) == prefix) {
    found = true;
    out += c.val();
    rc = CursorNext(src, c);
  }
  return rc;
}

int LoadDesc(PageSource& src, PageRef catalog, const std::string& prefix, TableDesc& d, bool& found) {
  std::string bytes;
  int rc = ReadChunks(src, catalog, prefix, bytes, found);
  if (rc || !found) return rc;
  return DecodeDesc(bytes, d) ? 0 : InvalidFile;
}

int EraseWithPrefix(WriteTxn& t, PageRef& root, const std::string& prefix) {
  for (;;) {
    Cursor c;
    int rc = SeekGE(t, root, prefix, c);
    if (rc) return rc;
    if (!c.valid || c.key().substr(0, prefix.size()) != prefix) return 0;
    std::string key(c.key());
    if ((rc = TreeErase(t, root, key))) return rc;
  }
}

// The descriptor of the table with catalog prefix `prefix` as the transaction has it (loaded once).
int DescOf(ThreadTxn& tt, const std::string& prefix, TableDesc*& out, bool mustExist) {
  auto it = tt.descs.find(prefix);
  if (it == tt.descs.end()) {
    if (tt.dirty.count(prefix)) {  // removed in this transaction
      out = nullptr;
      return mustExist ? FileNotFound : 0;
    }
    TableDesc d;
    bool found = false;
    int rc = LoadDesc(*tt.txn, tt.txn->next().catalog, prefix, d, found);
    if (rc) return rc == Stale ? InvalidFile : rc;
    if (!found) {
      out = nullptr;
      return mustExist ? FileNotFound : 0;
    }
    it = tt.descs.emplace(prefix, std::move(d)).first;
  }
  out = &it->second;
  return 0;
}

// The catalog prefixes of every table of a state, in order.
int TablePrefixes(PageSource& src, PageRef catalog, std::vector<std::string>& out) {
  out.clear();
  Cursor c;
  int rc = SeekFirst(src, catalog, c);
  for (; rc == 0 && c.valid; rc = CursorNext(src, c)) {
    std::string_view k = c.key();
    std::size_t zero = k.find('\0');
    if (zero == std::string_view::npos) return InvalidFile;
    if (out.empty() || out.back() != k.substr(0, zero + 1)) out.emplace_back(k.substr(0, zero + 1));
  }
  return rc;
}

int PutChunked(WriteTxn& t, PageRef& root, const std::string& prefix, std::string_view bytes, int keyBytes) {
  std::uint32_t chunk = 0;
  std::size_t at = 0;
  do {
    std::string key = prefix;
    AppendBE(key, chunk++, keyBytes);
    std::size_t n = std::min(ChunkSize, bytes.size() - at);
    int rc = TreePut(t, root, key, bytes.substr(at, n));
    if (rc) return rc;
    at += n;
  } while (at < bytes.size());
  return 0;
}

int FlushCatalog(ThreadTxn& tt) {
  tt.txn->SetHotLeaves(true);
  for (const auto& prefix : tt.dirty) {
    auto it = tt.descs.find(prefix);
    PageRef& root = tt.txn->next().catalog;
    int rc = EraseWithPrefix(*tt.txn, root, prefix);
    if (rc) return rc;
    if (it == tt.descs.end()) continue;  // removed
    if ((rc = PutChunked(*tt.txn, root, prefix, EncodeDesc(it->second), 2))) return rc;
  }
  tt.dirty.clear();
  return 0;
}

int StartTxn(const std::shared_ptr<StoreFile>& file, int waitMs, std::unique_ptr<ThreadTxn>& out) {
  int rc = file->LockWriter(waitMs);
  if (rc) return rc;
  Meta meta;
  rc = file->Snapshot(meta);
  auto tt = std::make_unique<ThreadTxn>();
  tt->file = file;
  tt->txn = std::make_unique<WriteTxn>(*file, meta);
  if (rc == 0) rc = tt->txn->Start();
  if (rc) {
    file->UnlockWriter();
    return rc == Stale ? InvalidFile : rc;
  }
  out = std::move(tt);
  return 0;
}

// When earlier large commits left much of the file free below pages in use (a commit never
// writes into the pages of the state it starts from, so a commit that rewrites much of a table
// leaves its old pages free in the middle of the file), the commit also moves the pages above
// that space down into it, so that the file ends after them and the rest is cut off. The trees
// stay as they are but for their pages' places. A page that cannot be read stops the moving;
// what moved so far is committed with the transaction's own changes.
int CompactFile(ThreadTxn& tt) {
  WriteTxn& t = *tt.txn;
  const std::uint32_t limit = t.CompactionLimit();
  // After a look that found little to move (the space above is held by pages that no tree names,
  // such as the free chain's), none again until the file's size changed by an eighth.
  const std::uint32_t pages = t.next().pageCount, idle = tt.file->IdleCompactionAt();
  if (limit == 0 || (pages <= idle + idle / 8 && pages + idle / 8 >= idle)) return 0;
  const std::uint64_t before = t.changes();
  t.SetCompacting(true);
  std::vector<std::string> prefixes;
  int rc = TablePrefixes(t, t.next().catalog, prefixes);
  for (std::size_t i = 0; rc == 0 && i < prefixes.size(); ++i) {
    TableDesc* d = nullptr;
    if ((rc = DescOf(tt, prefixes[i], d, true))) break;
    const std::uint64_t was = t.changes();
    rc = RelocateAbove(t, d->recordsRoot, limit);
    if (rc == 0) rc = RelocateAbove(t, d->blobsRoot, limit);
    for (auto& root : d->keyRoots)
      if (rc == 0) rc = RelocateAbove(t, root, limit);
    if (t.changes() != was) tt.dirty.insert(prefixes[i]);
  }
  if (int flushed = FlushCatalog(tt)) return flushed;
  if (rc == 0) (void)RelocateAbove(t, t.next().catalog, limit);
  // Each page moved counts three changes (copied, freed, taken).
  const std::uint64_t moved = (t.changes() - before) / 3;
  tt.file->SetIdleCompactionAt(moved * 4 < pages - limit ? pages : 0);
  return 0;
}

int FinishTxn(ThreadTxn& tt, bool commit) {
  int rc = 0;
  if (commit) {
    rc = FlushCatalog(tt);
    if (rc == 0) rc = CompactFile(tt);
    if (rc == 0) rc = tt.file->Commit(*tt.txn);
    if (rc == Stale) rc = InvalidFile;
  }
  tt.file->UnlockWriter();
  return rc;
}

std::string PositionText(std::uint64_t id) {
  static const char hex[] = "0123456789ABCDEF";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, id >>= 4) s[static_cast<std::size_t>(i)] = hex[id & 15];
  return s;
}

bool ParsePosition(const Position& p, std::uint64_t& id) {
  std::string_view s = Clip(p);
  if (s.size() != 16) return false;
  id = 0;
  for (char c : s) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (v < 0) return false;
    id = id * 16 + static_cast<std::uint64_t>(v);
  }
  return id != 0;
}

bool SameKeys(const std::vector<KeyDecl>& a, const std::vector<KeyDecl>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!SameNoCase(a[i].name, b[i].name) || a[i].name.size() != b[i].name.size() ||
        a[i].components != b[i].components || a[i].flags != b[i].flags)
      return false;
  }
  return true;
}

bool SameLayout(const RecordLayout& l, const TableDesc& d) {
  if (l.Length() != d.length || static_cast<std::size_t>(l.Count()) != d.fields.size()) return false;
  for (int i = 1; i <= l.Count(); ++i) {
    const FieldDecl& a = l.Field(i);
    const FieldDecl& b = d.fields[static_cast<std::size_t>(i - 1)];
    if (a.name.size() != b.name.size() || !SameNoCase(a.name, b.name) || a.type != b.type || a.offset != b.offset ||
        a.size != b.size)
      return false;
  }
  return true;
}

// ---- The driver

// The state an operation read: a committed state (txn), or a write transaction (its serial) with
// the count of its changes so far. Cursors kept from an equal version still hold current pages.
struct Version {
  std::uint64_t txn = 0;
  std::uint64_t serial = 0;  // 0: a committed state
  std::uint64_t changes = 0;
  friend bool operator==(const Version&, const Version&) = default;
};

// A place in sequential reading: the handle's own (SetKeyOrder, Next, Previous) or a view's.
struct Place {
  int key = -1;              // -1 none, 0 file order, else the key number
  bool pending = false;      // the next read starts from nextFrom / prevFrom ("": the ends)
  std::string nextFrom, prevFrom;
  bool prevBelow = false;    // prevFrom is a limit: Previous reads the last entry below it
  std::string at;            // the tree entry of the record read last, when not pending
  Cursor cursor;             // on that entry while `version` is the state being read
  Version version;
  std::string low, high;     // a key order's range: images of leading components ("": none)
  std::string highNext;      // PrefixSuccessor(high): the entries below it start with high or less
  bool taken = false;        // a record has been read since the place was set
  std::uint64_t id = 0;      // that record
};

// Where one operation reads and writes.
struct Access {
  PageSource* src = nullptr;
  WriteTxn* txn = nullptr;
  ThreadTxn* tt = nullptr;
  TableDesc* desc = nullptr;
  Version version;
};

class IndexedStoreDriver final : public TableDriver {
 public:
  explicit IndexedStoreDriver(Table& table) : TableDriver(table) {}
  ~IndexedStoreDriver() override { Close(); }

  int Open(const OpenRequest& request) override;
  int Close() override;
  const RecordLayout& Layout() const override { return *layout_; }
  const std::vector<KeyDecl>& Keys() const override { return keys_; }
  int StoredVersion() const override { return storedVersion_; }
  const RecordLayout* StoredLayout() const override { return storedLayout_.get(); }
  bool LostLatestCommit() const override { return open_ && file_ && file_->LostLatestCommit(); }

  int Create() override;
  int Remove() override;
  int Rename(std::string_view newName) override;

  std::int64_t Records() override;
  int Get(int key) override;
  int SetFileOrder() override { return SetOrder(0, "", ""); }
  int SetKeyOrder(int key) override;
  int SetKeyOrderFrom(int key) override;
  int SetPosition(int key, const Position& position) override;
  int Next() override { return StepIn(seq_, true, nullptr); }
  int Previous() override { return StepIn(seq_, false, nullptr); }
  Position CurrentPosition() const override { return hasCurrent_ ? PositionText(current_) : Position(); }
  int Reget(const Position& position) override;

  int Add() override;
  int Put() override;
  int Delete() override;

  void Watch() override { watchArmed_ = true; }
  void Hold(int waitSeconds) override { holdWaitMs_ = std::max(0, waitSeconds) * 1000; }
  void Release() override;
  int Lock(int waitSeconds) override;
  int Unlock() override;
  std::string Send(std::string_view command) override;
  int BuildKeys(const BuildProgress& progress) override;
  int Pack() override;

  int TransactionBegin(int waitSeconds) override;
  int TransactionCommit() override;
  int TransactionRollback() override;

  std::unique_ptr<ViewCursor> NewViewCursor() override;

 private:
  friend class IndexedViewCursor;
  template <typename F>
  int Read(F&& op);
  template <typename F>
  int Write(F&& op);
  int BeginAccess(Access& a, ThreadTxn* tt, const Meta* meta = nullptr);
  int DescIn(ThreadTxn& tt, TableDesc*& out, bool mustExist = true);

  int LoadRecord(Access& a, std::uint64_t id, bool intoBuffer, std::string* bytes, std::uint64_t* stamp);
  int RecordFromCursor(Access& a, const Cursor& c, std::uint64_t& id);
  int UnpackAside();
  int TakeRecord(Access& a, std::uint64_t id);
  int HoldRecord(std::uint64_t id);
  void RecoverHold(std::uint64_t id);
  int SetOrder(int key, std::string nextFrom, std::string prevFrom);
  // Sequential reading from a place (the handle's or a view's): see ViewCursor.
  int PlaceOrder(Place& p, int key, std::string nextFrom, std::string prevFrom);
  int PlaceAt(Place& p, int key, std::uint64_t id, bool including, bool mustExist);
  int StepIn(Place& p, bool forward, const RecordCheck* check);
  int RegetIn(Place& p, std::uint64_t id, const RecordCheck* check);
  int CountIn(const Place& p, const RecordCheck* check, std::int64_t& count);
  std::string PartialImage(int key, int count, const void* record) const;
  int CheckKeys(Access& a, const void* record, std::uint64_t self);
  int PutKeys(Access& a, const void* oldRec, const void* newRec, std::uint64_t id);
  int WriteRecord(Access& a, std::uint64_t id, const void* record, bool replace);
  int EraseRecord(Access& a, std::uint64_t id);
  int StoredCurrent(Access& a, std::vector<unsigned char>& old);
  int AutoNumber(Access& a);
  int WritableCheck();
  int AcquireOpenLocks(int waitMs, const std::function<void()>& whileAlone);
  void ReleaseOpenLocks();
  int CreateTable(ThreadTxn& tt, const std::string& prefix);
  int ChangeUnopenedTable(bool create, const std::function<int(ThreadTxn&, TableDesc*)>& change);
  static int UnopenedFile(const std::string& path, std::string& journal);
  static int FileChangeFailed();
  static void FreeTrees(WriteTxn& t, const TableDesc& d);
  int RebuildKeys(Access& a, const RecordLayout& layout, const std::vector<KeyDecl>& keys, KeyFormat format,
                  const std::function<void(int, int)>& tell);
  void UpgradeKeys();
  bool NoOtherOpener(os::File& f, std::uint32_t tableId);

  Name name_;
  std::string prefix_;
  std::shared_ptr<StoreFile> file_;
  std::unique_ptr<os::File> lock_;
  bool open_ = false;
  bool write_ = false, denyWrite_ = false, denyAll_ = false;
  std::uint32_t tableId_ = 0;
  const RecordLayout* layout_ = nullptr;
  std::vector<KeyDecl> keys_;
  std::unique_ptr<RecordLayout> storedLayout_;
  int storedVersion_ = -1;
  bool keysStale_ = false;
  bool joined_ = false;
  // How this table's keys spell their entries; fixed while the table is open (the format
  // changes only in an open that finds no other opener).
  KeyFormat keyFormat_ = KeyFormat::Trimmed;

  TableDesc desc_;
  std::uint64_t descTxn_ = 0;

  Place seq_;                          // the handle's own sequential reading
  std::vector<unsigned char> aside_;   // a record read aside for a view's check
  std::unique_ptr<NodeMemo> memo_ = std::make_unique<NodeMemo>();

  bool hasCurrent_ = false;
  std::uint64_t current_ = 0;
  bool watchArmed_ = false, watching_ = false;
  std::uint64_t watchStamp_ = 0;
  int holdWaitMs_ = -1;
  bool holding_ = false;
  std::uint64_t held_ = 0;
  CommandSwitches switches_;
  bool tableLocked_ = false;
  std::string scratch_;             // a record value of several chunks, gathered
  std::string_view value_;           // the value of the record read last (RecordFromCursor)
  NodePtr valueLeaf_;                // the leaf that holds value_ when it is one chunk
  std::vector<Run> blanks_;          // runs of blanks in aside_
  std::unique_ptr<RecordShape> shape_;  // of layout_, for UnpackAside
  const RecordLayout* shapeOf_ = nullptr;
  std::vector<std::uint32_t> used_;  // the bytes in use of each field of aside_
};

// ---- Access

int IndexedStoreDriver::DescIn(ThreadTxn& tt, TableDesc*& out, bool mustExist) {
  return DescOf(tt, prefix_, out, mustExist);
}

int IndexedStoreDriver::BeginAccess(Access& a, ThreadTxn* tt, const Meta* committed) {
  if (tt) {
    a.tt = tt;
    a.txn = tt->txn.get();
    a.src = a.txn;
    int rc = DescIn(*tt, a.desc);
    if (rc) return rc;
    a.version = {a.txn->txn(), a.txn->serial(), a.txn->changes()};
    return 0;
  }
  Meta meta = *committed;
  int rc = 0;
  if (meta.txn != descTxn_) {
    ReadView view(*file_, meta);
    bool found = false;
    TableDesc d;
    rc = LoadDesc(view, meta.catalog, prefix_, d, found);
    if (rc) return rc;
    if (!found || d.id != tableId_) return FileNotFound;
    desc_ = std::move(d);
    descTxn_ = meta.txn;
  }
  a.desc = &desc_;
  a.version = {meta.txn, 0, 0};
  return 0;
}

template <typename F>
int IndexedStoreDriver::Read(F&& op) {
  if (!open_) return FileNotOpen;
  ThreadTxn* tt = FindTxn(file_.get());
  for (int attempt = 0; attempt < 64; ++attempt) {
    Access a;
    Meta meta;
    int rc = 0;
    if (tt) {
      rc = BeginAccess(a, tt);
      if (rc == 0) rc = op(a);
      return rc == Stale ? InvalidFile : rc;
    }
    rc = file_->Snapshot(meta);
    if (rc) return rc;
    ReadView view(*file_, meta, memo_.get());
    a.src = &view;
    rc = BeginAccess(a, nullptr, &meta);
    if (rc == 0) rc = op(a);
    if (rc != Stale) return rc;
    // A page of the wrong generation: a writer reused it after our state was superseded, or
    // the file is damaged. Only a newer state tells the two apart.
    descTxn_ = 0;
    if (!file_->ChangedSince(a.version.txn)) return InvalidFile;
  }
  return InvalidFile;
}

int IndexedStoreDriver::WritableCheck() {
  if (!open_) return FileNotOpen;
  if (!write_) return AccessDenied;
  if (keysStale_) return KeysNeedRebuild;
  if (!tableLocked_) {
    std::uint64_t b = TableLockByte(tableId_, TableLockSlot_);
    if (!lock_->TryLock(b, 1, false)) return FileLocked;
    lock_->Unlock(b, 1);
  }
  return 0;
}

template <typename F>
int IndexedStoreDriver::Write(F&& op) {
  int rc = WritableCheck();
  if (rc) return rc;
  if (ThreadTxn* tt = FindTxn(file_.get())) {
    Access a;
    rc = BeginAccess(a, tt);
    if (rc == 0) rc = op(a);
    return rc == Stale ? InvalidFile : rc;
  }
  std::unique_ptr<ThreadTxn> tt;
  if ((rc = StartTxn(file_, WriteWaitMs(), tt))) return rc;
  Access a;
  rc = BeginAccess(a, tt.get());
  if (rc == 0) rc = op(a);
  if (rc == Stale) rc = InvalidFile;
  int done = FinishTxn(*tt, rc == 0);
  return rc ? rc : done;
}

// ---- Open and close

bool IndexedStoreDriver::NoOtherOpener(os::File& f, std::uint32_t tableId) {
  std::uint64_t r = TableLockByte(tableId, ReadSlot);
  if (!f.TryLock(r, 1, true)) return false;
  f.Unlock(r, 1);
  return true;
}

int IndexedStoreDriver::AcquireOpenLocks(int waitMs, const std::function<void()>& whileAlone) {
  // Every opener takes the table's gate while it checks the others' modes and takes its own, so
  // that two openers never both pass.
  auto deadline = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
  auto gateDeadline = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 2000));
  const std::uint64_t gate = TableLockByte(tableId_, GateSlot);
  auto test = [&](TableLockSlot slot) {
    std::uint64_t b = TableLockByte(tableId_, slot);
    if (!lock_->TryLock(b, 1, true)) return false;
    lock_->Unlock(b, 1);
    return true;
  };
  for (;;) {
    if (lock_->TryLock(gate, 1, true)) {
      bool ok = test(DenyReadSlot) && (!write_ || test(DenyWriteSlot)) && (!denyWrite_ || test(WriteSlot)) &&
                (!denyAll_ || test(ReadSlot));
      if (ok) {
        // Nobody else has the table open (nor can open it while we hold the gate).
        if (whileAlone && test(ReadSlot)) whileAlone();
        lock_->TryLock(TableLockByte(tableId_, ReadSlot), 1, false);
        if (write_) lock_->TryLock(TableLockByte(tableId_, WriteSlot), 1, false);
        if (denyWrite_) lock_->TryLock(TableLockByte(tableId_, DenyWriteSlot), 1, false);
        if (denyAll_) lock_->TryLock(TableLockByte(tableId_, DenyReadSlot), 1, false);
        lock_->Unlock(gate, 1);
        return 0;
      }
      lock_->Unlock(gate, 1);
      if (Clock::now() >= deadline) return AccessDenied;
    } else if (Clock::now() >= gateDeadline) {
      return AccessDenied;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void IndexedStoreDriver::ReleaseOpenLocks() {
  if (!lock_) return;
  for (auto slot : {ReadSlot, WriteSlot, DenyWriteSlot, DenyReadSlot, TableLockSlot_})
    lock_->Unlock(TableLockByte(tableId_, slot), 1);
}

int IndexedStoreDriver::CreateTable(ThreadTxn& tt, const std::string& prefix) {
  const TableDecl& decl = table_.Decl();
  TableDesc d;
  d.name = name_.table;
  d.id = tt.txn->next().nextTableId++;
  d.version = decl.version;
  d.length = static_cast<std::uint32_t>(decl.layout->Length());
  for (int i = 1; i <= decl.layout->Count(); ++i) d.fields.push_back(decl.layout->Field(i));
  d.keys = decl.keys;
  d.blobs = static_cast<std::uint32_t>(std::max(0, decl.blobs));
  d.keyRoots.resize(d.keys.size());
  tt.descs[prefix] = std::move(d);
  tt.dirty.insert(prefix);
  tt.txn->Touch();
  return 0;
}

int IndexedStoreDriver::Open(const OpenRequest& request) {
  const TableDecl& decl = table_.Decl();
  if (!ParseName(decl.name, name_)) return BadName;
  if (decl.blobs < 0 || decl.blobs > 255) return BadName;
  if (!request.asStored)
    for (const auto& k : decl.keys)
      if (!KeyValid(*decl.layout, k)) return BadName;
  prefix_ = CatalogPrefix(name_.table);
  int access = request.mode & 0x0F;
  int share = request.mode & 0xF0;
  write_ = access != 0;
  denyAll_ = share == 0x10 || share == 0x30;
  denyWrite_ = denyAll_ || share == 0x20;
  bool create = decl.create && write_;

  int rc = 0;
  file_ = StoreFile::Acquire(name_.path, Clip(decl.owner), decl.ownerKind, create, rc);
  if (!file_) return rc;
  if (write_ && !file_->Writable()) return AccessDenied;
  bool notFound = false;
  lock_ = os::File::Open(file_->Path(), true, os::OpenFile::Existing, &notFound);
  if (!lock_) lock_ = os::File::Open(file_->Path(), false, os::OpenFile::Existing, &notFound);
  if (!lock_) return notFound ? FileNotFound : AccessDenied;
  lock_->TryLock(FileOpenLock, 1, false);
  open_ = true;  // for Read

  // Find the table, creating it when asked.
  TableDesc found;
  bool exists = false;
  auto lookUp = [&]() -> int {
    for (int attempt = 0; attempt < 64; ++attempt) {
      Meta meta;
      int r = file_->Snapshot(meta);
      if (r) return r;
      ReadView view(*file_, meta);
      r = LoadDesc(view, meta.catalog, prefix_, found, exists);
      if (r != Stale) return r;
      if (!file_->ChangedSince(meta.txn)) return InvalidFile;
    }
    return InvalidFile;
  };
  rc = lookUp();
  if (rc) {
    Close();
    return rc;
  }
  if (!exists) {
    if (!create) {
      Close();
      return FileNotFound;
    }
    std::unique_ptr<ThreadTxn> tt;
    if ((rc = StartTxn(file_, WriteWaitMs(), tt)) == 0) {
      TableDesc* d = nullptr;
      rc = DescIn(*tt, d, false);
      if (rc == 0 && !d) rc = CreateTable(*tt, prefix_);
      int done = FinishTxn(*tt, rc == 0);
      if (rc == 0) rc = done;
      if (rc == 0) rc = lookUp();
      if (rc == 0 && !exists) rc = InvalidFile;
    }
    if (rc) {
      Close();
      return rc;
    }
  }
  tableId_ = found.id;
  storedVersion_ = found.version;
  try {
    storedLayout_ = std::make_unique<RecordLayout>(decl.layout->Prefix(), found.fields, found.length);
  } catch (const std::exception&) {
    Close();
    return InvalidFile;
  }
  for (const auto& k : found.keys)
    if (!KeyValid(*storedLayout_, k) || found.keyRoots.size() != found.keys.size()) {
      Close();
      return InvalidFile;
    }
  if (request.asStored) {
    layout_ = storedLayout_.get();
    keys_ = found.keys;
    table_.BlobData().resize(found.blobs);
  } else {
    if (!SameLayout(*decl.layout, found) || found.version != decl.version) {
      auto keep = std::move(storedLayout_);
      int version = storedVersion_;
      Close();
      storedLayout_ = std::move(keep);
      storedVersion_ = version;
      return LayoutDiffers;
    }
    layout_ = decl.layout;
    keys_ = decl.keys;
    table_.BlobData().resize(static_cast<std::size_t>(std::max(0, decl.blobs)));
    keysStale_ = !SameKeys(keys_, found.keys) || found.blobs != static_cast<std::uint32_t>(std::max(0, decl.blobs));
  }
  // Keys of the first format are rewritten without their padding by the first open that may
  // write and finds no other opener, in one commit: a handle never sees its table's key format
  // change under it.
  bool upgrade = write_ && found.keyFormat == KeyFormat::Padded && !FindTxn(file_.get());
  if ((rc = AcquireOpenLocks(request.recoverMs, upgrade ? std::function<void()>([this] { UpgradeKeys(); })
                                                         : std::function<void()>()))) {
    Close();
    return rc;
  }
  if (upgrade && (rc = lookUp()) == 0 && (!exists || found.id != tableId_)) rc = InvalidFile;
  if (rc) {
    Close();
    return rc;
  }
  keyFormat_ = found.keyFormat;
  desc_ = found;
  descTxn_ = 0;
  return keysStale_ ? KeysNeedRebuild : 0;
}

int IndexedStoreDriver::Close() {
  if (!file_) return 0;
  if (ThreadTxn* tt = FindTxn(file_.get())) {
    if (joined_ && --tt->participants <= 0) {
      FinishTxn(*tt, false);
      ThreadTxns().erase(file_.get());
    }
  }
  joined_ = false;
  Release();
  if (open_ && tableId_) ReleaseOpenLocks();
  if (lock_) lock_->Unlock(FileOpenLock, 1);
  lock_.reset();
  file_.reset();
  open_ = false;
  tableId_ = 0;
  tableLocked_ = false;
  layout_ = table_.Decl().layout;
  return 0;
}

// ---- Maintenance of tables that are not open

int IndexedStoreDriver::Create() {
  const TableDecl& decl = table_.Decl();
  if (!ParseName(decl.name, name_)) return BadName;
  for (const auto& k : decl.keys)
    if (!KeyValid(*decl.layout, k)) return BadName;
  prefix_ = CatalogPrefix(name_.table);
  return ChangeUnopenedTable(true, [&](ThreadTxn& tt, TableDesc* d) {
    if (!d) {
      CreateTable(tt, prefix_);
      return 0;
    }
    // Replacing a table: it keeps its number (and so its locks).
    std::uint32_t id = d->id;
    FreeTrees(*tt.txn, *d);
    CreateTable(tt, prefix_);
    tt.txn->next().nextTableId--;
    tt.descs[prefix_].id = id;
    return 0;
  });
}

int IndexedStoreDriver::Remove() {
  const TableDecl& decl = table_.Decl();
  if (!ParseName(decl.name, name_)) return BadName;
  prefix_ = CatalogPrefix(name_.table);
  if (!name_.multi) {
    std::string journal;
    if (int rc = UnopenedFile(name_.path, journal)) return rc;
    if (!os::RemoveFile(name_.path)) return FileChangeFailed();
    if (os::FileExists(journal)) os::RemoveFile(journal);
    return 0;
  }
  return ChangeUnopenedTable(false, [&](ThreadTxn& tt, TableDesc* d) {
    FreeTrees(*tt.txn, *d);
    tt.descs.erase(prefix_);
    tt.dirty.insert(prefix_);
    tt.txn->Touch();
    return 0;
  });
}

int IndexedStoreDriver::Rename(std::string_view newName) {
  const TableDecl& decl = table_.Decl();
  if (!ParseName(decl.name, name_)) return BadName;
  Name to;
  std::string target(Clip(newName));
  if (name_.multi && target.find("\\!") == std::string::npos) target = name_.path + "\\!" + target;
  if (!ParseName(target, to) || to.multi != name_.multi) return BadName;
  if (!name_.multi) {
    std::string journal;
    if (int rc = UnopenedFile(name_.path, journal)) return rc;
    if (os::FileExists(to.path)) return AccessDenied;
    if (!os::RenameFile(name_.path, to.path)) return FileChangeFailed();
    // A journal left by a writer that did not end well goes with its file (any under the new
    // name belongs to a file that is gone).
    if (os::FileExists(journal)) {
      const std::string moved = os::FullPath(to.path) + "-journal";
      if (os::FileExists(moved)) os::RemoveFile(moved);
      os::RenameFile(journal, moved);
    }
    return 0;
  }
  if (os::FileIdentity(to.path) != os::FileIdentity(name_.path)) return BadName;
  prefix_ = CatalogPrefix(name_.table);
  std::string toPrefix = CatalogPrefix(to.table);
  return ChangeUnopenedTable(false, [&](ThreadTxn& tt, TableDesc* d) -> int {
    if (toPrefix != prefix_) {
      std::string keep = prefix_;
      prefix_ = toPrefix;
      TableDesc* existing = nullptr;
      int rc = DescIn(tt, existing, false);
      prefix_ = keep;
      if (rc) return rc;
      if (existing) return AccessDenied;  // a table of the new name exists
    }
    TableDesc moved = std::move(*d);
    moved.name = to.table;
    tt.descs.erase(prefix_);
    tt.dirty.insert(prefix_);
    tt.descs[toPrefix] = std::move(moved);
    tt.dirty.insert(toPrefix);
    tt.txn->Touch();
    return 0;
  });
}

// A file of one table, that nobody has open, is about to be removed or renamed: its journal.
// FileNotFound when there is no file, AccessDenied while anybody has it open.
int IndexedStoreDriver::UnopenedFile(const std::string& path, std::string& journal) {
  if (!os::FileExists(path)) return FileNotFound;
  auto f = os::File::Open(path, true, os::OpenFile::Existing);
  if (!f || !f->TryLock(FileOpenLock, 1, true)) return AccessDenied;
  journal = JournalPath(*f, path);
  return 0;
}

int IndexedStoreDriver::FileChangeFailed() {
  const auto& e = os::LastOsError();
  SetDriverError(e.code, e.text);
  return DriverError;
}

void IndexedStoreDriver::FreeTrees(WriteTxn& t, const TableDesc& d) {
  TreeFree(t, d.recordsRoot);
  TreeFree(t, d.blobsRoot);
  for (auto r : d.keyRoots) TreeFree(t, r);
}

// Changes the table of prefix_ in a commit of its own, while nobody has it open (its gate held,
// no opener's lock found: AccessDenied otherwise). `change` gets the table's descriptor, null when
// there is none and `create` (the file is made when missing); without `create` a missing table
// gives FileNotFound.
int IndexedStoreDriver::ChangeUnopenedTable(bool create, const std::function<int(ThreadTxn&, TableDesc*)>& change) {
  const TableDecl& decl = table_.Decl();
  int rc = 0;
  file_ = StoreFile::Acquire(name_.path, Clip(decl.owner), decl.ownerKind, create, rc);
  if (!file_) return rc;
  auto f = os::File::Open(file_->Path(), true, os::OpenFile::Existing);
  std::unique_ptr<ThreadTxn> tt;
  if (!f) rc = AccessDenied;
  if (rc == 0) rc = StartTxn(file_, WriteWaitMs(), tt);
  if (rc == 0) {
    TableDesc* d = nullptr;
    rc = DescIn(*tt, d, !create);
    std::uint64_t gate = 0;
    bool gated = false;
    if (rc == 0 && d) {
      gate = TableLockByte(d->id, GateSlot);
      gated = f->TryLock(gate, 1, true);
      if (!gated || !NoOtherOpener(*f, d->id)) rc = AccessDenied;
    }
    if (rc == 0) rc = change(*tt, d);
    int done = FinishTxn(*tt, rc == 0);
    if (rc == 0) rc = done;
    if (gated) f->Unlock(gate, 1);
  }
  file_.reset();
  return rc;
}

// ---- Reading

std::int64_t IndexedStoreDriver::Records() {
  std::int64_t n = 0;
  int rc = Read([&](Access& a) {
    n = static_cast<std::int64_t>(a.desc->records);
    return 0;
  });
  if (rc) SetError(rc);
  return n;
}

// Reads record `id` (its value into `bytes` when asked, into the buffer when intoBuffer).
int IndexedStoreDriver::LoadRecord(Access& a, std::uint64_t id, bool intoBuffer, std::string* bytes,
                                   std::uint64_t* stamp) {
  Cursor c;
  int rc = SeekGE(*a.src, a.desc->recordsRoot, RecordKey(id, 0), c);
  if (rc) return rc;
  if (!c.valid || GetBE(c.key(), 0, 8) != id) return RecordNotFound;
  std::uint64_t at = 0;
  rc = RecordFromCursor(a, c, at);
  if (rc) return rc;
  if (stamp) *stamp = GetLE(reinterpret_cast<const unsigned char*>(value_.data()), 8);
  if (bytes) bytes->assign(value_);
  if (intoBuffer) return TakeRecord(a, id);
  return 0;
}

// Finds the value of the record whose first chunk the cursor is on: value_ then names it, in its
// leaf when it is one chunk (the leaf is kept), else gathered into scratch_.
int IndexedStoreDriver::RecordFromCursor(Access& a, const Cursor& c, std::uint64_t& id) {
  std::string_view k = c.key();
  if (k.size() != 10 || GetBE(k, 8, 2) != 0) return InvalidFile;
  id = GetBE(k, 0, 8);
  // Further chunks follow at once, mostly in the same leaf: look there before walking on.
  auto isChunk = [&](std::string_view key) { return key.size() == 10 && GetBE(key, 0, 8) == id; };
  const NodePtr& leafPtr = c.path.back().first;
  const Node& leaf = *leafPtr;
  std::size_t at = static_cast<std::size_t>(c.path.back().second) + 1;
  // Records are written in whole chunks but for the last: a shorter chunk ends its record, and
  // the next leaf need not be read to know that.
  if ((at < leaf.Count() && !isChunk(leaf.Key(at))) || (at == leaf.Count() && c.val().size() < ChunkSize)) {
    valueLeaf_ = leafPtr;
    value_ = c.val();
    return value_.size() < 12 ? InvalidFile : 0;
  }
  scratch_.assign(c.val());
  std::uint32_t chunk = 1;
  for (; at < leaf.Count() && isChunk(leaf.Key(at)); ++at) {
    if (GetBE(leaf.Key(at), 8, 2) != chunk++) return InvalidFile;
    scratch_ += leaf.Val(at);
  }
  if (at == leaf.Count()) {
    Cursor more = c;
    more.path.back().second = static_cast<int>(at - 1);
    int rc = CursorNext(*a.src, more);
    while (rc == 0 && more.valid && isChunk(more.key())) {
      if (GetBE(more.key(), 8, 2) != chunk++) return InvalidFile;
      scratch_ += more.val();
      rc = CursorNext(*a.src, more);
    }
    if (rc) return rc;
  }
  valueLeaf_.reset();
  value_ = scratch_;
  return value_.size() < 12 ? InvalidFile : 0;
}

// Unpacks value_ into aside_ for a view's check, with the bytes in use of each field (the blanks
// that pad texts are not written there).
int IndexedStoreDriver::UnpackAside() {
  std::size_t length = GetLE(reinterpret_cast<const unsigned char*>(value_.data()) + 8, 4);
  if (length != layout_->Length()) return InvalidFile;
  if (!shape_ || shapeOf_ != layout_) {
    shape_ = std::make_unique<RecordShape>(*layout_);
    shapeOf_ = layout_;
  }
  aside_.resize(length);
  if (!UnpackForLook(value_.substr(12), aside_.data(), length, *shape_, blanks_, used_)) return InvalidFile;
  return 0;
}

// Puts value_ (record `id`) into the buffer, loads its BLOBs and makes it the current record.
int IndexedStoreDriver::TakeRecord(Access& a, std::uint64_t id) {
  std::size_t length = GetLE(reinterpret_cast<const unsigned char*>(value_.data()) + 8, 4);
  if (length != layout_->Length()) return InvalidFile;
  // A damaged record never half-fills the buffer: its bytes are checked before they go there.
  if (!PackedFits(value_.substr(12), length)) return InvalidFile;
  auto& blobs = table_.BlobData();
  std::vector<std::string> loaded(blobs.size());
  for (std::size_t b = 0; b < loaded.size() && b < a.desc->blobs; ++b) {
    std::string prefix = BlobKey(id, static_cast<int>(b + 1), 0).substr(0, 9);
    Cursor c;
    int rc = SeekGE(*a.src, a.desc->blobsRoot, prefix, c);
    std::uint32_t chunk = 0;
    while (rc == 0 && c.valid && c.key().substr(0, 9) == prefix) {
      if (c.key().size() != 13 || GetBE(c.key(), 9, 4) != chunk++) return InvalidFile;
      loaded[b] += c.val();
      rc = CursorNext(*a.src, c);
    }
    if (rc) return rc;
  }
  if (switches_.recover) RecoverHold(id);
  int rc = HoldRecord(id);
  if (rc) return rc;
  UnpackRecord(value_.substr(12), table_.Buffer(), length);
  for (std::size_t b = 0; b < loaded.size(); ++b) blobs[b] = std::move(loaded[b]);
  hasCurrent_ = true;
  current_ = id;
  if (watchArmed_) {
    watchArmed_ = false;
    watching_ = true;
    watchStamp_ = GetLE(reinterpret_cast<const unsigned char*>(value_.data()), 8);
  } else {
    watching_ = false;
  }
  return 0;
}

int IndexedStoreDriver::HoldRecord(std::uint64_t id) {
  if (holdWaitMs_ < 0) return 0;
  int wait = holdWaitMs_;
  holdWaitMs_ = -1;
  if (holding_ && held_ == id) return 0;
  std::uint64_t b = HoldByte(tableId_, id);
  auto deadline = Clock::now() + std::chrono::milliseconds(wait);
  while (!lock_->TryLock(b, 1, true)) {
    // IGNORESTATUS: the record is read all the same, without a hold.
    if (switches_.ignoreStatus) return 0;
    if (Clock::now() >= deadline) return RecordHeld;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Release();
  holding_ = true;
  held_ = id;
  holds::Add(file_.get(), b, lock_.get());
  return 0;
}

void IndexedStoreDriver::Release() {
  if (holding_ && lock_) holds::Remove(file_.get(), HoldByte(tableId_, held_), lock_.get());
  holding_ = false;
}

// RECOVER: a hold that another handle of this process keeps on the record is released.
void IndexedStoreDriver::RecoverHold(std::uint64_t id) {
  if (holding_ && held_ == id) return;
  std::uint64_t b = HoldByte(tableId_, id);
  if (lock_->TryLock(b, 1, false)) {
    lock_->Unlock(b, 1);
    return;
  }
  holds::Revoke(file_.get(), b);
}

int IndexedStoreDriver::Get(int key) {
  if (key < 1 || key > static_cast<int>(keys_.size())) return BadName;
  if (keysStale_) return KeysNeedRebuild;
  const KeyDecl& k = keys_[static_cast<std::size_t>(key - 1)];
  std::string image = KeyImage(*layout_, k, table_.Buffer(), keyFormat_);
  return Read([&](Access& a) -> int {
    Cursor c;
    int rc = SeekGE(*a.src, a.desc->keyRoots[static_cast<std::size_t>(key - 1)], image, c);
    if (rc) return rc;
    if (!c.valid || c.key().size() != image.size() + 8 || c.key().substr(0, image.size()) != image)
      return RecordNotFound;
    return LoadRecord(a, GetBE(c.key(), image.size(), 8), true, nullptr, nullptr);
  });
}

int IndexedStoreDriver::PlaceOrder(Place& p, int key, std::string nextFrom, std::string prevFrom) {
  if (!open_) return FileNotOpen;
  if (key < 0 || key > static_cast<int>(keys_.size())) return BadName;
  if (key > 0 && keysStale_) return KeysNeedRebuild;
  p.key = key;
  p.pending = true;
  p.nextFrom = std::move(nextFrom);
  p.prevFrom = std::move(prevFrom);
  p.prevBelow = false;
  p.cursor.valid = false;
  p.taken = false;
  return 0;
}

int IndexedStoreDriver::SetOrder(int key, std::string nextFrom, std::string prevFrom) {
  return PlaceOrder(seq_, key, std::move(nextFrom), std::move(prevFrom));
}

int IndexedStoreDriver::SetKeyOrder(int key) { return SetOrder(key, "", ""); }

int IndexedStoreDriver::SetKeyOrderFrom(int key) {
  if (key < 1 || key > static_cast<int>(keys_.size())) return BadName;
  std::string image = KeyImage(*layout_, keys_[static_cast<std::size_t>(key - 1)], table_.Buffer(), keyFormat_);
  return SetOrder(key, image, image + std::string(8, '\xFF'));
}

int IndexedStoreDriver::SetPosition(int key, const Position& position) {
  std::uint64_t id = 0;
  if (!ParsePosition(position, id)) return BadName;
  return PlaceAt(seq_, key, id, true, false);
}

// Places p at record `id` in key order `key`: at its own entry (its key value as stored now). In
// file order a deleted record's place is known from its number alone: RecordNotFound then only
// when `mustExist`.
int IndexedStoreDriver::PlaceAt(Place& p, int key, std::uint64_t id, bool including, bool mustExist) {
  if (!open_) return FileNotOpen;
  if (key < 0 || key > static_cast<int>(keys_.size())) return BadName;
  if (key > 0 && keysStale_) return KeysNeedRebuild;
  std::string entry;
  if (key == 0) {
    entry = RecordKey(id, 0);
    if (mustExist) {
      int rc = Read([&](Access& a) -> int {
        Cursor c;
        int r = SeekGE(*a.src, a.desc->recordsRoot, entry, c);
        if (r == 0 && (!c.valid || c.key() != entry)) r = RecordNotFound;
        return r;
      });
      if (rc) return rc;
    }
  } else {
    // The record's own key value, read without touching the buffer.
    std::vector<unsigned char> record(layout_->Length());
    int rc = Read([&](Access& a) -> int {
      std::string bytes;
      int r = LoadRecord(a, id, false, &bytes, nullptr);
      if (r) return r;
      if (!UnpackRecord(std::string_view(bytes).substr(12), record.data(), record.size())) return InvalidFile;
      return 0;
    });
    if (rc) return rc;
    entry = KeyImage(*layout_, keys_[static_cast<std::size_t>(key - 1)], record.data(), keyFormat_);
    AppendBE(entry, id, 8);
  }
  if (including) return PlaceOrder(p, key, entry, entry);
  p.key = key;
  p.pending = false;
  p.at = std::move(entry);
  p.cursor.valid = false;
  p.taken = false;
  return 0;
}

// The image of a key's first `count` components: the leading part of every entry of the key
// whose record has those values.
std::string IndexedStoreDriver::PartialImage(int key, int count, const void* record) const {
  const KeyDecl& k = keys_[static_cast<std::size_t>(key - 1)];
  KeyDecl lead{"", std::vector<int>(k.components.begin(), k.components.begin() + count), 0, ""};
  return KeyImage(*layout_, lead, record, keyFormat_);
}

// Reads on from p in one direction. Each record met is read once; with a check it is unpacked
// aside and handed to the check, and only the record taken reaches the buffer. A key order's
// range is judged on the key entries alone, so records outside it are never read.
int IndexedStoreDriver::StepIn(Place& p, bool forward, const RecordCheck* check) {
  if (!open_) return FileNotOpen;
  if (p.key < 0) return NoRecord;
  if (p.key > 0 && keysStale_) return KeysNeedRebuild;
  const bool byKey = p.key > 0;
  return Read([&](Access& a) -> int {
    PageSource& src = *a.src;
    PageRef root = byKey ? a.desc->keyRoots[static_cast<std::size_t>(p.key - 1)] : a.desc->recordsRoot;
    auto step = [&](Cursor& c) { return forward ? CursorNext(src, c) : CursorPrev(src, c); };
    Cursor c;
    int rc = 0;
    if (!p.pending && p.cursor.valid && p.version == a.version && p.cursor.key() == p.at) {
      c = p.cursor;
      rc = step(c);
    } else if (p.pending) {
      const std::string& from = forward ? p.nextFrom : p.prevFrom;
      if (!from.empty()) {
        rc = forward ? SeekGE(src, root, from, c)
                     : p.prevBelow ? SeekBelow(src, root, from, c) : SeekLE(src, root, from, c);
      } else if (forward) {
        rc = p.low.empty() ? SeekFirst(src, root, c) : SeekGE(src, root, p.low, c);
      } else {
        rc = p.high.empty() ? SeekLast(src, root, c) : SeekBelow(src, root, p.highNext, c);
      }
    } else if (forward) {
      rc = SeekGE(src, root, p.at + '\0', c);
    } else {
      rc = SeekGE(src, root, p.at, c);
      if (rc == 0) rc = c.valid ? CursorPrev(src, c) : SeekLast(src, root, c);
    }
    bool reseeked = false;
    for (;;) {
      if (rc) return rc;
      if (!c.valid) return NoRecord;
      std::string_view k = c.key();
      std::uint64_t id = 0;
      if (!byKey) {
        if (k.size() != 10 || GetBE(k, 8, 2) != 0) {  // in file order only first chunks count
          rc = step(c);
          continue;
        }
        if ((rc = RecordFromCursor(a, c, id))) return rc;
      } else {
        if (k.size() <= 8) return InvalidFile;
        // Outside the range: towards it, seek once to its edge; away from it, the end.
        if (!p.low.empty() && k.compare(0, p.low.size(), p.low) < 0) {
          if (!forward || reseeked) return NoRecord;
          reseeked = true;
          rc = SeekGE(src, root, p.low, c);
          continue;
        }
        if (!p.high.empty() && k.compare(0, p.high.size(), p.high) > 0) {
          if (forward || reseeked) return NoRecord;
          reseeked = true;
          rc = SeekBelow(src, root, p.highNext, c);
          continue;
        }
        id = GetBE(k, k.size() - 8, 8);
        rc = LoadRecord(a, id, false, nullptr, nullptr);
        if (rc) return rc == RecordNotFound ? InvalidFile : rc;  // a key entry without its record
      }
      if (check) {
        if ((rc = UnpackAside())) return rc;
        Verdict verdict = (*check)(aside_.data(), used_.data());
        if (verdict == Verdict::Stop) return NoRecord;
        if (verdict == Verdict::Skip) {
          rc = step(c);
          continue;
        }
      }
      if ((rc = TakeRecord(a, id))) return rc;
      p.pending = false;
      p.at.assign(c.key());
      p.cursor = std::move(c);
      p.version = a.version;
      p.taken = true;
      p.id = id;
      return 0;
    }
  });
}

int IndexedStoreDriver::RegetIn(Place& p, std::uint64_t id, const RecordCheck* check) {
  if (!open_) return FileNotOpen;
  if (p.key < 0) return BadName;
  if (p.key > 0 && keysStale_) return KeysNeedRebuild;
  return Read([&](Access& a) -> int {
    int rc = LoadRecord(a, id, false, nullptr, nullptr);
    if (rc) return rc;
    std::string entry;
    if (p.key > 0) {
      // The key's value needs the whole record, blanks and all.
      std::vector<unsigned char> whole(layout_->Length());
      std::size_t length = GetLE(reinterpret_cast<const unsigned char*>(value_.data()) + 8, 4);
      if (length != whole.size() || !UnpackRecord(value_.substr(12), whole.data(), whole.size())) return InvalidFile;
      const KeyDecl& k = keys_[static_cast<std::size_t>(p.key - 1)];
      if (KeyExcludes(*layout_, k, whole.data())) return RecordNotFound;  // not in this order
      entry = KeyImage(*layout_, k, whole.data(), keyFormat_);
      if (!p.low.empty() && entry.compare(0, p.low.size(), p.low) < 0) return RecordNotFound;
      if (!p.high.empty() && entry.compare(0, p.high.size(), p.high) > 0) return RecordNotFound;
      AppendBE(entry, id, 8);
    } else {
      entry = RecordKey(id, 0);
    }
    if (check && ((rc = UnpackAside()) || (*check)(aside_.data(), used_.data()) != Verdict::Take))
      return rc ? rc : RecordNotFound;
    if ((rc = TakeRecord(a, id))) return rc;
    p.pending = false;
    p.at = std::move(entry);
    p.cursor.valid = false;
    p.taken = true;
    p.id = id;
    return 0;
  });
}

int IndexedStoreDriver::CountIn(const Place& p, const RecordCheck* check, std::int64_t& count) {
  count = 0;
  if (!open_) return FileNotOpen;
  if (p.key < 0) return 0;
  if (p.key > 0 && keysStale_) return KeysNeedRebuild;
  const bool byKey = p.key > 0;
  return Read([&](Access& a) -> int {
    count = 0;
    if (!byKey && !check) {
      count = static_cast<std::int64_t>(a.desc->records);
      return 0;
    }
    PageSource& src = *a.src;
    PageRef root = byKey ? a.desc->keyRoots[static_cast<std::size_t>(p.key - 1)] : a.desc->recordsRoot;
    Cursor c;
    int rc = byKey && !p.low.empty() ? SeekGE(src, root, p.low, c) : SeekFirst(src, root, c);
    for (; rc == 0 && c.valid; rc = CursorNext(src, c)) {
      std::string_view k = c.key();
      std::uint64_t id = 0;
      if (!byKey) {
        if (k.size() != 10 || GetBE(k, 8, 2) != 0) continue;
        if ((rc = RecordFromCursor(a, c, id))) return rc;
      } else {
        if (k.size() <= 8) return InvalidFile;
        if (!p.high.empty() && k.compare(0, p.high.size(), p.high) > 0) break;
        if (!check) {
          ++count;
          continue;
        }
        rc = LoadRecord(a, GetBE(k, k.size() - 8, 8), false, nullptr, nullptr);
        if (rc) return rc == RecordNotFound ? InvalidFile : rc;
      }
      if ((rc = UnpackAside())) return rc;
      Verdict verdict = (*check)(aside_.data(), used_.data());
      if (verdict == Verdict::Stop) break;
      if (verdict == Verdict::Take) ++count;
    }
    return rc;
  });
}

int IndexedStoreDriver::Reget(const Position& position) {
  std::uint64_t id = 0;
  if (!ParsePosition(position, id)) return BadName;
  return Read([&](Access& a) { return LoadRecord(a, id, true, nullptr, nullptr); });
}

// ---- Views

class IndexedViewCursor final : public ViewCursor {
 public:
  explicit IndexedViewCursor(IndexedStoreDriver& driver) : d_(driver) {
    place_.key = 0;
    place_.pending = true;
  }

  int SetOrder(int key) override {
    if (!d_.open_) return FileNotOpen;
    if (key < 0 || key > static_cast<int>(d_.keys_.size())) return BadName;
    place_ = Place{};
    place_.key = key;
    place_.pending = true;
    return 0;
  }

  int SetRange(int lowCount, const void* low, int highCount, const void* high) override {
    if (!d_.open_) return FileNotOpen;
    if (lowCount == 0 && highCount == 0) {
      place_.low.clear();
      place_.high.clear();
      place_.highNext.clear();
    } else {
      if (place_.key <= 0 || lowCount < 0 || highCount < 0 || lowCount > Components() || highCount > Components())
        return BadName;
      place_.low = lowCount ? d_.PartialImage(place_.key, lowCount, low) : std::string();
      place_.high = highCount ? d_.PartialImage(place_.key, highCount, high) : std::string();
      place_.highNext = PrefixSuccessor(place_.high);
    }
    SetStart();
    return 0;
  }

  void SetStart() override {
    place_.pending = true;
    place_.nextFrom.clear();
    place_.prevFrom.clear();
    place_.cursor.valid = false;
    place_.taken = false;
  }

  int SetPosition(const Position& position, bool including) override {
    std::uint64_t id = 0;
    if (!ParsePosition(position, id)) return BadName;
    return d_.PlaceAt(place_, place_.key, id, including, true);
  }

  int SetKeyValue(int count, const void* record) override {
    if (!d_.open_) return FileNotOpen;
    if (place_.key <= 0 || count < 1 || count > Components()) return BadName;
    std::string from = d_.PartialImage(place_.key, count, record);
    std::string to = PrefixSuccessor(from);
    int rc = d_.PlaceOrder(place_, place_.key, std::move(from), std::move(to));
    place_.prevBelow = true;
    return rc;
  }

  int Step(bool forward, const RecordCheck& check) override {
    return d_.StepIn(place_, forward, check ? &check : nullptr);
  }

  int Reget(const Position& position, const RecordCheck& check) override {
    std::uint64_t id = 0;
    if (!ParsePosition(position, id)) return BadName;
    return d_.RegetIn(place_, id, check ? &check : nullptr);
  }

  int Count(const RecordCheck& check, std::int64_t& count) override {
    return d_.CountIn(place_, check ? &check : nullptr, count);
  }

  Position CurrentPosition() const override { return place_.taken ? PositionText(place_.id) : Position(); }

 private:
  int Components() const {
    return static_cast<int>(d_.keys_[static_cast<std::size_t>(place_.key - 1)].components.size());
  }
  IndexedStoreDriver& d_;
  Place place_;
};

std::unique_ptr<ViewCursor> IndexedStoreDriver::NewViewCursor() { return std::make_unique<IndexedViewCursor>(*this); }

// ---- Writing

int IndexedStoreDriver::AutoNumber(Access& a) {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const KeyDecl& k = keys_[i];
    if (!k.AutoNumber()) continue;
    int field = k.components.back();
    FieldType type = layout_->Field(field).type;
    if (type == FieldType::String || type == FieldType::CString || type == FieldType::Group) continue;
    if (!layout_->IsBlankOrZero(table_.Buffer(), field)) continue;
    // The highest value among records that share the other components.
    const int others = static_cast<int>(k.components.size()) - 1;
    std::string lead = others > 0 ? PartialImage(static_cast<int>(i) + 1, others, table_.Buffer()) : std::string();
    Cursor c;
    int rc = SeekBelow(*a.src, a.desc->keyRoots[i], PrefixSuccessor(lead), c);
    if (rc) return rc;
    std::int64_t highest = 0;
    if (c.valid && c.key().substr(0, lead.size()) == lead) {
      if (c.key().size() < lead.size() + 8) return InvalidFile;  // too short to end in a record number
      // The entry holds the number, unless the key is so long that it was cut.
      if (KeyLastNumber(*layout_, k, c.key(), highest)) {
        layout_->Set(table_.Buffer(), field, Value(highest + 1));
        continue;
      }
      std::string bytes;
      std::vector<unsigned char> other(layout_->Length());
      rc = LoadRecord(a, GetBE(c.key(), c.key().size() - 8, 8), false, &bytes, nullptr);
      if (rc) return rc == RecordNotFound ? InvalidFile : rc;
      if (!UnpackRecord(std::string_view(bytes).substr(12), other.data(), other.size())) return InvalidFile;
      highest = layout_->Get(other.data(), field).ToInteger();
    }
    layout_->Set(table_.Buffer(), field, Value(highest + 1));
  }
  return 0;
}

int IndexedStoreDriver::CheckKeys(Access& a, const void* record, std::uint64_t self) {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const KeyDecl& k = keys_[i];
    if (!k.Unique() || KeyExcludes(*layout_, k, record)) continue;
    std::string image = KeyImage(*layout_, k, record, keyFormat_);
    Cursor c;
    int rc = SeekGE(*a.src, a.desc->keyRoots[i], image, c);
    while (rc == 0 && c.valid && c.key().substr(0, image.size()) == image) {
      if (GetBE(c.key(), image.size(), 8) != self) return DuplicateKey;
      rc = CursorNext(*a.src, c);
    }
    if (rc) return rc;
  }
  return 0;
}

// Moves the key entries of record `id` from oldRec's values to newRec's (either may be null).
int IndexedStoreDriver::PutKeys(Access& a, const void* oldRec, const void* newRec, std::uint64_t id) {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const KeyDecl& k = keys_[i];
    std::string before, after;
    bool hadOld = oldRec && !KeyExcludes(*layout_, k, oldRec);
    bool hasNew = newRec && !KeyExcludes(*layout_, k, newRec);
    if (hadOld) AppendBE(before = KeyImage(*layout_, k, oldRec, keyFormat_), id, 8);
    if (hasNew) AppendBE(after = KeyImage(*layout_, k, newRec, keyFormat_), id, 8);
    if (hadOld == hasNew && before == after) continue;
    int rc = 0;
    if (hadOld && (rc = TreeErase(*a.txn, a.desc->keyRoots[i], before))) return rc;
    if (hasNew && (rc = TreePut(*a.txn, a.desc->keyRoots[i], after, ""))) return rc;
  }
  return 0;
}

int IndexedStoreDriver::EraseRecord(Access& a, std::uint64_t id) {
  std::string prefix;
  AppendBE(prefix, id, 8);
  int rc = EraseWithPrefix(*a.txn, a.desc->recordsRoot, prefix);
  if (rc == 0) rc = EraseWithPrefix(*a.txn, a.desc->blobsRoot, prefix);
  return rc;
}

int IndexedStoreDriver::WriteRecord(Access& a, std::uint64_t id, const void* record, bool replace) {
  int rc = 0;
  if (replace && (rc = EraseRecord(a, id))) return rc;
  std::string value;
  AppendBE(value, 0, 0);
  value.resize(12);
  PutLE(reinterpret_cast<unsigned char*>(value.data()), a.txn->txn(), 8);
  PutLE(reinterpret_cast<unsigned char*>(value.data()) + 8, layout_->Length(), 4);
  value += PackRecord(record, layout_->Length());
  std::string prefix;
  AppendBE(prefix, id, 8);
  if ((rc = PutChunked(*a.txn, a.desc->recordsRoot, prefix, value, 2))) return rc;
  const auto& blobs = table_.BlobData();
  for (std::size_t b = 0; b < blobs.size() && b < a.desc->blobs; ++b) {
    if (blobs[b].empty()) continue;
    std::string bp = prefix;
    bp += static_cast<char>(b + 1);
    if ((rc = PutChunked(*a.txn, a.desc->blobsRoot, bp, blobs[b], 4))) return rc;
  }
  return 0;
}

int IndexedStoreDriver::Add() {
  return Write([&](Access& a) -> int {
    int rc = AutoNumber(a);
    if (rc) return rc;
    const void* record = table_.Buffer();
    if ((rc = CheckKeys(a, record, 0))) return rc;
    std::uint64_t id = a.desc->nextId++;
    if ((rc = WriteRecord(a, id, record, false))) return rc;
    if ((rc = PutKeys(a, nullptr, record, id))) return rc;
    ++a.desc->records;
    a.tt->dirty.insert(prefix_);
    hasCurrent_ = true;
    current_ = id;
    watching_ = false;
    return 0;
  });
}

// The current record as stored, for a write that replaces it; RecordChanged when it is watched
// and another opener wrote it since it was read.
int IndexedStoreDriver::StoredCurrent(Access& a, std::vector<unsigned char>& old) {
  std::string bytes;
  std::uint64_t stamp = 0;
  int rc = LoadRecord(a, current_, false, &bytes, &stamp);
  if (rc) return rc;
  if (watching_ && stamp != watchStamp_) return RecordChanged;
  old.resize(layout_->Length());
  if (!UnpackRecord(std::string_view(bytes).substr(12), old.data(), old.size())) return InvalidFile;
  return 0;
}

int IndexedStoreDriver::Put() {
  if (!hasCurrent_) return open_ ? NoRecord : FileNotOpen;
  return Write([&](Access& a) -> int {
    std::vector<unsigned char> old;
    int rc = StoredCurrent(a, old);
    if (rc) return rc;
    const void* record = table_.Buffer();
    if ((rc = CheckKeys(a, record, current_))) return rc;
    if ((rc = PutKeys(a, old.data(), record, current_))) return rc;
    if ((rc = WriteRecord(a, current_, record, true))) return rc;
    a.tt->dirty.insert(prefix_);
    watching_ = false;
    return 0;
  });
}

int IndexedStoreDriver::Delete() {
  if (!hasCurrent_) return open_ ? NoRecord : FileNotOpen;
  return Write([&](Access& a) -> int {
    std::vector<unsigned char> old;
    int rc = StoredCurrent(a, old);
    if (rc) return rc;
    if ((rc = PutKeys(a, old.data(), nullptr, current_))) return rc;
    if ((rc = EraseRecord(a, current_))) return rc;
    --a.desc->records;
    a.tt->dirty.insert(prefix_);
    hasCurrent_ = false;
    watching_ = false;
    return 0;
  });
}

// ---- Locks, commands, transactions

int IndexedStoreDriver::Lock(int waitSeconds) {
  if (!open_) return FileNotOpen;
  if (tableLocked_) return 0;
  std::uint64_t b = TableLockByte(tableId_, TableLockSlot_);
  auto deadline = Clock::now() + std::chrono::seconds(std::max(0, waitSeconds));
  while (!lock_->TryLock(b, 1, true)) {
    if (Clock::now() >= deadline) return FileLocked;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  tableLocked_ = true;
  return 0;
}

int IndexedStoreDriver::Unlock() {
  if (!open_) return FileNotOpen;
  if (tableLocked_) lock_->Unlock(TableLockByte(tableId_, TableLockSlot_), 1);
  tableLocked_ = false;
  return 0;
}

std::string IndexedStoreDriver::Send(std::string_view command) {
  std::string c = Upper(Clip(command));
  if (c == "HELD") {
    if (!open_ || !hasCurrent_ || (holding_ && held_ == current_)) return "OFF";
    std::uint64_t b = HoldByte(tableId_, current_);
    if (!lock_->TryLock(b, 1, false)) return "ON";
    lock_->Unlock(b, 1);
    return "OFF";
  }
  switches_.Apply(c);
  return "";
}

int IndexedStoreDriver::TransactionBegin(int waitSeconds) {
  if (!open_) return FileNotOpen;
  if (!write_) return AccessDenied;
  if (ThreadTxn* tt = FindTxn(file_.get())) {
    if (!joined_) {
      joined_ = true;
      ++tt->participants;
    }
    return 0;
  }
  int rc = WritableCheck();
  if (rc) return rc;
  std::unique_ptr<ThreadTxn> tt;
  if ((rc = StartTxn(file_, std::max(0, waitSeconds) * 1000, tt))) return rc;
  tt->explicitTxn = true;
  tt->participants = 1;
  joined_ = true;
  ThreadTxns()[file_.get()] = std::move(tt);
  return 0;
}

int IndexedStoreDriver::TransactionCommit() {
  joined_ = false;
  if (!file_) return 0;
  auto& m = ThreadTxns();
  auto it = m.find(file_.get());
  if (it == m.end()) return 0;  // committed through another table of the file
  std::unique_ptr<ThreadTxn> tt = std::move(it->second);
  m.erase(it);
  descTxn_ = 0;
  return FinishTxn(*tt, true);
}

int IndexedStoreDriver::TransactionRollback() {
  joined_ = false;
  if (!file_) return 0;
  auto& m = ThreadTxns();
  auto it = m.find(file_.get());
  if (it == m.end()) return 0;
  std::unique_ptr<ThreadTxn> tt = std::move(it->second);
  m.erase(it);
  descTxn_ = 0;
  seq_.cursor.valid = false;
  return FinishTxn(*tt, false);
}

// ---- Maintenance

// Builds the trees of `keys` anew from the records, spelling their entries in `format`.
int IndexedStoreDriver::RebuildKeys(Access& a, const RecordLayout& layout, const std::vector<KeyDecl>& keys,
                                    KeyFormat format, const std::function<void(int, int)>& tell) {
  const std::size_t nk = keys.size();
  std::vector<std::vector<std::pair<std::string, std::string>>> entries(nk);
  std::vector<unsigned char> record(layout.Length());
  Cursor c;
  int r = SeekFirst(*a.src, a.desc->recordsRoot, c);
  std::uint64_t done = 0, total = std::max<std::uint64_t>(a.desc->records, 1);
  int lastPercent = -1;
  while (r == 0 && c.valid) {
    if (c.key().size() == 10 && GetBE(c.key(), 8, 2) == 0) {
      std::uint64_t id = 0;
      if ((r = RecordFromCursor(a, c, id))) return r;
      if (GetLE(reinterpret_cast<const unsigned char*>(value_.data()) + 8, 4) != record.size() ||
          !UnpackRecord(value_.substr(12), record.data(), record.size()))
        return InvalidFile;
      for (std::size_t i = 0; i < nk; ++i) {
        if (KeyExcludes(layout, keys[i], record.data())) continue;
        std::string img = KeyImage(layout, keys[i], record.data(), format);
        AppendBE(img, id, 8);
        entries[i].emplace_back(std::move(img), std::string());
      }
      int percent = static_cast<int>(++done * 100 / total);
      if (percent != lastPercent) tell(BuildFileProgress, lastPercent = std::min(percent, 100));
    }
    r = CursorNext(*a.src, c);
  }
  if (r) return r;
  for (auto old : a.desc->keyRoots) TreeFree(*a.txn, old);
  a.desc->keyRoots.assign(nk, PageRef{});
  for (std::size_t i = 0; i < nk; ++i) {
    auto& e = entries[i];
    std::sort(e.begin(), e.end());
    if (keys[i].Unique()) {
      for (std::size_t j = 1; j < e.size(); ++j)
        if (e[j].first.size() == e[j - 1].first.size() &&
            e[j].first.compare(0, e[j].first.size() - 8, e[j - 1].first, 0, e[j].first.size() - 8) == 0)
          return DuplicateKey;
    }
    if ((r = TreeBuild(*a.txn, e, a.desc->keyRoots[i]))) return r;
    tell(BuildKeyProgress, static_cast<int>((i + 1) * 100 / nk));
  }
  a.desc->keyFormat = format;
  a.tt->dirty.insert(prefix_);
  return 0;
}

// Rewrites the stored keys without their padding, in one commit. Called while nobody else has
// the table open; when it cannot be done now (another writer at work, the disk full), the table
// keeps its padded keys, which read and write as well, and a later open tries again.
void IndexedStoreDriver::UpgradeKeys() {
  std::unique_ptr<ThreadTxn> tt;
  if (StartTxn(file_, 0, tt)) return;
  Access a;
  int rc = BeginAccess(a, tt.get());
  if (rc == 0 && a.desc->keyFormat == KeyFormat::Padded) {
    std::vector<KeyDecl> stored = a.desc->keys;
    rc = RebuildKeys(a, *storedLayout_, stored, KeyFormat::Trimmed, [](int, int) {});
  }
  FinishTxn(*tt, rc == 0);
}

int IndexedStoreDriver::BuildKeys(const BuildProgress& progress) {
  if (!open_) return FileNotOpen;
  if (!write_) return AccessDenied;
  bool report = static_cast<bool>(progress);
  auto tell = [&](int event, int percent) {
    if (report && !progress(event, percent)) report = false;
  };
  bool stale = keysStale_;
  keysStale_ = false;
  int rc = Write([&](Access& a) -> int {
    int r = RebuildKeys(a, *layout_, keys_, keyFormat_, tell);
    if (r) return r;
    a.desc->keys = keys_;
    a.desc->blobs = static_cast<std::uint32_t>(table_.BlobData().size());
    return 0;
  });
  if (rc) keysStale_ = stale;
  else tell(BuildDone, 100);
  seq_.cursor.valid = false;
  return rc;
}

// Rewrites the table's trees compactly and gives the file's unused space back: in a first commit
// every tree of the file (the catalog and every table's) is copied to the end of the file, which
// frees everything below; in a second one this table's trees are built anew and the others
// copied, lowest free pages first, so that the file ends after its live data and the space above
// is cut off. Either commit is all or nothing. Inside a transaction only this table's trees are
// rebuilt (in the transaction).
int IndexedStoreDriver::Pack() {
  auto rebuild = [&](Access& a, PageRef& root) -> int {
    std::vector<std::pair<std::string, std::string>> entries;
    Cursor c;
    int r = SeekFirst(*a.src, root, c);
    while (r == 0 && c.valid) {
      entries.emplace_back(std::string(c.key()), std::string(c.val()));
      r = CursorNext(*a.src, c);
    }
    if (r) return r;
    TreeFree(*a.txn, root);
    return TreeBuild(*a.txn, entries, root);
  };
  auto table = [&](Access& a, TableDesc& d, bool build) -> int {
    auto move = [&](PageRef& root) { return build ? rebuild(a, root) : RelocateTree(*a.txn, root); };
    int r = move(d.recordsRoot);
    if (r == 0) r = move(d.blobsRoot);
    for (auto& k : d.keyRoots)
      if (r == 0) r = move(k);
    return r;
  };
  int rc = 0;
  if (FindTxn(file_.get())) {
    rc = Write([&](Access& a) -> int {
      a.tt->dirty.insert(prefix_);
      return table(a, *a.desc, true);
    });
  } else {
    for (int phase = 1; phase <= 2 && rc == 0; ++phase) {
      rc = Write([&](Access& a) -> int {
        int r = a.txn->TakeAllFree();
        if (r) return r;
        a.txn->SetAppendOnly(phase == 1);
        std::vector<std::string> prefixes;
        if ((r = TablePrefixes(*a.txn, a.txn->next().catalog, prefixes))) return r;
        for (const auto& prefix : prefixes) {
          TableDesc* d = nullptr;
          if ((r = DescOf(*a.tt, prefix, d, true))) return r;
          if ((r = table(a, *d, phase == 2 && prefix == prefix_))) return r;
          a.tt->dirty.insert(prefix);
        }
        return RelocateTree(*a.txn, a.txn->next().catalog);
      });
    }
  }
  seq_.cursor.valid = false;
  descTxn_ = 0;
  return rc;
}

}  // namespace

int ExamineFile(const std::string& path, std::string_view owner, FileUsage& out) {
  out = FileUsage{};
  int rc = 0;
  auto file = StoreFile::Acquire(path, Clip(owner), OwnerKind::Password, false, rc);
  if (!file) return rc;
  Meta meta;
  if ((rc = file->Snapshot(meta))) return rc;
  ReadView view(*file, meta);
  enum Use : std::uint8_t { Unused, Live, Book, Free };
  std::vector<std::uint8_t> use(meta.pageCount, Unused);
  auto mark = [&](std::uint32_t p, Use how) {
    if (p == 0 || p >= use.size() || use[p] != Unused) {
      ++out.doubled;
      return;
    }
    use[p] = how;
  };
  auto live = [&](PageRef r) { mark(r.pgno, Live); };
  if ((rc = VisitTree(view, meta.catalog, live))) return rc == Stale ? InvalidFile : rc;
  std::vector<std::string> prefixes;
  if ((rc = TablePrefixes(view, meta.catalog, prefixes))) return rc == Stale ? InvalidFile : rc;
  for (const auto& prefix : prefixes) {
    TableDesc d;
    bool found = false;
    if ((rc = LoadDesc(view, meta.catalog, prefix, d, found))) return rc == Stale ? InvalidFile : rc;
    if (d.keyFormat == KeyFormat::Padded) out.paddedTables.push_back(d.name);
    for (PageRef root : {d.recordsRoot, d.blobsRoot})
      if ((rc = VisitTree(view, root, live))) return rc == Stale ? InvalidFile : rc;
    for (PageRef root : d.keyRoots)
      if ((rc = VisitTree(view, root, live))) return rc == Stale ? InvalidFile : rc;
  }
  for (int part : {0, 1}) {
    PageRef at = part == 0 ? meta.freeList : meta.commitList;
    if (part == 1 && at == meta.freeList) break;
    for (int pages = 0; !at.null(); ++pages) {
      std::vector<Run> runs;
      PageRef next;
      if (pages > 1'000'000 || (rc = file->LoadRuns(at, part, runs, next))) return rc == Stale || !rc ? InvalidFile : rc;
      mark(at.pgno, Book);
      if (part == 0)
        for (const Run& r : runs)
          for (std::uint64_t p = r.start; p < std::uint64_t{r.start} + r.count; ++p) mark(static_cast<std::uint32_t>(p), Free);
      at = next;
    }
  }
  out.pages = meta.pageCount;
  for (std::size_t p = 1; p < use.size(); ++p) {
    switch (use[p]) {
      case Live: ++out.live; break;
      case Book: ++out.bookkeeping; break;
      case Free: ++out.free; break;
      default: ++out.lost; break;
    }
  }
  return 0;
}

}  // namespace store

std::unique_ptr<TableDriver> MakeIndexedDriver(Table& table) {
  return std::make_unique<store::IndexedStoreDriver>(table);
}

}  // namespace rt
