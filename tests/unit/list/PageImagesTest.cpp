// The print preview's page images show account data: they stay in the process's memory and
// never reach the disk, and what earlier versions left in the temporary folder goes at start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/kits/preview/PageImage.h"
#include "platform/kits/preview/Preview.h"
#include "platform/kits/preview/Report.h"
#include "platform/ui/ImageSize.h"
#include "platform/ui/MemoryPictures.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The temporary folder of the process, for the time of a test: a scratch folder of its own.
class ScratchTempFolder {
 public:
  // The old value is copied before Set changes the variable, because the pointer getenv gives need
  // not outlast a change of the environment. had_ keeps "not set" apart from "set to nothing", so
  // that the destructor can put back either.
  ScratchTempFolder() : dir_("pageimages") {
    const char* old = std::getenv(Variable);
    had_ = old != nullptr;
    if (had_) old_ = old;
    Set(dir_.Path().string());
  }
  ~ScratchTempFolder() {
    if (had_) {
      Set(old_);
    } else {
#ifdef _WIN32
      _putenv_s(Variable, "");
#else
      unsetenv(Variable);
#endif
    }
  }
  ScratchTempFolder(const ScratchTempFolder&) = delete;
  ScratchTempFolder& operator=(const ScratchTempFolder&) = delete;

  const fs::path& Path() const { return dir_.Path(); }
  // Plain names in a sorted set, so a comparison does not hang on the order in which the folder
  // lists its entries. Subfolders are named but not entered.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.Path())) names.insert(e.path().filename().string());
    return names;
  }

 private:
#ifdef _WIN32
  static constexpr const char* Variable = "TMP";
  static void Set(const std::string& value) { _putenv_s(Variable, value.c_str()); }
#else
  static constexpr const char* Variable = "TMPDIR";
  static void Set(const std::string& value) { setenv(Variable, value.c_str(), 1); }
#endif
  rt::test::TempDir dir_;
  bool had_ = false;
  std::string old_;
};

void TwoPages(rt::preview::Report& report) {
  report.title = "Accounts";
  report.pages.resize(2);
  report.pages[0].Text(500, 500, 4000, 200, "Bank  jsmith  s3cret", 10);
  report.pages[1].Box(1000, 1000, 2000, 1000, 0);
}

TEST(PageImages, StayInMemoryAndGoWithTheirReport) {
  ScratchTempFolder temp;
  // Appending an empty part gives both paths a closing separator, so the strings agree whether or
  // not the system reports its temporary folder with one.
  ASSERT_EQ((fs::temp_directory_path() / "").string(), (temp.Path() / "").string());
  // Later counts are compared with this one, as other tests in the process may hold pictures of
  // their own.
  const std::size_t before = rt::MemoryPictureCount();
  std::vector<std::string> names;
  {
    rt::preview::Report report;
    TwoPages(report);
    rt::preview::PreviewQueue queue;
    ASSERT_TRUE(report.RenderImages(queue));
    ASSERT_EQ(queue.Records(), 2);
    for (int i = 1; i <= queue.Records(); ++i) names.emplace_back(rt::Clip(queue.FieldValue(i, 1).ToText()));
    EXPECT_TRUE(temp.Names().empty()) << "nothing in the temporary folder";
    EXPECT_TRUE(fs::directory_iterator(fs::current_path()) == fs::directory_iterator() ||
                std::none_of(fs::directory_iterator(fs::current_path()), fs::directory_iterator(),
                             [](const fs::directory_entry& e) {
                               return e.path().filename().string().rfind("OrvPage", 0) == 0;
                             }))
        << "nor in the current folder";
    for (const std::string& name : names) {
      EXPECT_TRUE(rt::IsMemoryPicture(name)) << name;
      EXPECT_LE(name.size(), 128u) << "fits the queue";
      // Starts at 1 by 1, so the 850 by 1100 below can only come from the picture read into it.
      rt::preview::Raster page(1, 1);
      ASSERT_TRUE(rt::preview::ReadBmp(name, page)) << name;
      EXPECT_EQ(page.width, 850);
      EXPECT_EQ(page.height, 1100);
      const rt::ImageSize size = rt::ReadImageSize(name);
      EXPECT_EQ(size.width, 850);
      EXPECT_EQ(size.height, 1100);
    }
    rt::preview::Raster second(1, 1);
    ASSERT_TRUE(rt::preview::ReadBmp(names[1], second));
    EXPECT_LT(second.Grey(150, 150), 64) << "the second page's box, read back exactly";
    EXPECT_EQ(second.Grey(5, 5), 255);
    EXPECT_EQ(rt::MemoryPictureCount(), before + 2);
  }
  EXPECT_EQ(rt::MemoryPictureCount(), before) << "the report took its images with it";
  rt::preview::Raster gone(1, 1);
  for (const std::string& name : names) EXPECT_FALSE(rt::preview::ReadBmp(name, gone)) << name;
  EXPECT_FALSE(rt::ReadImageSize(names[0]).known());
}

