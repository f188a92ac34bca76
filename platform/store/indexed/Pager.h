#pragma once
// Pages of an indexed store file: sealing, the shared cache, committed states (metas) and write
// transactions. One StoreFile serves every handle of the process on that file.
//
// Invariants:
// - A page is named by its number and generation (the txn that wrote it). A committed state
//   never changes, so a cached page (number, generation) stays valid for ever.
// - A write transaction writes only pages that are free in the state it started from, and frees
//   the pages it replaces only for the transactions after it: the previous state survives a
//   commit cut short.
// - Readers take no locks: a reader that meets a page of the wrong generation (a writer reused
//   it after the reader's state was superseded) starts its operation again on the newest state.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/Crypto.h"
#include "platform/os/File.h"
#include "platform/store/Table.h"
#include "platform/store/indexed/Format.h"

namespace rt::store {

// Result of a page read that met a page of another generation, or a page that does not
// authenticate: the operation starts again when a newer state exists, else the file is damaged.
constexpr int Stale = -1;

struct PageRef {
  std::uint32_t pgno = 0;
  std::uint64_t gen = 0;
  bool null() const { return pgno == 0; }
  friend bool operator==(const PageRef&, const PageRef&) = default;
};

// A decoded B+tree page. A leaf holds keys and values; a branch holds children and the keys
// between them (Key(i) is the lowest key under kids[i + 1]). The bytes of the keys and values lie
// in one buffer of the node (a decoded page keeps its body as that buffer), so decoding, copying
// and dropping a node cost a few allocations, not one per entry.
class Node {
 public:
  bool leaf = true;
  std::vector<PageRef> kids;  // branches: Count() + 1 children
  std::size_t bytes = 3;      // the encoded body's size

  std::size_t Count() const { return items_.size(); }
  std::string_view Key(std::size_t i) const { return {data_.data() + items_[i].key, items_[i].keyLen}; }
  std::string_view Val(std::size_t i) const { return {data_.data() + items_[i].val, items_[i].valLen}; }
  std::size_t EntrySize(std::size_t i) const;  // its share of the encoded body
  // What an entry added after the last one would add to the encoded body.
  std::size_t AppendedSize(std::string_view key, std::string_view val) const;

  // Editing; bytes follows. Inserting a key into a branch leaves kids to the caller.
  void Insert(std::size_t i, std::string_view key, std::string_view val = {});
  void SetVal(std::size_t i, std::string_view val);
  void Erase(std::size_t i);
  // Moves the entries from i on to the end of `to` (of the same kind), or keeps the first n.
  void MoveTail(std::size_t i, Node& to);
  void Truncate(std::size_t n);
  void Recount();

  // A copy to edit, with room for the entries that edits add.
  std::shared_ptr<Node> EditableCopy() const;
  // 0, or InvalidFile when the body is not a node.
  int Decode(const unsigned char* body);
  void Encode(unsigned char* body) const;
  // Memory the node holds (for the cache's budget).
  std::size_t Footprint() const {
    return data_.capacity() + items_.capacity() * sizeof(Item) + kids.capacity() * sizeof(PageRef) + image_.capacity() +
           kidAt_.capacity() * sizeof(std::uint16_t) + 128;
  }

 private:
  struct Item {
    std::uint32_t key = 0, keyLen = 0, val = 0, valLen = 0;
  };
  std::uint32_t Append(std::string_view s);
  int DecodePacked(Reader& r, std::size_t count, bool isLeaf);
  std::size_t PackedSize(std::string_view before, std::string_view key, std::size_t valLen) const;
  std::string data_;
  std::vector<Item> items_;
  std::size_t live_ = 0;  // bytes of data_ that entries use
  // A branch's body as it was last decoded or encoded, kept while its keys stay as they were (empty
  // otherwise), and where each child's reference lies in it: a commit that copies a branch to
  // change a child (the usual case) then writes the image again with the children, not every entry.
  mutable std::string image_;
  mutable std::vector<std::uint16_t> kidAt_;
};
using NodePtr = std::shared_ptr<const Node>;

struct Run {
  std::uint32_t start = 0;
  std::uint32_t count = 0;
};

struct Meta {
  std::uint64_t txn = 0;
  PageRef catalog;
  PageRef freeList;
  PageRef commitList;
  std::uint32_t pageCount = 1;
  std::uint32_t nextTableId = 1;
  std::uint32_t flags = 0;  // MetaSynced
  int slot = 0;  // where it was read from or written to (not stored)
};

// A journal record's extent, from its head (Pager.cpp, the journal).
struct JournalExtent {
  bool whole = false;           // a record of the first form: every page whole
  std::uint32_t count = 0;      // pages
  std::size_t headSize = 0;     // bytes of its head
  std::uint64_t length = 0;     // bytes of the whole record, a multiple of the page size
};

class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual int Load(PageRef ref, NodePtr& out) = 0;
  // A page that a cursor steps onto while it reads in order. A leaf met so is read once by that
  // reading and is not kept in the shared cache: a read of a whole table would otherwise fill
  // memory with pages that it never reads again. Found in the cache, it is taken from there.
  virtual int LoadPassing(PageRef ref, NodePtr& out) { return Load(ref, out); }
};

