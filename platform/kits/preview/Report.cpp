#include "platform/kits/preview/Report.h"

#include <atomic>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <type_traits>
#include <vector>

#include "platform/core/Text.h"
#include "platform/kits/preview/PageImage.h"
#include "platform/kits/preview/Printer.h"
#include "platform/ui/MemoryPictures.h"

namespace rt::preview {

namespace {

std::atomic<unsigned> imageCounter{0};

// The pages of the page images that living reports have rendered, by the images' names.
std::mutex pagesMutex;
std::map<std::string, std::shared_ptr<const Page>> pagesOfImages;

// The prefix of the page images' names: kept in memory, they never reach the disk, so that a
// program that is killed while it previews leaves no account data behind.
std::string ImagePrefix() { return std::string(MemoryPictureMark) + "OrvPage"; }

// Earlier versions kept page images in the temporary folder as "OrvPage<tag>-<job>-<page>.bmp"
// (the tag 8 hex digits), a view of a page beside each ("...bmp.view<n>.bmp") and files written
// aside while either was written ("...bmp.<random>").
bool LeftoverPageImage(const std::string& name) {
  constexpr std::string_view prefix = "OrvPage";
  if (name.size() < prefix.size() + 8 + 4 || name.compare(0, prefix.size(), prefix) != 0) return false;
  std::size_t at = prefix.size();
  for (std::size_t i = 0; i < 8; ++i, ++at)
    if (!std::isxdigit(static_cast<unsigned char>(name[at]))) return false;
  for (int number = 0; number < 2; ++number) {
    if (at >= name.size() || name[at++] != '-') return false;
    const std::size_t digits = at;
    while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]))) ++at;
    if (at == digits) return false;
  }
  return name.compare(at, 4, ".bmp") == 0;
}

}  // namespace

std::shared_ptr<const Page> PageOfImage(const std::string& name) {
  std::lock_guard lock(pagesMutex);
  auto it = pagesOfImages.find(name);
  return it == pagesOfImages.end() ? nullptr : it->second;
}

Report::~Report() { RemoveImages(); }

bool Report::RenderImages(PreviewQueue& queue, int dpi) {
  RemoveImages();
  queue.Free();
  const unsigned job = ++imageCounter;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    std::string name = ImagePrefix() + "-" + std::to_string(job) + "-" + std::to_string(i + 1) + ".bmp";
    if (!RenderPageImage(pages[i], name, dpi)) return false;
    files_.push_back(name);
    {
      std::lock_guard lock(pagesMutex);
      pagesOfImages[name] = std::make_shared<const Page>(pages[i]);
    }
    queue->FILENAME = name;
    queue.Add();
  }
  return true;
}

void Report::RemoveImages() {
  for (const std::string& f : files_) {
    RemoveImage(f);
    std::lock_guard lock(pagesMutex);
    pagesOfImages.erase(f);
  }
  files_.clear();
}

int RemoveLeftoverPageImages() {
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) return 0;
  std::vector<std::filesystem::path> found;
  for (std::filesystem::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
    // Our names are plain ASCII; other names are never converted (that could fail).
    std::string name;
    const std::filesystem::path file = it->path().filename();
    for (auto c : file.native()) {
      const auto code = static_cast<unsigned long>(static_cast<std::make_unsigned_t<decltype(c)>>(c));
      name += code > 0 && code < 128 ? static_cast<char>(code) : '\0';
    }
    if (LeftoverPageImage(name) && it->is_regular_file(ec)) found.push_back(it->path());
  }
  int removed = 0;
  for (const auto& path : found)
    if (std::filesystem::remove(path, ec)) ++removed;
  return removed;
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
