#pragma once
// A test allocator that tells where a secret is left in the heap:
// - FreedMemoryWatch: while one is alive, every block freed through operator delete is searched
//   for the watched texts just before it is freed (never after: no test reads freed memory);
//   Found() names each text that some freed block still held.
// - LiveBlocksHolding: the blocks allocated and not freed yet that hold one of the texts (what the
//   program keeps on the heap), searched where they are.
//
// The allocator's operators are in HeapWatchOperators.h, included by exactly one source file of a
// test program. They are native only: on Windows the runtime library frees most of the program's
// memory through its own operator delete (platform/os/win32/FreedMemory.cpp, which overwrites
// every block), so a watch in the test program would not see those blocks. Tests that need the
// allocator begin with ORVALIS_NEEDS_HEAP_WATCH(), which skips them elsewhere.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#endif

namespace rt::test {

// Fixed storage, so that the operators never allocate through themselves.
struct HeapWatchState {
  static constexpr int MaxTexts = 4;
  static constexpr std::size_t MaxLength = 256;
  static constexpr std::size_t Capacity = std::size_t{1} << 21;  // live blocks tracked at most

  bool installed = false;
  std::mutex mutex;
  // The freed-memory watch.
  std::atomic<bool> watching{false};
  int count = 0;
  char texts[MaxTexts][MaxLength] = {};
  std::size_t lengths[MaxTexts] = {};
  int found[MaxTexts] = {};
  // The live blocks: open addressing by address, malloc'd on first use.
  struct Block {
    void* at;
    std::size_t size;
  };
  Block* blocks = nullptr;
  bool overflowed = false;
};

inline HeapWatchState& WatchState() {
  static HeapWatchState state;
  return state;
}

namespace detail {

inline bool Holds(const void* block, std::size_t size, const char* text, std::size_t n) {
  const auto* bytes = static_cast<const char*>(block);
  for (std::size_t at = 0; n > 0 && at + n <= size; ++at)
    if (bytes[at] == text[0] && std::memcmp(bytes + at, text, n) == 0) return true;
  return false;
}

inline std::size_t SlotOf(const void* p) {
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull) &
         (HeapWatchState::Capacity - 1);
}

// Under the state's mutex.
inline void Track(HeapWatchState& s, void* p, std::size_t size) {
  if (!s.blocks) {
    s.blocks = static_cast<HeapWatchState::Block*>(std::calloc(HeapWatchState::Capacity, sizeof(HeapWatchState::Block)));
    if (!s.blocks) return;
  }
  std::size_t i = SlotOf(p);
  for (std::size_t probes = 0; probes < HeapWatchState::Capacity; ++probes, i = (i + 1) & (HeapWatchState::Capacity - 1)) {
    if (!s.blocks[i].at) {
      s.blocks[i] = {p, size};
      return;
    }
  }
  s.overflowed = true;
}

// Under the state's mutex; the size the block was made with (0 when it is not tracked).
inline std::size_t Untrack(HeapWatchState& s, void* p) {
  if (!s.blocks) return 0;
  const std::size_t mask = HeapWatchState::Capacity - 1;
  std::size_t i = SlotOf(p);
  while (s.blocks[i].at && s.blocks[i].at != p) i = (i + 1) & mask;
  if (!s.blocks[i].at) return 0;
  const std::size_t size = s.blocks[i].size;
  // Backward-shift deletion keeps every later entry of the run reachable.
  std::size_t hole = i;
  for (std::size_t j = (i + 1) & mask; s.blocks[j].at; j = (j + 1) & mask) {
    const std::size_t home = SlotOf(s.blocks[j].at);
    const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
    if (movable) {
      s.blocks[hole] = s.blocks[j];
      hole = j;
    }
  }
  s.blocks[hole] = {nullptr, 0};
  return size;
}

}  // namespace detail

// Called by the test allocator for every block it makes and frees.
inline void NoteNewBlock(void* p, std::size_t size) {
  HeapWatchState& s = WatchState();
  std::lock_guard lock(s.mutex);
  detail::Track(s, p, size);
}

inline void NoteFreedBlock(void* p, std::size_t fallbackSize) {
  HeapWatchState& s = WatchState();
  std::lock_guard lock(s.mutex);
  std::size_t size = detail::Untrack(s, p);
  if (size == 0) size = fallbackSize;
  if (!s.watching.load(std::memory_order_relaxed)) return;
  for (int i = 0; i < s.count; ++i)
    if (detail::Holds(p, size, s.texts[i], s.lengths[i])) ++s.found[i];
}

inline bool HeapWatchInstalled() { return WatchState().installed; }