class WriteTxn;
class Nonces;
class HomeWriter;
class NodeMemo;

class StoreFile {
 public:
  // The process's StoreFile on the file at path, opened (and created when missing and allowed)
  // for the owner. Errors: FileNotFound, BadOwner, InvalidFile, AccessDenied, DriverError.
  // `kind` says how a file made now turns the owner into its key.
  static std::shared_ptr<StoreFile> Acquire(const std::string& path, std::string_view owner, OwnerKind kind,
                                            bool create, int& err);
  ~StoreFile();

  const std::string& Path() const { return path_; }
  bool Writable() const { return writable_; }

  // The newest committed state.
  int Snapshot(Meta& out);
  // True when a state newer than `txn` has been committed since.
  bool ChangedSince(std::uint64_t txn);

  // `keepLeaf` false: a leaf read now is not kept in the cache (PageSource::LoadPassing); it is
  // decoded into one of `spares`' nodes that nobody holds any more, and goes there.
  int Load(PageRef ref, NodePtr& out, bool keepLeaf = true, NodeMemo* spares = nullptr);
  // One page of a run list: the free list (part 0) or the list of pages a commit wrote (part 1).
  int LoadRuns(PageRef ref, int part, std::vector<Run>& runs, PageRef& next);

  // Writers: one at a time per file, in this process and among processes.
  int LockWriter(int waitMs);
  void UnlockWriter();
  int Commit(WriteTxn& txn);
  // Cuts the file after its last used page when no other opener maps it (best effort).
  void TrimTail(std::uint32_t pageCount);
  // The file's page count when a commit last looked for pages to move down and found few (0: it
  // found enough), so that commits do not look again until the file's size changes. The
  // writer's (under the writer lock).
  std::uint32_t IdleCompactionAt() const { return idleCompactionAt_; }
  void SetIdleCompactionAt(std::uint32_t pageCount) { idleCompactionAt_ = pageCount; }

  os::File& Io() { return *io_; }
  // True when the file's newest commit could not be read (a power loss cut it short, or it is
  // damaged) and this process opened the file at the commit before it.
  bool LostLatestCommit() const { return lostLatest_; }

 private:
  StoreFile() = default;
  int OpenExisting(std::string_view owner);
  int ReadMetas(Meta metas[2], bool valid[2]);
  std::uint64_t Hint() const;
  int VerifyCommit(const Meta& meta);
  int WriteMeta(const Meta& m, Nonces& nonces);
  bool SealMeta(const Meta& m, Nonces& nonces, unsigned char slot[]);
  void CommitAgain();
  // The journal (see Journal in Pager.cpp).
  int JoinOpeners();
  int ReplayJournal();
  int CatchUpJournal();
  int EmptyJournal();
  int OpenJournal(bool create);
  int ReadRecordHead(std::uint64_t at, unsigned char* block, bool checkSum, JournalExtent* extent = nullptr);
  int WriteJournaled(WriteTxn& t, const std::vector<std::uint32_t>& pages, const std::vector<unsigned char>& sealed,
                     const std::vector<std::uint16_t>& used, const Meta& m, Nonces& nonces);
  void LetGo();
  int ReadPageBody(std::uint32_t pgno, std::uint64_t gen, unsigned char* body);
  bool SealPage(std::uint32_t pgno, std::uint64_t gen, const unsigned char* body, unsigned char* page,
                const unsigned char nonce[12]);
  std::unique_ptr<os::AesGcm> Gcm();
  void ReturnGcm(std::unique_ptr<os::AesGcm> g);
  void CachePut(PageRef ref, NodePtr node);

