// The writers: golden lines of both layouts, the value rules, empty exports, the .TXT name and
// failures to create or write the file, and writing to a descriptor opened elsewhere.
#include "formats/text_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "formats/text_test_util.h"

namespace rostelle {
namespace {

using text_test::AddressBookFields;
using text_test::GenericFields;
using text_test::MakeRecord;
using text_test::ReadWholeFile;
using text_test::TextFileTest;

std::string Line(const RecordFormat& format, TextKind kind, const std::string& record) {
  TextWriter writer(format, kind);
  std::string line;
  writer.AppendLine(record, &line);
  return line;
}

class TextWriterTest : public TextFileTest {
 protected:
  // Writes `records` to `name` and returns the file's bytes.
  std::string WriteFile(const RecordFormat& format, TextKind kind,
                        const std::vector<std::string>& records,
                        const std::string& name = "out.csv") {
    TextWriter writer(format, kind);
    EXPECT_TRUE(writer.Open(PathOf(name)));
    for (const std::string& record : records) EXPECT_TRUE(writer.Write(record));
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(writer.records_written(), static_cast<int64_t>(records.size()));
    return ReadWholeFile(writer.path());
  }
};

TEST_F(TextWriterTest, AddressBookDelimitedGolden) {
  RecordFormat format(AddressBookFields());
  std::vector<std::string> values(26);
  values[0] = "Mr";
  values[1] = "John";
  values[3] = "Smith";
  values[21] = values[22] = values[23] = "F";
  values[24] = "0000000007";  // a memo reference, never written
  values[25] = "19940131";
  std::string file = WriteFile(format, TextKind::kDelimited, {MakeRecord(format, values)});
  EXPECT_EQ(file,
            "\"Mr\",\"John\",\"\",\"Smith\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
            "\"\",\"\",\"\",\"\",\"\",\"\",\"\",F,F,F,19940131\r\n\x1A");
}

// For other programs: UTF-8 text with every byte of a full-width field a box-drawing character
// (three bytes each), quotes doubled, a heading row, no end-of-file byte; with or without
// records the heading row is there.
TEST_F(TextWriterTest, DelimitedForOtherPrograms) {
  RecordFormat format({{"NAME", FieldType::kCharacter, 4, 0},
                       {"NOTES", FieldType::kMemo, 10, 0},
                       {"LIST1", FieldType::kLogical, 1, 0},
                       {"DATE", FieldType::kDate, 8, 0}});
  for (bool headings : {true, false}) {
    TextWriter writer(format, TextKind::kDelimited);
    writer.SetForOtherPrograms(headings);
    ASSERT_TRUE(writer.Open(PathOf("others.csv")));
    ASSERT_TRUE(writer.Write(MakeRecord(format, {"Zo\x89\"", "0000000001", "T", "19800229"})));
    ASSERT_TRUE(writer.Write(MakeRecord(format, {"\xB0\xB1\xB2\xDB", "", "F", ""})));
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(ReadWholeFile(writer.path()),
              std::string(headings ? "\"NAME\",\"LIST1\",\"DATE\"\r\n" : "") +
                  "\"Zo\xC3\xAB\"\"\",T,19800229\r\n"
                  "\"\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88\",F,\r\n");
  }
  TextWriter empty(format, TextKind::kDelimited);
  empty.SetForOtherPrograms(true);
  ASSERT_TRUE(empty.Open(PathOf("empty.csv")));
  ASSERT_TRUE(empty.Finish());
  EXPECT_EQ(ReadWholeFile(empty.path()), "\"NAME\",\"LIST1\",\"DATE\"\r\n");
}

TEST_F(TextWriterTest, GenericFixedLengthGolden) {
  RecordFormat format(GenericFields());
  std::string record = MakeRecord(
      format, {"Line one", "", " indented", "", "", "last line", "0000000003", "20261203"});
  std::string file = WriteFile(format, TextKind::kFixedLength, {record, record}, "out.sdf");
  const std::string blank36(36, ' ');
  const std::string line = "Line one" + std::string(28, ' ') + blank36 + " indented" +
                           std::string(27, ' ') + blank36 + blank36 + "last line" +
                           std::string(27, ' ') + "20261203\r\n";
  EXPECT_EQ(file, line + line + "\x1A");
  EXPECT_EQ(line.size(), 224u + 2);
}

TEST(TextWriterLineTest, GenericDelimitedLineHoldsSevenValues) {
  RecordFormat format(GenericFields());
  std::string record =
      MakeRecord(format, {"12 Elm Row", "", "", "", "", "Leeds, LS1", "0000000001", ""});
  EXPECT_EQ(Line(format, TextKind::kDelimited, record),
            "\"12 Elm Row\",\"\",\"\",\"\",\"\",\"Leeds, LS1\",\r\n");
}

TEST(TextWriterLineTest, AddressBookFixedLineHolds580Characters) {
  RecordFormat format(AddressBookFields());
  std::vector<std::string> values(26);
  values[0] = "Ms";
  values[21] = "T";
  std::string line = Line(format, TextKind::kFixedLength, MakeRecord(format, values));
  ASSERT_EQ(line.size(), 580u + 2);
  EXPECT_EQ(line.substr(0, 10), "Ms        ");
  EXPECT_EQ(line.substr(580 - 11), "TFF        \r\n");
}

TEST(TextWriterLineTest, ValuesOfEachType) {
  struct Case {
    FieldDescriptor desc;
    const char* stored;
    const char* delimited;
    const char* fixed;
  } cases[] = {
      {{"C", FieldType::kCharacter, 10, 0}, "  lead    ", "\"  lead\"", "  lead    "},
      {{"C", FieldType::kCharacter, 10, 0}, "          ", "\"\"", "          "},
      {{"C", FieldType::kCharacter, 10, 0}, "5\" disk   ", "\"5\"\" disk\"", "5\" disk   "},
      {{"C", FieldType::kCharacter, 4, 0}, "\"\"\"\"", "\"\"\"\"\"\"\"\"\"\"", "\"\"\"\""},
      {{"C", FieldType::kCharacter, 10, 0},
       "a,b  c\xC4\x81  ",
       "\"a,b  c\xC4\x81\"",
       "a,b  c\xC4\x81  "},
      {{"D", FieldType::kDate, 8, 0}, "19940131", "19940131", "19940131"},
      {{"D", FieldType::kDate, 8, 0}, "        ", "", "        "},
      {{"D", FieldType::kDate, 8, 0}, "19941331", "", "        "},
      {{"L", FieldType::kLogical, 1, 0}, "T", "T", "T"},
      {{"L", FieldType::kLogical, 1, 0}, "y", "T", "T"},
      {{"L", FieldType::kLogical, 1, 0}, "F", "F", "F"},
      {{"L", FieldType::kLogical, 1, 0}, " ", "F", "F"},
      {{"L", FieldType::kLogical, 1, 0}, "?", "F", "F"},
      {{"N", FieldType::kNumeric, 7, 2}, "  12.50", "12.50", "  12.50"},
      {{"N", FieldType::kNumeric, 7, 2}, "   12.5", "12.50", "  12.50"},
      {{"N", FieldType::kNumeric, 5, 0}, "   -3", "-3", "   -3"},
      {{"N", FieldType::kNumeric, 5, 0}, "     ", "0", "    0"},
      {{"F", FieldType::kFloat, 6, 1}, "   1.5", "1.5", "   1.5"},
  };
  for (const Case& c : cases) {
    RecordFormat format({c.desc});
    std::string record = std::string(" ") + c.stored;
    EXPECT_EQ(Line(format, TextKind::kDelimited, record), std::string(c.delimited) + "\r\n")
        << static_cast<char>(c.desc.type) << " '" << c.stored << "'";
    EXPECT_EQ(Line(format, TextKind::kFixedLength, record), std::string(c.fixed) + "\r\n")
        << static_cast<char>(c.desc.type) << " '" << c.stored << "'";
  }
}

TEST(TextWriterLineTest, MemoFieldsLeaveNoPlaceAndTheDeletedFlagIsIgnored) {
  RecordFormat format({{"A", FieldType::kCharacter, 3, 0},
                       {"NOTES", FieldType::kMemo, 10, 0},
                       {"B", FieldType::kCharacter, 2, 0},
                       {"MORE", FieldType::kMemo, 10, 0}});
  std::string record = MakeRecord(format, {"ab", "0000000001", "cd", "0000000002"}, kRecordDeleted);
  EXPECT_EQ(Line(format, TextKind::kDelimited, record), "\"ab\",\"cd\"\r\n");
  EXPECT_EQ(Line(format, TextKind::kFixedLength, record), "ab cd\r\n");
}

TEST_F(TextWriterTest, NoRecordsGiveAnEmptyFileReplacingAnOldOne) {
  RecordFormat format(GenericFields());
  for (TextKind kind : {TextKind::kDelimited, TextKind::kFixedLength}) {
    text_test::WriteWholeFile(PathOf("old.txt"), "previous contents\r\n\x1A");
    EXPECT_EQ(WriteFile(format, kind, {}, "old.txt"), "") << static_cast<int>(kind);
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(TextWriterTest, RecordsAreWrittenInTheGivenOrder) {
  RecordFormat format({{"K", FieldType::kCharacter, 2, 0}});
  std::vector<std::string> records;
  for (const char* key : {"3", "1", "2"}) records.push_back(MakeRecord(format, {key}));
  EXPECT_EQ(WriteFile(format, TextKind::kDelimited, records), "\"3\"\r\n\"1\"\r\n\"2\"\r\n\x1A");
}

TEST_F(TextWriterTest, ManyRecordsPassThroughTheBuffer) {
  RecordFormat format(AddressBookFields());
  TextWriter writer(format, TextKind::kDelimited);
  std::vector<std::string> records;
  std::string want;
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::string> values(26, std::string(30, static_cast<char>('a' + i % 26)));
    values[25] = "20010203";
    records.push_back(MakeRecord(format, values));
    writer.AppendLine(records.back(), &want);
  }
  EXPECT_EQ(WriteFile(format, TextKind::kDelimited, records), want + "\x1A");
}

TEST_F(TextWriterTest, OpenAddsTxtToANameWithoutExtension) {
  RecordFormat format({{"K", FieldType::kCharacter, 1, 0}});
  TextWriter writer(format, TextKind::kDelimited);
  ASSERT_TRUE(writer.Open(PathOf("plain")));
  EXPECT_EQ(writer.path(), PathOf("plain.TXT"));
  ASSERT_TRUE(writer.Write(MakeRecord(format, {"x"})));
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(ReadWholeFile(PathOf("plain.TXT")), "\"x\"\r\n\x1A");
}

TEST_F(TextWriterTest, CreateFailureIsReportedAndLeavesTheWriterDead) {
  RecordFormat format({{"K", FieldType::kCharacter, 1, 0}});
  TextWriter writer(format, TextKind::kDelimited);
  EXPECT_FALSE(writer.Open(PathOf("missing/out.csv")));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gen_code, kEgCreate);
  EXPECT_EQ(errors_[0].os_code, kOsFileNotFound);
  EXPECT_EQ(errors_[0].filename, PathOf("missing/out.csv"));
  EXPECT_TRUE(errors_[0].can_retry);
  EXPECT_FALSE(writer.Write(MakeRecord(format, {"x"})));
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(TextWriterTest, CreateIsRetriedWhenTheHandlerSaysSo) {
  answer_ = [this](const ErrorRecord&) {
    std::filesystem::create_directory(dir_ / "later");
    return ErrorAction::kRetry;
  };
  RecordFormat format({{"K", FieldType::kCharacter, 1, 0}});
  TextWriter writer(format, TextKind::kDelimited);
  ASSERT_TRUE(writer.Open(PathOf("later/out.csv")));
  EXPECT_TRUE(writer.Finish());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].tries, 1);
}

TEST_F(TextWriterTest, WriteFailureOnAFullDiskIsReported) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  RecordFormat format({{"K", FieldType::kCharacter, 1, 0}});
  {
    TextWriter writer(format, TextKind::kDelimited);
    ASSERT_TRUE(writer.Attach(full, PathOf("full.csv")));
    EXPECT_TRUE(writer.Write(MakeRecord(format, {"x"})));  // still in the buffer
    EXPECT_FALSE(writer.Finish());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].gen_code, kEgWrite);
    EXPECT_EQ(errors_[0].os_code, kOsWriteFault);
    EXPECT_EQ(errors_[0].filename, PathOf("full.csv"));
    EXPECT_FALSE(writer.Write(MakeRecord(format, {"y"})));
    EXPECT_EQ(errors_.size(), 1u);
  }
  EXPECT_EQ(::fcntl(full, F_GETFD), FD_CLOEXEC) << "an attached descriptor stays open";
  ::close(full);
}

