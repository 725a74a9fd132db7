// The readers: every rule of both line formats as tables of input bytes and the records they
// give, malformed input, reading files, and round trips through the writers.
#include "formats/text_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "formats/text_test_util.h"
#include "formats/text_writer.h"

namespace rostelle {
namespace {

using text_test::AddressBookFields;
using text_test::FieldValues;
using text_test::MakeRecord;
using text_test::TextFileTest;
using Records = std::vector<std::vector<std::string>>;
using namespace std::string_view_literals;

Records ReadAll(TextKind kind, std::string_view text, const RecordFormat& format,
                DelimitedSyntax syntax = {}) {
  Records records;
  auto sink = [&](std::string_view record) {
    EXPECT_EQ(record.size(), static_cast<size_t>(format.record_length()));
    EXPECT_EQ(record[0], kRecordLive);
    records.push_back(FieldValues(format, record));
    return true;
  };
  int64_t count = kind == TextKind::kDelimited ? ReadDelimitedText(text, format, sink, syntax)
                                               : ReadFixedLengthText(text, format, sink);
  EXPECT_EQ(count, static_cast<int64_t>(records.size()));
  return records;
}

// Four character fields of width 5.
RecordFormat CharacterLayout() {
  return RecordFormat({{"FIELD1", FieldType::kCharacter, 5, 0},
                       {"FIELD2", FieldType::kCharacter, 5, 0},
                       {"FIELD3", FieldType::kCharacter, 5, 0},
                       {"FIELD4", FieldType::kCharacter, 5, 0}});
}

struct LineCase {
  const char* name;
  std::string_view input;
  Records want;
};

TEST(DelimitedReaderTest, CharacterFields) {
  const std::string b(5, ' ');
  const LineCase cases[] = {
      {"quoted comma and empty value", "A,\"B,C\",,D\r\n", {{"A    ", "B,C  ", b, "D    "}}},
      {"inner quote followed by text is text", "\"5\" disk\"\r\n", {{"5\" di", b, b, b}}},
      {"doubled quotes", "\"a\"\"b\",\"\"\"\"\"\",\"\"\"q\"\"\"\r\n", {{"a\"b  ", "\"\"   ", "\"q\"  ", b}}},
      {"quote then blanks then separator closes", "\"a\"  ,b\r\n", {{"a    ", "b    ", b, b}}},
      {"quote then blanks then text is text", "\"a\" b\",c\r\n", {{"a\" b ", "c    ", b, b}}},
      {"blanks and NULs before a value", "  \0 x ,  y\r\n"sv, {{"x    ", "y    ", b, b}}},
      {"blanks inside unquoted value", "a b ,c\r\n", {{"a b  ", "c    ", b, b}}},
      {"blanks inside quotes kept", "\"  a\" ,b\r\n", {{"  a  ", "b    ", b, b}}},
      {"long value cut", "abcdefgh,z\r\n", {{"abcde", "z    ", b, b}}},
      {"long quoted value cut", "\"abcdefgh\",z\r\n", {{"abcde", "z    ", b, b}}},
      {"quotes inside a quoted value", "\"ab\"cd\"e\",f\r\n", {{"ab\"cd", "f    ", b, b}}},
      {"quote inside unquoted value", "ab\"c,d\r\n", {{"ab\"c ", "d    ", b, b}}},
      {"missing values stay blank", "a\r\n", {{"a    ", b, b, b}}},
      {"values beyond the last field",
       "1,2,3,4,\"5,\r\n6\"\r\n7\r\n",
       {{"1    ", "2    ", "3    ", "4    "}, {"7    ", b, b, b}}},
      {"empty line", "\r\nx\r\n", {{b, b, b, b}, {"x    ", b, b, b}}},
      {"no final newline", "a,b\r\nc,d", {{"a    ", "b    ", b, b}, {"c    ", "d    ", b, b}}},
      {"LF alone ends lines", "a\nb\n", {{"a    ", b, b, b}, {"b    ", b, b, b}}},
      {"after a CR the rest up to LF is skipped",
       "a\rb\nc\r\n",
       {{"a    ", b, b, b}, {"c    ", b, b, b}}},
      {"CR CR LF", "a\r\r\nb\r\n", {{"a    ", b, b, b}, {"b    ", b, b, b}}},
      {"LF CR", "a\n\rb\nc\r\n", {{"a    ", b, b, b}, {b, b, b, b}, {"c    ", b, b, b}}},
      {"unterminated quote runs to the end", "\"abc,def", {{"abc,d", b, b, b}}},
      {"0x1A ends the file",
       "a\r\n\x1A"
       "b\r\n",
       {{"a    ", b, b, b}}},
      {"0x1A inside a line ends the file",
       "a,b\x1A"
       "c\r\nd\r\n",
       {{"a    ", "b    ", b, b}}},
      {"0x1A inside quotes",
       "\"ab\x1A"
       "cd\"\r\n",
       {{"ab   ", b, b, b}}},
      {"0x1A skipped after a CR",
       "a\r\x1A"
       "b\nc\r\n",
       {{"a    ", b, b, b}, {"c    ", b, b, b}}},
      {"empty input", "", {}},
      {"only the end byte", "\x1A", {}},
      {"blanks before the end", "a\r\n  \0 \x1A"sv, {{"a    ", b, b, b}}},
      {"empty quotes before the end", "a\r\n\"\"", {{"a    ", b, b, b}}},
      {"partial line with an empty first value",
       "a\r\n,b",
       {{"a    ", b, b, b}, {b, "b    ", b, b}}},
      {"bytes after the end byte", "x\r\n\x1A\r\ny\r\n", {{"x    ", b, b, b}}},
      {"high bytes kept", "\"\x8E\xFF\",\x01\r\n", {{"\x8E\xFF   ", "\x01    ", b, b}}},
  };
  RecordFormat format = CharacterLayout();
  for (const LineCase& c : cases) {
    EXPECT_EQ(ReadAll(TextKind::kDelimited, c.input, format), c.want) << c.name;
  }
}

TEST(DelimitedReaderTest, TypedFields) {
  RecordFormat format({{"AMOUNT", FieldType::kNumeric, 7, 2},
                       {"WHEN", FieldType::kDate, 8, 0},
                       {"FLAG", FieldType::kLogical, 1, 0},
                       {"NOTE", FieldType::kCharacter, 3, 0}});
  const std::string no_date(8, ' ');
  const LineCase cases[] = {
      {"unquoted values", "12.5,19940131,T,abc\r\n", {{"  12.50", "19940131", "T", "abc"}}},
      {"quoted typed values",
       "\"12.5\",\"20240229\",\"T\",x\r\n",
       {{"  12.50", "20240229", "T", "x  "}}},
      {"quoted date then its comma", "1,\"19940131\",y\r\n", {{"   1.00", "19940131", "T", "   "}}},
      {"line break inside a quoted number is not stored", "\"1\r\n2\"\r\n", {{"  12.00", no_date, "F", "   "}}},
      {"invalid date and lower-case logicals",
       "-3x,19940231,y,\r\n0,1994013,n\r\n",
       {{"  -3.00", no_date, "T", "   "}, {"   0.00", no_date, "F", "   "}}},
      {"missing typed values", "\r\n", {{"   0.00", no_date, "F", "   "}}},
      {"number too wide", "123456,,t\r\n", {{"*******", no_date, "T", "   "}}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(ReadAll(TextKind::kDelimited, c.input, format), c.want) << c.name;
  }
}

TEST(DelimitedReaderTest, MemoFieldsTakeNoValue) {
  RecordFormat format({{"A", FieldType::kCharacter, 2, 0},
                       {"MEMO", FieldType::kMemo, 10, 0},
                       {"B", FieldType::kCharacter, 2, 0}});
  EXPECT_EQ(ReadAll(TextKind::kDelimited, "\"a\",\"b\"\r\n", format),
            (Records{{"a ", std::string(10, ' '), "b "}}));
}

// Lines as Python's csv module writes them (csv.writer, minimal and full quoting).
TEST(DelimitedReaderTest, ReadsWhatPythonsCsvModuleWrites) {
  RecordFormat format({{"NAME", FieldType::kCharacter, 20, 0},
                       {"NOTE", FieldType::kCharacter, 20, 0},
                       {"TAIL", FieldType::kCharacter, 20, 0},
                       {"LAST", FieldType::kCharacter, 6, 0},
                       {"WHEN", FieldType::kDate, 8, 0},
                       {"FLAG", FieldType::kLogical, 1, 0}});
  const Records want = {{"The \"Quote\" Co      ", "\"Quoted\"            ",
                         "ends with quote\"    ", "plain ", "20240229", "T"},
                        {"a,b                 ", "x                   ", std::string(20, ' '),
                         "      ", std::string(8, ' '), "F"}};
  const std::string_view minimal =
      "\"The \"\"Quote\"\" Co\",\"\"\"Quoted\"\"\",\"ends with quote\"\"\",plain,20240229,T\r\n"
      "\"a,b\",x,,,,F\r\n";
  const std::string_view all =
      "\"The \"\"Quote\"\" Co\",\"\"\"Quoted\"\"\",\"ends with quote\"\"\",\"plain\",\"20240229\","
      "\"T\"\r\n\"a,b\",\"x\",\"\",\"\",\"\",\"F\"\r\n";
  EXPECT_EQ(ReadAll(TextKind::kDelimited, minimal, format), want);
  EXPECT_EQ(ReadAll(TextKind::kDelimited, all, format), want);
}

TEST(DelimitedReaderTest, ALineBreakInsideQuotesStopsTheReadNamingTheField) {
  RecordFormat format = CharacterLayout();
  struct Case {
    std::string_view input;
    int64_t handed_on;
    TextReadProblem want;
  } cases[] = {
      {"a\r\nb,\"line1\r\nline2\",y\r\nc\r\n", 1, {2, "FIELD2"}},
      {"\"x\ny\"", 0, {1, "FIELD1"}},
      {"a,b,c,d,\"beyond\r\nthe fields\"\r\nz\r\n", 2, {}},
      {"a,b\r\n", 1, {}},
  };
  for (const Case& c : cases) {
    TextReadProblem problem{99, "stale"};
    int64_t count = ReadDelimitedText(
        c.input, format, [](std::string_view) { return true; }, {}, &problem);
    EXPECT_EQ(count, c.handed_on) << c.input;
    EXPECT_EQ(problem.record, c.want.record) << c.input;
    EXPECT_EQ(problem.field, c.want.field) << c.input;
  }
  TextReadProblem problem{2, "FIELD2"};
  EXPECT_EQ(problem.Describe(), "line break in field FIELD2 of record 2");
}

// Text from other programs: a byte-order mark skipped, a heading row left out, line breaks in
// quotes kept, each value converted before the cut, and the line each record starts on.
TEST(DelimitedReaderTest, OptionsForTextFromOtherPrograms) {
  const RecordFormat format = CharacterLayout();
  TextReadOptions options;
  options.syntax.separator = ';';
  options.skip_bytes = 3;
  options.skip_records = 1;
  options.keep_line_breaks = true;
  std::vector<int> values;
  // Upper case stands in for a conversion that changes lengths: every "ab" becomes "X".
  options.convert = [&](int value, std::string_view raw, std::string* out) {
    values.push_back(value);
    out->clear();
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw.substr(i, 2) == "ab") {
        out->push_back('X');
        ++i;
      } else {
        out->push_back(raw[i]);
      }
    }
  };
  std::vector<int64_t> lines;
  options.record_lines = &lines;
  Records records;
  const auto sink = [&](std::string_view record) {
    records.push_back(FieldValues(format, record));
    return true;
  };
  const int64_t n = ReadText("BOMA;B\nababab;\"c\r\nd\"\n\"two\nline\nbreaks\";x\nlast", TextKind::kDelimited,
                             format, sink, options);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(records, (Records{{"XXX  ", "c\r\nd ", "     ", "     "},
                              {"two\nl", "x    ", "     ", "     "},
                              {"last ", "     ", "     ", "     "}}));
  EXPECT_EQ(lines, (std::vector<int64_t>{2, 4, 7}));
  EXPECT_EQ(values.front(), 0);

