// The key slots of a store file's header: read and written without the owner, two of them so
// that a write cut short keeps what was there, and never in the way of the store's own commits.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/store/KeySlot.h"
#include "tests/unit/store/StoreFixture.h"

namespace storetest {
namespace {

class KeySlots : public StoreTest {
 protected:
  // A store file "data.TPS" with one category under an owner.
  void MakeStore() {
    rt::Table t(CategoryDecl(Path("data") + "\\!Category", "owner"));
    Category c;
    t.SetBuffer(&c);
    ASSERT_EQ(t.Open(), 0);
    c.Name = "first";
    ASSERT_EQ(t.Add(), 0);
  }
  std::vector<std::string> Read() {
    std::vector<std::string> slots;
    EXPECT_EQ(rt::ReadKeySlots(Path("data") + "\\!Category", slots), 0);
    return slots;
  }
  std::string Bytes() {
    std::ifstream in(Path("data.TPS"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Poke(std::size_t at, char value) {
    std::fstream f(Path("data.TPS"), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(at));
    f.put(value);
  }
  std::vector<std::string> Categories() {
    rt::Table t(CategoryDecl(Path("data") + "\\!Category", "owner"));
    Category c;
    t.SetBuffer(&c);
    std::vector<std::string> names;
    if (t.Open(rt::ReadOnlyDenyNone) != 0) return {"(does not open)"};
    t.SetFileOrder();
    while (t.Next() == 0) names.emplace_back(c.Name.Clip());
    return names;
  }
};

TEST_F(KeySlots, KeepTheNewestAndTheOneBeforeUntilToldToKeepOnlyTheNewest) {
  MakeStore();
  const std::string name = Path("data");  // the file by its own name works as well
  EXPECT_TRUE(Read().empty()) << "a new file has none";
  ASSERT_EQ(rt::WriteKeySlot(name, "alpha"), 0);
  EXPECT_EQ(Read(), (std::vector<std::string>{"alpha"}));
  ASSERT_EQ(rt::WriteKeySlot(name, "beta"), 0);
  EXPECT_EQ(Read(), (std::vector<std::string>{"beta", "alpha"}));
  ASSERT_EQ(rt::WriteKeySlot(name, "gamma"), 0);
  EXPECT_EQ(Read(), (std::vector<std::string>{"gamma", "beta"}));
  ASSERT_EQ(rt::KeepNewestKeySlot(name), 0);
  EXPECT_EQ(Read(), (std::vector<std::string>{"gamma"}));
  ASSERT_EQ(rt::KeepNewestKeySlot(name), 0);
  EXPECT_EQ(Read(), (std::vector<std::string>{"gamma"}));
  const std::string biggest(rt::KeySlotCapacity, 'x');
  ASSERT_EQ(rt::WriteKeySlot(name, biggest), 0);
  EXPECT_EQ(Read().front(), biggest);
  EXPECT_EQ(rt::WriteKeySlot(name, biggest + "x"), rt::BadName);
  EXPECT_EQ(Read().front(), biggest);
}

TEST_F(KeySlots, AWriteCutShortLeavesWhatWasThere) {
  MakeStore();
  const std::string name = Path("data");
  ASSERT_EQ(rt::WriteKeySlot(name, "old"), 0);
  ASSERT_EQ(rt::WriteKeySlot(name, "new"), 0);
  ASSERT_EQ(rt::KeepNewestKeySlot(name), 0);
  // "new" sits in the second slot; a write torn in the first (one byte of it damaged, as a write
  // that reached the disk in part) leaves "new", and the next write goes there again.
  ASSERT_EQ(rt::WriteKeySlot(name, "torn"), 0);
  Poke(3072 + 20, 'Z');
  EXPECT_EQ(Read(), (std::vector<std::string>{"new"}));
  ASSERT_EQ(rt::WriteKeySlot(name, "again"), 0);
  EXPECT_EQ(Read(), (std::vector<std::string>{"again", "new"}));
  // A sequence number damaged in the newest: the slot no longer counts, the other one does.
  Poke(3072 + 4, '\x7F');
  EXPECT_EQ(Read(), (std::vector<std::string>{"new"}));
}

TEST_F(KeySlots, TheStoreNeitherSeesNorTouchesThem) {
  MakeStore();
  const std::string name = Path("data");
  ASSERT_EQ(rt::WriteKeySlot(name, "wrapped"), 0);
  {
    // Commits while the slots are written: both stay.
    rt::Table t(CategoryDecl(Path("data") + "\\!Category", "owner"));
    Category c;
    t.SetBuffer(&c);
    ASSERT_EQ(t.Open(), 0);
    for (const char* n : {"second", "third"}) {
      c.Name = n;
      ASSERT_EQ(t.Add(), 0);
      ASSERT_EQ(rt::WriteKeySlot(name, n), 0);
    }
    ASSERT_EQ(t.Pack(), 0);
  }
  EXPECT_EQ(Read(), (std::vector<std::string>{"third", "second"}));
  EXPECT_EQ(Categories(), (std::vector<std::string>{"first", "second", "third"}));
  // The slots hold the bytes as given: nothing of the store's key or records.
  const std::string bytes = Bytes();
  EXPECT_NE(bytes.find("third", 3072), std::string::npos);
  EXPECT_EQ(bytes.find("first"), std::string::npos);
}

TEST_F(KeySlots, OnlyStoreFilesHaveThem) {
  std::vector<std::string> slots;
  EXPECT_EQ(rt::ReadKeySlots(Path("missing"), slots), rt::FileNotFound);
  EXPECT_EQ(rt::WriteKeySlot(Path("missing"), "x"), rt::FileNotFound);
  EXPECT_FALSE(std::filesystem::exists(Path("missing.TPS"))) << "nothing is created";
  std::ofstream(Path("text.TPS"), std::ios::binary) << std::string(8192, 'a');
  EXPECT_EQ(rt::ReadKeySlots(Path("text"), slots), rt::InvalidFile);
  EXPECT_EQ(rt::WriteKeySlot(Path("text"), "x"), rt::InvalidFile);
  std::ofstream(Path("short.TPS"), std::ios::binary) << "OrvS";
  EXPECT_EQ(rt::ReadKeySlots(Path("short"), slots), rt::InvalidFile);
  EXPECT_EQ(rt::ReadKeySlots("", slots), rt::BadName);
}

}  // namespace
}  // namespace storetest
