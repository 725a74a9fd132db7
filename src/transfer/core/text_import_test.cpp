// Text files as other programs write them: the layout found (set, separator, heading row) and
// overridden, heading rows naming the fields, and whole imports through ImportFile.
#include "transfer/core/text_import.h"

#include <gtest/gtest.h>

#include "tables/layouts.h"
#include "transfer/core/import_sources.h"
#include "transfer/core/import_test_support.h"

namespace rostelle {
namespace {

using import_test::ImportTest;

TEST(TextImportTest, HeadingsAndTheirFieldNames) {
  struct NameCase {
    const char* heading;
    const char* name;
  } names[] = {
      {"First name", "FIRST_NAME"}, {"e-mail", "E_MAIL"},     {"Straße", "STRASSE"},
      {"Prénom", "PRENOM"},         {"LAST", "LAST"},         {"Telephone number", "TELEPHONE"},
      {"2nd line", ""},             {"???", ""},              {"ADDRESS1", "ADDRESS1"},
  };
  for (const NameCase& c : names) EXPECT_EQ(FieldNameOfHeading(c.heading), c.name) << c.heading;

  const FieldList book = AddressBookLayout();
  struct HeadingCase {
    std::vector<std::string> values;
    bool headings;
  } rows[] = {
      {{"First name", "Last name", "Town"}, true},
      {{"MR_MS", "FIRST", "ADDRESS1", "LIST1", "DATE"}, true},
      {{"Ann", "Lee", "Leeds"}, false},
      {{"Name", "Name"}, false},
      {{"Name", "ann@example.com"}, false},
      {{"Name", "12 High Street"}, false},
      {{"Vorname", "Nachname", "Ortega"}, true},
      {{"Ortega", "Lee", "Leeds"}, false},
      {{}, false},
  };
  for (const HeadingCase& c : rows) {
    EXPECT_EQ(LooksLikeHeadings(c.values, book), c.headings)
        << (c.values.empty() ? "" : c.values[0]);
  }
}

class TextImportFileTest : public ImportTest {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.File(name);
    testing::WriteFile(path, bytes);
    return path;
  }
  ImportOutcome Import(const std::string& path, const ImportSettings& settings,
                       const ImportJoins& joins = {}) {
    ImportOutcome outcome;
    ImportFile(ImportType::kDelimited, path, target(), joins, {}, settings, &outcome);
    return outcome;
  }
};

TEST(TextImportTest, FieldsNamedAndSizedByAHeadingRow) {
  TextLayout layout;
  layout.separator = ';';
  layout.headings = true;
  std::vector<std::string> columns;
  const FieldList fields =
      DelimitedFieldsFor("A;FIELD1;;B b\r\nWilhelmina;x;y;z\r\n", layout, &columns);
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].name, "A");
  EXPECT_EQ(fields[1].name, "FIELD1");
  EXPECT_EQ(fields[2].name, "FIELD3");
  EXPECT_EQ(fields[3].name, "B_B");
  EXPECT_EQ(fields[0].width, 32 + 11) << "sized by the first record's line";
  EXPECT_EQ(columns, (std::vector<std::string>{"A", "FIELD1", "", "B b"}));
  const FieldList taken = DelimitedFieldsFor("FIELD2;x\n", layout, nullptr);
  EXPECT_EQ(taken[0].name, "FIELD2");
  EXPECT_EQ(taken[1].name, "X");
  EXPECT_EQ(DelimitedFieldsFor("x;FIELD1\n", layout, nullptr)[0].name, "X");
  EXPECT_EQ(DelimitedFieldsFor(";FIELD1\n", layout, nullptr)[0].name, "COLUMN1");
}

TEST_F(TextImportFileTest, TheLayoutFoundAndOverridden) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* charset;
    size_t bom;
    char separator;
    bool headings;
  } cases[] = {
      {"spreadsheet UTF-8", "\xEF\xBB\xBF" "First name;Last name\r\nJos\xC3\xA9;Lee\r\n", "UTF-8",
       3, ';', true},
      {"LibreOffice ISO-8859-1", "\"Zo\xEB\",\"M\xFCller\"\n", "ISO-8859-1", 0, ',', false},
      {"DOS text", "\"M\x81ller\",\"Jos\x82\"\r\n\x1A", "IBM437", 0, ',', false},
      {"tabs, plain ASCII", "Name\tPhone\nAnn\t123\n", "IBM437", 0, '\t', true},
  };
  for (const Case& c : cases) {
    TextLayout layout;
    std::string problem;
    ASSERT_TRUE(FindTextLayout(Write("t.csv", c.bytes), TextKind::kDelimited, Settings(),
                               target().Structure(), &layout, &problem))
        << problem;
    EXPECT_EQ(layout.charset, c.charset) << c.what;
    EXPECT_EQ(layout.bom_bytes, c.bom) << c.what;
    EXPECT_EQ(layout.separator, c.separator) << c.what;
    EXPECT_EQ(layout.headings, c.headings) << c.what;
  }
  ImportSettings given = Settings();
  given.charset = "cp850";
  given.separator = ';';
  given.headings = 0;
  TextLayout layout;
  std::string problem;
  ASSERT_TRUE(FindTextLayout(Write("t.csv", "First name,Last name\n"), TextKind::kDelimited, given,
                             target().Structure(), &layout, &problem));
  EXPECT_EQ(layout.charset, "IBM850");
  EXPECT_EQ(layout.separator, ';');
  EXPECT_FALSE(layout.headings);
  given.charset = "klingon";
  EXPECT_FALSE(FindTextLayout(Write("t.csv", "a\n"), TextKind::kDelimited, given,
                              target().Structure(), &layout, &problem));
  EXPECT_EQ(problem, "unknown character set \"klingon\"");
}

