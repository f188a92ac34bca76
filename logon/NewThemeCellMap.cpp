#include "logon/NewThemeCellMap.h"

#include <string_view>

#include "platform/core/Random.h"

namespace {

// 54 lowercase letters, 54 uppercase letters, 42 digits and 7 marks: 66 different characters,
// most of them twice, some four times. Every letter is there twice, "e" and "E" four times. Ten
// digits twice or four times make at most 40, so 0 to 7 are there four times and 8 and 9 five
// times; four marks cannot make 7 by twos, so "%" is there once.
constexpr std::string_view Pool =
    "aabbccddeeffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzzee"
    "AABBCCDDEEFFGGHHIIJJKKLLMMNNOOPPQQRRSSTTUUVVWWXXYYZZEE"
    "000011112222333344445555666677778888899999"
    "!!##$$%";
static_assert(Pool.size() == 157);

}  // namespace

std::string NewThemeCellMap() {
  std::string map(128, ' ');
  for (char& cell : map) cell = Pool[static_cast<std::size_t>(rt::Random(1, 157) - 1)];
  return map;
}