  // A fixed-length line is converted whole, then laid out.
  values.clear();
  lines.clear();
  TextReadOptions fixed;
  fixed.convert = options.convert;
  fixed.record_lines = &lines;
  records.clear();
  ReadText("abababab12\r\n", TextKind::kFixedLength, format, sink, fixed);
  EXPECT_EQ(records, (Records{{"XXXX1", "2    ", "     ", "     "}}));
  EXPECT_EQ(values, std::vector<int>{-1});
}

TEST(DelimitedReaderTest, OtherQuoteAndSeparator) {
  RecordFormat format = CharacterLayout();
  const std::string b(5, ' ');
  EXPECT_EQ(ReadAll(TextKind::kDelimited, "'a;b';c,d\r\n", format, DelimitedSyntax{'\'', ';'}),
            (Records{{"a;b  ", "c,d  ", b, b}}));
}

TEST(FixedLengthReaderTest, Lines) {
  RecordFormat format({{"A", FieldType::kCharacter, 3, 0},
                       {"NOTES", FieldType::kMemo, 10, 0},
                       {"B", FieldType::kCharacter, 2, 0},
                       {"FLAG", FieldType::kLogical, 1, 0}});
  const std::string m(10, ' ');
  const LineCase cases[] = {
      {"full line", "abcdeT\r\n", {{"abc", m, "de", "T"}}},
      {"short line", "ab\r\n", {{"ab ", m, "  ", "F"}}},
      {"long line", "abcdeyxyz\r\nfgh\r\n", {{"abc", m, "de", "T"}, {"fgh", m, "  ", "F"}}},
      {"NUL takes no position", std::string_view("a\0bcdeT\r\n", 9), {{"abc", m, "de", "T"}}},
      {"tabs and quotes stored", "a\tb\",\r\n", {{"a\tb", m, "\",", "F"}}},
      {"blanks stored", "  x   \r\n", {{"  x", m, "  ", "F"}}},
      {"no final newline", "abc\r\nxy", {{"abc", m, "  ", "F"}, {"xy ", m, "  ", "F"}}},
      {"0x1A at a line start",
       "abc\r\n\x1A"
       "def\r\n",
       {{"abc", m, "  ", "F"}}},
      {"0x1A inside a line",
       "ab\x1A"
       "cd\r\n",
       {{"ab ", m, "  ", "F"}}},
      {"empty line", "\r\n\r\n", {{"   ", m, "  ", "F"}, {"   ", m, "  ", "F"}}},
      {"LF alone", "abc\ndef\n", {{"abc", m, "  ", "F"}, {"def", m, "  ", "F"}}},
      {"after a CR the rest up to LF is skipped",
       "abc\rzzz\ndef\r\n",
       {{"abc", m, "  ", "F"}, {"def", m, "  ", "F"}}},
      {"only NULs before the end", std::string_view("abc\r\n\0\0", 7), {{"abc", m, "  ", "F"}}},
      {"empty input", "", {}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(ReadAll(TextKind::kFixedLength, c.input, format), c.want) << c.name;
  }
}

TEST(FixedLengthReaderTest, TypedFields) {
  RecordFormat format({{"N", FieldType::kNumeric, 5, 1},
                       {"D", FieldType::kDate, 8, 0},
                       {"L", FieldType::kLogical, 1, 0}});
  EXPECT_EQ(ReadAll(TextKind::kFixedLength, "  1.519940131t\r\n12   19941301Y\r\n", format),
            (Records{{"  1.5", "19940131", "T"}, {" 12.0", "        ", "T"}}));
}

TEST(TextReaderTest, SinkStopsTheRead) {
  RecordFormat format = CharacterLayout();
  int seen = 0;
  int64_t count =
      ReadDelimitedText("a\r\nb\r\nc\r\n", format, [&](std::string_view) { return ++seen < 2; });
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(count, 2);
}

TEST(TextReaderTest, VeryLongLinesAreCutNotStored) {
  RecordFormat format = CharacterLayout();
  std::string text(1 << 20, 'x');
  text += ",y\r\n" + std::string(1 << 20, ',') + "\r\n\"" + std::string(1 << 20, 'q');
  const std::string b(5, ' ');
  EXPECT_EQ(ReadAll(TextKind::kDelimited, text, format),
            (Records{{"xxxxx", "y    ", b, b}, {b, b, b, b}, {"qqqqq", b, b, b}}));
  EXPECT_EQ(ReadAll(TextKind::kFixedLength, text, format).size(), 3u);
}

class TextFileReadTest : public TextFileTest {};

TEST_F(TextFileReadTest, ReadsAFileAddingTxtToItsName) {
  text_test::WriteWholeFile(PathOf("people.TXT"), "\"Ann\",\"Lee\"\r\n\"Bo\"\r\n\x1A");
  RecordFormat format = CharacterLayout();
  Records records;
  int64_t count = -1;
  ASSERT_TRUE(ReadTextFile(
      PathOf("people"), TextKind::kDelimited, format,
      [&](std::string_view record) {
        records.push_back(FieldValues(format, record));
        return true;
      },
      {}, &count));
  EXPECT_EQ(count, 2);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1][0], "Bo   ");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(TextFileReadTest, AMissingFileIsReported) {
  RecordFormat format = CharacterLayout();
  int64_t count = -1;
  EXPECT_FALSE(ReadTextFile(
      PathOf("absent.csv"), TextKind::kFixedLength, format, [](std::string_view) { return true; },
      {}, &count));
  EXPECT_EQ(count, 0);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gen_code, kEgOpen);
  EXPECT_EQ(errors_[0].os_code, kOsFileNotFound);
  EXPECT_EQ(errors_[0].filename, PathOf("absent.csv"));
}

