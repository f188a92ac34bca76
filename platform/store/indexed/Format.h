#pragma once
// The indexed store's file, byte by byte (docs/store.md explains the design).
//
// A file is a sequence of 4096-byte pages. Page 0 is the header: the static part (magic, format,
// owner flag, PBKDF2 salt and iterations, a key check) and two meta slots. Every other page is
// sealed with AES-256-GCM: [generation 8][nonce 12][tag 16][body 4060]; the page number, its
// generation and the file's salt are authenticated with it, so a page that was moved, left over
// from an older commit or damaged never reads as valid. A file without owner is sealed the same
// way under a fixed public key: that proves integrity, not secrecy.
//
// Pages are never overwritten while a committed state refers to them (copy-on-write): a commit
// writes new pages into space that the last committed state does not use, then a new meta into
// the slot that does not hold that state, then syncs. A commit is numbered past every meta in
// the file, so the pages of a commit that was cut short are never taken for another's. The meta
// names the catalog (a B+tree of table descriptors) and the first page of the free chain. A small
// commit reaches the disk as one record of a journal beside the file (Pager.cpp), synced once, and
// lists the pages it wrote, which an opener that cannot replay the journal checks; a large commit
// syncs its pages before its meta instead, so there is nothing to check.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rt::store {

constexpr std::size_t PageSize = 4096;
constexpr std::size_t PageGenOffset = 0;
constexpr std::size_t PageNonceOffset = 8;
constexpr std::size_t PageTagOffset = 20;
constexpr std::size_t PageBodyOffset = 36;
constexpr std::size_t PageBodySize = PageSize - PageBodyOffset;  // 4060

// Header page.
constexpr char Magic[8] = {'O', 'r', 'v', 'S', 't', 'o', 'r', 'e'};
constexpr std::uint32_t FormatVersion = 1;
constexpr std::size_t HeaderStaticSize = 48;      // magic, version, page size, flags, iterations, salt
constexpr std::size_t HeaderCheckNonce = 48;      // 12 bytes
constexpr std::size_t HeaderCheckTag = 60;        // 16 bytes
constexpr std::size_t MetaSlotOffset[2] = {512, 1024};
constexpr std::size_t MetaSlotSize = 256;
constexpr std::size_t CounterOffset = 2048;       // the last txn, a hint for other processes
// Two key slots at the end of the header, the caller's bytes readable without the owner
// (KeySlot.h); each: "OvKS", sequence 8, length 2, bytes, SHA-256 of all before it.
constexpr std::size_t KeySlotOffset[2] = {3072, 3584};
constexpr std::size_t KeySlotSize = 512;
constexpr std::uint32_t FlagOwned = 1;
constexpr std::uint32_t FlagRandomKey = 2;        // with FlagOwned: HKDF-SHA256 of a random key, no iterations
constexpr std::uint32_t MaxIterations = 50'000'000;

// Page body types.
// Free pages are kept as a chain of pages of runs (first page, count). A commit rewrites only the
// chain's first page (with what it took and what it freed) and leaves the rest of the chain as it
// was, so the cost of keeping free space does not grow with the file. A run list page is a page
// of the chain: [type][next 12][count 2][runs]. A head page is the first page of the chain
// written by a commit that lists its own pages: [type][next 12][free count 2][written count 2]
// [free runs][written runs]. Files of the first format may also hold run pair pages: both lists
// of a commit, without a next page.
// Tree pages are written packed: each key as the count of its first bytes that it shares with the
// key before it and the rest. Files of the first format hold plain leaves and branches.
enum PageType : std::uint8_t {
  LeafPage = 1,
  BranchPage = 2,
  RunListPage = 3,
  RunPairPage = 4,
  HeadPage = 5,
  PackedLeafPage = 6,    // [type][count 2] then per entry [shared][rest length][rest][value length][value]
  PackedBranchPage = 7,  // [type][count 2][child 12] then per key [shared][rest length][rest][child 12]
};

// Meta flags. Synced: the commit synced its pages before its meta, so an open need not check
// them (large commits); a commit without it lists its pages for the open to check.
constexpr std::uint32_t MetaSynced = 1;

// Entry limits, so that a split always gives two pages that fit.
constexpr std::size_t MaxKeyImage = 1024;
constexpr std::size_t ChunkSize = 1200;           // record and BLOB bytes per tree entry

