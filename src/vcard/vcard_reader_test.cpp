// The vCard reader: unfolding, parameters, quoted-printable and character sets, skipped
// pictures, and the refusals of broken cards while the good ones are still read.
#include "vcard/vcard_reader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tables/testing/temp_dir.h"
#include "vcard/vcard_values.h"

namespace rostelle {
namespace {

using testing::TempDir;

std::vector<VcardCard> ReadAll(const std::string& text, std::vector<VcardRefusal>* refusals) {
  VcardReader reader;
  reader.OpenText(text);
  std::vector<VcardCard> cards;
  VcardCard card;
  VcardRefusal refusal;
  for (;;) {
    VcardReader::Next next = reader.Read(&card, &refusal);
    if (next == VcardReader::Next::kEnd) break;
    if (next == VcardReader::Next::kCard) cards.push_back(card);
    if (next == VcardReader::Next::kRefused && refusals) refusals->push_back(refusal);
  }
  return cards;
}

const VcardProperty* Find(const VcardCard& card, const std::string& name) {
  for (const VcardProperty& p : card.properties) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

TEST(VcardReaderTest, PropertyLinesAreUnfoldedAndDecoded) {
  struct Case {
    const char* what;
    std::string text;
    const char* name;
    std::string value;
  } cases[] = {
      {"folded with a blank", "BEGIN:VCARD\r\nNOTE:one\r\n  two\r\nEND:VCARD\r\n", "NOTE",
       "one two"},
      {"folded with a tab", "BEGIN:VCARD\nNOTE:one\n\ttwo\nEND:VCARD\n", "NOTE", "onetwo"},
      {"lower-case names", "begin:vcard\nnote:x\nend:vcard\n", "NOTE", "x"},
      {"group", "BEGIN:VCARD\nitem1.TEL:5\nEND:VCARD\n", "TEL", "5"},
      {"quoted-printable with a soft break",
       "BEGIN:VCARD\nVERSION:2.1\nNOTE;ENCODING=QUOTED-PRINTABLE:a=3Db=\nc\nEND:VCARD\n", "NOTE",
       "a=bc"},
      {"2.1 bare quoted-printable", "BEGIN:VCARD\nNOTE;QUOTED-PRINTABLE:=C3=A9\nEND:VCARD\n",
       "NOTE", "\xC3\xA9"},
      {"charset", "BEGIN:VCARD\nNOTE;CHARSET=ISO-8859-1:Z\xEB\nEND:VCARD\n", "NOTE",
       "Z\xC3\xAB"},
      {"invalid UTF-8 without a charset is windows-1252",
       "BEGIN:VCARD\nNOTE:\x80 5\nEND:VCARD\n", "NOTE", "\xE2\x82\xAC 5"},
      {"a colon inside a quoted parameter",
       "BEGIN:VCARD\nTEL;X-A=\"a:b\":123\nEND:VCARD\n", "TEL", "123"},
  };
  for (const Case& c : cases) {
    std::vector<VcardRefusal> refusals;
    std::vector<VcardCard> cards = ReadAll(c.text, &refusals);
    ASSERT_EQ(cards.size(), 1u) << c.what;
    EXPECT_TRUE(refusals.empty()) << c.what;
    const VcardProperty* p = Find(cards[0], c.name);
    ASSERT_NE(p, nullptr) << c.what;
    EXPECT_EQ(p->value, c.value) << c.what;
  }
}

TEST(VcardReaderTest, TypesAreFoundInEveryForm) {
  std::vector<VcardCard> cards = ReadAll(
      "BEGIN:VCARD\nTEL;WORK;FAX:1\nTEL;TYPE=home,voice:2\nTEL;TYPE=\"cell,pref\":3\n"
      "TEL;type=WORK;type=pref:4\nTEL;PREF=1:5\nEND:VCARD\n",
      nullptr);
  ASSERT_EQ(cards.size(), 1u);
  const auto& p = cards[0].properties;
  ASSERT_EQ(p.size(), 5u);
  EXPECT_TRUE(p[0].HasType("FAX") && p[0].HasType("WORK"));
  EXPECT_TRUE(p[1].HasType("HOME") && p[1].HasType("VOICE") && !p[1].HasType("WORK"));
  EXPECT_TRUE(p[2].HasType("CELL") && p[2].HasType("PREF"));
  EXPECT_TRUE(p[3].HasType("WORK") && p[3].HasType("PREF"));
  EXPECT_EQ(p[4].Param("PREF"), "1");
}

TEST(VcardReaderTest, PicturesAreSkippedUnread) {
  std::string photo = "BEGIN:VCARD\nN:A;B\nPHOTO;ENCODING=b:" + std::string(70, 'Q') + "\n";
  for (int i = 0; i < 2000; ++i) photo += " " + std::string(74, 'Q') + "\n";
  photo += "NOTE:after\nEND:VCARD\n";
  std::vector<VcardCard> cards = ReadAll(photo, nullptr);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].skipped, std::vector<std::string>{"PHOTO"});
  EXPECT_EQ(Find(cards[0], "PHOTO"), nullptr);
  ASSERT_NE(Find(cards[0], "NOTE"), nullptr);
  EXPECT_EQ(Find(cards[0], "NOTE")->value, "after");
}

TEST(VcardReaderTest, BrokenCardsAreRefusedByNumberAndLineAndTheOthersRead) {
  const std::string long_line = "NOTE:" + std::string(kMaxVcardLineBytes + 10, 'x');
  std::string text =
      "BEGIN:VCARD\nN:One\nEND:VCARD\n"                             // card 1, lines 1-3
      "BEGIN:VCARD\nthis is no property\nEND:VCARD\n"               // card 2, line 5
      "BEGIN:VCARD\n" + long_line + "\nEND:VCARD\n"                 // card 3, line 8
      "BEGIN:VCARD\nN:Four\nAGENT:BEGIN:VCARD\nN:Agent\nEND:VCARD\nEND:VCARD\n"  // card 4
      "BEGIN:VCARD\nN:Five\n";                                      // card 5: no END
  std::vector<VcardRefusal> refusals;
  std::vector<VcardCard> cards = ReadAll(text, &refusals);
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].number, 1);
  EXPECT_EQ(cards[1].number, 4);
  ASSERT_EQ(cards[1].properties.size(), 1u);  // the agent's own card is not its holder's
  EXPECT_EQ(cards[1].properties[0].value, "Four");
  ASSERT_EQ(refusals.size(), 3u);
  EXPECT_EQ(refusals[0].number, 2);
  EXPECT_EQ(refusals[0].line, 5);
  EXPECT_NE(refusals[0].reason.find("line 5"), std::string::npos) << refusals[0].reason;
  EXPECT_EQ(refusals[1].number, 3);
  EXPECT_NE(refusals[1].reason.find("longer than 1 MB"), std::string::npos);
  EXPECT_EQ(refusals[2].number, 5);
  EXPECT_NE(refusals[2].reason.find("no END:VCARD"), std::string::npos) << refusals[2].reason;
}

