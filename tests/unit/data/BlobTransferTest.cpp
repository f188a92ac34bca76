// Whole files into a BLOB and back, through blocks of 65535 bytes.

#include <algorithm>

#include "data/BlobTransfer.h"
#include "tests/unit/data/DataFixture.h"

namespace {

using datatest::DataTest;

std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 65535) % 256);
  return s;
}

class BlobTransfer : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    OVEF.SetName("store.ENC");
    ASSERT_EQ(OVEFAccess->Open(), 0);
    OVEFAccess->PrimeRecord();
  }
  void TearDown() override {
    OVEF.SetName("OVEF");
    ByteFile.SetName("");
    DataTest::TearDown();
  }
};

TEST_F(BlobTransfer, FilesOfEverySizeComeBackByteForByte) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536}, std::size_t{131071}}) {
    const std::string name = "in" + std::to_string(size) + ".bin", out = "out" + std::to_string(size) + ".bin";
    const std::string bytes = Pattern(size);
    WriteAll(name, bytes);
    // An empty file stores nothing; every other one its size.
    EXPECT_EQ(FileToBlob(OVEF, EF_Binary, name), static_cast<std::int32_t>(size)) << size;
    EXPECT_EQ(OVEF.Handle().BlobSize(EF_Binary), static_cast<std::int64_t>(size)) << size;
    // Stored with its record and read again, it writes the same bytes.
    EF->Description = name;
    ASSERT_EQ(OVEFAccess->Insert(), 0) << size;
    ASSERT_EQ(OVEF.Handle().SetBlobSize(EF_Binary, 0), 0);
    ASSERT_EQ(OVEFAccess->TryFetch(EF_K_ID), 0) << size;
    EXPECT_EQ(BlobToFile(OVEF, EF_Binary, out), 1) << size;
    EXPECT_EQ(ReadAll(out), bytes) << size;
    ASSERT_EQ(OVEFAccess->DeleteRecord(), 0);
    OVEFAccess->PrimeRecord();
  }
}

TEST_F(BlobTransfer, AFileGoesInBlocksOf65535Bytes) {
  struct Case {
    std::size_t size;
    std::vector<std::size_t> blocks;
  } cases[] = {
      {65535, {65535}},
      {65536, {65535, 1}},
      {1, {1}},
      {131071, {65535, 65535, 1}},
  };
  for (const Case& c : cases) {
    WriteAll("in.bin", Pattern(c.size));
    EXPECT_EQ(FileToBlob(OVEF, EF_Binary, "in.bin"), static_cast<std::int32_t>(c.size));
    EXPECT_EQ(LastTransferBlocks(), c.blocks) << "read, " << c.size << " bytes";
    EXPECT_EQ(BlobToFile(OVEF, EF_Binary, "out.bin"), 1);
    EXPECT_EQ(LastTransferBlocks(), c.blocks) << "written, " << c.size << " bytes";
  }
}

TEST_F(BlobTransfer, AMissingSourceStoresNothingAndIsNotCreated) {
  ASSERT_EQ(OVEF.Handle().WriteBlob(EF_Binary, 0, "old", 3), 0);
  EXPECT_EQ(FileToBlob(OVEF, EF_Binary, "missing.bin"), 0);
  EXPECT_EQ(OVEF.Handle().BlobSize(EF_Binary), 0);
  EXPECT_FALSE(std::filesystem::exists("missing.bin"));
  // The next transfer opens the byte file as usual.
  WriteAll("present.bin", "abc");
  EXPECT_EQ(FileToBlob(OVEF, EF_Binary, "present.bin"), 3);
}

TEST_F(BlobTransfer, WritingReplacesAnExistingFileOnlyWhenComplete) {
  WriteAll("target.txt", "the old contents");
  const std::string bytes = Pattern(70000);
  ASSERT_EQ(OVEF.Handle().WriteBlob(EF_Binary, 0, bytes.data(), bytes.size()), 0);
  EXPECT_EQ(BlobToFile(OVEF, EF_Binary, "target.txt"), 1);
  EXPECT_EQ(ReadAll("target.txt"), bytes);

  // A transfer that cannot be made leaves the file as it was, and nothing beside it.
  WriteAll("target.txt", "the old contents");
  EXPECT_EQ(BlobToFile(OVEF, 2, "target.txt"), 0);                  // no such BLOB
  EXPECT_EQ(BlobToFile(OVEF, EF_Binary, "no/such/folder/x.txt"), 0);  // cannot be created
  EXPECT_EQ(ReadAll("target.txt"), "the old contents");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) files += entry.path().extension() == ".tmp";
  EXPECT_EQ(files, 0);

  // A name near the longest a file may have is written too (the file beside it has a short one).
  std::size_t longest = 250;
#ifdef _WIN32
  longest = std::min(longest, 255 - std::filesystem::current_path().string().size());  // within MAX_PATH
#endif
  const std::string longName = std::string(longest, 'n') + ".txt";
  EXPECT_EQ(BlobToFile(OVEF, EF_Binary, longName), 1);
  EXPECT_EQ(ReadAll(longName), bytes);

  // An empty BLOB writes an empty file.
  ASSERT_EQ(OVEF.Handle().SetBlobSize(EF_Binary, 0), 0);
  EXPECT_EQ(BlobToFile(OVEF, EF_Binary, "target.txt"), 1);
  EXPECT_EQ(ReadAll("target.txt"), "");
}

}  // namespace