  friend class WriteTxn;
  friend int CreateStoreFile(const std::string& path, std::string_view owner, OwnerKind kind,
                             std::uint32_t iterations);

  std::string path_;
  std::string identity_;
  std::unique_ptr<os::File> io_;
  bool writable_ = false;
  bool lostLatest_ = false;
  const volatile unsigned char* head_ = nullptr;
  unsigned char salt_[16] = {};
  bool owned_ = false;
  bool randomKey_ = false;
  std::uint32_t iterations_ = 0;
  os::AesKey key_{};

  std::mutex gcmMutex_;
  std::vector<std::unique_ptr<os::AesGcm>> gcmPool_;

  std::mutex metaMutex_;
  Meta meta_;
  std::uint64_t seenCounter_ = 0;

  struct CacheEntry {
    NodePtr node;
    std::uint64_t tick = 0;
    std::size_t bytes = 0;
  };
  std::mutex cacheMutex_;
  std::unordered_map<std::uint64_t, CacheEntry> cache_;  // key: pgno ^ gen << 32 mixed
  std::size_t cacheBytes_ = 0;
  std::uint64_t cacheTick_ = 0;

  std::timed_mutex writerMutex_;
  std::uint32_t idleCompactionAt_ = 0;
  std::vector<unsigned char> writeBuffer_;    // the writer's (under writerMutex_)
  std::vector<unsigned char> journalBuffer_;  // the same, a journal record

  // The journal, under the writer's lock: where its newest records run (their epoch), where the
  // next record goes and the txn of the last one.
  std::string journalPath_;
  std::unique_ptr<os::File> journal_;
  std::uint64_t jEpoch_ = 0;
  std::uint64_t jTail_ = 0;
  std::uint64_t jLastTxn_ = 0;
  bool jUnusable_ = false;  // the journal cannot be made (a folder we may not write in)
  std::unique_ptr<HomeWriter> homeWriter_;  // declared after io_: it goes first
};

// The journal beside the file that `f` has open (named `path`): named after the file as the
// system names it, so that every opener finds the same journal however it names the file.
std::string JournalPath(os::File& f, const std::string& path);

// Creates a new empty file (fails with AccessDenied when it exists).
int CreateStoreFile(const std::string& path, std::string_view owner, OwnerKind kind, std::uint32_t iterations);

// The branch pages one reader met last, kept beside the shared cache so that walking down the
// same upper pages again (a record looked up for each key entry of a view) takes no lock.
// Committed pages never change, so an entry stays right for as long as it is kept; leaves are
// not kept, so that a handle pins little memory.
class NodeMemo {
 public:
  bool Find(PageRef ref, NodePtr& out) const {
    const Slot& s = slots_[Index(ref)];
    if (!s.node || !(s.ref == ref)) return false;
    out = s.node;
    return true;
  }
  void Put(PageRef ref, const NodePtr& node) {
    if (node->leaf) return;
    Slot& s = slots_[Index(ref)];
    s.ref = ref;
    s.node = node;
  }
  // Leaves that a reading in order met and the cache did not keep: once the reading has moved on
  // (nobody else holds one), the next such leaf is decoded into its memory, so that a read of a
  // large table does not ask the allocator for every page.
  std::shared_ptr<Node> TakeSpare() {
    for (auto& s : spares_)
      if (s && s.use_count() == 1) return std::move(s);
    return std::make_shared<Node>();
  }
  void KeepSpare(const std::shared_ptr<Node>& node) {
    for (auto& s : spares_)
      if (!s || s.use_count() == 1) {
        s = node;
        return;
      }
  }

 private:
  struct Slot {
    PageRef ref;
    NodePtr node;
  };
  static std::size_t Index(PageRef ref) { return (ref.pgno * 0x9E3779B1u + static_cast<std::uint32_t>(ref.gen)) >> 26; }
  Slot slots_[64];
  std::shared_ptr<Node> spares_[3];
};

// A read of the committed state `meta`.
class ReadView final : public PageSource {
 public:
  ReadView(StoreFile& file, const Meta& meta, NodeMemo* memo = nullptr) : file_(file), meta_(meta), memo_(memo) {}
  int Load(PageRef ref, NodePtr& out) override { return Take(ref, out, true); }
  int LoadPassing(PageRef ref, NodePtr& out) override { return Take(ref, out, false); }
  const Meta& meta() const { return meta_; }

