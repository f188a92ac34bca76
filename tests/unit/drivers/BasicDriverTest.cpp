// The comma-separated driver: exact round trips of every field type and of awkward texts, the
// reader's leniency with edited files, its refusal of records that do not read (with the line and
// what is wrong, and never passing them), file order and positions, and what an open may create.

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/store/basic/CommaText.h"
#include "platform/store/Table.h"
#include "platform/store/View.h"
#include "tests/unit/drivers/DriverFixture.h"

namespace {

// One column for each field type the driver writes as text. The layout lists the members in this
// order, which is also the order of the columns in a line, so the field numbers in the refusal
// texts follow from it: field 3 is Flag, 6 is Day and 7 is Amount.
struct Sample {
  rt::Long Id;
  rt::String<30> Short;
  rt::Byte Flag;
  rt::Short Small;
  rt::ULong Colour;
  rt::Date Day;
  rt::Real Amount;
  rt::CString<20> Code;
  rt::String<4096> Notes;
};

const rt::RecordLayout& SampleLayout() {
  // Built on first use and kept until the program ends, because SampleDecl stores its address in
  // the declaration. A layout local to one call would leave that pointer dangling.
  static const rt::RecordLayout layout(
      "SAM",
      {RT_FIELD(Sample, Id), RT_FIELD(Sample, Short), RT_FIELD(Sample, Flag), RT_FIELD(Sample, Small),
       RT_FIELD(Sample, Colour), RT_FIELD(Sample, Day), RT_FIELD(Sample, Amount), RT_FIELD(Sample, Code),
       RT_FIELD(Sample, Notes)},
      sizeof(Sample));
  return layout;
}

rt::TableDecl SampleDecl(const std::string& path) {
  rt::TableDecl d;
  d.label = "ExSAM";
  d.name = path;
  d.driver = std::string(rt::CommaDriver);
  d.layout = &SampleLayout();
  return d;
}

// Copies the record's raw memory, any padding included, so that one comparison covers the whole
// record. When it fails, it does not tell which field differs.
std::string Bytes(const Sample& s) { return std::string(reinterpret_cast<const char*>(&s), sizeof s); }

class BasicDriver : public drivertest::DriverTest {};

TEST_F(BasicDriver, EveryValueComesBackExactly) {
  // The six records are value-initialised, so the numbers not assigned below start from zero.
  std::vector<Sample> written(6);
  written[0].Id = 1;
  written[0].Short = "Bank, savings";
  written[0].Notes = "He said \"hello\", twice: \"\"";
  // The smallest 32-bit value is written as a difference because 2147483648 does not fit an int:
  // negating that literal would work in a wider type.
  written[1].Id = -2147483647 - 1;
  // All three kinds of line break in one text. Each must come back as it was, neither ending the
  // record nor being turned into another kind.
  written[1].Short = "line one\r\nline two\nthree\rfour";
  written[1].Flag = 255;
  written[1].Small = -32768;
  written[1].Colour = 4294967295u;
  written[1].Day = 80000;
  written[1].Amount = 0.1;
  written[1].Code = "A\"B,C";
  written[2].Short = "Grüße 漢字 🔑";  // non-ASCII, cut on a character boundary
  written[2].Amount = -1e-300;
  written[2].Notes = std::string(4096, 'x');  // a field filled to its last byte
  written[3].Short = std::string(30, ',');      // only separators
  written[3].Amount = std::numeric_limits<double>::max();
  written[3].Notes = "  leading blanks and a trailing quote\"";
  std::string notes;
  // Mixes what the format has to quote with two-byte characters: step 0 gives a line break, steps
  // 1 to 4 an "é" each, step 5 quote-comma-quote, step 7 a line break again. Where both divisors
  // fit, as at 35, the line break wins.
  for (int i = 0; notes.size() < 4096; ++i) notes += (i % 7 == 0) ? "\r\n" : (i % 5 == 0 ? "\",\"" : "é");
  written[4].Notes = notes;  // cut to 4096 bytes without splitting the "é"
  written[5].Short = "";     // a record of blanks and zeros

  {
    // The writing table has a block of its own, so it is gone before the file is opened again
    // below, and what the second table reads has to come from the file.
    rt::Table file(SampleDecl(Path("sample.bas")));
    Sample buffer;
    file.SetBuffer(&buffer);
    ASSERT_EQ(file.Open(rt::ReadWriteDenyNone), 0);
    for (const Sample& s : written) {
      // Add takes the record from the buffer given to SetBuffer, so each sample is copied there
      // first.
      buffer = s;
      ASSERT_EQ(file.Add(), 0);
    }
  }

  rt::Table file(SampleDecl(Path("sample.bas")));
  Sample buffer;
  file.SetBuffer(&buffer);
  ASSERT_EQ(file.Open(rt::ReadOnly), 0);
  // Records counts records, not lines: the texts of written[1] and written[4] hold line breaks of
  // their own, and the answer is still 6.
  EXPECT_EQ(file.Records(), 6);
  ASSERT_EQ(file.SetFileOrder(), 0);
  for (std::size_t i = 0; i < written.size(); ++i) {
    ASSERT_EQ(file.Next(), 0) << "record " << i;
    EXPECT_EQ(Bytes(buffer), Bytes(written[i])) << "record " << i;
  }
  EXPECT_EQ(file.Next(), rt::NoRecord);
}

TEST_F(BasicDriver, TheReaderTakesFilesAsPeopleEditThem) {
  // A whole file as text and the records expected from it, each as its list of fields with the
  // quoting already undone.
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> records;
  };
  const Case cases[] = {
      {"a,b,c\r\n", {{"a", "b", "c"}}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},                            // bare LF, no final line break
      {"a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},                         // bare CR, as older tools end lines
      {"a\r\r\nb\n\rc", {{"a"}, {"b"}, {"c"}}},                        // CR, CR LF, LF CR: empty lines between
      {"\r\n\n1,2\r\n\r\n", {{"1", "2"}}},                               // empty lines hold no record
      {"\"x,y\",\"say \"\"hi\"\"\"\r\n", {{"x,y", "say \"hi\""}}},       // quoted comma and quotes
      {"\"two\r\nlines\",z\r\n", {{"two\r\nlines", "z"}}},               // line breaks inside quotes are the field's
      {"\"cr\ronly\"\r", {{"cr\ronly"}}},
      {"\"ab\"  ,\"c\"\t\r\n", {{"ab", "c"}}},                           // blanks after a closing quote
      {"a\"b,c\r\n", {{"a\"b", "c"}}},                                   // a quote inside an unquoted field
      {",,\r\n", {{"", "", ""}}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> got;
    std::vector<std::string> fields;
    std::size_t pos = 0, start = 0, next = 0;
    rt::commatext::Parse result;
    // The argument true says that the text is complete. For "a,b\nc,d" the first call gives a and
    // b, the second, starting at next, gives c and d, and the third answers End. Without moving
    // pos on, the loop would read the first record for ever.
    while ((result = rt::commatext::ReadRecord(c.text, pos, true, fields, start, next)) == rt::commatext::Parse::Record) {
      got.push_back(fields);
      pos = next;
    }
    // The loop stops at whatever is not a record, so this check tells a proper end from a refusal
    // or a request for more text.
    EXPECT_EQ(result, rt::commatext::Parse::End) << c.text;
    EXPECT_EQ(got, c.records) << c.text;
  }
}

// A valid line of the sample layout, with an id and a text of its own.
std::string Line(int id, const std::string& text = "t") {
  // Line(1) gives nine columns: 1,"t",1,-2,3,80000,0.5,"c","n". The text goes in as it is, without
  // doubling quotes, so a caller may pass line breaks, but a quote in it would close the field
  // early.
  return std::to_string(id) + ",\"" + text + "\",1,-2,3,80000,0.5,\"c\",\"n\"\r\n";
}

TEST_F(BasicDriver, ARecordThatDoesNotReadIsRefusedWithItsLineAndNeverPassed) {
  struct Case {
    const char* what;
    std::string text;
    int readable;          // records read before the refusal
    std::string refusal;   // "" when the whole file reads
  };
  const Case cases[] = {
      {"every record reads", Line(1) + Line(2, "two\r\nlines") + Line(3), 3, ""},
      {"a byte-order mark before the first line", "\xEF\xBB\xBF" + Line(1) + Line(2), 2, ""},
      {"lines ended by CR alone", "1,\"a\",1,-2,3,80000,0.5,\"c\",\"n\"\r2,\"b\",1,-2,3,80000,0.5,\"c\",\"n\"\r", 2, ""},
      {"an empty number field is zero", "1,\"a\",,,,,,\"c\",\"n\"\r\n", 1, ""},
      {"a quote left open in the last line", Line(1) + Line(2) + "3,\"t\",1,-2,3,80000,0.5,\"c\",\"never closed\r\n", 2,
       "Line 3: a quoted field is not closed before the end of the file."},
      {"a quote left open in the middle", Line(1) + "2,\"t\",1,-2,3,80000,0.5,\"c\",\"never closed\r\n" + Line(3) + Line(4), 1,
       "Line 2: a quoted field is not closed on its line (the quote on line 3 that would close it is followed by "
       "text)."},
      {"text after a closing quote", Line(1) + "2,\"t\"x,1,-2,3,80000,0.5,\"c\",\"n\"\r\n", 1,
       "Line 2: text follows the closing quote of a field."},
      {"too many fields", Line(1, "a\nb") + "2,\"t\",1,-2,3,80000,0.5,\"c\",\"n\",\"more\"\r\n", 1,
       "Line 3: 10 fields, an export line has 9."},
      {"too few fields", "1,\"t\"\r\n", 0, "Line 1: 2 fields, an export line has 9."},
      {"one field", "\r\n\rjust text\r\n", 0, "Line 3: 1 field, an export line has 9."},
      {"a zero byte", Line(1) + std::string("2,\"t\0\",1", 8) + "\r\n", 1, "Line 2: holds a zero byte, which no text file holds."},
      {"a number too large for its field", Line(1) + "2,\"t\",256,-2,3,80000,0.5,\"c\",\"n\"\r\n", 1,
       "Line 2: field 3 (Flag) is not a number from 0 to 255."},
      {"a number that is no number", "x1,\"t\",1,-2,3,80000,0.5,\"c\",\"n\"\r\n", 0,
       "Line 1: field 1 (Id) is not a number from -2147483648 to 2147483647."},
      {"a real that is no number", "1,\"t\",1,-2,3,80000,0.5e,\"c\",\"n\"\r\n", 0, "Line 1: field 7 (Amount) is not a number."},
      {"a date that is no day number", "1,\"t\",1,-2,3,2026-03-14,0.5,\"c\",\"n\"\r\n", 0,
       "Line 1: field 6 (Day) is not a date (a day number, or 0 for none)."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A file for each case, so no case reads what another one wrote.
    const std::string path = Path("case" + std::to_string(++n) + ".bas");
    WriteAll(path, c.text);
    rt::Table file(SampleDecl(path));
    Sample buffer;
    file.SetBuffer(&buffer);
    // Opening succeeds even when the file holds a bad record. The refusal comes from Next, once it
    // reaches that record.
    ASSERT_EQ(file.Open(rt::ReadOnly), 0);
    ASSERT_EQ(file.SetFileOrder(), 0);
    int read = 0, rc = 0;
    while ((rc = file.Next()) == 0) {
      ++read;
      // The ids in the texts run from 1 upwards, so the count of records read is also the id
      // expected in the buffer; a skipped or repeated record shows here.
      EXPECT_EQ(buffer.Id, read);
    }
    EXPECT_EQ(read, c.readable);
    if (c.refusal.empty()) {
      EXPECT_EQ(rc, rt::NoRecord);
      continue;
    }
    EXPECT_EQ(rc, rt::BadRecord);
    // The error comes in two layers: ErrorCode and ErrorText give the general one, the same for
    // each bad record, while FileErrorText and FileErrorCode give the driver's own detail.
    EXPECT_EQ(rt::ErrorCode(), rt::BadRecord);
    EXPECT_EQ(rt::ErrorText(), "Invalid Record In File");
    EXPECT_EQ(rt::FileErrorText(), c.refusal);
    // The driver's code is the line number. Dropping the five characters of "Line " leaves "3: 10
    // fields, ...", and stoi stops at the colon, giving 3.
    EXPECT_EQ(rt::FileErrorCode(), std::stoi(c.refusal.substr(5)));
    // Reading on meets the same record again: it is never passed, never taken for the end.
    const Sample before = buffer;
    EXPECT_EQ(file.Next(), rt::BadRecord);
    EXPECT_EQ(Bytes(buffer), Bytes(before)) << "nothing of the refused record reaches the buffer";
    // A view over the file (how the record processor reads it) answers the same.
    rt::View view(file);
    // The table stands at the refused record by now, yet the view is expected to count the
    // readable ones again, so it sets out from the start of the file.
    int viewed = 0;
    while ((rc = view.Next()) == 0) ++viewed;
    EXPECT_EQ(viewed, c.readable);
    EXPECT_EQ(rc, rt::BadRecord);
    EXPECT_EQ(rt::FileErrorText(), c.refusal);
  }
}

TEST_F(BasicDriver, ARecordSplitAcrossReadsAsksForMore) {
  std::vector<std::string> fields;
  std::size_t start = 0, next = 0;
  // The argument false says that more text may follow, so an open quote is not an error yet: its
  // closing quote may be in the next piece.
  EXPECT_EQ(rt::commatext::ReadRecord("\"unfinished", 0, false, fields, start, next), rt::commatext::Parse::NeedMore);
  // A CR at the end of the piece may be the first half of a CR LF. The reader has to see the next
  // byte, or learn as in the call below that there is none, before it can say where the record
  // ends.
  EXPECT_EQ(rt::commatext::ReadRecord("a,b\r", 0, false, fields, start, next), rt::commatext::Parse::NeedMore);
  EXPECT_EQ(rt::commatext::ReadRecord("a,b\r", 0, true, fields, start, next), rt::commatext::Parse::Record);
}

TEST_F(BasicDriver, AnAddedRecordNeverJoinsALastLineWithoutItsLineBreak) {
  std::string last = Line(7, "kept");
  // Takes off the final CR LF. If the new record were simply written behind it, the 8 of its id
  // would follow the closing quote of the last field, and both records would be spoilt.
  WriteAll(Path("edited.bas"), last.substr(0, last.size() - 2));
  rt::Table file(SampleDecl(Path("edited.bas")));
  Sample buffer;
  file.SetBuffer(&buffer);
  ASSERT_EQ(file.Open(rt::ReadWriteDenyNone), 0);
  buffer = Sample();
  buffer.Id = 8;
  buffer.Short = "added";
  ASSERT_EQ(file.Add(), 0);
  // Back to the start, so that the old record and the added one are both read from the file.
  ASSERT_EQ(file.SetFileOrder(), 0);
  ASSERT_EQ(file.Next(), 0);
  EXPECT_EQ(buffer.Id, 7);
  EXPECT_TRUE(buffer.Short == "kept");
  ASSERT_EQ(file.Next(), 0);
  EXPECT_EQ(buffer.Id, 8);
  EXPECT_TRUE(buffer.Short == "added");
}

TEST_F(BasicDriver, ReadsBothWaysAndReturnsToAPosition) {
  rt::Table file(SampleDecl(Path("order.bas")));
  Sample buffer;
  file.SetBuffer(&buffer);
  ASSERT_EQ(file.Open(rt::ReadWriteDenyNone), 0);
  for (int id = 1; id <= 3; ++id) {
    buffer = Sample();
    buffer.Id = id;
    // Notes are filled with b, c and d for ids 1, 2 and 3. The 5000 bytes exceed the field's 4096,
    // so each record has a full field and a long line to step back over.
    buffer.Notes = std::string(5000, 'a' + id);  // longer than a line would usually be
    ASSERT_EQ(file.Add(), 0);
  }
  ASSERT_EQ(file.SetFileOrder(), 0);
  ASSERT_EQ(file.Next(), 0);
  ASSERT_EQ(file.Next(), 0);
  // Taken while record 2 is the current one; the checks further down come back to it after the
  // reading has moved elsewhere.
  rt::Position second = file.CurrentPosition();
  EXPECT_EQ(buffer.Id, 2);
  ASSERT_EQ(file.Previous(), 0);
  EXPECT_EQ(buffer.Id, 1);
  EXPECT_EQ(file.Previous(), rt::NoRecord);

  ASSERT_EQ(file.SetFileOrder(), 0);
  // SetFileOrder leaves the direction open: Previous as the first read afterwards gives the last
  // record, where Next would give the first.
  ASSERT_EQ(file.Previous(), 0);
  EXPECT_EQ(buffer.Id, 3);

  // Reget reads the record at the position at once, without a Next.
  ASSERT_EQ(file.Reget(second), 0);
  EXPECT_EQ(buffer.Id, 2);
  // SetPosition only sets the place to read from. The Next after it gives the record at that
  // position itself, 2, and the one after that gives 3.
  ASSERT_EQ(file.SetPosition(0, second), 0);
  ASSERT_EQ(file.Next(), 0);
  EXPECT_EQ(buffer.Id, 2);
  ASSERT_EQ(file.Next(), 0);
  EXPECT_EQ(buffer.Id, 3);
  // A string that did not come from CurrentPosition is answered with an error instead of some
  // record.
  EXPECT_EQ(file.Reget("12345678"), rt::RecordNotFound);
  // The refusal says what it is, not that the file is closed.
  EXPECT_EQ(file.Put(), rt::NotSupported);
  EXPECT_EQ(rt::ErrorText(), "Function Not Supported By The File Driver");
  EXPECT_EQ(file.Delete(), rt::NotSupported);
  // A refused Put or Delete leaves the table open.
  EXPECT_TRUE(file.IsOpen());
}

TEST_F(BasicDriver, OnlyAnOpenThatWritesCreatesTheFile) {
  const std::string path = Path("new.bas");
  rt::Table file(SampleDecl(path));
  Sample buffer;
  file.SetBuffer(&buffer);
  EXPECT_EQ(file.Open(rt::ReadOnly), rt::FileNotFound);
  EXPECT_FALSE(std::filesystem::exists(path));
  // The failed open above does not spoil the table: the same object opens again, this time with
  // write access, and the file appears with no records in it.
  ASSERT_EQ(file.Open(rt::ReadWriteDenyNone), 0);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(file.Records(), 0);
  EXPECT_EQ(file.Next(), rt::NoRecord);
}

TEST_F(BasicDriver, AnOpenerThatDeniesWritesKeepsWritersOut) {
  const std::string path = Path("shared.bas");
  // Two tables on one path play two users of the same file. Sharing is checked in both directions:
  // what the newcomer wants against what the holder denies, and what the newcomer denies against
  // what the holder already does.
  rt::Table first(SampleDecl(path)), second(SampleDecl(path));
  Sample a, b;
  first.SetBuffer(&a);
  second.SetBuffer(&b);
  ASSERT_EQ(first.Open(rt::ReadWriteDenyWrite), 0);
  EXPECT_EQ(second.Open(rt::ReadWriteDenyNone), rt::AccessDenied);  // the first denies writing
  EXPECT_EQ(second.Open(0x20), rt::AccessDenied);                   // it would deny the first's writing
  ASSERT_EQ(second.Open(rt::ReadOnlyDenyNone), 0);                  // reading beside a writer is fine
  second.Close();
  first.Close();
  // With both closed, nothing is held any more and the roles change. The second table now denies
  // all access, so even a plain read is refused.
  ASSERT_EQ(second.Open(rt::ReadWriteDenyAll), 0);
  EXPECT_EQ(first.Open(rt::ReadOnly), rt::AccessDenied);
}

}  // namespace
