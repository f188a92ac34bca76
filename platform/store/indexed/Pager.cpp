#include "platform/store/indexed/Pager.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>

#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/os/SecureRandom.h"
#include "platform/store/Table.h"

namespace rt::store {

namespace {

constexpr std::size_t CacheBudget = 96u << 20;
constexpr std::size_t RunsPerPage = (PageBodySize - 1 - 12 - 2) / 8;
constexpr std::size_t RunsPerPairPage = (PageBodySize - 1 - 2 - 2) / 8;
constexpr std::size_t RunsPerHeadPage = (PageBodySize - 1 - 12 - 2 - 2) / 8;
// A commit of at most this many pages lists them for the open to check and syncs once; a larger
// one syncs its pages before its meta instead, so that an open never reads it through.
constexpr std::size_t ListedCommitPages = 48;
constexpr std::size_t MetaBodySize = 64;

// The journal (see "The journal" below). A record's head: [magic 8][epoch 8][txn 8][page count 4]
// [meta slot 4][SHA-256 32][meta slot image 256][txn of the state it follows 8], then per page its
// number (4), its first 36 bytes (generation, nonce, tag) and how many bytes of its body follow
// (2). Then those bytes of each page in turn, and zeros up to the next block: a body ends in
// zeros past what it uses, and the sealed form of those zeros is the cipher's key stream for the
// page's nonce, which the replay computes again. Records of the first form ("OvJourn1") have a
// head block of their own without the lengths and each page whole after it; they still replay.
constexpr char JournalMagic[8] = {'O', 'v', 'J', 'o', 'u', 'r', 'n', '2'};
constexpr char JournalMagicWhole[8] = {'O', 'v', 'J', 'o', 'u', 'r', 'n', '1'};
constexpr std::size_t JrEpoch = 8, JrTxn = 16, JrCount = 24, JrSlot = 28, JrSum = 32, JrMeta = 64;
constexpr std::size_t JrBase = JrMeta + MetaSlotSize;
constexpr std::size_t JrPages = JrBase + 8;
constexpr std::size_t JrEntryWhole = 4 + PageBodyOffset;
constexpr std::size_t JrEntry = JrEntryWhole + 2;
constexpr std::size_t JournalPagesPerRecord = (PageSize - JrPages) / JrEntry;
constexpr std::size_t JournalPagesPerWholeRecord = (PageSize - JrPages) / JrEntryWhole;
constexpr std::uint32_t NoMetaSlot = 0xFFFFFFFFu;
// Once the records would pass this size, the file is synced and the journal starts again.
constexpr std::uint64_t JournalLimit = 8u << 20;

std::atomic<std::uint32_t> iterationsSetting{DefaultKeyDerivationIterations};
std::atomic<int> writeWaitSetting{5000};

int OsFailure() {
  const auto& e = os::LastOsError();
  SetDriverError(e.code, e.text.empty() ? "File system error" : e.text);
  return DriverError;
}

// ---- Derived keys, cached per (owner, salt, iterations) so that repeated opens stay fast.

std::mutex keyCacheMutex;
std::map<std::string, os::AesKey>& KeyCache() {
  static std::map<std::string, os::AesKey> cache;
  return cache;
}

// The key of a file: none (the fixed public key) without owner; HKDF-SHA256 of a random key;
// PBKDF2 of a password. `iterations` is 0 for the first two.
bool DeriveKey(std::string_view owner, bool randomKey, const unsigned char salt[16], std::uint32_t iterations,
               os::AesKey& key) {
  if (owner.empty()) {
    key.fill(0);  // the fixed public key of files without owner
    return true;
  }
  if (randomKey) return os::HkdfSha256(owner, salt, 16, "Orvalis store file key", key.data(), key.size());
  unsigned char fingerprint[32];
  if (!os::Sha256(owner.data(), owner.size(), fingerprint)) return false;
  std::string id(reinterpret_cast<const char*>(fingerprint), 32);
  id.append(reinterpret_cast<const char*>(salt), 16);
  id.append(reinterpret_cast<const char*>(&iterations), sizeof iterations);
  os::Wipe(fingerprint, sizeof fingerprint);
  {
    std::lock_guard lock(keyCacheMutex);
    auto it = KeyCache().find(id);
    if (it != KeyCache().end()) {
      key = it->second;
      return true;
    }
  }
  if (!os::DerivePbkdf2Sha256(owner, salt, 16, iterations, key.data(), key.size())) return false;
  std::lock_guard lock(keyCacheMutex);
  KeyCache()[id] = key;
  return true;
}

// The most PBKDF2 iterations that a file may ask for: a few times the program's own setting,
// so that a damaged header fails at once instead of after a long derivation.
std::uint32_t IterationLimit() {
  std::uint64_t limit = 4ull * std::max<std::uint32_t>(iterationsSetting.load(), DefaultKeyDerivationIterations);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, MaxIterations));
}

// ---- Registry of the process's open files.

std::mutex registryMutex;
std::map<std::string, std::weak_ptr<StoreFile>>& Registry() {
  static std::map<std::string, std::weak_ptr<StoreFile>> registry;
  return registry;
}

inline std::uint64_t CacheKey(PageRef r) { return (r.gen * 0x9E3779B97F4A7C15ull) ^ r.pgno; }

void MakeAad(unsigned char aad[32], const char tag[4], std::uint32_t pgno, std::uint64_t gen, const unsigned char salt[16]) {
  std::memcpy(aad, tag, 4);
  PutLE(aad + 4, pgno, 4);
  PutLE(aad + 8, gen, 8);
  std::memcpy(aad + 16, salt, 16);
}

// ---- Run lists.

void EncodeRuns(const Run* runs, std::size_t count, PageRef next, unsigned char* body) {
  std::memset(body, 0, PageBodySize);
  body[0] = RunListPage;
  PutLE(body + 1, next.pgno, 4);
  PutLE(body + 5, next.gen, 8);
  PutLE(body + 13, count, 2);
  for (std::size_t i = 0; i < count; ++i) {
    PutLE(body + 15 + i * 8, runs[i].start, 4);
    PutLE(body + 19 + i * 8, runs[i].count, 4);
  }
}

// The head of the free chain with the list of the commit's pages.
void EncodeHead(const Run* free, std::size_t freeCount, const std::vector<Run>& written, PageRef next,
                unsigned char* body) {
  std::memset(body, 0, PageBodySize);
  body[0] = HeadPage;
  PutLE(body + 1, next.pgno, 4);
  PutLE(body + 5, next.gen, 8);
  PutLE(body + 13, freeCount, 2);
  PutLE(body + 15, written.size(), 2);
  std::size_t at = 17;
  for (std::size_t i = 0; i < freeCount; ++i, at += 8) {
    PutLE(body + at, free[i].start, 4);
    PutLE(body + at + 4, free[i].count, 4);
  }
  for (const Run& r : written) {
    PutLE(body + at, r.start, 4);
    PutLE(body + at + 4, r.count, 4);
    at += 8;
  }
}

std::vector<Run> ToRuns(std::vector<std::uint32_t> pages) {
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  std::vector<Run> runs;
  for (std::uint32_t p : pages) {
    if (!runs.empty() && runs.back().start + runs.back().count == p) ++runs.back().count;
    else runs.push_back({p, 1});
  }
  return runs;
}

bool ByStart(const Run& a, const Run& b) { return a.start < b.start; }

// Runs in the order of their first page; runs often come in order already.
void SortByStart(std::vector<Run>& runs) {
  if (!std::is_sorted(runs.begin(), runs.end(), ByStart)) std::sort(runs.begin(), runs.end(), ByStart);
}

// Sorts runs and joins the ones that touch.
std::vector<Run> MergeRuns(std::vector<Run> runs) {
  SortByStart(runs);
  std::vector<Run> out;
  for (const Run& r : runs) {
    if (!out.empty() && std::uint64_t{out.back().start} + out.back().count >= r.start) {
      std::uint64_t end = std::max<std::uint64_t>(std::uint64_t{out.back().start} + out.back().count, std::uint64_t{r.start} + r.count);
      out.back().count = static_cast<std::uint32_t>(end - out.back().start);
    } else {
      out.push_back(r);
    }
  }
  return out;
}

void EncodeMeta(const Meta& m, unsigned char* body) {
  std::memset(body, 0, MetaBodySize);
  PutLE(body + 0, m.txn, 8);
  PutLE(body + 8, m.catalog.pgno, 4);
  PutLE(body + 12, m.catalog.gen, 8);
  PutLE(body + 20, m.freeList.pgno, 4);
  PutLE(body + 24, m.freeList.gen, 8);
  PutLE(body + 32, m.commitList.pgno, 4);
  PutLE(body + 36, m.commitList.gen, 8);
  PutLE(body + 44, m.pageCount, 4);
  PutLE(body + 48, m.nextTableId, 4);
  PutLE(body + 52, m.flags, 4);
}

void DecodeMeta(const unsigned char* body, Meta& m) {
  m.txn = GetLE(body + 0, 8);
  m.catalog = {static_cast<std::uint32_t>(GetLE(body + 8, 4)), GetLE(body + 12, 8)};
  m.freeList = {static_cast<std::uint32_t>(GetLE(body + 20, 4)), GetLE(body + 24, 8)};
  m.commitList = {static_cast<std::uint32_t>(GetLE(body + 32, 4)), GetLE(body + 36, 8)};
  m.pageCount = static_cast<std::uint32_t>(GetLE(body + 44, 4));
  m.nextTableId = static_cast<std::uint32_t>(GetLE(body + 48, 4));
  m.flags = static_cast<std::uint32_t>(GetLE(body + 52, 4));
}

// The SHA-256 of a record's head (its sum field as zeros) and the file's salt.
bool RecordSum(const unsigned char* head, std::size_t headSize, const unsigned char salt[16], unsigned char out[32]) {
  unsigned char buffer[PageSize + 16];
  std::memcpy(buffer, head, headSize);
  std::memset(buffer + JrSum, 0, 32);
  std::memcpy(buffer + headSize, salt, 16);
  return os::Sha256(buffer, headSize + 16, out);
}

// A record fills whole blocks: its head and the bytes of its pages, then zeros.
std::uint64_t RecordLength(std::uint64_t bytes) { return (bytes + PageSize - 1) / PageSize * PageSize; }

