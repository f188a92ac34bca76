#pragma once
// The one table of key names with their virtual-key codes, and the parser that turns a key
// string ("WinS", "^%F1", "CtrlAltF1", "F1Key") into a key code. The hot-key object and the key
// sender each load a copy into their TRNQ and parse with their own modifier bits:
//
//   modifier   hot keys   key sender
//   Alt        0x100      0x400
//   Ctrl       0x200      0x200
//   Shift      0x400      0x100
//   Win        0x800      0x800
//
// A key code's low byte is the virtual key (or a mouse code for the key sender: 1 left,
// 2 right, 3 middle click, 5, 6, 7 the same double-clicked), bits 8 to 11 the modifiers; 0 means
// the string names no key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"

struct KeyName {
  std::string_view name;
  std::uint8_t code;
};

constexpr int SendKeyNameCount = 105;   // the key sender knows every entry
constexpr int HotKeyNameCount = 92;     // the hot-key parser knows entries 1 to 92 (up to "Pad9")

inline constexpr std::array<KeyName, SendKeyNameCount> KeyNames{{
    {"A", 0x41},          {"Ast", 0x6A},        {"B", 0x42},         {"Bs", 0x08},
    {"Backspace", 0x08},  {"CapsLock", 0x14},   {"Caps", 0x14},      {"C", 0x43},
    {"Decimal", 0x6E},    {"Del", 0x2E},        {"Delete", 0x2E},    {"D", 0x44},
    {"Down", 0x28},       {"E", 0x45},          {"End", 0x23},       {"Enter", 0x0D},
    {"Esc", 0x1B},        {"F10", 0x79},        {"F11", 0x7A},       {"F12", 0x7B},
    {"F1", 0x70},         {"F2", 0x71},         {"F3", 0x72},        {"F4", 0x73},
    {"F5", 0x74},         {"F6", 0x75},         {"F7", 0x76},        {"F8", 0x77},
    {"F9", 0x78},         {"F", 0x46},          {"G", 0x47},         {"H", 0x48},
    {"Home", 0x24},       {"I", 0x49},          {"Ins", 0x2D},       {"Insert", 0x2D},
    {"J", 0x4A},          {"K", 0x4B},          {"Left", 0x25},      {"L", 0x4C},
    {"Minus", 0x6D},      {"M", 0x4D},          {"MouseCenter", 0x03}, {"MouseCenter2", 0x07},
    {"Mouse", 0x01},      {"MouseLeft", 0x01},  {"MouseLeft2", 0x05}, {"MouseRight", 0x02},
    {"MouseRight2", 0x06}, {"N", 0x4E},         {"O", 0x4F},         {"Pause", 0x13},
    {"PgDn", 0x22},       {"PgUp", 0x21},       {"P", 0x50},         {"Plus", 0x6B},
    {"Print", 0x2C},      {"Q", 0x51},          {"Right", 0x27},     {"R", 0x52},
    {"S", 0x53},          {"Slash", 0x6F},      {"Space", 0x20},     {"Tab", 0x09},
    {"T", 0x54},          {"U", 0x55},          {"Up", 0x26},        {"V", 0x56},
    {"W", 0x57},          {"X", 0x58},          {"Y", 0x59},         {"Z", 0x5A},
    {"0", 0x30},          {"1", 0x31},          {"2", 0x32},         {"3", 0x33},
    {"4", 0x34},          {"5", 0x35},          {"6", 0x36},         {"7", 0x37},
    {"8", 0x38},          {"9", 0x39},          {"Pad0", 0x60},      {"Pad1", 0x61},
    {"Pad2", 0x62},       {"Pad3", 0x63},       {"Pad4", 0x64},      {"Pad5", 0x65},
    {"Pad6", 0x66},       {"Pad7", 0x67},       {"Pad8", 0x68},      {"Pad9", 0x69},
    {"LWin", 0x5B},       {"RWin", 0x5C},       {"LShift", 0xA0},    {"RShift", 0xA1},
    {"LCtrl", 0xA2},      {"RCtrl", 0xA3},      {"LAlt", 0xA4},      {"RAlt", 0xA5},
    {"PrintScreen", 0x2C}, {"Print", 0x2A},     {"Shift", 0x10},     {"Ctrl", 0x11},
    {"Alt", 0x12},
}};

// The stored copies of the table: a count (unsigned 16 bits, little-endian), then every entry as
// a length byte, the name's characters and the code byte. Both hold all entries; the hot-key
// copy's count is 92.
std::span<const unsigned char> HotKeyTable();
std::span<const unsigned char> SendKeyTable();

// A row of the key queues (KEYQ, FAILEDKEYQ, PRESSEDKEYQ): a key code and its key string.
struct KeyStringRow {
  rt::Long ID;
  rt::String<32> KEY;
  static const rt::RecordLayout& Layout();
};

// A row of a TRNQ: the code and the name, which refers into the stored table.
struct KeyNameRow {
  std::uint8_t ID = 0;
  std::string_view KEY;
};
using KeyNameQueue = std::vector<KeyNameRow>;

// Fills a TRNQ from a stored table, one row per counted entry in table order. A table shorter
// than its count claims gives the entries that lie wholly inside it.
void LoadKeyNames(KeyNameQueue& trnq, std::size_t tableSize, const unsigned char* table);

struct ModifierBits {
  int shift, ctrl, alt, win;
};
inline constexpr ModifierBits HotKeyBits{0x400, 0x200, 0x100, 0x800};
inline constexpr ModifierBits SendKeyBits{0x100, 0x200, 0x400, 0x800};

// Parses a key string against a TRNQ (case is ignored):
//   a leading "+", "^", "%", "*" adds Shift, Ctrl, Alt, Win to the parse of the rest ("-" adds
//   nothing); a leading "SHI", "CTR", "ALT", "WIN" drops 5, 4, 3, 3 characters and adds Shift,
//   Ctrl, Alt, Win; otherwise the first "KEY" is removed and the rest is looked up from the
//   last row back (trailing blanks ignored). A name not found adds nothing to the modifiers, so
//   "+" alone and "Shift" alone give just the Shift bit.
int ParseKeyString(std::string_view keyString, const KeyNameQueue& trnq, const ModifierBits& bits);