// Lock bytes, far beyond any data (Windows locks are mandatory for the bytes they cover).
constexpr std::uint64_t LockBase = 0x4000000000000000ull;
constexpr std::uint64_t FileWriterLock = LockBase - 64;
constexpr std::uint64_t FileOpenLock = LockBase - 63;
constexpr std::uint64_t KeySlotLock = LockBase - 62;  // one writer of the key slots at a time
// Held while a process opens the file or lets it go, so that the one that finds itself alone
// (replaying the journal, or emptying it) is not joined meanwhile.
constexpr std::uint64_t JournalLock = LockBase - 61;
constexpr std::uint64_t HoldBase = 0x2000000000000000ull;
enum TableLockSlot : std::uint64_t { GateSlot = 0, ReadSlot, WriteSlot, DenyWriteSlot, DenyReadSlot, TableLockSlot_ };
inline std::uint64_t TableLockByte(std::uint32_t tableId, TableLockSlot slot) {
  return LockBase + std::uint64_t{tableId} * 64 + slot;
}
inline std::uint64_t HoldByte(std::uint32_t tableId, std::uint64_t recordId) {
  return HoldBase + (std::uint64_t{tableId} << 40) + (recordId & 0xFFFFFFFFFFull);
}

// ---- Little-endian and big-endian helpers.

inline void PutLE(unsigned char* p, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline std::uint64_t GetLE(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}
inline void AppendBE(std::string& s, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
}
inline std::uint64_t GetBE(std::string_view s, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

// Appends to a byte string.
class Writer {
 public:
  std::string out;
  void U8(std::uint64_t v) { out += static_cast<char>(v); }
  void U16(std::uint64_t v) { Fixed(v, 2); }
  void U32(std::uint64_t v) { Fixed(v, 4); }
  void U64(std::uint64_t v) { Fixed(v, 8); }
  void Fixed(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
  }
  void Var(std::uint64_t v) {
    while (v >= 0x80) {
      out += static_cast<char>((v & 0x7F) | 0x80);
      v >>= 7;
    }
    out += static_cast<char>(v);
  }
  void Bytes(std::string_view s) {
    Var(s.size());
    out += s;
  }
};

// Reads from a byte string; every read is bounds-checked and a failed one poisons the reader
// (ok() false), so that damaged input never reads outside its buffer.
class Reader {
 public:
  Reader(const void* data, std::size_t size) : p_(static_cast<const unsigned char*>(data)), n_(size) {}
  explicit Reader(std::string_view s) : Reader(s.data(), s.size()) {}
  bool ok() const { return ok_; }
  std::size_t left() const { return ok_ ? n_ - at_ : 0; }
  std::uint64_t Fixed(int bytes) {
    if (!Need(static_cast<std::size_t>(bytes))) return 0;
    std::uint64_t v = GetLE(p_ + at_, bytes);
    at_ += static_cast<std::size_t>(bytes);
    return v;
  }
  std::uint64_t U8() { return Fixed(1); }
  std::uint64_t U16() { return Fixed(2); }
  std::uint64_t U32() { return Fixed(4); }
  std::uint64_t U64() { return Fixed(8); }
  std::uint64_t Var() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (!Need(1)) return 0;
      unsigned char c = p_[at_++];
      v |= std::uint64_t{c & 0x7Fu} << shift;
      if (!(c & 0x80)) return v;
    }
    ok_ = false;
    return 0;
  }
  std::string_view Bytes() {
    std::uint64_t n = Var();
    if (!Need(n)) return {};
    std::string_view s(reinterpret_cast<const char*>(p_ + at_), static_cast<std::size_t>(n));
    at_ += static_cast<std::size_t>(n);
    return s;
  }
  std::string_view Raw(std::size_t n) {
    if (!Need(n)) return {};
    std::string_view s(reinterpret_cast<const char*>(p_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  bool Need(std::uint64_t n) {
    if (!ok_ || n > n_ - at_) {
      ok_ = false;
      return false;
    }
    return true;
  }
  const unsigned char* p_;
  std::size_t n_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

inline std::size_t VarSize(std::uint64_t v) {
  std::size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

}  // namespace rt::store