// How long a record is, from its head; false when the block holds no head.
bool ExtentOf(const unsigned char* block, JournalExtent& s) {
  const bool whole = std::memcmp(block, JournalMagicWhole, 8) == 0;
  if (!whole && std::memcmp(block, JournalMagic, 8) != 0) return false;
  s.whole = whole;
  s.count = static_cast<std::uint32_t>(GetLE(block + JrCount, 4));
  if (s.count > (whole ? JournalPagesPerWholeRecord : JournalPagesPerRecord)) return false;
  if (whole) {
    s.headSize = PageSize;
    s.length = (std::uint64_t{s.count} + 1) * PageSize;
    return true;
  }
  s.headSize = JrPages + std::size_t{s.count} * JrEntry;
  std::uint64_t bytes = s.headSize;
  for (std::uint32_t i = 0; i < s.count; ++i) {
    const std::uint64_t used = GetLE(block + JrPages + std::size_t{i} * JrEntry + JrEntryWhole, 2);
    if (used > PageBodySize) return false;
    bytes += used;
  }
  s.length = RecordLength(bytes);
  return true;
}

// The bytes of a page body up to its last one that is not zero.
std::uint16_t UsedLength(const unsigned char* body) {
  std::size_t n = PageBodySize;
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, body + n - 8, 8);
    if (word) break;
    n -= 8;
  }
  while (n > 0 && body[n - 1] == 0) --n;
  return static_cast<std::uint16_t>(n);
}

}  // namespace

// Nonces: 8 random bytes drawn for each commit, then a counter of the seals it makes, so that no
// two seals under one key share a nonce. Without random bytes nothing is sealed: a nonce used
// twice under GCM gives the key away.
class Nonces {
 public:
  int Start() {
    n_ = 0;
    if (os::SecureRandomBytes(base_, sizeof base_)) return 0;
    SetDriverError(0, "No random numbers from the system");
    return DriverError;
  }
  void Next(unsigned char nonce[12]) {
    std::memcpy(nonce, base_, sizeof base_);
    PutLE(nonce + 8, n_++, 4);
  }

 private:
  unsigned char base_[8] = {};
  std::uint32_t n_ = 0;
};

// ---- Nodes

// The count of first bytes that two keys share, eight at a time.
static std::size_t SharedPrefix(std::string_view a, std::string_view b) {
  const std::size_t most = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i + 8 <= most; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) break;
  }
  while (i < most && a[i] == b[i]) ++i;
  return i;
}

// A packed entry: the count of bytes its key shares with the key before, the rest, and the value
// (a leaf's) or the child (a branch's).
std::size_t Node::PackedSize(std::string_view before, std::string_view key, std::size_t valLen) const {
  std::size_t shared = SharedPrefix(before, key);
  return VarSize(shared) + VarSize(key.size() - shared) + key.size() - shared +
         (leaf ? VarSize(valLen) + valLen : 12);
}

std::size_t Node::EntrySize(std::size_t i) const {
  return PackedSize(i > 0 ? Key(i - 1) : std::string_view(), Key(i), items_[i].valLen);
}

std::size_t Node::AppendedSize(std::string_view key, std::string_view val) const {
  return PackedSize(Count() > 0 ? Key(Count() - 1) : std::string_view(), key, val.size());
}

void Node::Recount() {
  std::size_t b = leaf ? 3 : 15;
  for (std::size_t i = 0; i < items_.size(); ++i) b += EntrySize(i);
  bytes = b;
}

std::uint32_t Node::Append(std::string_view s) {
  // A view into our own bytes is copied before the buffer may move.
  std::string own;
  if (!s.empty() && s.data() >= data_.data() && s.data() < data_.data() + data_.size()) {
    own.assign(s);
    s = own;
  }
  if (data_.size() > 2 * live_ + 4096) {  // mostly bytes of entries gone: start afresh
    std::string fresh;
    fresh.reserve(live_ + s.size() + 256);
    for (Item& it : items_) {
      std::uint32_t k = static_cast<std::uint32_t>(fresh.size());
      fresh.append(data_, it.key, it.keyLen);
      std::uint32_t v = static_cast<std::uint32_t>(fresh.size());
      fresh.append(data_, it.val, it.valLen);
      it.key = k;
      it.val = v;
    }
    data_.swap(fresh);
  }
  auto at = static_cast<std::uint32_t>(data_.size());
  data_.append(s);
  live_ += s.size();
  return at;
}

void Node::Insert(std::size_t i, std::string_view key, std::string_view val) {
  image_.clear();
  // The entry after the new one is then packed against the new one.
  if (i < items_.size()) bytes -= EntrySize(i);
  Item it;
  it.keyLen = static_cast<std::uint32_t>(key.size());
  it.key = Append(key);
  it.valLen = static_cast<std::uint32_t>(val.size());
  it.val = Append(val);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), it);
  bytes += EntrySize(i);
  if (i + 1 < items_.size()) bytes += EntrySize(i + 1);
}

void Node::SetVal(std::size_t i, std::string_view val) {
  image_.clear();
  bytes -= EntrySize(i);
  live_ -= items_[i].valLen;
  std::uint32_t at = Append(val);
  items_[i].val = at;
  items_[i].valLen = static_cast<std::uint32_t>(val.size());
  bytes += EntrySize(i);
}

void Node::Erase(std::size_t i) {
  image_.clear();
  bytes -= EntrySize(i);
  if (i + 1 < items_.size()) bytes -= EntrySize(i + 1);
  live_ -= items_[i].keyLen + items_[i].valLen;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  if (i < items_.size()) bytes += EntrySize(i);
}

void Node::MoveTail(std::size_t i, Node& to) {
  for (std::size_t j = i; j < items_.size(); ++j) to.Insert(to.Count(), Key(j), leaf ? Val(j) : std::string_view());
  Truncate(i);
}

void Node::Truncate(std::size_t n) {
  while (items_.size() > n) Erase(items_.size() - 1);
}

std::shared_ptr<Node> Node::EditableCopy() const {
  auto copy = std::make_shared<Node>();
  copy->leaf = leaf;
  if (!leaf) {
    copy->kids.reserve(kids.size() + 4);
    copy->kids = kids;
  }
  copy->bytes = bytes;
  copy->live_ = live_;
  copy->data_.reserve(data_.size() + 512);
  copy->data_ = data_;
  copy->items_.reserve(items_.size() + 8);
  copy->items_ = items_;
  if (!image_.empty()) {
    copy->image_ = image_;
    copy->kidAt_ = kidAt_;
  }
  return copy;
}

int Node::Decode(const unsigned char* body) {
  Reader r(body, PageBodySize);
  auto type = r.U8();
  std::size_t count = r.U16();
  image_.clear();
  kidAt_.clear();
  if (type == PackedLeafPage || type == PackedBranchPage) {
    int rc = DecodePacked(r, count, type == PackedLeafPage);
    if (rc == 0 && !leaf) image_.assign(reinterpret_cast<const char*>(body), bytes);
    return rc;
  }
  if (type != LeafPage && type != BranchPage) return InvalidFile;
  leaf = type == LeafPage;
  data_.assign(reinterpret_cast<const char*>(body), PageBodySize);
  items_.clear();
  items_.reserve(count);
  kids.clear();
  const auto* base = reinterpret_cast<const char*>(body);
  auto offset = [&](std::string_view v) { return static_cast<std::uint32_t>(v.data() - base); };
  if (leaf) {
    for (std::size_t i = 0; i < count && r.ok(); ++i) {
      std::string_view k = r.Bytes(), v = r.Bytes();
      items_.push_back({offset(k), static_cast<std::uint32_t>(k.size()), offset(v), static_cast<std::uint32_t>(v.size())});
    }
  } else {
    kids.reserve(count + 1);
    kids.push_back({static_cast<std::uint32_t>(r.U32()), r.U64()});
    for (std::size_t i = 0; i < count && r.ok(); ++i) {
      std::string_view k = r.Bytes();
      items_.push_back({offset(k), static_cast<std::uint32_t>(k.size()), 0, 0});
      kids.push_back({static_cast<std::uint32_t>(r.U32()), r.U64()});
    }
    for (const auto& k : kids)
      if (k.null()) return InvalidFile;
  }
  if (!r.ok()) return InvalidFile;
  for (std::size_t i = 1; i < items_.size(); ++i)
    if (!(Key(i - 1) < Key(i))) return InvalidFile;
  live_ = 0;
  for (const Item& it : items_) live_ += it.keyLen + it.valLen;
  Recount();
  return 0;
}

// A packed leaf: the keys are rebuilt from the bytes they share with the key before. Its encoded
// size is what the page used (never less than packing it again takes).
int Node::DecodePacked(Reader& r, std::size_t count, bool isLeaf) {
  leaf = isLeaf;
  kids.clear();
  if (!leaf) {
    kids.reserve(count + 1);
    kidAt_.reserve(count + 1);
    kidAt_.push_back(static_cast<std::uint16_t>(PageBodySize - r.left()));
    kids.push_back({static_cast<std::uint32_t>(r.U32()), r.U64()});
  }
  items_.clear();
  items_.reserve(count);
  // A first pass over the entries tells how many bytes the keys and values take when whole.
  {
    Reader scan = r;
    std::uint64_t whole = 0;
    for (std::size_t i = 0; i < count && scan.ok(); ++i) {
      whole += scan.Var();
      whole += scan.Bytes().size();
      if (leaf) whole += scan.Bytes().size();
      else scan.Raw(12);
    }
    if (!scan.ok() || whole > 64 * PageBodySize) return InvalidFile;
    data_.clear();
    data_.reserve(static_cast<std::size_t>(whole));
    data_.resize(static_cast<std::size_t>(whole));
  }
  std::size_t used = 0;
  std::uint32_t lastKey = 0, lastLen = 0;
  for (std::size_t i = 0; i < count && r.ok(); ++i) {
    std::uint64_t shared = r.Var();
    std::string_view rest = r.Bytes();
    std::string_view val;
    if (leaf) {
      val = r.Bytes();
    } else {
      kidAt_.push_back(static_cast<std::uint16_t>(PageBodySize - r.left()));
      kids.push_back({static_cast<std::uint32_t>(r.U32()), r.U64()});
    }
    if (!r.ok() || shared > lastLen) return InvalidFile;
    const std::size_t need = static_cast<std::size_t>(shared) + rest.size() + val.size();
    if (used + need > data_.size()) return InvalidFile;
    char* out = data_.data() + used;
    Item it;
    it.key = static_cast<std::uint32_t>(used);
    if (shared) std::memmove(out, data_.data() + lastKey, static_cast<std::size_t>(shared));
    if (!rest.empty()) std::memcpy(out + shared, rest.data(), rest.size());
    it.keyLen = static_cast<std::uint32_t>(shared + rest.size());
    it.val = it.key + it.keyLen;
    if (!val.empty()) std::memcpy(out + it.keyLen, val.data(), val.size());
    it.valLen = static_cast<std::uint32_t>(val.size());
    // Each key lies above the one before. Past the bytes the two share, the first byte of the rest
    // decides: the encoder shares all it can, so that byte differs (a page that shares fewer is
    // compared in full).
    if (i > 0) {
      bool above = !rest.empty();
      if (above && shared < lastLen) {
        const auto mine = static_cast<unsigned char>(rest[0]);
        const auto before = static_cast<unsigned char>(data_[lastKey + static_cast<std::size_t>(shared)]);
        above = mine != before ? mine > before
                               : std::string_view(data_.data() + lastKey, lastLen) < std::string_view(out, it.keyLen);
      }
      if (!above) return InvalidFile;
    }
    used += need;
    items_.push_back(it);
    lastKey = it.key;
    lastLen = it.keyLen;
  }
  if (!r.ok()) return InvalidFile;
  for (const auto& k : kids)
    if (k.null()) return InvalidFile;
  data_.resize(used);
  live_ = used;
  bytes = PageBodySize - r.left();
  return 0;
}

