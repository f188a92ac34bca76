/*
 * Packs the key-name table into byte arrays at compile time, unpacks them into lookup rows and
 * parses key strings against those rows. Store writes the format that LoadKeyNames reads back, so
 * the two must change together, along with StoredSize. ParseKeyString works with the caller's rows
 * and modifier bits, so one string can give different codes to different callers.
 */
#include "desktop/KeyNames.h"

#include <algorithm>

#include "platform/core/Text.h"

namespace {

constexpr std::size_t StoredSize() {
  std::size_t n = 2;
  for (const KeyName& k : KeyNames) n += 1 + k.name.size() + 1;
  return n;
}

// Count goes only into the header, and every entry is written either way. For 92 the header bytes
// are 0x5C and 0x00, and LoadKeyNames stops after that many rows.
template <int Count>
constexpr std::array<unsigned char, StoredSize()> Store() {
  std::array<unsigned char, StoredSize()> t{};
  t[0] = static_cast<unsigned char>(Count & 0xFF);
  t[1] = static_cast<unsigned char>(Count >> 8);
  std::size_t at = 2;
  for (const KeyName& k : KeyNames) {
    t[at++] = static_cast<unsigned char>(k.name.size());
    for (char c : k.name) t[at++] = static_cast<unsigned char>(c);
    t[at++] = k.code;
  }
  return t;
}

constexpr auto hotKeyTable = Store<HotKeyNameCount>();
constexpr auto sendKeyTable = Store<SendKeyNameCount>();

}  // namespace

const rt::RecordLayout& KeyStringRow::Layout() {
  static const rt::RecordLayout layout("KEY", {RT_FIELD(KeyStringRow, ID), RT_FIELD(KeyStringRow, KEY)},
                                       sizeof(KeyStringRow));
  return layout;
}

std::span<const unsigned char> HotKeyTable() { return hotKeyTable; }
std::span<const unsigned char> SendKeyTable() { return sendKeyTable; }

void LoadKeyNames(KeyNameQueue& trnq, std::size_t tableSize, const unsigned char* table) {
  trnq.clear();
  if (table == nullptr || tableSize < 2) return;
  const std::size_t count = table[0] | (static_cast<std::size_t>(table[1]) << 8);
  std::size_t at = 2;
  for (std::size_t i = 0; i < count; ++i) {
    if (at >= tableSize) break;
    const std::size_t length = table[at];
    if (at + 1 + length + 1 > tableSize) break;
    KeyNameRow row;
    row.KEY = std::string_view(reinterpret_cast<const char*>(table + at + 1), length);
    row.ID = table[at + 1 + length];
    trnq.push_back(row);
    at += length + 2;
  }
}

int ParseKeyString(std::string_view keyString, const KeyNameQueue& trnq, const ModifierBits& bits) {
  const std::string upper = rt::Upper(keyString);
  std::string_view s = upper;
  int modifiers = 0;

  // Modifier prefixes, in any order and number.
  for (;;) {
    if (s.empty()) break;
    // -1 means no prefix character, which keeps that case apart from "-", a prefix that is
    // consumed but adds 0.
    int bit = -1;
    switch (s.front()) {
      case '+': bit = bits.shift; break;
      case '^': bit = bits.ctrl; break;
      case '%': bit = bits.alt; break;
      case '*': bit = bits.win; break;
      case '-': bit = 0; break;
      default: break;
    }
    if (bit >= 0) {
      modifiers |= bit;
      s.remove_prefix(1);
      continue;
    }
    // The modifier words drop a fixed number of characters, whatever they are.
    struct Word {
      std::string_view start;
      std::size_t drop;
      int bit;
    };
    // With the hot-key bits, "CTRLALTF1" loses 4 characters, then 3, leaving "F1": 0x200 | 0x100 |
    // 0x70 = 0x370.
    const Word words[] = {{"SHI", 5, bits.shift}, {"CTR", 4, bits.ctrl}, {"ALT", 3, bits.alt}, {"WIN", 3, bits.win}};
    bool matched = false;
    for (const Word& w : words) {
      if (s.starts_with(w.start)) {
        modifiers |= w.bit;
        // A cut-off word such as "SHI" is shorter than its drop, and remove_prefix must not pass
        // the end.
        s.remove_prefix(std::min(w.drop, s.size()));
        matched = true;
        break;
      }
    }
    if (!matched) break;
  }

  std::string name(s);
  if (auto at = name.find("KEY"); at != std::string::npos) name.erase(at, 3);
  const std::string_view wanted = rt::Clip(name);

  // Searching backwards settles duplicates: "Print" gives 0x2A with all 105 rows loaded, but 0x2C
  // with the first 92, which end before the later entry.
  for (auto row = trnq.rbegin(); row != trnq.rend(); ++row) {
    if (rt::Upper(row->KEY) == wanted) return modifiers | row->ID;
  }
  return modifiers;
}