TEST(VcardReaderTest, OpenRefusesWhatIsNoVcardFile) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string content;
    bool opens;
  } cases[] = {
      {"a vCard after blank lines and a BOM", "\n\n\xEF\xBB\xBF" "BEGIN:VCARD\nEND:VCARD\n", true},
      {"a CSV file", "FIRST,LAST\nBob,Smith\n", false},
      {"an empty file", "", false},
  };
  for (const Case& c : cases) {
    std::string path = dir.File("x.vcf");
    std::ofstream(path, std::ios::binary) << c.content;
    VcardReader reader;
    std::string problem;
    EXPECT_EQ(reader.Open(path, &problem), c.opens) << c.what << ": " << problem;
    if (!c.opens) {
      EXPECT_NE(problem.find("is not a vCard file"), std::string::npos) << c.what;
    }
  }
  VcardReader reader;
  std::string problem;
  EXPECT_FALSE(reader.Open(dir.File(""), &problem));  // a folder
  EXPECT_NE(problem.find("cannot be read"), std::string::npos);
}

TEST(VcardValuesTest, EscapesAndSplits) {
  EXPECT_EQ(VcardUnescape("a\\,b\\;c\\nd\\\\e\\x"), "a,b;c\nd\\e\\x");
  EXPECT_EQ(VcardSplit("Smith;Bob\\; Jr;;", ';'),
            (std::vector<std::string>{"Smith", "Bob; Jr", "", ""}));
  EXPECT_EQ(VcardSplit("a\\,b,c", ','), (std::vector<std::string>{"a,b", "c"}));
  EXPECT_EQ(VcardEscape("a,b;c\\d\r\ne\nf"), "a\\,b\\;c\\\\d\\ne\\nf");
  EXPECT_EQ(VcardUnescape(VcardEscape("x;y,z\\\nw")), "x;y,z\\\nw");
}

}  // namespace
}  // namespace rostelle