TEST_F(TextWriterTest, AttachedDescriptorIsWrittenAndLeftOpen) {
  const std::string path = PathOf("attached.csv");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  RecordFormat format({{"K", FieldType::kCharacter, 2, 0}});
  {
    TextWriter writer(format, TextKind::kFixedLength);
    ASSERT_TRUE(writer.Attach(fd, path));
    ASSERT_TRUE(writer.Write(MakeRecord(format, {"ab"})));
    ASSERT_TRUE(writer.Finish());
  }
  ASSERT_EQ(::write(fd, "!", 1), 1) << "still open after Finish";
  ::close(fd);
  EXPECT_EQ(ReadWholeFile(path), "ab\r\n\x1A!");
}

TEST_F(TextWriterTest, OpenNeverWritesThroughASymbolicLink) {
  const std::string secret = PathOf("secret.txt");
  text_test::WriteWholeFile(secret, "private");
  ASSERT_EQ(::symlink(secret.c_str(), PathOf("planted.csv").c_str()), 0);
  RecordFormat format({{"K", FieldType::kCharacter, 1, 0}});
  TextWriter writer(format, TextKind::kDelimited);
  EXPECT_FALSE(writer.Open(PathOf("planted.csv")));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gen_code, kEgCreate);
  EXPECT_EQ(ReadWholeFile(secret), "private");
}

TEST_F(TextWriterTest, ARecordOfTheWrongLengthIsRefused) {
  RecordFormat format({{"K", FieldType::kCharacter, 4, 0}});
  TextWriter writer(format, TextKind::kFixedLength);
  ASSERT_TRUE(writer.Open(PathOf("out.sdf")));
  EXPECT_FALSE(writer.Write(" ab"));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gen_code, kEgDataWidth);
  EXPECT_TRUE(writer.Write(" abcd"));
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(ReadWholeFile(PathOf("out.sdf")), "abcd\r\n\x1A");
}

}  // namespace
}  // namespace rostelle