void Node::Encode(unsigned char* body) const {
  // Only a branch has an image, and its children must still pair with the keys it holds.
  if (!image_.empty() && kidAt_.size() == kids.size() && kids.size() == items_.size() + 1) {
    std::memcpy(body, image_.data(), image_.size());
    for (std::size_t j = 0; j < kids.size(); ++j) {
      PutLE(body + kidAt_[j], kids[j].pgno, 4);
      PutLE(body + kidAt_[j] + 4, kids[j].gen, 8);
    }
    std::memset(body + image_.size(), 0, PageBodySize - image_.size());
    return;
  }
  image_.clear();
  // Nodes never hold more than a page (they split first); the checks only keep a fault from
  // writing past the body.
  unsigned char* p = body;
  unsigned char* const end = body + PageBodySize;
  bool whole = true;
  auto var = [&](std::uint32_t v) {
    while (v >= 0x80 && p < end) {
      *p++ = static_cast<unsigned char>((v & 0x7F) | 0x80);
      v >>= 7;
    }
    if (p < end) *p++ = static_cast<unsigned char>(v);
  };
  auto put = [&](const char* from, std::size_t n) {
    if (n > static_cast<std::size_t>(end - p)) whole = false;
    n = std::min<std::size_t>(n, static_cast<std::size_t>(end - p));
    std::memcpy(p, from, n);
    p += n;
  };
  if (!leaf) {
    kidAt_.clear();
    kidAt_.reserve(kids.size());
  }
  auto ref = [&](PageRef r) {
    if (end - p < 12) {
      whole = false;
      return;
    }
    kidAt_.push_back(static_cast<std::uint16_t>(p - body));
    PutLE(p, r.pgno, 4);
    PutLE(p + 4, r.gen, 8);
    p += 12;
  };
  *p++ = leaf ? PackedLeafPage : PackedBranchPage;
  PutLE(p, items_.size(), 2);
  p += 2;
  if (!leaf) ref(kids[0]);
  std::string_view before;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    std::string_view key = Key(i);
    std::size_t shared = SharedPrefix(before, key);
    var(static_cast<std::uint32_t>(shared));
    var(static_cast<std::uint32_t>(key.size() - shared));
    put(key.data() + shared, key.size() - shared);
    if (leaf) {
      var(it.valLen);
      put(data_.data() + it.val, it.valLen);
    } else {
      ref(kids[i + 1]);
    }
    before = key;
  }
  if (!leaf && whole && p < end) image_.assign(reinterpret_cast<const char*>(body), static_cast<std::size_t>(p - body));
  std::memset(p, 0, static_cast<std::size_t>(end - p));
}

std::uint32_t Iterations() { return iterationsSetting.load(); }
int WriteWaitMs() { return writeWaitSetting.load(); }

// ---- StoreFile

StoreFile::~StoreFile() {
  if (io_ && head_) LetGo();
  os::Wipe(key_.data(), key_.size());
  if (identity_.empty()) return;  // never registered
  std::lock_guard lock(registryMutex);
  auto it = Registry().find(identity_);
  if (it != Registry().end() && it->second.expired()) Registry().erase(it);
}

