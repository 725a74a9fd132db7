// Find's walks: the record text, the all-fields scan, the condition scan and the count, each
// seeing only what the selection and Hide Deleted Records leave visible.
#include "select/find_scan.h"

#include <gtest/gtest.h>

#include "select/select_test_table.h"
#include "tables/record_text.h"

namespace rostelle::select {
namespace {

using rostelle::testing::FieldValues;

class FindScanTest : public rostelle::testing::SelectTableTest {
 protected:
  // Sets the table's selection to `condition`.
  void Select(const std::string& condition) {
    expr::CompileResult compiled = expr::Compile(condition, table_.format(), DateFormat::kAmerican);
    ASSERT_TRUE(compiled.ok()) << condition;
    table_.SetFilter(expr::MakeRecordFilter(*compiled.filter, table_.file()));
  }
  // The records the all-fields scan finds from the top, one after the other.
  std::string FindAll(const std::string& needle, MatchCase match_case) {
    std::string out;
    table_.GoTop();
    while (ScanRecordTexts(table_, kind_, needle, match_case, DateFormat::kAmerican)) {
      out += (out.empty() ? "" : " ") + std::to_string(table_.RecordNumber());
      table_.Skip();
    }
    EXPECT_TRUE(table_.eof());
    return out;
  }
  int kind_ = kAddressBook;
};

TEST_F(FindScanTest, AddressBookRecordText) {
  Make(kAddressBook, {
      {{1, "Mr."}, {2, "John"}, {4, "Smith"}, {9, "1 High Street"}, {11, "Leeds"}, {13, "LS1"}},
      {{2, "Ann"}, {5, "PhD"}, {6, "Dr A Lee"}, {7, "Chief"}, {8, "Acme"}, {9, "2 Low Rd"},
       {10, "Flat 3"}, {11, "York"}, {12, "Yorks"}, {13, "Y1"}, {14, "UK"}, {15, "123"},
       {21, "u3"}, {22, "T"}, {25, "Memo text  "}, {26, "19930102"}},
  });
  table_.GoTo(1);
  EXPECT_EQ(XREC2STR(table_, kAddressBook, DateFormat::kAmerican),
            "Mr. John Smith \r\n\r\n1 High Street\r\nLeeds  LS1\r\n"
            "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n  /  /  \r\n");
  table_.GoTo(2);
  EXPECT_EQ(XREC2STR(table_, kAddressBook, DateFormat::kBritish),
            "Ann PhD\r\nDr A Lee\r\nChief\r\nAcme\r\n2 Low Rd\r\nFlat 3\r\nYork Yorks Y1\r\n"
            "UK\r\n123\r\n\r\n\r\n\r\n\r\n\r\nu3\r\nMemo text\r\n02/01/93\r\n");
}

TEST_F(FindScanTest, GenericRecordTextHasEightLines) {
  Make(kGeneric, {{{1, "one"}, {6, "six  "}, {7, "memo"}, {8, "19991231"}}});
  table_.GoTo(1);
  EXPECT_EQ(XREC2STR(table_, kGeneric, DateFormat::kGerman),
            "one\r\n\r\n\r\n\r\n\r\nsix\r\nmemo\r\n31.12.99\r\n");
}

TEST_F(FindScanTest, AllFieldsScanFindsAcrossFieldsButNeverTheFlags) {
  Make(kAddressBook, {
      {{2, "John"}, {4, "Smith"}, {22, "T"}},
      {{2, "Johnny"}, {4, "SMITH"}, {25, "a note on Smith"}},
      {{8, "T"}, {26, "19930102"}},
      {{4, "Smith"}, {0, "*"}},
  });
  EXPECT_EQ(FindAll("John Smith", MatchCase::kExact), "1");
  EXPECT_EQ(FindAll("smith", MatchCase::kIgnore), "1 2 4");
  EXPECT_EQ(FindAll("Smith", MatchCase::kExact), "1 2 4");  // the memo of 2 holds "Smith"
  EXPECT_EQ(FindAll("SMITH", MatchCase::kExact), "2");
  EXPECT_EQ(FindAll("01/02/93", MatchCase::kExact), "3");
  EXPECT_EQ(FindAll("Smith \r\n\r\n", MatchCase::kExact), "1 4");  // spans lines
  // A flag's T never takes part: record 1's LIST1 is T, record 3 only matches by COMPANY.
  EXPECT_EQ(FindAll("T\r\n", MatchCase::kExact), "3");
  SetHidingDeleted(true);
  EXPECT_EQ(FindAll("smith", MatchCase::kIgnore), "1 2");
  Select("LAST=\"SMITH\"");
  EXPECT_EQ(FindAll("smith", MatchCase::kIgnore), "2");
}

TEST_F(FindScanTest, ConditionScanStartsAtTheCurrentRecordAndSeesOnlyVisibleOnes) {
  Make(kAddressBook, {
      {{4, "Goldsmith"}}, {{4, "Smith"}, {0, "*"}}, {{4, "Smithers"}}, {{4, "Jones"}},
      {{4, "smith"}},
  });
  expr::CompileResult c =
      expr::Compile("upper(\"smith\")$upper(LAST)", table_.format(), DateFormat::kAmerican);
  ASSERT_TRUE(c.ok());
  auto walk = [&]() {
    std::string out;
    for (table_.GoTop(); ScanCondition(table_, *c.filter); table_.Skip()) {
      out += (out.empty() ? "" : " ") + std::to_string(table_.RecordNumber());
    }
    return out;
  };
  EXPECT_EQ(walk(), "1 2 3 5");
  table_.GoTo(3);
  EXPECT_TRUE(ScanCondition(table_, *c.filter));
  EXPECT_EQ(table_.RecordNumber(), 3u) << "the current record counts";
  SetHidingDeleted(true);
  EXPECT_EQ(walk(), "1 3 5");
  Select("LAST<>\"Smithers\"");
  EXPECT_EQ(walk(), "1 5");
}

TEST_F(FindScanTest, CountSeesTheSelectionAndHiddenDeletedRecords) {
  Make(kAddressBook, {{{4, "a"}}, {{4, "b"}, {0, "*"}}, {{4, "c"}}, {{4, "a"}, {0, "*"}}});
  EXPECT_EQ(CountVisibleRecords(table_), 4u);
  SetHidingDeleted(true);
  EXPECT_EQ(CountVisibleRecords(table_), 2u);
  Select("LAST=\"a\"");
  EXPECT_EQ(CountVisibleRecords(table_), 1u);
  SetHidingDeleted(false);
  EXPECT_EQ(CountVisibleRecords(table_), 2u);
}

}  // namespace
}  // namespace rostelle::select