TEST_F(TextFileReadTest, ALineBreakInAFieldIsReportedAsAnError) {
  text_test::WriteWholeFile(PathOf("broken.csv"), "\"Ann\"\r\n\"Bo\r\nb\"\r\n\x1A");
  RecordFormat format = CharacterLayout();
  int64_t count = -1;
  EXPECT_FALSE(ReadTextFile(
      PathOf("broken.csv"), TextKind::kDelimited, format, [](std::string_view) { return true; },
      {}, &count));
  EXPECT_EQ(count, 1);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gen_code, kEgDataType);
  EXPECT_EQ(errors_[0].description, "line break in field FIELD1 of record 2");
}

TEST_F(TextFileReadTest, ADirectoryIsAReadError) {
  RecordFormat format = CharacterLayout();
  std::filesystem::create_directory(dir_ / "folder.csv");
  EXPECT_FALSE(ReadTextFile(PathOf("folder.csv"), TextKind::kDelimited, format,
                            [](std::string_view) { return true; }));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gen_code, kEgRead);
}

// Records with text that both formats carry unchanged: no line ends or end bytes.
std::vector<std::string> SampleRecords(const RecordFormat& format, int count, bool with_nul) {
  std::mt19937 random(12345);
  std::string alphabet = "abcdefghijklmnopqrstuvwxyz ABCXYZ0123456789,.;'\"-/&\x81\x8E\x99\xE1";
  if (with_nul) alphabet.push_back('\0');
  std::vector<std::string> records;
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> values;
    for (const FieldSlot& slot : format.fields()) {
      std::string value;
      switch (slot.desc.type) {
        case FieldType::kCharacter: {
          const int length = static_cast<int>(random() % (slot.desc.width + 1));
          for (int k = 0; k < length; ++k) value += alphabet[random() % alphabet.size()];
          break;
        }
        case FieldType::kLogical:
          value = random() % 2 ? "T" : "F";
          break;
        case FieldType::kMemo:
          value = std::string(slot.desc.width, ' ');
          break;
        case FieldType::kDate:
          value = i % 5 == 0 ? ""
                             : std::to_string(19000101 + random() % 1200 * 10000 +
                                              random() % 12 * 100 + random() % 28);
          break;
        default: {
          // A canonical number: as many hundredths as a field of the width holds.
          const long cents = static_cast<long>(random() % 199999) - 99999;
          const long whole = std::labs(cents) / 100;
          const bool negative = slot.desc.decimals > 0 ? cents < 0 : cents <= -100;
          value = (negative ? "-" : "") + std::to_string(whole);
          if (slot.desc.decimals > 0) {
            value += "." + std::to_string(100 + std::labs(cents) % 100).substr(1);
          }
          value.insert(0, static_cast<size_t>(slot.desc.width) - value.size(), ' ');
        }
      }
      values.push_back(value);
    }
    records.push_back(MakeRecord(format, values, i % 3 == 0 ? kRecordDeleted : kRecordLive));
  }
  return records;
}