// The process's last handle on the file is gone. Free space at the end that a commit could not
// cut off (Windows cuts no file that a view maps, and every opener maps the header) goes now,
// under the writer's lock, so that no commit in another process is appending meanwhile. The last
// opener of all syncs the file and removes the journal, which nobody needs then.
void StoreFile::LetGo() {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  bool joined = false;
  while (!(joined = io_->TryLock(JournalLock, 1, writable_)) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  io_->Unlock(FileOpenLock, 1);
  const bool alone = joined && writable_ && io_->TryLock(FileOpenLock, 1, true);
  if (writable_ && LockWriter(0) == 0) {
    if (alone && (journal_ || os::FileExists(journalPath_)) && io_->Sync()) {
      journal_.reset();
      os::RemoveFile(journalPath_);
      jTail_ = jEpoch_ = jLastTxn_ = 0;
    }
    Meta m;
    std::uint64_t size = 0;
    if (Snapshot(m) == 0 && io_->Size(size) && size > std::uint64_t{m.pageCount} * PageSize) {
      io_->UnmapHead();
      head_ = nullptr;
      io_->Truncate(std::uint64_t{m.pageCount} * PageSize);
    }
    UnlockWriter();
  }
  if (alone) io_->Unlock(FileOpenLock, 1);
  if (joined) io_->Unlock(JournalLock, 1);
}

std::unique_ptr<os::AesGcm> StoreFile::Gcm() {
  {
    std::lock_guard lock(gcmMutex_);
    if (!gcmPool_.empty()) {
      auto g = std::move(gcmPool_.back());
      gcmPool_.pop_back();
      return g;
    }
  }
  return os::AesGcm::Make(key_);
}

void StoreFile::ReturnGcm(std::unique_ptr<os::AesGcm> g) {
  if (!g) return;
  std::lock_guard lock(gcmMutex_);
  if (gcmPool_.size() < 8) gcmPool_.push_back(std::move(g));
}

int CreateStoreFile(const std::string& path, std::string_view owner, OwnerKind kind, std::uint32_t iterations) {
  const bool randomKey = !owner.empty() && kind == OwnerKind::RandomKey;
  if (owner.empty() || randomKey) iterations = 0;
  unsigned char page[PageSize] = {};
  std::memcpy(page, Magic, 8);
  PutLE(page + 8, FormatVersion, 4);
  PutLE(page + 12, PageSize, 4);
  PutLE(page + 16, owner.empty() ? 0 : randomKey ? FlagOwned | FlagRandomKey : FlagOwned, 4);
  PutLE(page + 20, iterations, 4);
  unsigned char* salt = page + 32;
  Nonces nonces;
  if (!os::SecureRandomBytes(salt, 16) || nonces.Start()) {
    SetDriverError(0, "No random numbers from the system");
    return DriverError;
  }
  os::AesKey key;
  if (!DeriveKey(owner, randomKey, salt, iterations, key)) {
    SetDriverError(0, "Key derivation failed");
    return DriverError;
  }
  auto gcm = os::AesGcm::Make(key);
  os::Wipe(key.data(), key.size());
  if (!gcm) {
    SetDriverError(0, "Encryption is not available");
    return DriverError;
  }
  nonces.Next(page + HeaderCheckNonce);
  bool sealed = gcm->Seal(page + HeaderCheckNonce, page, HeaderStaticSize, nullptr, nullptr, 0, page + HeaderCheckTag);

  Meta m;
  m.txn = 1;
  unsigned char* slot = page + MetaSlotOffset[1];
  PutLE(slot, m.txn, 8);
  unsigned char body[MetaBodySize];
  EncodeMeta(m, body);
  unsigned char aad[32];
  MakeAad(aad, "OvMt", 0, 0, salt);
  nonces.Next(slot + 8);
  sealed = sealed && gcm->Seal(slot + 8, aad, sizeof aad, body, slot + 36, MetaBodySize, slot + 20);
  if (!sealed) {
    SetDriverError(0, "Encryption failed");
    return DriverError;
  }

  std::string temp = os::SiblingTempName(path);
  bool notFound = false;
  auto f = os::File::Open(temp, true, os::OpenFile::CreateNew, &notFound);
  if (!f) return notFound ? FileNotFound : OsFailure();
  if (!f->WriteAt(0, page, PageSize) || !f->Sync()) {
    int rc = OsFailure();
    f.reset();
    os::RemoveFile(temp);
    return rc;
  }
  f.reset();
  if (!os::RenameFile(temp, path)) {
    os::RemoveFile(temp);
    if (os::FileExists(path)) return 0;  // another opener created it first
    return OsFailure();
  }
  return 0;
}

std::shared_ptr<StoreFile> StoreFile::Acquire(const std::string& path, std::string_view owner, OwnerKind kind,
                                              bool create, int& err) {
  err = 0;
  std::string id = os::FileIdentity(path);
  std::lock_guard lock(registryMutex);
  auto& registry = Registry();
  auto it = registry.find(id);
  if (it != registry.end()) {
    if (auto live = it->second.lock()) {
      os::AesKey key;
      if (live->owned_ != !owner.empty()) {
        err = BadOwner;
        return nullptr;
      }
      if (!DeriveKey(owner, live->randomKey_, live->salt_, live->iterations_, key)) {
        err = BadOwner;
        return nullptr;
      }
      bool same = std::equal(key.begin(), key.end(), live->key_.begin());
      os::Wipe(key.data(), key.size());
      if (!same) {
        err = BadOwner;
        return nullptr;
      }
      return live;
    }
  }
  if (!os::FileExists(path)) {
    if (!create) {
      err = FileNotFound;
      return nullptr;
    }
    err = CreateStoreFile(path, owner, kind, Iterations());
    if (err) return nullptr;
  }
  std::shared_ptr<StoreFile> file(new StoreFile());
  file->path_ = path;
  err = file->OpenExisting(owner);
  if (err) return nullptr;
  file->identity_ = id;
  registry[id] = file;
  return file;
}

int StoreFile::OpenExisting(std::string_view owner) {
  bool notFound = false;
  io_ = os::File::Open(path_, true, os::OpenFile::Existing, &notFound);
  writable_ = io_ != nullptr;
  if (!io_) {
    if (notFound) return FileNotFound;
    io_ = os::File::Open(path_, false, os::OpenFile::Existing, &notFound);
    if (!io_) return notFound ? FileNotFound : AccessDenied;
  }
  unsigned char page[PageSize];
  std::size_t got = 0;
  if (!io_->ReadAt(0, page, PageSize, got)) return OsFailure();
  if (got < PageSize || std::memcmp(page, Magic, 8) != 0 || GetLE(page + 8, 4) != FormatVersion ||
      GetLE(page + 12, 4) != PageSize)
    return InvalidFile;
  std::uint32_t flags = static_cast<std::uint32_t>(GetLE(page + 16, 4));
  std::uint32_t iterations = static_cast<std::uint32_t>(GetLE(page + 20, 4));
  bool owned = (flags & FlagOwned) != 0;
  bool randomKey = (flags & FlagRandomKey) != 0;
  bool stretched = owned && !randomKey;
  // A count far beyond the program's own setting is damage: it fails now rather than after a
  // derivation of minutes that ends in a wrong owner.
  if ((flags & ~(FlagOwned | FlagRandomKey)) != 0 || (randomKey && !owned) ||
      (stretched && (iterations == 0 || iterations > IterationLimit())) || (!stretched && iterations != 0))
    return InvalidFile;
  if (owned != !owner.empty()) return BadOwner;
  owned_ = owned;
  randomKey_ = randomKey;
  iterations_ = iterations;
  std::memcpy(salt_, page + 32, 16);
  if (!DeriveKey(owner, randomKey, salt_, iterations, key_)) {
    SetDriverError(0, "Key derivation failed");
    return DriverError;
  }
  auto gcm = Gcm();
  if (!gcm) {
    SetDriverError(0, "Encryption is not available");
    return DriverError;
  }
  bool keyOk = gcm->Open(page + HeaderCheckNonce, page, HeaderStaticSize, nullptr, nullptr, 0, page + HeaderCheckTag);
  ReturnGcm(std::move(gcm));
  if (!keyOk) return owned ? BadOwner : InvalidFile;
  head_ = io_->MapHead(PageSize);
  if (!head_) return OsFailure();
  journalPath_ = JournalPath(*io_, path_);
  if (int rc = JoinOpeners()) return rc;

  // The newest meta whose commit is complete.
  for (int round = 0; round < 100; ++round) {
    Meta metas[2];
    bool valid[2];
    int rc = ReadMetas(metas, valid);
    if (rc) return rc;
    int order[2] = {0, 1};
    if (valid[1] && (!valid[0] || metas[1].txn > metas[0].txn)) std::swap(order[0], order[1]);
    if (!valid[order[0]]) return InvalidFile;
    const Meta& newest = metas[order[0]];
    rc = VerifyCommit(newest);
    if (rc == 0) {
      meta_ = newest;
      break;
    }
    if (rc != Stale) return rc;
    // A writer may have moved on while we checked; only an unchanged newest meta means that its
    // commit was cut short.
    Meta again[2];
    bool validAgain[2];
    if ((rc = ReadMetas(again, validAgain))) return rc;
    std::uint64_t newestAgain = 0;
    for (int i = 0; i < 2; ++i)
      if (validAgain[i]) newestAgain = std::max(newestAgain, again[i].txn);
    if (newestAgain != newest.txn) continue;
    if (!valid[order[1]]) return InvalidFile;
    meta_ = metas[order[1]];
    lostLatest_ = true;
    break;
  }
  if (meta_.txn == 0) return InvalidFile;
  // Later snapshots adopt only metas committed after this point, never the one just passed over
  // (committing the state again takes a snapshot too).
  seenCounter_ = Hint();
  if (lostLatest_) CommitAgain();
  seenCounter_ = Hint();
  return 0;
}

int StoreFile::ReadMetas(Meta metas[2], bool valid[2]) {
  unsigned char head[MetaSlotOffset[1] + MetaSlotSize];
  std::size_t got = 0;
  if (!io_->ReadAt(0, head, sizeof head, got)) return OsFailure();
  if (got < sizeof head) return InvalidFile;
  auto gcm = Gcm();
  if (!gcm) return InvalidFile;
  unsigned char aad[32];
  MakeAad(aad, "OvMt", 0, 0, salt_);
  for (int i = 0; i < 2; ++i) {
    const unsigned char* slot = head + MetaSlotOffset[i];
    unsigned char body[MetaBodySize];
    valid[i] = gcm->Open(slot + 8, aad, sizeof aad, slot + 36, body, MetaBodySize, slot + 20);
    if (valid[i]) {
      DecodeMeta(body, metas[i]);
      metas[i].slot = i;
      valid[i] = metas[i].txn == GetLE(slot, 8) && metas[i].pageCount >= 1 && metas[i].txn > 0 &&
                 (metas[i].flags & ~MetaSynced) == 0;
    }
  }
  ReturnGcm(std::move(gcm));
  return 0;
}

int StoreFile::VerifyCommit(const Meta& meta) {
  // A commit that synced its pages before its meta needs no check. A list older than its meta
  // is that of an earlier commit that the meta took over unchanged (CommitAgain): the meta's own
  // commit wrote no pages.
  if ((meta.flags & MetaSynced) || meta.commitList.gen != meta.txn) return 0;
  PageRef at = meta.commitList;
  unsigned char body[PageBodySize];
  int pages = 0;
  while (!at.null()) {
    if (at.gen != meta.txn || ++pages > 1'000'000) return Stale;
    std::vector<Run> runs;
    PageRef next;
    int rc = LoadRuns(at, 1, runs, next);
    if (rc) return rc == InvalidFile ? Stale : rc;
    for (const Run& r : runs) {
      if (std::uint64_t{r.start} + r.count > meta.pageCount) return Stale;
      for (std::uint32_t p = r.start; p < r.start + r.count; ++p) {
        rc = ReadPageBody(p, meta.txn, body);
        if (rc) return rc == InvalidFile ? Stale : rc;
      }
    }
    at = next;
  }
  return 0;
}

int StoreFile::ReadPageBody(std::uint32_t pgno, std::uint64_t gen, unsigned char* body) {
  unsigned char page[PageSize];
  std::size_t got = 0;
  if (!io_->ReadAt(std::uint64_t{pgno} * PageSize, page, PageSize, got)) return OsFailure();
  if (got < PageSize || GetLE(page + PageGenOffset, 8) != gen) return Stale;
  unsigned char aad[32];
  MakeAad(aad, "OvPg", pgno, gen, salt_);
  auto gcm = Gcm();
  if (!gcm) return InvalidFile;
  bool ok = gcm->Open(page + PageNonceOffset, aad, sizeof aad, page + PageBodyOffset, body, PageBodySize,
                      page + PageTagOffset);
  ReturnGcm(std::move(gcm));
  return ok ? 0 : Stale;
}

bool StoreFile::SealPage(std::uint32_t pgno, std::uint64_t gen, const unsigned char* body, unsigned char* page,
                         const unsigned char nonce[12]) {
  PutLE(page + PageGenOffset, gen, 8);
  std::memcpy(page + PageNonceOffset, nonce, 12);
  unsigned char aad[32];
  MakeAad(aad, "OvPg", pgno, gen, salt_);
  auto gcm = Gcm();
  bool ok = gcm && gcm->Seal(nonce, aad, sizeof aad, body, page + PageBodyOffset, PageBodySize, page + PageTagOffset);
  ReturnGcm(std::move(gcm));
  return ok;
}

// The clear txn copies in front of the two sealed slots tell cheaply whether anyone committed
// since we last looked.
std::uint64_t StoreFile::Hint() const {
  std::uint64_t hint = 0;
  for (std::size_t s : MetaSlotOffset) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t{head_[s + static_cast<std::size_t>(i)]} << (8 * i);
    hint = std::max(hint, v);
  }
  return hint;
}

int StoreFile::Snapshot(Meta& out) {
  std::uint64_t hint = Hint();
  std::lock_guard lock(metaMutex_);
  if (hint != seenCounter_) {
    Meta metas[2];
    bool valid[2];
    int rc = ReadMetas(metas, valid);
    if (rc) return rc;
    for (int i = 0; i < 2; ++i)
      if (valid[i] && metas[i].txn > meta_.txn) meta_ = metas[i];
    seenCounter_ = hint;
  }
  out = meta_;
  return 0;
}

bool StoreFile::ChangedSince(std::uint64_t txn) {
  Meta m;
  if (Snapshot(m)) return true;
  return m.txn != txn;
}

