// Texts with key tokens typed on the fake desktop, and key strings parsed by both parsers:
// whatever the bytes, nothing may crash or read out of bounds, and every key and button that a
// send presses is released again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/HotKeys.h"
#include "desktop/SendKeys.h"
#include "platform/os/fake/FakeDesktop.h"

namespace {

// Every press has its release.
void CheckBalanced(const std::vector<rt::os::InputEvent>& events) {
  std::map<std::pair<int, int>, int> down;
  for (const auto& e : events) {
    const auto key = std::make_pair(static_cast<int>(e.type), e.type == rt::os::InputEvent::Type::Mouse
                                                                  ? static_cast<int>(e.button)
                                                                  : static_cast<int>(e.code));
    down[key] += e.up ? -1 : 1;
  }
  for (const auto& [key, count] : down) {
    if (count != 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SendKeysClass& keys = *[] {
    auto* k = new SendKeysClass;
    k->Init("[]");
    return k;
  }();
  static HotKeyClass& hotKeys = *[] {
    auto* h = new HotKeyClass;
    const auto table = HotKeyTable();
    h->LoadKeyTable(table.size(), table.data());
    return h;
  }();

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  keys.ParseKey(input);
  hotKeys.ParseKey(input);

  rt::os::FakeDesktop fake;
  rt::os::ScopedDesktop scope(fake);
  const auto target = fake.AddWindow({.caption = "Target"});
  fake.BringToFront(target);
  fake.SetCapsLock(size % 3 == 0);

  keys.SendString(input);
  CheckBalanced(fake.Inputs());

  // The same bytes as parts: a byte 0x01 switches between key text and literal values.
  std::vector<SendPart> parts(1);
  for (char c : input) {
    if (c == '\x01') {
      parts.push_back({rt::SecretString(), !parts.back().literal});
    } else {
      parts.back().text += c;
    }
  }
  fake.ClearInputs();
  keys.SendParts(parts, target);
  CheckBalanced(fake.Inputs());
  return 0;
}
