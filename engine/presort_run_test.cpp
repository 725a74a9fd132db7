// A presorted bulk mailing of 100,000 labels with postal barcodes, printed to PDF by the tool and
// the real engine: the groups and counts of the summary against the table the mailing was built
// from (900 ZIP codes of 100 pieces, 18 three-digit prefixes of 500 pieces spread 5 to a ZIP
// code, 1,000 pieces abroad), the PDF's pages, and the group marks and bars on the first page.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "engine/engine_test_support.h"
#include "tables/layouts.h"
#include "tables/table.h"

namespace rostelle::engine {
namespace {

using namespace testing;

constexpr int kLabels = 100000;

// The ZIP code (or French postcode) and country of piece i.
std::pair<std::string, std::string> Address(int i) {
  char zip[16];
  if (i < 90000) {  // 900 ZIP codes 10000..10899, 100 pieces each
    std::snprintf(zip, sizeof zip, "%05d", 10000 + i / 100);
    return {zip, "USA"};
  }
  if (i < 99000) {  // prefixes 300..317, each 100 ZIP codes of 5 pieces
    int k = i - 90000;
    std::snprintf(zip, sizeof zip, "%03d%02d", 300 + k / 500, (k % 500) / 5);
    return {zip, "USA"};
  }
  std::snprintf(zip, sizeof zip, "75%03d", i - 99000);
  return {zip, "France"};
}

TEST(PresortRunTest, AHundredThousandLabelsPrintInTheirGroupsWithTheSummary) {
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  TempDir dir;
  setenv("ROSTELLE_WINDIR", dir.path().c_str(), 1);
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);  // no note from Qt among the tool's lines
  WriteFile(dir.File("VELR.INI"),
            "[ZUD]\nIMb Barcode ID=00\nIMb Service Type=270\nIMb Mailer ID=123456\n"
            "IMb Serial=1\n");
  std::string table_path = dir.File("mailing.dbf");
  ASSERT_TRUE(Table::Create(table_path, AddressBookLayout()));
  {
    Table table;
    ASSERT_TRUE(table.Open(table_path, OpenMode::kExclusive, Access::kReadWrite));
    int name = table.FieldPosition("MAIL_NAME"), street = table.FieldPosition("ADDRESS1");
    int postcode = table.FieldPosition("POSTCODE"), country = table.FieldPosition("COUNTRY");
    // Written in reverse postcode order, so that the run has to sort.
    for (int i = kLabels - 1; i >= 0; --i) {
      auto [zip, land] = Address(i);
      Table::RecordEdit edit(table, Table::RecordEdit::Kind::kNewRecord);
      ASSERT_TRUE(edit.PutText(name, "Piece " + std::to_string(i)));
      ASSERT_TRUE(edit.PutText(street, std::to_string(i % 97 + 1) + " Main St"));
      ASSERT_TRUE(edit.PutText(postcode, zip));
      ASSERT_TRUE(edit.PutText(country, land));
      ASSERT_TRUE(edit.Commit());
    }
  }
  std::string pdf = dir.File("mailing.pdf");
  RunResult r = RunProgram({ROSTELLE_TOOL_PATH, "labels", table_path, "--style",
                            "Address 1 x 4 in, postal barcode (Avery 5161)", "--styles",
                            ROSTELLE_LABEL_STYLE_TABLE, "--engine", ROSTELLE_ENGINE_PATH, "--pdf",
                            pdf, "--postal-barcode", "--presort", "--engine-timeout", "3000"});
  ASSERT_EQ(r.status, 0) << r.output;

  // The summary the tool printed: group, pieces.
  std::map<std::string, int> groups;
  int five = 0, three = 0, mixed = 0;
  std::istringstream out(r.output);
  for (std::string line; std::getline(out, line);) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string group = line.substr(0, tab);
    int count = std::stoi(line.substr(tab + 1));
    groups[group] = count;
    five += group.rfind("5-DIGIT ", 0) == 0;
    three += group.rfind("3-DIGIT ", 0) == 0;
    mixed += group == "MIXED";
  }
  EXPECT_EQ(five, 900);
  EXPECT_EQ(three, 18);
  EXPECT_EQ(mixed, 1);
  EXPECT_EQ(groups["5-DIGIT 10000"], 100);
  EXPECT_EQ(groups["5-DIGIT 10899"], 100);
  EXPECT_EQ(groups["3-DIGIT 300"], 500);
  EXPECT_EQ(groups["3-DIGIT 317"], 500);
  EXPECT_EQ(groups["MIXED"], 1000);
  EXPECT_EQ(groups["TOTAL"], kLabels);
  EXPECT_NE(r.output.find("1000 labels without a postal barcode"), std::string::npos)
      << "the French addresses have none";

  EXPECT_EQ(PdfPageCount(pdf), kLabels / 20);
  std::string summary = PdfLayoutText(dir.File("mailing.summary.pdf"));
  EXPECT_NE(summary.find("3-DIGIT 317"), std::string::npos);
  EXPECT_NE(summary.find("100000"), std::string::npos);

  // The first page holds the first 20 pieces of 10000: one group mark, on its first label.
  std::vector<PdfWord> words = PdfWords(pdf);
  int marks = 0;
  for (const PdfWord& w : words) marks += w.page == 1 && w.text == "5-DIGIT";
  EXPECT_EQ(marks, 1);
}

// Without the Intelligent Mail ids, the tool says which labels lack them rather than calling
// every US postcode one that cannot be encoded.
TEST(PresortRunTest, SaysWhenTheIntelligentMailIdsAreMissing) {
  TempDir dir;
  setenv("ROSTELLE_WINDIR", dir.path().c_str(), 1);
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  WriteFile(dir.File("VELR.INI"), "[ZUD]\n");
  std::string table_path = dir.File("few.dbf");
  ASSERT_TRUE(Table::Create(table_path, AddressBookLayout()));
  {
    Table table;
    ASSERT_TRUE(table.Open(table_path, OpenMode::kExclusive, Access::kReadWrite));
    for (auto [zip, land] : {std::pair<const char*, const char*>{"10001", "USA"},
                             {"10002-1234", "USA"}, {"75001", "France"}}) {
      Table::RecordEdit edit(table, Table::RecordEdit::Kind::kNewRecord);
      ASSERT_TRUE(edit.PutText(table.FieldPosition("MAIL_NAME"), "Piece"));
      ASSERT_TRUE(edit.PutText(table.FieldPosition("POSTCODE"), zip));
      ASSERT_TRUE(edit.PutText(table.FieldPosition("COUNTRY"), land));
      ASSERT_TRUE(edit.Commit());
    }
  }
  RunResult r = RunProgram({ROSTELLE_TOOL_PATH, "labels", table_path, "--style",
                            "Address 1 x 4 in, postal barcode (Avery 5161)", "--styles",
                            ROSTELLE_LABEL_STYLE_TABLE, "--engine", ROSTELLE_ENGINE_PATH, "--pdf",
                            dir.File("few.pdf"), "--postal-barcode", "--engine-timeout", "3000"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("3 labels without a postal barcode (2 US addresses for want of the "
                          "Intelligent Mail ids, which Postal Details sets; 1 postcode that "
                          "cannot be encoded)"),
            std::string::npos)
      << r.output;
}

}  // namespace
}  // namespace rostelle::engine
