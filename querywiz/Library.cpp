/*
 * Holds the request, response and file-path globals as plain variables without a lock, while the
 * owner key is stored clipped and handed out as a copy under ownerMutex; a null key clears it.
 */
#include "querywiz/Library.h"

#include <mutex>
#include <string_view>

#include "platform/core/Text.h"
#include "querywiz/Tamsel.h"

namespace tamsel {

std::int32_t QueryRequest = 0;
std::int32_t QueryResponse = 0;

extern "C" {
std::int32_t KQQW_Response = 0;
rt::String<100> KQQW_FilePath;
rt::String<12> KQQW_FileName;
}

namespace {
std::mutex ownerMutex;
std::string& Owner() {
  static std::string owner;
  return owner;
}
}  // namespace

extern "C" void KQ_SETQWOWNER(const char* key) {
  std::lock_guard lock(ownerMutex);
  Owner() = key ? std::string(rt::Clip(key)) : std::string();
}

std::string QueryFileOwner() {
  std::lock_guard lock(ownerMutex);
  return Owner();
}

}  // namespace tamsel