 private:
  int Take(PageRef ref, NodePtr& out, bool keepLeaf) {
    if (memo_ && memo_->Find(ref, out)) return 0;
    int rc = file_.Load(ref, out, keepLeaf, keepLeaf ? nullptr : memo_);
    if (rc == 0 && memo_) memo_->Put(ref, out);
    return rc;
  }
  StoreFile& file_;
  Meta meta_;
  NodeMemo* memo_;
};

// The changes of one transaction on one file, kept in memory until Commit.
class WriteTxn final : public PageSource {
 public:
  WriteTxn(StoreFile& file, const Meta& base);
  int Start();  // loads the head of the base state's free chain
  // Loads the whole free chain, so that pages are taken lowest first from all free space, and
  // the commit cuts off all the free space at the end of the file (Pack).
  int TakeAllFree();
  // New pages only at the end of the file (the first step of a Pack moves everything there).
  void SetAppendOnly(bool on) { appendOnly_ = on; }
  // Leaves written from now on are written by nearly every commit (the catalog's).
  void SetHotLeaves(bool on) { hotLeaves_ = on; }
  // The page from which on the pages in use would fit into the free space below it, when that
  // free space is a large part of the file (a quarter, at least 16 pages) and a commit had better
  // move them down so that the file can end lower; 0 otherwise. Counts the free space that this
  // transaction has loaded and not taken yet.
  std::uint32_t CompactionLimit() const;
  // From now on every page is taken lowest first (moving pages down), and the commit cuts off
  // all the free space at the end of the file.
  void SetCompacting(bool on) {
    compacting_ = on;
    cutTail_ = cutTail_ || on;
  }

  int Load(PageRef ref, NodePtr& out) override;
  // The node behind ref made writable: copied to a new page the first time in this
  // transaction (ref then names the copy).
  // `hot`: a leaf that the next commits are likely to write again too (the end of a tree that
  // grows at its end), placed with the branches.
  int Mutable(PageRef& ref, Node*& out, bool hot = false);
  // The same for a node just loaded from ref, which cannot fail.
  Node* MutableLoaded(PageRef& ref, const NodePtr& loaded);
  PageRef NewNode(std::shared_ptr<Node> node, bool hot = false);
  void Free(PageRef ref);

  StoreFile& file() { return file_; }
  const Meta& base() const { return base_; }
  Meta& next() { return next_; }
  std::uint64_t txn() const { return next_.txn; }
  std::uint64_t changes() const { return changes_; }
  // Unique among the process's transactions: a cursor that remembers (serial, changes) knows
  // whether the pages it holds are still this transaction's current ones.
  std::uint64_t serial() const { return serial_; }
  void Touch() { ++changes_; }

 private:
  friend class StoreFile;
  std::uint32_t Allocate(bool hot);
  int TakeChainPage();
  // The free space that this transaction leaves, for the new head of the chain.
  std::vector<Run> FreeRuns() const;

  StoreFile& file_;
  Meta base_;
  Meta next_;
  std::unordered_map<std::uint32_t, std::shared_ptr<Node>> dirty_;
  std::vector<Run> avail_;     // free in the base state and not yet used, from availAt_ on
  std::size_t availAt_ = 0;     // runs before it are used up
  std::size_t hotRun_ = SIZE_MAX;   // the run that hot pages come from now
  std::size_t allocated_ = 0;       // pages taken so far
  bool hotLeaves_ = false;
  PageRef chainNext_;          // the rest of the base state's free chain, not loaded
  bool chainFailed_ = false;
  bool appendOnly_ = false;
  bool compacting_ = false;
  bool cutTail_ = false;        // the commit cuts off all free space at the end (else only much)
  std::vector<std::uint32_t> recycled_;  // written and freed again by this transaction
  std::vector<std::uint32_t> freed_;     // pages of the base state that this transaction replaced
  std::vector<PageRef> replaced_;        // the same, with their generations (for the cache)
  std::uint64_t changes_ = 0;
  std::uint64_t serial_ = 0;
};

// Settings (Table.h exposes them).
std::uint32_t Iterations();
int WriteWaitMs();

}  // namespace rt::store
