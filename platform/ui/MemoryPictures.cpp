/*
 * Keeps named byte strings in one process-wide map, packed by run lengths, and unpacks a new copy
 * for each find. One mutex guards the map, but packing and unpacking are done outside it, so other
 * threads do not wait for them. Bytes already handed out stay valid when their name is replaced or
 * removed.
 */
#include "platform/ui/MemoryPictures.h"

#include <map>
#include <mutex>

namespace rt {

namespace {

// PackBits: a header byte h, then h + 1 bytes as they are (h < 128), or one byte repeated
// 257 - h times (h > 128).
std::string Pack(std::string_view in) {
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    std::size_t run = 1;
    while (i + run < in.size() && run < 128 && in[i + run] == in[i]) ++run;
    // A run of two would save nothing, so runs start at three: "aaab" packs to 254, 'a', 0, 'b'.
    if (run >= 3) {
      out += static_cast<char>(257 - run);
      out += in[i];
      i += run;
      continue;
    }
    std::size_t start = i, count = 0;
    while (i < in.size() && count < 128) {
      // This cannot break on the first pass, as the run measured above was under three, so count
      // is at least 1 below.
      if (i + 2 < in.size() && in[i] == in[i + 1] && in[i] == in[i + 2]) break;
      ++i;
      ++count;
    }
    out += static_cast<char>(count - 1);
    out.append(in.substr(start, count));
  }
  return out;
}

std::string Unpack(const std::string& in) {
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    const unsigned h = static_cast<unsigned char>(in[i++]);
    if (h < 128) {
      // A block that is cut short yields the bytes that are left.
      const std::size_t count = std::min<std::size_t>(h + 1, in.size() - i);
      out.append(in, i, count);
      i += count;
    } else if (h > 128 && i < in.size()) {
      out.append(257 - h, in[i++]);
    }
  }
  return out;
}

std::mutex picturesMutex;
std::map<std::string, std::string, std::less<>>& Pictures() {
  static auto* pictures = new std::map<std::string, std::string, std::less<>>;  // never destroyed
  return *pictures;
}

}  // namespace

void PutMemoryPicture(std::string_view name, std::string_view bytes) {
  std::string packed = Pack(bytes);
  std::lock_guard lock(picturesMutex);
  Pictures()[std::string(name)] = std::move(packed);
}

std::shared_ptr<const std::string> FindMemoryPicture(std::string_view name) {
  std::string packed;
  {
    std::lock_guard lock(picturesMutex);
    auto it = Pictures().find(name);
    if (it == Pictures().end()) return nullptr;
    packed = it->second;
  }
  return std::make_shared<const std::string>(Unpack(packed));
}

void RemoveMemoryPicture(std::string_view name) {
  std::lock_guard lock(picturesMutex);
  auto it = Pictures().find(name);
  if (it != Pictures().end()) Pictures().erase(it);
}

std::size_t MemoryPictureCount() {
  std::lock_guard lock(picturesMutex);
  return Pictures().size();
}

}  // namespace rt
