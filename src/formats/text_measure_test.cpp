// Measuring text files before an import: pieces of the first line, the layout guess, the line
// count and the fixed-length sample lines.
#include "formats/text_measure.h"

#include <gtest/gtest.h>

#include "formats/text_test_util.h"

namespace rostelle {
namespace {

TEST(TextMeasureTest, PiecesOfALine) {
  struct Case {
    const char* text;
    int count;
    int longest;
  } cases[] = {
      {"a,\"b,c\",d\r", 4, 3}, {"", 1, 0},      {"abc", 1, 3},      {",,", 3, 1},
      {"ab,", 2, 3},           {"a,bcd", 2, 3}, {"abcd,e\r", 2, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountPieces(c.text, ','), c.count) << c.text;
    EXPECT_EQ(LongestPiece(c.text, ','), c.longest) << c.text;
  }
  EXPECT_EQ(CountPieces("a;b;c", ';'), 3);
}

TEST(TextMeasureTest, FirstLineOfADelimitedFile) {
  const std::string long_head = std::string(1998, 'x') + "\r\n";
  const std::string too_far = std::string(1999, 'x') + "\r\n";
  struct Case {
    const char* name;
    std::string head;
    std::string want;
  } cases[] = {
      {"first of two lines", "a,b\r\nc\r\n", "a,b\r"},
      {"no CR LF", "a,b", ""},
      {"LF alone ends it too", "a,b\nc\n", "a,b\n"},
      {"CR alone then CR LF", "a\rb\r\n", "a\rb\r"},
      {"pair ends at byte 2000", long_head, long_head.substr(0, 1999)},
      {"pair crosses byte 2000", too_far, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DelimitedFirstLine(c.head), c.want) << c.name;
}

TEST(TextMeasureTest, TemporaryLayoutFromTheFirstLine) {
  struct Case {
    const char* name;
    std::string head;
    int count;
    int width;
  } cases[] = {
      {"quoted comma counts", "a,\"b,c\",d\r\nmore\r\n", 4, 35},
      {"first line longer than 2000 bytes", std::string(2500, 'y') + ",z\r\n", 1, 32},
      {"lines ended by LF alone", "\"Ann\",\"Smith\"\n\"Bob\",\"Lee\"\n", 2, 40},
      {"empty file", "", 1, 32},
      {"one value", "Smith\r\n", 1, 38},
  };
  for (const Case& c : cases) {
    DelimitedGuess guess = GuessDelimitedLayout(c.head);
    EXPECT_EQ(guess.field_count, c.count) << c.name;
    EXPECT_EQ(guess.width, c.width) << c.name;
  }
  EXPECT_EQ(TemporaryFields(2, 35), (FieldList{{"FIELD1", FieldType::kCharacter, 35, 0},
                                               {"FIELD2", FieldType::kCharacter, 35, 0}}));
}

TEST(TextMeasureTest, SeparatorFromTheFirstLines) {
  struct Case {
    const char* what;
    std::string_view head;
    char want;
  } cases[] = {
      {"commas", "a,b,c\nd,e,f\n", ','},
      {"semicolons beside decimal commas", "Ann;12,5;x\nBo;3,25;y\nCy;7;z\n", ';'},
      {"tabs", "a\tb,c\td\ne\tf\tg\n", '\t'},
      {"quoted separators do not count", "\"a;b;c\",d\n\"e;f\",g\n", ','},
      {"a quoted line break continues the line", "a;\"b\nc\";d\ne;f;g\n", ';'},
      {"no separator at all", "abc\ndef\n", ','},
      {"one line without its end", "x;y;z", ';'},
  };
  for (const Case& c : cases) EXPECT_EQ(GuessSeparator(c.head), c.want) << c.what;
  const DelimitedGuess guess = GuessDelimitedLayout("aa;bbbb;c\r\n", ';');
  EXPECT_EQ(guess.field_count, 3);
  EXPECT_EQ(guess.width, kGuessWidthMargin + 5);
}

TEST(TextMeasureTest, LineCount) {
  struct Case {
    const char* name;
    std::string bytes;
    int64_t count;
  } cases[] = {
      {"empty", "", 0},
      {"one line without CR LF", "a", 1},
      {"three lines", "a\r\nb\r\nc\r\n", 4},
      {"end byte after the last line", "a\r\nb\r\n\x1A", 3},
      {"LF alone", "\n\n", 3},
      {"CR CR LF", "\r\r\n", 2},
      {"LF CR", "\n\r", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountLines(c.bytes), c.count) << c.name;
    // The same count when the bytes arrive one at a time, a CR LF pair split between pieces.
    LineCounter counter;
    for (char ch : c.bytes) counter.Feed(std::string_view(&ch, 1));
    EXPECT_EQ(counter.count(), c.count) << c.name << " fed bytewise";
  }
}

class LineCountFileTest : public text_test::TextFileTest {};

TEST_F(LineCountFileTest, CountsAFileAndReportsAMissingOne) {
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += "\"line\"\r\n";
  text_test::WriteWholeFile(PathOf("big.csv"), bytes + "\x1A");
  int64_t count = -1;
  ASSERT_TRUE(CountLinesInFile(PathOf("big.csv"), &count));
  EXPECT_EQ(count, 100001);
  text_test::WriteWholeFile(PathOf("empty.csv"), "");
  ASSERT_TRUE(CountLinesInFile(PathOf("empty.csv"), &count));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(errors_.empty());

  text_test::WriteWholeFile(PathOf("plain.TXT"), "a\r\nb");
  ASSERT_TRUE(CountLinesInFile(PathOf("plain"), &count));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(errors_.empty());

  EXPECT_FALSE(CountLinesInFile(PathOf("absent.csv"), &count));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].gen_code, kEgOpen);
}

TEST_F(LineCountFileTest, ReadsTheHeadOfAFile) {
  text_test::WriteWholeFile(PathOf("data.sdf"), std::string(5000, 'x'));
  text_test::WriteWholeFile(PathOf("short.sdf"), "ab\r\n");
  std::string head;
  ASSERT_TRUE(ReadFileHead(PathOf("data.sdf"), kSampleLineBytes, &head));
  EXPECT_EQ(head, std::string(4000, 'x'));
  ASSERT_TRUE(ReadFileHead(PathOf("short.sdf"), kSampleLineBytes, &head));
  EXPECT_EQ(head, "ab\r\n");
  EXPECT_FALSE(ReadFileHead(PathOf("absent.sdf"), kSampleLineBytes, &head));
  EXPECT_EQ(head, "");
  EXPECT_EQ(errors_.size(), 1u);
}

TEST(TextMeasureTest, FixedLengthSampleLines) {
  using Lines = std::vector<std::string>;
  const std::string line39 = std::string(39, 's');
  std::string full;  // 100 lines of 41 bytes: the 98th ends at byte 4018
  for (int i = 0; i < 100; ++i) full += line39 + "\r\n";
  struct Case {
    const char* name;
    std::string head;
    Lines want;
  } cases[] = {
      {"three lines", "ab\r\ncd\r\nef\r\n", {"ab", "cd", "ef"}},
      {"one line", "only\r\n", {"only"}},
      {"no CR LF", "abc", {}},
      {"partial last line dropped", "ab\r\ncd", {"ab"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"LF alone ends a line too", "a\nb\r\n", {"a", "b"}},
      {"only lines within 4000 bytes", full, Lines(97, line39)},
  };
  for (const Case& c : cases) EXPECT_EQ(FixedLengthSampleLines(c.head), c.want) << c.name;
}

}  // namespace
}  // namespace rostelle
