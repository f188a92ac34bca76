#pragma once
// A fresh folder for one test, unique to the process, so that the same test program run twice at
// once (two builds, two worktrees) never shares files. Removed when the object goes.

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define ORVALIS_TEST_PID _getpid()
#else
#include <unistd.h>
#define ORVALIS_TEST_PID getpid()
#endif

namespace rt::test {

// A path in the temporary folder for `name`, unique to this process (the folder is not made).
inline std::filesystem::path UniqueTempPath(std::string_view name) {
  return std::filesystem::temp_directory_path() /
         ("orvalis-" + std::string(name) + "-" + std::to_string(ORVALIS_TEST_PID));
}

class TempDir {
 public:
  explicit TempDir(std::string_view name) {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("orvalis-" + std::string(name) + "-" + std::to_string(ORVALIS_TEST_PID) + "-" +
             std::to_string(counter.fetch_add(1)));
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(std::string_view name) const { return (path_ / std::string(name)).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace rt::test
