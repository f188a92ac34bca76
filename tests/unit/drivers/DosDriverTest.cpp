// The raw-bytes driver: fixed records with a shorter last one, a read-only open that never
// creates, writing back, and a rename that replaces.

#include <string>

#include "platform/store/Table.h"
#include "platform/store/dos/DosDriver.h"
#include "tests/unit/drivers/DriverFixture.h"

namespace {

// The only field fills the record, so one record is 16 bytes of the file as they stand.
struct Block {
  rt::String<16> Bytes;
};

const rt::RecordLayout& BlockLayout() {
  static const rt::RecordLayout layout("DOS", {RT_FIELD(Block, Bytes)}, sizeof(Block));
  return layout;
}

rt::TableDecl BlockDecl(const std::string& path) {
  rt::TableDecl d;
  d.label = "Raw";
  d.name = path;
  d.driver = std::string(rt::RawDriver);
  d.layout = &BlockLayout();
  // Allows the file to be created, but a read-only open still answers FileNotFound, as
  // AReadOnlyOpenNeverCreatesAFile checks with this same declaration.
  d.create = true;
  return d;
}

std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  // Byte 0 is 3, byte 1 is 10, and byte 36 is 255 % 251 = 4. Since 251 is prime, values repeat
  // only after 251 bytes, so within the sizes used here each byte differs and a read from a wrong
  // offset is noticed.
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + 3) % 251);
  return s;
}

class DosDriver : public drivertest::DriverTest {};

TEST_F(DosDriver, ReadsFixedRecordsAndAShorterLastOne) {
  struct Case {
    std::size_t size;
    int records;
    std::size_t lastLength;
  };
  // Sizes on both sides of the 16-byte record: 16 bytes are one full record, 17 are two with a
  // last one of 1 byte, and 50 are three full ones and a fourth of 2 bytes.
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {15, 1, 15}, {16, 1, 16}, {17, 2, 1}, {48, 3, 16}, {50, 4, 2}};
  for (const Case& c : cases) {
    const std::string path = Path("raw" + std::to_string(c.size));
    const std::string bytes = Pattern(c.size);
    WriteAll(path, bytes);
    rt::Table file(BlockDecl(path));
    Block buffer;
    file.SetBuffer(&buffer);
    ASSERT_EQ(file.Open(rt::ReadOnly), 0) << c.size;
    EXPECT_EQ(rt::RawFileSize(file), static_cast<std::int64_t>(c.size));
    EXPECT_EQ(file.Records(), c.records) << c.size;
    std::string read;
    int reads = 0;
    ASSERT_EQ(file.SetFileOrder(), 0);
    while (file.Next() == 0) {
      ++reads;
      // The buffer is 16 bytes long whatever was read. Only the count from RawBytesRead belongs to
      // the file; appending the whole buffer would add bytes after a short last record.
      read.append(buffer.Bytes.data(), rt::RawBytesRead(file));
    }
    EXPECT_EQ(reads, c.records) << c.size;
    EXPECT_EQ(read, bytes) << c.size;
    if (c.records > 0) {
      ASSERT_EQ(file.SetFileOrder(), 0);
      // Reading backwards from the end must find the short record where it starts, at a multiple
      // of 16, and not the last 16 bytes of the file. The empty file has no such record and is
      // left out.
      ASSERT_EQ(file.Previous(), 0);
      EXPECT_EQ(rt::RawBytesRead(file), c.lastLength) << c.size;
    }
  }
}

TEST_F(DosDriver, AReadOnlyOpenNeverCreatesAFile) {
  const std::string path = Path("missing.bin");
  rt::Table file(BlockDecl(path));
  Block buffer;
  file.SetBuffer(&buffer);
  EXPECT_EQ(file.Open(rt::ReadOnly), rt::FileNotFound);
  EXPECT_EQ(file.Open(rt::ReadOnlyDenyNone), rt::FileNotFound);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(file.Open(rt::ReadWriteDenyWrite), 0);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(DosDriver, AppendsFullAndShortRecordsAndWritesBackInPlace) {
  const std::string path = Path("out.bin");
  rt::Table file(BlockDecl(path));
  Block buffer;
  file.SetBuffer(&buffer);
  ASSERT_EQ(file.Open(rt::ReadWriteDenyWrite), 0);
  buffer.Bytes = "0123456789abcdef";
  ASSERT_EQ(file.Add(), 0);
  buffer.Bytes = "XYZ";
  // Writes only the first 3 bytes of the buffer, where Add would write all 16. The file is then 16
  // + 3 = 19 bytes long.
  ASSERT_EQ(rt::AddRaw(file, 3), 0);
  EXPECT_EQ(rt::RawFileSize(file), 19);
  ASSERT_EQ(file.SetFileOrder(), 0);
  ASSERT_EQ(file.Next(), 0);
  buffer.Bytes = "ABCDEFGHIJKLMNOP";
  // Put overwrites the record read last, so the Next before it is what chooses the first one. The
  // new text has the same 16 bytes, and XYZ behind it stays where it was.
  ASSERT_EQ(file.Put(), 0);
  EXPECT_EQ(file.Delete(), rt::NotSupported);
  EXPECT_EQ(rt::ErrorText(), "Function Not Supported By The File Driver");
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(ReadAll(path), "ABCDEFGHIJKLMNOPXYZ");
}

TEST_F(DosDriver, RenameReplacesAnExistingFile) {
  const std::string aside = Path("aside.tmp"), target = Path("target.txt");
  WriteAll(aside, "new contents");
  WriteAll(target, "old contents");
  rt::Table file(BlockDecl(aside));
  // Rename works on a table that was not opened.
  ASSERT_EQ(file.Rename(target), 0);
  EXPECT_FALSE(std::filesystem::exists(aside));
  EXPECT_EQ(ReadAll(target), "new contents");
  rt::Table gone(BlockDecl(Path("nothing.tmp")));
  // A rename that fails because its source is missing must leave the existing target as it was.
  EXPECT_EQ(gone.Rename(target), rt::FileNotFound);
  EXPECT_EQ(ReadAll(target), "new contents");
}

}  // namespace
