#include "platform/kits/preview/Report.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/core/Text.h"
#include "platform/kits/preview/PageImage.h"
#include "platform/kits/preview/Printer.h"
#include "platform/os/File.h"
#include "platform/os/SecureRandom.h"

namespace rt::preview {

namespace {

std::atomic<unsigned> imageCounter{0};

// The longest name a page image takes after its folder: "OrvPage", the process's tag (8), two
// numbers of up to 10 digits with their dashes, ".bmp".
constexpr std::size_t LongestImageName = 7 + 8 + 1 + 10 + 1 + 10 + 4;

// A folder for the page images whose names fit the queue's 128 bytes.
std::string ImageFolder() {
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (!ec) {
    std::string folder = temp.string();
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += static_cast<char>(std::filesystem::path::preferred_separator);
    if (folder.size() + LongestImageName <= 128) return folder;
  }
  return {};
}

// A tag of this process for its page images. The temporary folder is shared with every other
// program of the user (another copy of this one too): a name of its own keeps one program from
// replacing or removing the pages another one shows.
const std::string& ProcessTag() {
  static const std::string tag = [] {
    std::uint32_t n = 0;
    if (!os::SecureRandomBytes(&n, sizeof n)) n = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&n));
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(n));
    return std::string(text);
  }();
  return tag;
}

}  // namespace

Report::~Report() { RemoveImages(); }

bool Report::RenderImages(PreviewQueue& queue, int dpi) {
  RemoveImages();
  queue.Free();
  const std::string folder = ImageFolder();
  const unsigned job = ++imageCounter;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    std::string name = folder + "OrvPage" + ProcessTag() + "-" + std::to_string(job) + "-" + std::to_string(i + 1) + ".bmp";
    if (!RenderPageImage(pages[i], name, dpi)) return false;
    files_.push_back(name);
    queue->FILENAME = name;
    queue.Add();
  }
  return true;
}

void Report::RemoveImages() {
  for (const std::string& f : files_) os::RemoveFile(f);
  files_.clear();
}

bool Report::SendToPrinter(const PreviewQueue& queue) const {
  std::vector<const Page*> printed;
  for (int i = 1; i <= queue.Records(); ++i) {
    std::string file(Clip(queue.FieldValue(i, 1).ToText()));
    for (std::size_t p = 0; p < files_.size() && p < pages.size(); ++p)
      if (files_[p] == file) printed.push_back(&pages[p]);
  }
  if (printed.empty()) return false;
  return CurrentPrintTarget().PrintPages(title, printed);
}

}  // namespace rt::preview