namespace detail {
inline void SetTexts(HeapWatchState& s, std::initializer_list<std::string_view> texts) {
  s.count = 0;
  for (std::string_view t : texts) {
    if (s.count == HeapWatchState::MaxTexts || t.empty() || t.size() >= HeapWatchState::MaxLength) continue;
    std::memcpy(s.texts[s.count], t.data(), t.size());
    s.lengths[s.count] = t.size();
    s.found[s.count] = 0;
    ++s.count;
  }
}

// "text xN; " for each text found (under the mutex; allocates only after the search). Built in one
// block, so that a test watching freed blocks finds the texts only in the result it wipes itself.
inline std::string Describe(const HeapWatchState& s) {
  std::size_t room = 0;
  for (int i = 0; i < s.count; ++i) room += s.lengths[i] + 32;
  std::string out;
  out.reserve(room);
  for (int i = 0; i < s.count; ++i) {
    if (s.found[i] == 0) continue;
    out.append(s.texts[i], s.lengths[i]);
    out += " x";
    out += std::to_string(s.found[i]);
    out += "; ";
  }
  return out;
}
}  // namespace detail

class FreedMemoryWatch {
 public:
  // Texts of at most 255 bytes, at most four.
  explicit FreedMemoryWatch(std::initializer_list<std::string_view> texts) {
    HeapWatchState& s = WatchState();
    std::lock_guard lock(s.mutex);
    detail::SetTexts(s, texts);
    s.watching.store(true);
  }
  ~FreedMemoryWatch() { Stop(); }
  FreedMemoryWatch(const FreedMemoryWatch&) = delete;
  FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

  void Stop() { WatchState().watching.store(false); }

  // The watched texts that freed blocks still held, with how many blocks ("" none).
  std::string Found() {
    HeapWatchState& s = WatchState();
    int found[HeapWatchState::MaxTexts];
    {
      std::lock_guard lock(s.mutex);
      std::memcpy(found, s.found, sizeof found);
    }
    HeapWatchState copy;
    copy.count = s.count;
    std::memcpy(copy.texts, s.texts, sizeof s.texts);
    std::memcpy(copy.lengths, s.lengths, sizeof s.lengths);
    std::memcpy(copy.found, found, sizeof found);
    return detail::Describe(copy);
  }
};

// The live heap blocks that hold the texts, "text xN; " for each text found ("" none).
inline std::string LiveBlocksHolding(std::initializer_list<std::string_view> texts) {
  HeapWatchState& s = WatchState();
  HeapWatchState result;
  detail::SetTexts(result, texts);
  {
    std::lock_guard lock(s.mutex);
    if (s.blocks) {
      for (std::size_t i = 0; i < HeapWatchState::Capacity; ++i) {
        const HeapWatchState::Block& b = s.blocks[i];
        if (!b.at) continue;
        for (int t = 0; t < result.count; ++t)
          if (detail::Holds(b.at, b.size, result.texts[t], result.lengths[t])) ++result.found[t];
      }
    }
    if (s.overflowed) return "(too many blocks to track)";
  }
  return detail::Describe(result);
}

#ifndef _WIN32
// The texts in the program's own writable data (its static and global variables, the runtime's
// included: natively everything is linked into the test program), read where they lie through
// /proc/self/mem, "text xN; " for each text found ("" none).
inline std::string ProgramDataHolding(std::initializer_list<std::string_view> texts) {
  struct Range {
    std::uintptr_t from, to;
  };
  struct Ranges {
    Range at[16];
    int count = 0;
  } ranges;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* r = static_cast<Ranges*>(data);
        if (info->dlpi_name && info->dlpi_name[0] != '\0') return 1;  // the program is first, unnamed
        for (int i = 0; i < info->dlpi_phnum && r->count < 16; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type == PT_LOAD && (ph.p_flags & PF_W))
            r->at[r->count++] = {info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz};
        }
        return 1;
      },
      &ranges);
  HeapWatchState result;
  detail::SetTexts(result, texts);
  const int mem = open("/proc/self/mem", O_RDONLY);
  for (int i = 0; i < ranges.count && mem >= 0; ++i) {
    const std::size_t size = ranges.at[i].to - ranges.at[i].from;
    std::string bytes(size, '\0');
    if (pread(mem, bytes.data(), size, static_cast<off_t>(ranges.at[i].from)) != static_cast<ssize_t>(size)) continue;
    // The watch's own copies of the texts are not the program's.
    const auto own = reinterpret_cast<std::uintptr_t>(&WatchState());
    const std::uintptr_t ownEnd = own + sizeof(HeapWatchState);
    if (own < ranges.at[i].to && ownEnd > ranges.at[i].from) {
      const std::uintptr_t from = std::max(own, ranges.at[i].from), to = std::min(ownEnd, ranges.at[i].to);
      std::memset(bytes.data() + (from - ranges.at[i].from), 0, to - from);
    }
    for (int t = 0; t < result.count; ++t)
      if (detail::Holds(bytes.data(), size, result.texts[t], result.lengths[t])) ++result.found[t];
  }
  if (mem >= 0) close(mem);
  return detail::Describe(result);
}
#else
// Only tests that need the allocator use it, and they skip on Windows.
inline std::string ProgramDataHolding(std::initializer_list<std::string_view>) { return {}; }
#endif

}  // namespace rt::test

// For a test that needs the allocator.
#define ORVALIS_NEEDS_HEAP_WATCH()                                                                    \
  if (!rt::test::HeapWatchInstalled())                                                                \
  GTEST_SKIP() << "the test allocator is native only; on Windows the runtime overwrites every block " \
                  "it frees itself"
