// Cardfile reading: both signatures, pictures and objects skipped by their sizes, damaged files
// refused, and card texts cut into lines.
#include "transfer/core/cardfile.h"
#include "transfer/core/import_sources.h"

#include <gtest/gtest.h>

#include "transfer/core/cardfile_test_support.h"

namespace rostelle {
namespace {

using cardfile_test::CardSpec;
using cardfile_test::MakeCardfile;

TEST(CardfileTest, ReadsTitlesAndTextsOfBothFlavours) {
  const std::vector<CardSpec> specs = {
      {"Smith", "John Smith\r\n1 Elm Row", 0, false},
      {"Lee", "Ann Lee", 300, false},      // with a picture of 300 bytes
      {"Object", "Has an OLE object", 0, true},
  };
  for (bool objects : {false, true}) {
    std::vector<CardSpec> used = specs;
    if (!objects) used.pop_back();
    std::vector<Card> cards;
    ASSERT_EQ(ReadCardfile(MakeCardfile(used, objects), &cards), CardfileStatus::kRead) << objects;
    ASSERT_EQ(cards.size(), used.size());
    for (size_t i = 0; i < used.size(); ++i) {
      EXPECT_EQ(cards[i].title, used[i].title);
      EXPECT_EQ(cards[i].text, used[i].text);
    }
  }
}

TEST(CardfileTest, BadFilesAreRefused) {
  const std::string good = MakeCardfile({{"A", "one", 0, false}, {"B", "two", 0, false}}, false);
  std::string no_nul = good;
  for (size_t i = 5 + 11; i < 5 + 52; ++i) no_nul[i] = 'x';
  struct Case {
    const char* name;
    std::string bytes;
    CardfileStatus want;
  } cases[] = {
      {"empty file", "", CardfileStatus::kNotCardfile},
      {"other signature", "XYZ\x01\x00", CardfileStatus::kNotCardfile},
      {"signature only", "MGC", CardfileStatus::kNotCardfile},
      {"no cards", std::string("MGC\0\0", 5), CardfileStatus::kEmpty},
      {"count beyond the index", std::string("MGC\xFF\xFF", 5) + std::string(100, '\0'),
       CardfileStatus::kDamaged},
      {"truncated text", good.substr(0, good.size() - 1), CardfileStatus::kDamaged},
      {"offset past the end", [&] {
         std::string b = good;
         b[5 + 6 + 3] = '\x7F';
         return b;
       }(),
       CardfileStatus::kDamaged},
      {"picture size past the end",
       MakeCardfile({{"P", "x", 0, false}}, false, /*picture_size_override=*/60000),
       CardfileStatus::kDamaged},
      {"RRG object size past the end",
       MakeCardfile({{"O", "x", 0, true}}, true, 0, /*object_size_override=*/0x7FFFFFFF),
       CardfileStatus::kDamaged},
  };
  for (const Case& c : cases) {
    std::vector<Card> cards;
    EXPECT_EQ(ReadCardfile(c.bytes, &cards), c.want) << c.name;
    EXPECT_TRUE(cards.empty()) << c.name;
  }
  std::vector<Card> cards;
  ASSERT_EQ(ReadCardfile(no_nul, &cards), CardfileStatus::kRead);
  EXPECT_EQ(cards[0].title, "") << "an index line without NUL gives no title";
}

TEST(CardfileTest, TextIsCutIntoLines) {
  const std::string fifty = std::string(29, 'a') + " " + std::string(20, 'b');
  std::string fourteen;
  for (int i = 1; i <= 14; ++i) fourteen += "line " + std::to_string(i) + "\r\n";
  struct Case {
    std::string text;
    std::vector<std::string> want;
  } cases[] = {
      {fifty, {std::string(29, 'a') + " ", std::string(20, 'b')}},
      {std::string(45, 'w'), {std::string(40, 'w'), std::string(5, 'w')}},
      {std::string(40, 'x') + " y", {std::string(40, 'x'), "y"}},
      {"a\tb\r\nc", {"a b", "c"}},
      {"one\r\n\r\nthree\r\n", {"one", "", "three"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CardLines(c.text), c.want) << c.text;
  std::vector<std::string> lines = CardLines(fourteen);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[10], "line 11");
}

TEST(CardfileTest, TemporaryRecordHoldsOffsetTitleAndLines) {
  RecordFormat format(CardfileFields());
  EXPECT_EQ(format.field_count(), 13);
  EXPECT_EQ(format.field(13).desc.name, "LINE11");
  Card card{1234, "Smith", "first\r\nsecond"};
  std::string record = CardfileRecord(format, card);
  EXPECT_EQ(format.Bytes(record, 1), "  1234");
  EXPECT_EQ(format.Bytes(record, 2).substr(0, 6), "Smith ");
  EXPECT_EQ(format.Bytes(record, 4).substr(0, 7), "second ");
}

}  // namespace
// Cards are Windows text: they reach the table in code page 437, and a character it lacks is
// reported with its card rather than stored as another one.
TEST(CardfileTest, CardTextIsConvertedToTheTablesCodePage) {
  std::vector<Card> cards = {{0, "Zo\xEB", "Caf\xE9\r\nM\xFCller"}, {0, "Plain", "text"}};
  std::string problem;
  ASSERT_TRUE(CardsToOem(&cards, &problem)) << problem;
  EXPECT_EQ(cards[0].title, "Zo\x89");
  EXPECT_EQ(cards[0].text, "Caf\x82\r\nM\x81ller");
  EXPECT_EQ(cards[1].text, "text");
  std::vector<Card> euro = {{0, "Fine", "ok"}, {0, "Price", "5 \x80"}};
  EXPECT_FALSE(CardsToOem(&euro, &problem));
  EXPECT_NE(problem.find("card 2"), std::string::npos) << problem;
  EXPECT_NE(problem.find("\xE2\x82\xAC"), std::string::npos) << "names the euro sign: " << problem;
}

}  // namespace rostelle