TEST_F(TextFileReadTest, RoundTripsThroughBothFormats) {
  const FieldList layouts[] = {
      AddressBookFields(),
      {{"NAME", FieldType::kCharacter, 20, 0},
       {"AMOUNT", FieldType::kNumeric, 9, 2},
       {"MEMO", FieldType::kMemo, 10, 0},
       {"COUNT", FieldType::kNumeric, 4, 0},
       {"WHEN", FieldType::kDate, 8, 0}},
  };
  for (const FieldList& fields : layouts) {
    RecordFormat format(fields);
    for (TextKind kind : {TextKind::kDelimited, TextKind::kFixedLength}) {
      std::vector<std::string> written = SampleRecords(format, 500, kind == TextKind::kDelimited);
      TextWriter writer(format, kind);
      ASSERT_TRUE(writer.Open(PathOf("round.txt")));
      for (const std::string& record : written) ASSERT_TRUE(writer.Write(record));
      ASSERT_TRUE(writer.Finish());

      std::vector<std::string> read;
      ASSERT_TRUE(ReadTextFile(PathOf("round.txt"), kind, format, [&](std::string_view r) {
        read.emplace_back(r);
        return true;
      }));
      ASSERT_EQ(read.size(), written.size()) << fields.size() << static_cast<int>(kind);
      for (size_t i = 0; i < read.size(); ++i) {
        std::string want = written[i];
        want[0] = kRecordLive;  // the text formats carry no deleted flag
        EXPECT_EQ(read[i], want) << "record " << i << " of layout " << fields.size() << " kind "
                                 << static_cast<int>(kind);
      }
    }
  }
}

}  // namespace
}  // namespace rostelle