void StoreFile::CachePut(PageRef ref, NodePtr node) {
  std::size_t bytes = node->Footprint();
  std::lock_guard lock(cacheMutex_);
  auto& e = cache_[CacheKey(ref)];
  if (e.node) cacheBytes_ -= e.bytes;
  e.node = std::move(node);
  e.bytes = bytes;
  e.tick = ++cacheTick_;
  cacheBytes_ += bytes;
  if (cacheBytes_ > CacheBudget) {
    // Drop the older half.
    std::uint64_t cut = cacheTick_ - cache_.size() / 2;
    for (auto it = cache_.begin(); it != cache_.end();) {
      if (it->second.tick < cut) {
        cacheBytes_ -= it->second.bytes;
        it = cache_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

int StoreFile::Load(PageRef ref, NodePtr& out, bool keepLeaf, NodeMemo* spares) {
  if (ref.null()) return InvalidFile;
  {
    std::lock_guard lock(cacheMutex_);
    auto it = cache_.find(CacheKey(ref));
    if (it != cache_.end()) {
      it->second.tick = ++cacheTick_;
      out = it->second.node;
      return 0;
    }
  }
  unsigned char body[PageBodySize];
  int rc = ReadPageBody(ref.pgno, ref.gen, body);
  if (rc) return rc;
  auto node = spares ? spares->TakeSpare() : std::make_shared<Node>();
  if (node->Decode(body)) return InvalidFile;
  for (const auto& kid : node->kids)
    if (kid.gen > ref.gen) return InvalidFile;  // children are never younger than their parent
  out = node;
  if (keepLeaf || !node->leaf) CachePut(ref, node);
  else if (spares) spares->KeepSpare(node);
  return 0;
}

int StoreFile::LoadRuns(PageRef ref, int part, std::vector<Run>& runs, PageRef& next) {
  unsigned char body[PageBodySize];
  int rc = ReadPageBody(ref.pgno, ref.gen, body);
  if (rc) return rc;
  auto take = [&](std::size_t at, std::size_t count) -> int {
    for (std::size_t i = 0; i < count; ++i, at += 8) {
      Run r{static_cast<std::uint32_t>(GetLE(body + at, 4)), static_cast<std::uint32_t>(GetLE(body + at + 4, 4))};
      if (r.start == 0 || r.count == 0) return InvalidFile;
      runs.push_back(r);
    }
    return 0;
  };
  next = {};
  switch (body[0]) {
    case RunPairPage: {
      std::size_t free = GetLE(body + 1, 2), written = GetLE(body + 3, 2);
      if (free + written > RunsPerPairPage) return InvalidFile;
      return part == 0 ? take(5, free) : take(5 + free * 8, written);
    }
    case HeadPage: {
      PageRef after{static_cast<std::uint32_t>(GetLE(body + 1, 4)), GetLE(body + 5, 8)};
      std::size_t free = GetLE(body + 13, 2), written = GetLE(body + 15, 2);
      if (free + written > RunsPerHeadPage || (!after.null() && after.gen > ref.gen)) return InvalidFile;
      if (part == 1) return take(17 + free * 8, written);
      next = after;
      return take(17, free);
    }
    case RunListPage: {
      PageRef after{static_cast<std::uint32_t>(GetLE(body + 1, 4)), GetLE(body + 5, 8)};
      std::size_t count = GetLE(body + 13, 2);
      if (count > RunsPerPage || (!after.null() && after.gen > ref.gen)) return InvalidFile;
      next = after;
      return take(15, count);
    }
    default: return InvalidFile;
  }
}

int StoreFile::LockWriter(int waitMs) {
  if (!writable_) return AccessDenied;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
  if (!writerMutex_.try_lock_until(deadline)) return FileLocked;
  int sleepMs = 1;
  while (!io_->TryLock(FileWriterLock, 1, true)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      writerMutex_.unlock();
      return FileLocked;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    sleepMs = std::min(sleepMs * 2, 20);
  }
  if (int rc = CatchUpJournal()) {
    UnlockWriter();
    return rc;
  }
  return 0;
}

void StoreFile::UnlockWriter() {
  io_->Unlock(FileWriterLock, 1);
  writerMutex_.unlock();
}

void StoreFile::TrimTail(std::uint32_t pageCount) {
  std::uint64_t size = 0;
  if (io_->Size(size) && size > std::uint64_t{pageCount} * PageSize) io_->Truncate(std::uint64_t{pageCount} * PageSize);
}

int StoreFile::Commit(WriteTxn& t) {
  if (t.dirty_.empty() && t.changes_ == 0) return 0;
  Nonces nonces;
  if (int rc = nonces.Start()) return rc;
  std::vector<std::uint32_t> written;
  written.reserve(t.dirty_.size());
  for (const auto& [pgno, node] : t.dirty_) written.push_back(pgno);
  std::sort(written.begin(), written.end());
  const bool listed = written.size() <= ListedCommitPages;

  // The pages of the new head of the free chain (the first one with the list of this commit's
  // pages when it lists them): as many as the free runs that this commit leaves need. Taking
  // pages for them changes the runs, so this settles in a round or two.
  std::vector<std::uint32_t> book;
  std::vector<Run> head, list;
  std::size_t want = listed ? 1 : 0;
  for (int round = 0;; ++round) {
    while (book.size() < want) book.push_back(t.Allocate(true));
    head = t.FreeRuns();
    std::size_t onFirst = 0, need = 0;
    if (listed) {
      std::vector<std::uint32_t> all = written;
      all.insert(all.end(), book.begin(), book.end());
      list = ToRuns(std::move(all));
      if (list.size() > RunsPerHeadPage) {
        SetDriverError(0, "Free space could not be listed");
        return DriverError;
      }
      onFirst = std::min(head.size(), RunsPerHeadPage - list.size());
      need = 1 + (head.size() - onFirst + RunsPerPage - 1) / RunsPerPage;
    } else {
      need = (head.size() + RunsPerPage - 1) / RunsPerPage;
    }
    if (need <= book.size()) break;
    want = need;
    if (round > 50) {
      SetDriverError(0, "Free space could not be listed");
      return DriverError;
    }
  }

  // Free space at the end of the file (above every page in use, those of the head included) goes
  // back to the system when it is more than a small commit takes, or when this commit moved pages
  // down to give it back (a Pack, or the pages above a large free space). Less is kept for the
  // next commits: a file cut and grown again commit after commit makes each sync write the
  // file's size and where its new pages lie as well.
  std::size_t kept = head.size();
  std::uint32_t end = t.next_.pageCount;
  while (kept > 0 && std::uint64_t{head[kept - 1].start} + head[kept - 1].count == end) end = head[--kept].start;
  if (t.next_.pageCount - end > ListedCommitPages || t.cutTail_) {
    t.next_.pageCount = end;
    head.resize(kept);
  }

  // What each page of this commit holds, sealed in page order and written in runs of neighbours.
  const std::uint64_t gen = t.txn();
  const PageRef rest = t.chainNext_;
  std::map<std::uint32_t, int> bookAt;  // page: its place among the head pages
  for (std::size_t i = 0; i < book.size(); ++i) bookAt[book[i]] = static_cast<int>(i);
  std::size_t onFirst = listed ? std::min(head.size(), RunsPerHeadPage - list.size()) : 0;
  auto chainAfter = [&](std::size_t i) { return i + 1 < book.size() ? PageRef{book[i + 1], gen} : rest; };
  auto body = [&](std::uint32_t pgno, unsigned char* out) {
    auto b = bookAt.find(pgno);
    if (b == bookAt.end()) return t.dirty_[pgno]->Encode(out);
    std::size_t i = static_cast<std::size_t>(b->second);
    if (listed && i == 0) return EncodeHead(head.data(), onFirst, list, chainAfter(0), out);
    std::size_t from = onFirst + (i - (listed ? 1 : 0)) * RunsPerPage;
    std::size_t n = from < head.size() ? std::min(RunsPerPage, head.size() - from) : 0;
    EncodeRuns(head.data() + std::min(from, head.size()), n, chainAfter(i), out);
  };
  std::vector<std::uint32_t> pages = written;
  pages.insert(pages.end(), book.begin(), book.end());
  std::sort(pages.begin(), pages.end());

  Meta& m = t.next_;
  m.freeList = book.empty() ? rest : PageRef{book[0], gen};
  m.commitList = listed ? PageRef{book[0], gen} : PageRef{};
  m.flags = listed ? 0 : MetaSynced;
  // The other slot than the state we started from: that one must survive a commit cut short.
  m.slot = t.base_.slot ^ 1;

  std::vector<unsigned char>& batch = writeBuffer_;  // kept, so that commits do not grow the heap each time
  unsigned char plain[PageBodySize];
  unsigned char nonce[12];
  const bool journaled = listed && pages.size() <= JournalPagesPerRecord && OpenJournal(true) == 0;
  if (journaled) {
    batch.resize(pages.size() * PageSize);
    std::vector<std::uint16_t> used(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      body(pages[i], plain);
      used[i] = UsedLength(plain);
      nonces.Next(nonce);
      if (!SealPage(pages[i], gen, plain, batch.data() + i * PageSize, nonce)) {
        SetDriverError(0, "Encryption failed");
        return DriverError;
      }
    }
    if (int rc = WriteJournaled(t, pages, batch, used, m, nonces)) return rc;
  } else {
    // Nothing goes into the file outside the journal while the journal holds records to replay.
    if (int rc = EmptyJournal()) return rc;
    batch.clear();
    std::uint32_t batchStart = 0;
    for (std::uint32_t pgno : pages) {
      if (!batch.empty() && (pgno != batchStart + batch.size() / PageSize || batch.size() >= (1u << 20))) {
        if (!io_->WriteAt(std::uint64_t{batchStart} * PageSize, batch.data(), batch.size())) return OsFailure();
        batch.clear();
      }
      if (batch.empty()) batchStart = pgno;
      batch.resize(batch.size() + PageSize);
      body(pgno, plain);
      nonces.Next(nonce);
      if (!SealPage(pgno, gen, plain, batch.data() + batch.size() - PageSize, nonce)) {
        SetDriverError(0, "Encryption failed");
        return DriverError;
      }
    }
    if (!batch.empty() && !io_->WriteAt(std::uint64_t{batchStart} * PageSize, batch.data(), batch.size()))
      return OsFailure();
    // A large commit's pages are on the disk before the meta that names them.
    if (!listed && !io_->Sync()) return OsFailure();
    if (int rc = WriteMeta(m, nonces)) return rc;
  }

  {
    std::lock_guard lock(metaMutex_);
    if (m.txn > meta_.txn) meta_ = m;
  }
  // Pages past the new end are free in the new state, which is on the disk now.
  if (m.pageCount < t.base_.pageCount) TrimTail(m.pageCount);
  // The pages this commit replaced leave the cache (only an operation that began before the commit
  // reads them again, and that starts over on the new state), so that the memory they held goes
  // to the pages that take their place.
  {
    std::lock_guard lock(cacheMutex_);
    for (PageRef ref : t.replaced_) {
      auto it = cache_.find(CacheKey(ref));
      if (it == cache_.end()) continue;
      cacheBytes_ -= it->second.bytes;
      cache_.erase(it);
    }
  }
  t.replaced_.clear();
  for (auto& [pgno, node] : t.dirty_) CachePut(PageRef{pgno, gen}, std::move(node));
  t.dirty_.clear();
  return 0;
}

// Seals m into its slot image (the txn in clear in front).
bool StoreFile::SealMeta(const Meta& m, Nonces& nonces, unsigned char slot[]) {
  std::memset(slot, 0, MetaSlotSize);
  PutLE(slot, m.txn, 8);
  unsigned char body[MetaBodySize];
  EncodeMeta(m, body);
  unsigned char aad[32];
  MakeAad(aad, "OvMt", 0, 0, salt_);
  nonces.Next(slot + 8);
  auto gcm = Gcm();
  bool sealed = gcm && gcm->Seal(slot + 8, aad, sizeof aad, body, slot + 36, MetaBodySize, slot + 20);
  ReturnGcm(std::move(gcm));
  if (!sealed) SetDriverError(0, "Encryption failed");
  return sealed;
}

// Seals m into its slot and syncs the file.
int StoreFile::WriteMeta(const Meta& m, Nonces& nonces) {
  unsigned char slot[MetaSlotSize];
  if (!SealMeta(m, nonces, slot)) return DriverError;
  if (!io_->WriteAt(MetaSlotOffset[m.slot], slot, MetaSlotSize)) return OsFailure();
  if (!io_->Sync()) return OsFailure();
  return 0;
}

// After an open passed over a newest commit that could not be read: the state it opened at is
// committed again, numbered past the lost one and in its slot, so that the next opener starts
// from it without finding the lost commit again. Best effort: a writer at work does the same.
void StoreFile::CommitAgain() {
  if (!writable_ || LockWriter(0) != 0) return;
  Meta metas[2];
  bool valid[2];
  Nonces nonces;
  if (ReadMetas(metas, valid) == 0 && nonces.Start() == 0) {
    std::uint64_t newest = 0;
    for (int i = 0; i < 2; ++i)
      if (valid[i]) newest = std::max(newest, metas[i].txn);
    Meta m = meta_;
    if (valid[m.slot] && metas[m.slot].txn == m.txn && newest > m.txn && EmptyJournal() == 0) {
      m.txn = newest + 1;
      m.slot ^= 1;
      if (WriteMeta(m, nonces) == 0) {
        std::lock_guard lock(metaMutex_);
        meta_ = m;
      }
    }
  }
  UnlockWriter();
}

// Writes a commit's pages to their places in the file on a thread of its own while the committing
// thread waits for the journal's sync, so that the two take about as long as the sync alone. The
// pages go into space that the state before the commit does not use, so writing them before the
// commit is on the disk harms nothing; the meta that names them is written only after the sync.
class HomeWriter {
 public:
  explicit HomeWriter(os::File& io) : io_(io), thread_([this] { Run(); }) {}
  ~HomeWriter() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  // Pages in order, each sealed in `sealed` at its index.
  void Start(const std::vector<std::uint32_t>& pages, const unsigned char* sealed) {
    std::lock_guard lock(mutex_);
    pages_ = &pages;
    sealed_ = sealed;
    pending_ = true;
    cv_.notify_all();
  }
  bool Wait(os::OsError& error) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return !pending_; });
    if (!ok_) error = error_;
    return ok_;
  }
  static bool WriteAll(os::File& io, const std::vector<std::uint32_t>& pages, const unsigned char* sealed) {
    for (std::size_t i = 0; i < pages.size();) {
      std::size_t j = i + 1;
      while (j < pages.size() && pages[j] == pages[j - 1] + 1) ++j;
      if (!io.WriteAt(std::uint64_t{pages[i]} * PageSize, sealed + i * PageSize, (j - i) * PageSize)) return false;
      i = j;
    }
    return true;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      cv_.wait(lock, [&] { return stop_ || pending_; });
      if (stop_) return;
      lock.unlock();
      const bool ok = WriteAll(io_, *pages_, sealed_);
      const os::OsError error = ok ? os::OsError{} : os::LastOsError();  // this thread's
      lock.lock();
      ok_ = ok;
      error_ = error;
      pending_ = false;
      cv_.notify_all();
    }
  }

  os::File& io_;
  std::mutex mutex_;
  std::condition_variable cv_;
  const std::vector<std::uint32_t>* pages_ = nullptr;
  const unsigned char* sealed_ = nullptr;
  bool pending_ = false, stop_ = false, ok_ = true;
  os::OsError error_;
  std::thread thread_;  // last: it starts once the rest is ready
};