// What a spreadsheet saves as "Unicode text": UTF-16 with a byte-order mark, tabs between the
// values. It is converted into UTF-8 whole, then read as any other text.
TEST_F(TextImportFileTest, Utf16TextIsConvertedWhole) {
  auto utf16 = [](const std::u16string& text, bool big) {
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
      const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
      bytes += big ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
  };
  const std::u16string text = u"FIRST\tLAST\r\nJos\u00E9\tM\u00FCller\r\nBj\u00F8rn\t\"Lee\r\nSmith\"\r\n";
  for (bool big : {false, true}) {
    const std::string path = Write("unicode.txt", utf16(text, big));
    TextLayout layout;
    std::string problem;
    ASSERT_TRUE(FindTextLayout(path, TextKind::kDelimited, Settings(), target().Structure(),
                               &layout, &problem))
        << problem;
    EXPECT_EQ(layout.charset, big ? "UTF-16BE" : "UTF-16LE");
    EXPECT_EQ(layout.bom_bytes, 2u);
    EXPECT_EQ(layout.separator, '\t');
    EXPECT_TRUE(layout.headings);
    std::string head;
    ASSERT_TRUE(ReadTextHead(path, layout, 14, &head));
    EXPECT_EQ(head, "FIRST\tLAST\r\nJo");

    const uint32_t before = target().RecordCount();
    ImportSettings settings = Settings();
    settings.unrepresentable = Unrepresentable::kNearest;
    ImportOutcome outcome = Import(path, settings);
    ASSERT_EQ(outcome.problem, "");
    EXPECT_EQ(outcome.appended, 2u);
    EXPECT_EQ(outcome.Summary(),
              "nearest letters in line 3\n1 value's line breaks became blanks");
    target().GoTo(before + 1);
    EXPECT_EQ(Text("FIRST"), "Jos\x82");
    EXPECT_EQ(Text("LAST"), "M\x81ller");
    target().Skip();
    EXPECT_EQ(Text("FIRST"), "Bjorn");
    EXPECT_EQ(Text("LAST"), "Lee Smith");
  }
}

// A spreadsheet's file: byte-order mark, semicolons, a heading row naming the fields (so Match
// All finds them), and a UTF-8 value longer than its field cut after conversion, never inside a
// character.
TEST_F(TextImportFileTest, ASpreadsheetFileImportsFieldByField) {
  const std::string path =
      Write("excel.csv", "\xEF\xBB\xBF" "FIRST;LAST;TOWN\r\n"
                         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9;M\xC3\xBCller;K\xC3\xB6ln\r\n"
                         "Ann;\"Lee\r\nSmith\";Leeds\r\n");
  ImportOutcome outcome = Import(path, Settings());
  ASSERT_EQ(outcome.problem, "");
  EXPECT_EQ(outcome.appended, 2u);
  EXPECT_EQ(outcome.line_breaks, 1);
  EXPECT_EQ(outcome.Summary(), "1 value's line breaks became blanks");
  target().GoTop();
  EXPECT_EQ(Text("FIRST"), std::string(13, '\x82')) << "13 characters, not 13 bytes";
  EXPECT_EQ(Text("LAST"), "M\x81ller");
  EXPECT_EQ(Text("TOWN"), "K\x94ln");
  target().Skip();
  EXPECT_EQ(Text("FIRST"), "Ann");
  EXPECT_EQ(Text("LAST"), "Lee Smith");
}

// What code page 437 lacks, in each choice; the records named by their lines in the file.
TEST_F(TextImportFileTest, CharactersThatCodePage437LacksInEachChoice) {
  const std::string path =
      Write("nordic.csv", "FIRST,LAST\nAnn,Lee\n\"Bj\xC3\xB8rn\nJr\",Dahl\n\xC5\x81" "ada,\xC5\x81\xC3\xB3" "d\xC5\xBA\nZo\xC3\xAB,M\xC3\xBCller\n");
  ImportSettings settings = Settings();
  ImportOutcome refused = Import(path, settings);
  EXPECT_EQ(refused.problem,
            "3 values hold characters code page 437 lacks, the first \"\xC3\xB8\" in column "
            "\"FIRST\" on line 3; nothing was imported (--unrepresentable=nearest or skip "
            "imports them)");
  EXPECT_EQ(target().RecordCount(), 0u);
  settings.unrepresentable = Unrepresentable::kSkip;
  ImportOutcome skipped = Import(path, settings);
  EXPECT_EQ(skipped.appended, 2u);
  EXPECT_EQ(skipped.Summary(), "left out: line 3, line 5");
  settings.unrepresentable = Unrepresentable::kNearest;
  ImportOutcome nearest = Import(path, settings);
  EXPECT_EQ(nearest.appended, 4u);
  EXPECT_EQ(nearest.Summary(),
            "nearest letters in line 3, line 5\n1 value's line breaks became blanks");
  target().GoTo(4);
  EXPECT_EQ(Text("FIRST"), "Bjorn Jr");
  target().Skip();
  EXPECT_EQ(Text("FIRST"), "Lada");
  EXPECT_EQ(Text("LAST"), "L\xA2" "dz");

  // A character beyond what the temporary field keeps is cut away, not counted.
  const std::string cut = Write("cut.csv", "a,b\n" + std::string(60, 'x') + "\xC3\xB8,Lee\n");
  ImportOutcome kept = Import(cut, Settings(), {{"FIELD1", "COMPANY"}});
  EXPECT_EQ(kept.problem, "");
  EXPECT_EQ(kept.appended, 2u);
}

}  // namespace
}  // namespace rostelle
