/*
 * Exercises a settings store on real files: reading, changing and deleting entries, and several
 * objects or threads at work on one file. Each test gets a directory of its own, and the store
 * creates the file at the first change. Results are checked twice over, through the store and as
 * raw bytes or through a fresh object, so that a value held only in memory does not pass for a
 * saved one. Names match without regard to letter case throughout.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/Random.h"

namespace {

namespace fs = std::filesystem;

// Copying by iterators works whether u8string() returns std::string (C++17) or std::u8string
// (C++20).
std::string Utf8(const fs::path& p) {
  const auto u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

// The platform's line ends in a file's expected text.
std::string Lines(std::string text) {
#ifdef _WIN32
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
#else
  return text;
#endif
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part keeps test processes that run at the same time out of each other's
    // directory, which TearDown removes whole.
    dir_ = fs::temp_directory_path() / ("orvalis-ini-" + std::to_string(rt::Random(0, 1 << 30)));
    fs::create_directories(dir_);
    path_ = Utf8(dir_ / "Orvalis.INI");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteFile(const std::string& bytes) {
    // Binary mode here and in ReadFile keeps the C++ library from translating line ends, so the
    // tests see the exact bytes.
    std::ofstream out(dir_ / "Orvalis.INI", std::ios::binary);
    out << bytes;
  }
  std::string ReadFile() {
    std::ifstream in(dir_ / "Orvalis.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> FilesInDir() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(Utf8(e.path().filename()));
    return names;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(IniFileTest, MissingFileReadsEmptyAndTheFirstChangeCreatesIt) {
  rt::IniFile ini(path_);
  EXPECT_EQ(ini.GetText("Main", "XPos", "none"), "none");
  EXPECT_FALSE(ini.Has("Main", "XPos"));
  EXPECT_TRUE(ini.Sections().empty());
  // Deleting what is not there succeeds, and it must not create the file.
  EXPECT_TRUE(ini.DeleteEntry("Main", "XPos"));
  EXPECT_TRUE(FilesInDir().empty());

  ASSERT_TRUE(ini.SetText("Main", "XPos", "10"));
  ASSERT_TRUE(ini.SetInteger("Main", "YPos", -20));
  EXPECT_EQ(ReadFile(), Lines("[Main]\nXPos=10\nYPos=-20\n"));
  rt::IniFile again(path_);
  EXPECT_EQ(again.GetText("MAIN", "xpos"), "10");
  EXPECT_EQ(again.GetInteger("main", "YPOS"), -20);

  // The store does not create a missing directory: reads give the default, and a change fails with
  // an error code.
  rt::IniFile nowhere(Utf8(dir_ / "missing" / "Orvalis.INI"));
  EXPECT_EQ(nowhere.GetText("Main", "XPos"), "");
  rt::ClearError();
  EXPECT_FALSE(nowhere.SetText("Main", "XPos", "1"));
  EXPECT_EQ(rt::ErrorCode(), rt::PathNotFound);
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"Orvalis.INI"});
}

TEST_F(IniFileTest, ChangesKeepCommentsOrderAndUntouchedLines) {
  // The file starts with a UTF-8 byte order mark and has CR LF line ends. Rewriting drops the mark
  // and uses the platform's line ends, but keeps the blanks around " XPos = 10 ", although the
  // value reads as "10".
  WriteFile("\xEF\xBB\xBF; settings\r\n[Main]\r\n XPos = 10 \r\n; window\r\nYPos=20\r\n\r\n[Other]\r\nA=1\r\n");
  rt::IniFile ini(path_);
  EXPECT_EQ(ini.GetText("main", "XPOS"), "10");
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Main", "Other"}));
  EXPECT_EQ(ini.Entries("MAIN"), (std::vector<std::string>{"XPos", "YPos"}));

  // A changed entry keeps its place and the file's spelling (YPos, not ypos). A new entry goes
  // after the section's last one, before the blank line; a new section goes to the end. Section
  // Other keeps its header when its only entry is deleted.
  ASSERT_TRUE(ini.SetText("MAIN", "ypos", "25"));
  ASSERT_TRUE(ini.SetText("Main", "Width", "300"));
  ASSERT_TRUE(ini.SetText("New", "K", "caf\xC3\xA9"));
  ASSERT_TRUE(ini.DeleteEntry("other", "a"));
  EXPECT_EQ(ReadFile(), Lines("; settings\n[Main]\n XPos = 10 \n; window\nYPos=25\nWidth=300\n\n[Other]\n\n[New]\n"
                              "K=caf\xC3\xA9\n"));
  ASSERT_TRUE(ini.DeleteSection("OTHER"));
  ASSERT_TRUE(ini.DeleteSection("Absent"));
  EXPECT_EQ(ReadFile(), Lines("; settings\n[Main]\n XPos = 10 \n; window\nYPos=25\nWidth=300\n\n[New]\nK=caf\xC3\xA9\n"));
  EXPECT_EQ(rt::IniFile(path_).GetText("new", "k"), "caf\xC3\xA9");
}

TEST_F(IniFileTest, ReadsIntegersFromTheStartOfAValue) {
  struct Case { const char* value; int expected; };
  // Digits are read up to the first other character, so " 7 days" gives 7. Without digits, or
  // outside 32 bits, the default 99 comes back. The smallest int is written as a subtraction
  // because 2147483648 itself does not fit an int.
  const Case cases[] = {{"12", 12},          {"-3", -3},           {" 7 days", 7},    {"+4", 4},
                        {"abc", 99},         {"", 99},             {"-", 99},         {"2147483647", 2147483647},
                        {"-2147483648", -2147483647 - 1},          {"2147483648", 99}, {"99999999999999999999", 99}};
  rt::IniFile ini(path_);
  for (const auto& c : cases) {
    ASSERT_TRUE(ini.SetText("N", "V", c.value));
    EXPECT_EQ(ini.GetInteger("N", "V", 99), c.expected) << c.value;
  }
  EXPECT_EQ(ini.GetInteger("N", "Missing", 5), 5);
}

TEST_F(IniFileTest, ValuesAndNamesNeverAddLines) {
  rt::IniFile ini(path_);
  ASSERT_TRUE(ini.SetText("S", "K", "a\r\n[Evil]\r\nX=1"));
  // CR and LF each become one blank, hence two blanks at each former line end.
  EXPECT_EQ(ini.GetText("S", "K"), "a  [Evil]  X=1");
  EXPECT_EQ(rt::IniFile(path_).Sections(), std::vector<std::string>{"S"});

  struct Case { const char* section; const char* entry; };
  // Names that would read back as something else are refused with BadName: blank ones, an entry
  // with "=", one that starts like a header or a comment, and names with a line break.
  const Case bad[] = {{"", "K"}, {"  ", "K"}, {"S", ""}, {"S", "a=b"}, {"S", "[x"}, {"S", ";c"}, {"S\n[T]", "K"}, {"S", "K\nL"}};
  for (const auto& c : bad) {
    rt::ClearError();
    EXPECT_FALSE(ini.SetText(c.section, c.entry, "v")) << c.section << "/" << c.entry;
    EXPECT_EQ(rt::ErrorCode(), rt::BadName);
  }
  EXPECT_EQ(ReadFile(), Lines("[S]\nK=a  [Evil]  X=1\n"));
}

TEST_F(IniFileTest, AnotherProgramsChangesAreReadBeforeTheNextChange) {
  // Both objects exist before the file does, so each must notice what the other writes later.
  rt::IniFile first(path_), second(path_);
  ASSERT_TRUE(first.SetText("S", "A", "1"));
  EXPECT_EQ(second.GetText("S", "A"), "1");
  ASSERT_TRUE(second.SetText("S", "B", "2"));
  ASSERT_TRUE(first.SetText("S", "C", "3"));  // must not drop B
  rt::IniFile reader(path_);
  EXPECT_EQ(reader.Entries("S"), (std::vector<std::string>{"A", "B", "C"}));

  // With the file gone, entries read earlier must not be answered from memory.
  fs::remove(dir_ / "Orvalis.INI");
  EXPECT_FALSE(first.Has("S", "A"));
  EXPECT_EQ(FilesInDir().size(), 0u);
}

TEST_F(IniFileTest, ThreadsShareOneStoreAndNoTemporaryFileIsLeft) {
  rt::IniFile ini(path_);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&ini, t] {
      // Each thread writes a section of its own; the last value of thread 3 is 3 * 100 + 19 = 319.
      for (int i = 0; i < 20; ++i) ini.SetInteger("T" + std::to_string(t), "E" + std::to_string(i), t * 100 + i);
    });
  }
  for (auto& t : threads) t.join();
  rt::IniFile reader(path_);
  for (int t = 0; t < 4; ++t) {
    ASSERT_EQ(reader.Entries("T" + std::to_string(t)).size(), 20u);
    EXPECT_EQ(reader.GetInteger("T" + std::to_string(t), "E19"), t * 100 + 19);
  }
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"Orvalis.INI"});
}

TEST_F(IniFileTest, TwoObjectsOnOneFileNeverLoseEachOthersChanges) {
  // The program's settings and a list's layout are two objects on one file, used from different
  // threads; values of equal length leave the file's size as it was.
  rt::IniFile settings(path_);
  rt::IniFile layout(path_);
  auto write = [](rt::IniFile& ini, const std::string& section) {
    // Forty writes go round eight entries, and each value has three digits. The last round, i from
    // 32 to 39, leaves 132 in E0 and 139 in E7.
    for (int i = 0; i < 40; ++i) ini.SetInteger(section, "E" + std::to_string(i % 8), 100 + i);
  };
  // std::thread copies its arguments; std::ref hands over the object itself, which write takes by
  // reference.
  std::thread a(write, std::ref(settings), "Settings");
  std::thread b(write, std::ref(layout), "Layout");
  a.join();
  b.join();
  rt::IniFile reader(path_);
  for (const char* section : {"Settings", "Layout"}) {
    ASSERT_EQ(reader.Entries(section).size(), 8u) << section;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(reader.GetInteger(section, "E" + std::to_string(i)), 132 + i) << section;
  }
}

}  // namespace