// ---- The journal
//
// A small commit's pages and meta reach the disk as one record of the journal beside the file
// ("<file>-journal"), written as one run of blocks and synced once, wherever the pages lie in
// the file. The pages go to their places in the file while the journal syncs (they lie in space
// that no committed state uses), the meta once it has synced; the file is not synced, and the
// system writes them out in its own time. A disk writes one run much faster than the same pages scattered over a
// file, and a large file scatters a commit's pages more. The file as the system holds it is
// always current (other processes read it as before); the journal is read only by the first
// opener after a power loss or a killed writer, which writes its records into the file again.
//
// Records run from offset 0 for as long as each has the epoch of the first and a higher txn than
// the one before. When the journal is full, the file is synced and the next record starts a new
// epoch (drawn at random) at offset 0, which ends the old records. So: the records, written in
// order over the file as it was last synced, give the newest committed state, and nothing that a
// committed state names is written into the file outside the journal (a large commit, a meta
// committed again) before the file is synced and the journal emptied. A record whose head block reads whole names pages that
// are all there (the head block is written after them); after a power loss the replay checks the
// pages' seals as well.

std::string JournalPath(os::File& f, const std::string& path) {
  std::string name = f.FinalPath();
  return (name.empty() ? os::FullPath(path) : name) + "-journal";
}

int StoreFile::OpenJournal(bool create) {
  if (journal_) return 0;
  if (journalPath_.empty() || (create && jUnusable_)) return 1;
  bool notFound = false;
  journal_ = os::File::Open(journalPath_, true, os::OpenFile::Existing, &notFound);
  if (!journal_ && notFound && create) {
    journal_ = os::File::Open(journalPath_, true, os::OpenFile::CreateNew);
    if (!journal_) journal_ = os::File::Open(journalPath_, true, os::OpenFile::Existing);  // made meanwhile
  }
  if (journal_) return 0;
  if (create) jUnusable_ = true;  // commits go straight to the file, as without a journal
  return 1;
}

// 0 when a record's head starts at `at` (its sum checked when asked), 1 when not. `block` gets
// the block there (a record is never shorter), `extent` the record's extent.
int StoreFile::ReadRecordHead(std::uint64_t at, unsigned char* block, bool checkSum, JournalExtent* extent) {
  std::size_t got = 0;
  if (!journal_->ReadAt(at, block, PageSize, got)) return OsFailure();
  JournalExtent s;
  if (got < PageSize || !ExtentOf(block, s)) return 1;
  std::uint32_t slot = static_cast<std::uint32_t>(GetLE(block + JrSlot, 4));
  if ((slot > 1 && slot != NoMetaSlot) || GetLE(block + JrEpoch, 8) == 0) return 1;
  if (extent) *extent = s;
  if (!checkSum) return 0;
  unsigned char sum[32];
  return RecordSum(block, s.headSize, salt_, sum) && std::memcmp(sum, block + JrSum, 32) == 0 ? 0 : 1;
}

// An opener joins the others under the journal lock. One that may write and finds nobody else
// (the first after a power loss or a killed writer) writes the journal's records into the file;
// meanwhile the next opener waits. Each opener then holds the open lock shared, so that others
// know it is there.
int StoreFile::JoinOpeners() {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int sleepMs = 1;
  while (!io_->TryLock(JournalLock, 1, writable_)) {
    if (std::chrono::steady_clock::now() >= until) return FileLocked;
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    sleepMs = std::min(sleepMs * 2, 20);
  }
  int rc = 0;
  if (writable_ && io_->TryLock(FileOpenLock, 1, true)) {
    rc = ReplayJournal();
    io_->Unlock(FileOpenLock, 1);
  }
  // Shared, so that nobody else takes itself for the last opener and removes the journal; a
  // removal or renaming of the whole file holds the lock alone for a moment.
  while (rc == 0 && !io_->TryLock(FileOpenLock, 1, false)) {
    if (std::chrono::steady_clock::now() >= until) rc = FileLocked;
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  io_->Unlock(JournalLock, 1);
  return rc;
}

// Writes every whole record into the file, in order, then syncs it. Nobody else has the file.
int StoreFile::ReplayJournal() {
  jEpoch_ = jTail_ = jLastTxn_ = 0;
  if (!os::FileExists(journalPath_) || OpenJournal(false) != 0) return 0;
  std::vector<unsigned char> record, pages;
  unsigned char head[PageSize], body[PageBodySize], aad[32], tag[16];
  static const unsigned char zeros[PageBodySize] = {};
  std::uint64_t at = 0, epoch = 0, last = 0;
  // The records follow the file as it was last synced: a first record that follows a state newer
  // than any the file holds belongs to another copy of it (an older copy put back in its place),
  // and is not written into this one.
  Meta metas[2];
  bool valid[2];
  if (int rc = ReadMetas(metas, valid)) return rc;
  std::uint64_t held = 0;
  for (int i = 0; i < 2; ++i)
    if (valid[i]) held = std::max(held, metas[i].txn);
  auto gcm = Gcm();
  if (!gcm) return InvalidFile;
  for (;;) {
    JournalExtent extent;
    int rc = ReadRecordHead(at, head, true, &extent);
    if (rc == DriverError) return rc;
    if (rc) break;
    const std::uint64_t e = GetLE(head + JrEpoch, 8), txn = GetLE(head + JrTxn, 8);
    const std::uint32_t count = extent.count;
    const std::uint32_t slot = static_cast<std::uint32_t>(GetLE(head + JrSlot, 4));
    if (at > 0 && (e != epoch || txn <= last)) break;
    if (at == 0 && GetLE(head + JrBase, 8) > held) break;
    record.resize(static_cast<std::size_t>(extent.length - extent.headSize));
    std::size_t got = 0;
    if (!record.empty() && !journal_->ReadAt(at + extent.headSize, record.data(), record.size(), got)) return OsFailure();
    if (got < record.size()) break;
    auto entryOf = [&](std::uint32_t i) {
      return head + JrPages + std::size_t{i} * (extent.whole ? JrEntryWhole : JrEntry);
    };
    // The pages as they were sealed, each rebuilt from its head entry and its bytes.
    pages.resize(std::size_t{count} * PageSize);
    std::size_t from = 0;
    bool whole = true;
    for (std::uint32_t i = 0; i < count && whole; ++i) {
      const unsigned char* entry = entryOf(i);
      unsigned char* page = pages.data() + std::size_t{i} * PageSize;
      const std::uint32_t pgno = static_cast<std::uint32_t>(GetLE(entry, 4));
      MakeAad(aad, "OvPg", pgno, txn, salt_);
      if (extent.whole) {
        std::memcpy(page, record.data() + std::size_t{i} * PageSize, PageSize);
        whole = std::memcmp(entry + 4, page, PageBodyOffset) == 0;
      } else {
        const std::size_t used = static_cast<std::size_t>(GetLE(entry + JrEntryWhole, 2));
        std::memcpy(page, entry + 4, PageBodyOffset);
        // Sealing zeros under the page's nonce gives the sealed zeros that end its body.
        whole = gcm->Seal(page + PageNonceOffset, aad, sizeof aad, zeros, page + PageBodyOffset, PageBodySize, tag);
        if (used) std::memcpy(page + PageBodyOffset, record.data() + from, used);
        from += used;
      }
      whole = whole && pgno != 0 && GetLE(page + PageGenOffset, 8) == txn &&
              gcm->Open(page + PageNonceOffset, aad, sizeof aad, page + PageBodyOffset, body, PageBodySize,
                        page + PageTagOffset);
    }
    // Every byte of the record counts: what follows the pages' bytes is zeros.
    for (std::size_t k = from; whole && !extent.whole && k < record.size(); ++k) whole = record[k] == 0;
    if (whole && slot != NoMetaSlot) {
      const unsigned char* meta = head + JrMeta;
      MakeAad(aad, "OvMt", 0, 0, salt_);
      unsigned char plain[MetaBodySize];
      Meta m;
      whole = gcm->Open(meta + 8, aad, sizeof aad, meta + 36, plain, MetaBodySize, meta + 20);
      if (whole) DecodeMeta(plain, m);
      whole = whole && m.txn == txn && GetLE(meta, 8) == txn;
    }
    if (!whole) break;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t pgno = static_cast<std::uint32_t>(GetLE(entryOf(i), 4));
      if (!io_->WriteAt(std::uint64_t{pgno} * PageSize, pages.data() + std::size_t{i} * PageSize, PageSize))
        return OsFailure();
    }
    if (slot != NoMetaSlot && !io_->WriteAt(MetaSlotOffset[slot], head + JrMeta, MetaSlotSize)) return OsFailure();
    epoch = e;
    last = txn;
    at += extent.length;
  }
  ReturnGcm(std::move(gcm));
  if (at > 0 && !io_->Sync()) return OsFailure();
  jEpoch_ = at > 0 ? epoch : 0;
  jTail_ = at;
  jLastTxn_ = last;
  return 0;
}

