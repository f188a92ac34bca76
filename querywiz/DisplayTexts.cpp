/*
 * Keeps a fixed table of numbered slots, each holding a padded text, a pair of lines or a font
 * size, and builds it on first use. KQ_SETQWDISPLAYTEXT looks up the slot and converts the
 * incoming string by the slot's kind; an unknown id is ignored. The getters return copies, and
 * give an empty string or 0 when the id is unknown or its kind does not fit the question. Setter
 * and getters hold storeMutex for the whole lookup, so no reader sees a half-written slot.
 */
#include "querywiz/DisplayTexts.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/core/Text.h"
#include "platform/core/Value.h"
#include "querywiz/Tamsel.h"

namespace {

enum class Kind { Text, Size, TwoLines };

struct Slot {
  Kind kind = Kind::Text;
  std::size_t width = 0;
  std::string text;    // blank-padded to width
  std::string second;  // TwoLines: the second line, 40 characters
  std::uint8_t size = 0;
};

constexpr std::size_t SecondLineWidth = 40;

// The result is exactly `width` bytes long: a longer text is cut where rt::CutPoint says, and
// resize fills the rest with blanks. "OK" at width 15 becomes "OK" and 13 blanks.
std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, rt::CutPoint(text, width)));
  s.resize(width, ' ');
  return s;
}

// The ids the store knows, with their widths.
std::map<int, Slot> MakeSlots() {
  std::map<int, Slot> slots;
  auto text = [&](int id, std::size_t width) { slots[id] = Slot{Kind::Text, width, std::string(width, ' ')}; };
  auto size = [&](int id) { slots[id] = Slot{Kind::Size, 0, {}}; };
  // A button takes three ids in a row, so button(101, 60, 35, 15) makes 101 the message, 102 the
  // tip and 103 the caption. Loops over buttons therefore step by 3.
  auto button = [&](int first, std::size_t message, std::size_t tip, std::size_t caption) {
    text(first, message);
    text(first + 1, tip);
    text(first + 2, caption);
  };
  for (int id = 1; id <= 12; ++id) text(id, 30);
  const std::pair<int, std::size_t> messages[] = {{31, 40}, {32, 150}, {33, 40}, {34, 200}, {35, 40}, {36, 70},
                                                  {37, 40}, {38, 350}, {39, 40}, {40, 150}, {41, 40}, {42, 70}};
  for (auto [id, width] : messages) text(id, width);
  // Each odd id is a text and the even id after it a size: 71 with 72, up to 79 with 80.
  for (int id = 71; id <= 79; id += 2) {
    text(id, 60);
    size(id + 1);
  }
  text(100, 60);
  for (int id = 101; id <= 125; id += 3) button(id, 60, 35, 15);
  const std::pair<int, std::size_t> wizard[] = {{151, 26}, {152, 26}, {153, 26}, {154, 30}, {155, 70},
                                                {156, 70}, {157, 50}, {158, 30}, {159, 40}, {160, 30},
                                                {163, 60}, {164, 30}, {165, 30}, {166, 50}, {167, 40},
                                                {168, 70}, {169, 30}, {170, 120}, {171, 30}};
  for (auto [id, width] : wizard) text(id, width);
  for (int id : {161, 162})
    slots[id] = Slot{Kind::TwoLines, 70, std::string(70, ' '), std::string(SecondLineWidth, ' ')};
  text(200, 60);
  text(201, 40);
  text(202, 60);
  for (int id = 203; id <= 215; id += 3) button(id, 50, 25, 15);
  text(218, 60);
  size(219);
  text(220, 40);
  text(221, 250);
  text(230, 60);
  text(231, 120);
  text(232, 120);
  for (int id : {233, 234, 235}) text(id, 40);
  text(236, 30);
  button(237, 50, 25, 15);
  button(240, 50, 25, 15);
  text(243, 60);
  size(244);
  text(300, 70);
  text(301, 70);
  text(302, 60);
  text(303, 60);
  return slots;
}

std::mutex storeMutex;
// The reference leads to shared data, so use it only while storeMutex is held.
std::map<int, Slot>& Store() {
  static std::map<int, Slot> slots = MakeSlots();
  return slots;
}

}  // namespace

extern "C" void KQ_SETQWDISPLAYTEXT(std::int32_t id, const char* text) {
  // A null pointer counts as an empty text and so sets the slot back to blanks or 0.
  std::string_view value = text ? std::string_view(text) : std::string_view();
  std::lock_guard lock(storeMutex);
  auto it = Store().find(id);
  if (it == Store().end()) return;
  Slot& slot = it->second;
  switch (slot.kind) {
    case Kind::Text: slot.text = Padded(value, slot.width); break;
    // The size is kept in one byte, so only 0 to 255 come back unchanged.
    case Kind::Size: slot.size = static_cast<std::uint8_t>(rt::Value(value).ToInteger()); break;
    case Kind::TwoLines: {
      // "Left|Right" is split at the first bar. Without a bar, find gives npos, the whole value
      // goes to the first line and the second becomes blank.
      std::size_t bar = value.find('|');
      slot.text = Padded(value.substr(0, bar), slot.width);
      slot.second = Padded(bar == std::string_view::npos ? std::string_view() : value.substr(bar + 1), SecondLineWidth);
      break;
    }
  }
}

std::string DisplayText(int id) {
  std::lock_guard lock(storeMutex);
  auto it = Store().find(id);
  return it == Store().end() || it->second.kind == Kind::Size ? std::string() : it->second.text;
}

std::string DisplayTextSecondLine(int id) {
  std::lock_guard lock(storeMutex);
  auto it = Store().find(id);
  return it == Store().end() || it->second.kind != Kind::TwoLines ? std::string() : it->second.second;
}

int DisplayTextSize(int id) {
  std::lock_guard lock(storeMutex);
  auto it = Store().find(id);
  return it == Store().end() || it->second.kind != Kind::Size ? 0 : it->second.size;
}
