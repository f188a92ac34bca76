#include "platform/kits/preview/Report.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "platform/core/Text.h"
#include "platform/kits/preview/PageImage.h"
#include "platform/kits/preview/Printer.h"
#include "platform/os/File.h"

namespace rt::preview {

namespace {

std::atomic<unsigned> imageCounter{0};

// A folder for the page images whose names fit the queue's 128 bytes.
std::string ImageFolder() {
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (!ec) {
    std::string folder = temp.string();
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += static_cast<char>(std::filesystem::path::preferred_separator);
    if (folder.size() + 32 <= 128) return folder;
  }
  return {};
}

}  // namespace

Report::~Report() { RemoveImages(); }

bool Report::RenderImages(PreviewQueue& queue, int dpi) {
  RemoveImages();
  queue.Free();
  const std::string folder = ImageFolder();
  const unsigned job = ++imageCounter;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    std::string name = folder + "OrvPage" + std::to_string(job) + "-" + std::to_string(i + 1) + ".bmp";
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