// Under the writer's lock: where the records end now. Other processes may have added records
// or started the journal again since this one looked. A record of a txn that the file's metas
// do not reach is a writer's that was killed before it finished (its commit never returned): the
// next record takes its place.
int StoreFile::CatchUpJournal() {
  if (journalPath_.empty()) return 0;
  if (!journal_ && (!os::FileExists(journalPath_) || OpenJournal(false) != 0)) {
    jEpoch_ = jTail_ = jLastTxn_ = 0;
    return 0;
  }
  Meta meta;
  if (int rc = Snapshot(meta)) return rc;
  unsigned char block[PageSize];
  std::uint64_t at = jTail_, last = jLastTxn_, epoch = jEpoch_;
  int rc = ReadRecordHead(0, block, false);
  if (rc == DriverError) return rc;
  if (rc != 0 || epoch == 0 || GetLE(block + JrEpoch, 8) != epoch) {
    at = last = 0;
    epoch = rc == 0 ? GetLE(block + JrEpoch, 8) : 0;
  }
  for (;;) {
    // Nothing after a record of the newest committed txn is committed (the usual case: the
    // last writer was this process).
    if (at > 0 && last == meta.txn) break;
    rc = ReadRecordHead(at, block, false);
    if (rc == DriverError) return rc;
    if (rc || GetLE(block + JrEpoch, 8) != epoch) break;
    const std::uint64_t txn = GetLE(block + JrTxn, 8);
    if ((at > 0 && txn <= last) || txn > meta.txn) break;
    JournalExtent extent;
    if ((rc = ReadRecordHead(at, block, true, &extent)) == DriverError) return rc;
    if (rc) break;
    last = txn;
    at += extent.length;
  }
  jEpoch_ = at > 0 ? epoch : 0;
  jTail_ = at;
  jLastTxn_ = last;
  return 0;
}

// Before the file is written outside the journal: the file synced, then the journal ended.
int StoreFile::EmptyJournal() {
  if (!journal_) return 0;
  if (jTail_ > 0 && !io_->Sync()) return OsFailure();
  unsigned char block[PageSize];
  int rc = ReadRecordHead(0, block, false);
  if (rc == DriverError) return rc;
  if (rc == 0) {
    std::memset(block, 0, PageSize);
    if (!journal_->WriteAt(0, block, PageSize) || !journal_->Sync()) return OsFailure();
  }
  jEpoch_ = jTail_ = jLastTxn_ = 0;
  return 0;
}

// A small commit: `sealed` holds the sealed pages (`pages` in order), and `used` how many bytes of
// each page's body are in use.
int StoreFile::WriteJournaled(WriteTxn& t, const std::vector<std::uint32_t>& pages, const std::vector<unsigned char>& sealed,
                              const std::vector<std::uint16_t>& used, const Meta& m, Nonces& nonces) {
  const std::size_t headSize = JrPages + pages.size() * JrEntry;
  std::size_t bytes = headSize;
  for (std::uint16_t u : used) bytes += u;
  const auto length = static_cast<std::size_t>(RecordLength(bytes));
  std::vector<unsigned char>& record = journalBuffer_;
  // Room for the largest record at once, so that the buffer never moves.
  record.reserve((ListedCommitPages + 1) * PageSize);
  record.assign(length, 0);
  unsigned char* head = record.data();
  std::uint64_t at = jTail_, epoch = jEpoch_;
  const std::uint64_t lastBefore = jLastTxn_, epochBefore = jEpoch_;
  if (at == 0 || at + length > JournalLimit) {
    // The records so far are needed no longer once the file holds what they hold.
    if (at != 0 && !io_->Sync()) return OsFailure();
    unsigned char e[8];
    if (!os::SecureRandomBytes(e, sizeof e)) {
      SetDriverError(0, "No random numbers from the system");
      return DriverError;
    }
    epoch = GetLE(e, 8) | 1;
    at = 0;
  }
  std::memcpy(head, JournalMagic, 8);
  PutLE(head + JrEpoch, epoch, 8);
  PutLE(head + JrTxn, m.txn, 8);
  PutLE(head + JrCount, pages.size(), 4);
  PutLE(head + JrSlot, static_cast<std::uint64_t>(m.slot), 4);
  PutLE(head + JrBase, t.base().txn, 8);
  if (!SealMeta(m, nonces, head + JrMeta)) return DriverError;
  std::size_t to = headSize;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    unsigned char* entry = head + JrPages + i * JrEntry;
    const unsigned char* page = sealed.data() + i * PageSize;
    PutLE(entry, pages[i], 4);
    std::memcpy(entry + 4, page, PageBodyOffset);
    PutLE(entry + JrEntryWhole, used[i], 2);
    std::memcpy(record.data() + to, page + PageBodyOffset, used[i]);
    to += used[i];
  }
  if (!RecordSum(head, headSize, salt_, head + JrSum)) {
    SetDriverError(0, "Checksum failed");
    return DriverError;
  }
  // What a failure leaves: the record's head unreadable, the journal where it was.
  auto retract = [&](int rc) {
    unsigned char zero[PageSize] = {};
    if (journal_->WriteAt(at, zero, PageSize)) journal_->Sync();
    jTail_ = at;
    jLastTxn_ = lastBefore;
    jEpoch_ = at > 0 ? epochBefore : 0;
    return rc;
  };
  // The pages first, the head last, then one sync: the whole record is one run. Meanwhile the
  // pages go to their places in the file.
  if (!journal_->WriteAt(at + headSize, record.data() + headSize, length - headSize) ||
      !journal_->WriteAt(at, head, headSize))
    return retract(OsFailure());
  if (!homeWriter_) {
    try {
      homeWriter_ = std::make_unique<HomeWriter>(*io_);
    } catch (const std::exception&) {
      // No thread to spare: the pages are written after the sync instead.
    }
  }
  if (homeWriter_) homeWriter_->Start(pages, sealed.data());
  const bool synced = journal_->Sync();
  const int syncFailure = synced ? 0 : OsFailure();
  os::OsError homeError;
  bool homeOk = true;
  if (homeWriter_) {
    homeOk = homeWriter_->Wait(homeError);
  } else if (synced) {
    homeOk = HomeWriter::WriteAll(*io_, pages, sealed.data());
    if (!homeOk) homeError = os::LastOsError();
  }
  if (!synced) return retract(syncFailure);
  if (!homeOk) {
    SetDriverError(homeError.code, homeError.text.empty() ? "File system error" : homeError.text);
    return retract(DriverError);
  }
  jTail_ = at + length;
  jEpoch_ = epoch;
  jLastTxn_ = m.txn;
  // The meta last, once the commit is on the disk.
  if (!io_->WriteAt(MetaSlotOffset[m.slot], head + JrMeta, MetaSlotSize)) return retract(OsFailure());
  return 0;
}

// ---- WriteTxn

WriteTxn::WriteTxn(StoreFile& file, const Meta& base) : file_(file), base_(base), next_(base) {
  static std::atomic<std::uint64_t> serials{0};
  serial_ = ++serials;
  next_.txn = base.txn + 1;
}

int WriteTxn::Start() {
  // A meta newer than our base can only be one whose commit was cut short: number past it, so
  // that our pages can never be taken for its pages.
  Meta metas[2];
  bool valid[2];
  int rc = file_.ReadMetas(metas, valid);
  if (rc) return rc;
  for (int i = 0; i < 2; ++i)
    if (valid[i] && metas[i].txn >= next_.txn) next_.txn = metas[i].txn + 1;
  // The base commit's list of its pages is replaced by ours. (It shares the head page with the
  // free runs, but files of the first format may keep it on pages of its own.)
  if (!base_.commitList.null() && !(base_.commitList == base_.freeList)) {
    PageRef at = base_.commitList;
    for (int pages = 0; !at.null(); ++pages) {
      if (pages > 1'000'000) return InvalidFile;
      std::vector<Run> runs;
      PageRef next;
      if ((rc = file_.LoadRuns(at, 1, runs, next))) return rc;
      freed_.push_back(at.pgno);
      at = next;
    }
  }
  // The head of the free chain: its runs are ours to use, and our commit writes a new head.
  chainNext_ = base_.freeList;
  return TakeChainPage();
}