TEST(PageImages, TheLeftoversOfEarlierRunsAreRemovedAndNothingElse) {
  ScratchTempFolder temp;
  // A leftover's name is the prefix, eight hexadecimal digits in either letter case, two
  // hyphenated numbers and ".bmp", with a further ending allowed after that.
  const std::vector<std::string> leftovers = {
      "OrvPage0A1B2C3D-1-1.bmp", "OrvPageFFFFFFFF-12-340.bmp", "OrvPage0a1b2c3d-2-1.bmp.view3.bmp",
      "OrvPage0A1B2C3D-1-2.bmp.4f3a9c0d1e2b3a4c"};
  // Near misses, each off by one thing: no number block at all, seven digits, a G among the
  // digits, one number too few, an empty number, another extension, a character before the prefix.
  const std::vector<std::string> others = {"OrvPage.bmp",           "OrvPage0A1B2C3-1-1.bmp", "OrvPage0A1B2C3G-1-1.bmp",
                                           "OrvPage0A1B2C3D-1.bmp", "OrvPage0A1B2C3D--1.bmp", "OrvPage0A1B2C3D-1-1.txt",
                                           "xOrvPage0A1B2C3D-1-1.bmp", "notes.bmp"};
  for (const auto& name : leftovers) std::ofstream(temp.Path() / name) << "account data";
  for (const auto& name : others) std::ofstream(temp.Path() / name) << "someone else's";
  fs::create_directories(temp.Path() / "OrvPage0A1B2C3D-9-9.bmp.d");
  EXPECT_EQ(rt::preview::RemoveLeftoverPageImages(), static_cast<int>(leftovers.size()));
  std::set<std::string> expected(others.begin(), others.end());
  expected.insert("OrvPage0A1B2C3D-9-9.bmp.d");  // a folder is never removed
  EXPECT_EQ(temp.Names(), expected);
  EXPECT_EQ(rt::preview::RemoveLeftoverPageImages(), 0);
}

#ifndef _WIN32
// A program killed while it shows a preview: the process goes, and its page images with it.
TEST(PageImages, AKilledPreviewLeavesNothingBehind) {
  ScratchTempFolder temp;
  // The pipe holds the parent back until the child has made its images; killing it earlier would
  // prove nothing.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    rt::preview::Report report;
    TwoPages(report);
    rt::preview::PreviewQueue queue;
    // _exit skips the destructors, among them that of the child's copy of temp, which would
    // otherwise tidy up the folder the parent is about to look at.
    if (!report.RenderImages(queue)) _exit(2);
    // The preview's cut of a zoomed page is a page image too.
    rt::preview::Raster part(100, 100);
    if (!rt::preview::WriteBmp(std::string(rt::Clip(queue.FieldValue(1, 1).ToText())) + ".view1.bmp", part)) _exit(3);
    const char done = 1;
    if (write(ready[1], &done, 1) != 1) _exit(4);
    pause();
    _exit(0);
  }
  ASSERT_GT(child, 0);
  // With its own write end closed, the parent's read returns 0 if the child ends early, and the
  // test fails instead of waiting for ever.
  close(ready[1]);
  char done = 0;
  ASSERT_EQ(read(ready[0], &done, 1), 1) << "the child rendered its pages";
  close(ready[0]);
  // SIGKILL cannot be caught, so no handler or destructor in the child gets a chance to clean up.
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is really gone before the folder is looked at, and waits again if a
  // signal interrupts the call.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(temp.Names().empty());
}
#endif

}  // namespace