// Moves the runs of the next page of the free chain into avail_; the page itself is free once this
// transaction commits.
int WriteTxn::TakeChainPage() {
  if (chainNext_.null()) return 0;
  std::vector<Run> runs;
  PageRef next;
  int rc = file_.LoadRuns(chainNext_, 0, runs, next);
  if (rc) return rc;
  for (const Run& r : runs)
    if (std::uint64_t{r.start} + r.count > base_.pageCount) return InvalidFile;
  SortByStart(runs);
  avail_.erase(avail_.begin(), avail_.begin() + static_cast<std::ptrdiff_t>(availAt_));
  availAt_ = 0;
  hotRun_ = SIZE_MAX;
  avail_.insert(avail_.end(), runs.begin(), runs.end());
  freed_.push_back(chainNext_.pgno);
  chainNext_ = next;
  return 0;
}

int WriteTxn::TakeAllFree() {
  cutTail_ = true;
  for (int pages = 0; !chainNext_.null(); ++pages) {
    if (pages > 1'000'000) return InvalidFile;
    if (int rc = TakeChainPage()) return rc;
  }
  std::vector<Run> runs(avail_.begin() + static_cast<std::ptrdiff_t>(availAt_), avail_.end());
  avail_ = MergeRuns(std::move(runs));
  availAt_ = 0;
  hotRun_ = SIZE_MAX;
  return 0;
}

std::vector<Run> WriteTxn::FreeRuns() const {
  // What is left of the free space loaded is in order (unless it came from several pages of the
  // chain): the few runs this transaction freed are merged into it rather than all sorted again.
  std::vector<Run> runs;
  for (std::size_t i = availAt_; i < avail_.size(); ++i)
    if (avail_[i].count) runs.push_back(avail_[i]);
  const auto loaded = static_cast<std::ptrdiff_t>(runs.size());
  std::vector<std::uint32_t> mine = freed_;
  mine.insert(mine.end(), recycled_.begin(), recycled_.end());
  for (const Run& r : ToRuns(std::move(mine))) runs.push_back(r);
  if (std::is_sorted(runs.begin(), runs.begin() + loaded, ByStart))
    std::inplace_merge(runs.begin(), runs.begin() + loaded, runs.end(), ByStart);
  return MergeRuns(std::move(runs));
}

// Where a page goes. The pages that nearly every commit writes again (branches, the catalog, the
// head of the free chain) are taken together from the largest run of free pages, so that they are
// written in one piece and, freed together by the next commit, come back as a run; a leaf takes the
// lowest free page. A transaction that has taken many pages (a bulk load) takes the lowest pages
// for everything, which keeps the file's free space at its end, where it is cut off.
std::uint32_t WriteTxn::Allocate(bool hot) {
  if (!recycled_.empty()) {
    std::uint32_t p = recycled_.back();
    recycled_.pop_back();
    return p;
  }
  ++allocated_;
  hot = hot && allocated_ <= 64 && !compacting_;
  while (!appendOnly_) {
    while (availAt_ < avail_.size() && avail_[availAt_].count == 0) ++availAt_;
    std::size_t& at = hot ? hotRun_ : availAt_;
    if (hot && (at >= avail_.size() || avail_[at].count == 0)) {
      at = SIZE_MAX;
      std::uint32_t largest = 0;
      for (std::size_t j = availAt_; j < avail_.size(); ++j)
        if (avail_[j].count > largest) {
          largest = avail_[j].count;
          at = j;
        }
    }
    if (at < avail_.size() && avail_[at].count > 0) {
      Run& r = avail_[at];
      --r.count;
      return r.start++;
    }
    // The next page of the chain; one that cannot be read leaves the rest of the chain as it is
    // (its space stays unused) and the file grows instead.
    if (chainNext_.null() || chainFailed_ || TakeChainPage() != 0) break;
  }
  if (!chainNext_.null() && !appendOnly_) chainFailed_ = true;
  return next_.pageCount++;
}

int WriteTxn::Load(PageRef ref, NodePtr& out) {
  if (ref.gen == next_.txn) {
    auto it = dirty_.find(ref.pgno);
    if (it == dirty_.end()) return InvalidFile;
    out = it->second;
    return 0;
  }
  return file_.Load(ref, out);
}

int WriteTxn::Mutable(PageRef& ref, Node*& out, bool hot) {
  ++changes_;
  if (ref.gen == next_.txn) {
    auto it = dirty_.find(ref.pgno);
    if (it == dirty_.end()) return InvalidFile;
    out = it->second.get();
    return 0;
  }
  NodePtr old;
  int rc = file_.Load(ref, old);
  if (rc) return rc;
  auto copy = old->EditableCopy();
  Free(ref);
  ref = NewNode(copy, hot);
  out = copy.get();
  return 0;
}

Node* WriteTxn::MutableLoaded(PageRef& ref, const NodePtr& loaded) {
  ++changes_;
  if (ref.gen == next_.txn) {
    auto it = dirty_.find(ref.pgno);
    if (it != dirty_.end()) return it->second.get();
  }
  auto copy = loaded->EditableCopy();
  Free(ref);
  ref = NewNode(copy);
  return copy.get();
}

std::uint32_t WriteTxn::CompactionLimit() const {
  if (appendOnly_) return 0;
  std::uint64_t free = 0;
  for (std::size_t i = availAt_; i < avail_.size(); ++i) free += avail_[i].count;
  if (free < 16 || free * 4 < next_.pageCount || free >= next_.pageCount) return 0;
  return static_cast<std::uint32_t>(next_.pageCount - free);
}

PageRef WriteTxn::NewNode(std::shared_ptr<Node> node, bool hot) {
  ++changes_;
  std::uint32_t p = Allocate(hot || !node->leaf || hotLeaves_);
  dirty_[p] = std::move(node);
  return {p, next_.txn};
}

void WriteTxn::Free(PageRef ref) {
  ++changes_;
  if (ref.gen == next_.txn) {
    // Written by this transaction only: usable again at once.
    dirty_.erase(ref.pgno);
    recycled_.push_back(ref.pgno);
    return;
  }
  freed_.push_back(ref.pgno);
  replaced_.push_back(ref);
}

}  // namespace rt::store

namespace rt {

void SetKeyDerivationIterations(std::uint32_t iterations) {
  store::iterationsSetting.store(std::clamp<std::uint32_t>(iterations, 1, store::MaxIterations));
}
std::uint32_t KeyDerivationIterations() { return store::iterationsSetting.load(); }
std::uint32_t KeyDerivationIterationLimit() { return store::IterationLimit(); }
void SetWriteWaitMilliseconds(int milliseconds) { store::writeWaitSetting.store(std::max(0, milliseconds)); }

}  // namespace rt

// ---- Plain images (PlainImage.h)

namespace rt::store {

namespace {

// The key of an image's header: its salt, flags and iterations with the owner given.
bool ImageKey(const unsigned char* head, std::string_view owner, os::AesKey& key) {
  std::uint32_t flags = static_cast<std::uint32_t>(GetLE(head + 16, 4));
  std::uint32_t iterations = static_cast<std::uint32_t>(GetLE(head + 20, 4));
  if (owner.empty()) {
    key.fill(0);
    return true;
  }
  bool randomKey = (flags & FlagRandomKey) != 0;
  if (!randomKey && (iterations == 0 || iterations > IterationLimit())) return false;
  return DeriveKey(owner, randomKey, head + 32, randomKey ? 0 : iterations, key);
}

}  // namespace

bool OpenImage(std::string& bytes, std::string_view owner) {
  if (bytes.size() < PageSize) return false;
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  if (std::memcmp(p, Magic, 8) != 0) return false;
  os::AesKey key;
  if (!ImageKey(p, owner, key)) return false;
  auto gcm = os::AesGcm::Make(key);
  os::Wipe(key.data(), key.size());
  if (!gcm || !gcm->Open(p + HeaderCheckNonce, p, HeaderStaticSize, nullptr, nullptr, 0, p + HeaderCheckTag)) return false;
  unsigned char aad[32];
  unsigned char body[PageBodySize];
  MakeAad(aad, "OvMt", 0, 0, p + 32);
  for (std::size_t at : MetaSlotOffset) {
    unsigned char* slot = p + at;
    if (gcm->Open(slot + 8, aad, sizeof aad, slot + 36, body, MetaBodySize, slot + 20))
      std::memcpy(slot + 36, body, MetaBodySize);
  }
  for (std::size_t at = PageSize; at + PageSize <= bytes.size(); at += PageSize) {
    unsigned char* page = p + at;
    MakeAad(aad, "OvPg", static_cast<std::uint32_t>(at / PageSize), GetLE(page + PageGenOffset, 8), p + 32);
    if (gcm->Open(page + PageNonceOffset, aad, sizeof aad, page + PageBodyOffset, body, PageBodySize,
                  page + PageTagOffset))
      std::memcpy(page + PageBodyOffset, body, PageBodySize);
  }
  return true;
}

bool SealImage(std::string& bytes, std::string_view owner) {
  if (bytes.size() < PageSize) return false;
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  os::AesKey key;
  if (!ImageKey(p, owner, key)) return false;
  auto gcm = os::AesGcm::Make(key);
  os::Wipe(key.data(), key.size());
  Nonces nonces;
  if (!gcm || nonces.Start()) return false;
  bool ok = true;
  nonces.Next(p + HeaderCheckNonce);
  ok = gcm->Seal(p + HeaderCheckNonce, p, HeaderStaticSize, nullptr, nullptr, 0, p + HeaderCheckTag) && ok;
  unsigned char aad[32];
  MakeAad(aad, "OvMt", 0, 0, p + 32);
  for (std::size_t at : MetaSlotOffset) {
    unsigned char* slot = p + at;
    nonces.Next(slot + 8);
    ok = gcm->Seal(slot + 8, aad, sizeof aad, slot + 36, slot + 36, MetaBodySize, slot + 20) && ok;
  }
  for (std::size_t at = PageSize; at + PageSize <= bytes.size(); at += PageSize) {
    unsigned char* page = p + at;
    MakeAad(aad, "OvPg", static_cast<std::uint32_t>(at / PageSize), GetLE(page + PageGenOffset, 8), p + 32);
    nonces.Next(page + PageNonceOffset);
    ok = gcm->Seal(page + PageNonceOffset, aad, sizeof aad, page + PageBodyOffset, page + PageBodyOffset,
                   PageBodySize, page + PageTagOffset) &&
         ok;
  }
  return ok;
}

}  // namespace rt::store
