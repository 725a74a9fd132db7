// One label per household: which records share a household, the names the three rules give, and
// the rows of the label data table.
#include "print/household_labels.h"

#include <gtest/gtest.h>

#include "print/print_core_test_support.h"
#include "tables/layouts.h"
#include "tables/testing/temp_dir.h"

namespace rostelle::testing {
namespace {

using People = std::vector<std::pair<std::string, std::string>>;

TEST(HouseholdName, FollowsTheRuleAndNamesEachPersonWhenLastNamesDiffer) {
  struct Case {
    HouseholdNaming naming;
    People people;
    const char* name;
  } cases[] = {
      {HouseholdNaming::kFamily, {{"John", "Smith"}, {"Mary", "Smith"}}, "The Smith Family"},
      {HouseholdNaming::kFamily, {{"John", "Smith"}, {"Mary", "SMITH"}}, "The Smith Family"},
      {HouseholdNaming::kFirstNames, {{"John", "Smith"}, {"Mary", "Smith"}}, "John and Mary Smith"},
      {HouseholdNaming::kFirstNames,
       {{"John", "Smith"}, {"Mary", "Smith"}, {"Ann", "Smith"}},
       "John, Mary and Ann Smith"},
      {HouseholdNaming::kFullNames, {{"John", "Smith"}, {"Mary", "Smith"}},
       "John Smith and Mary Smith"},
      {HouseholdNaming::kFamily, {{"John", "Smith"}, {"Mary", "Jones"}}, "John Smith and Mary Jones"},
      {HouseholdNaming::kFirstNames, {{"John", "Smith"}, {"Mary", "Jones"}},
       "John Smith and Mary Jones"},
      {HouseholdNaming::kFirstNames, {{"John", "Smith"}, {"John", "Smith"}}, "John Smith"},
      {HouseholdNaming::kFamily, {{"", "Acme Ltd"}, {"", "Acme Ltd"}}, "The Acme Ltd Family"},
  };
  for (const Case& c : cases) EXPECT_EQ(HouseholdName(c.naming, c.people), c.name) << c.name;
}

class HouseholdLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("book.dbf");
    ASSERT_TRUE(Table::Create(path_, AddressBookLayout()));
    ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
    Add({{2, "John"}, {4, "Smith"}, {9, "12 High Street"}, {11, "Leeds"}, {13, "LS1 4AB"}});
    Add({{2, "Ann"}, {4, "Jones"}, {9, "3 Mill Road"}, {13, "YO1 2CD"}});
    Add({{2, "Mary"}, {4, "Smith"}, {9, "12, HIGH ST."}, {11, "Leeds"}, {13, "ls14ab"}});
    Add({{2, "Nobody"}, {4, "Else"}});
    Add({{2, "Sam"}, {4, "Nowhere"}});
    Add({{2, "Peter"}, {4, "Smith"}, {9, "12 High Street"}, {10, "Flat 2"}, {13, "LS1 4AB"}});
    table_.GoTo(2);
  }
  void Add(std::vector<std::pair<int, std::string>> fields) {
    Table::RecordEdit edit(table_, Table::RecordEdit::Kind::kNewRecord);
    for (auto& [position, text] : fields) ASSERT_TRUE(edit.PutText(position, text));
    ASSERT_TRUE(edit.Commit());
  }
  std::vector<std::vector<std::string>> Labels(const PrintLayout& layout, HouseholdNaming naming,
                                               Households* households, int lines, int copies = 1,
                                               PostalOptions* postal = nullptr,
                                               PresortOptions* presort = nullptr) {
    LabelTexts texts;
    LabelSource source{table_, kAddressBook, layout, texts};
    LabelOptions options;
    options.lines = lines;
    options.copies = copies;
    options.starting_label = 2;
    options.postal = postal;
    options.presort = presort;
    std::string labels = dir_.File("P$000000.pro");
    EXPECT_TRUE(MakeHouseholdLabels(source, options, naming, labels, households));
    return TableRows(labels);
  }

  TempDir dir_;
  std::string path_;
  Table table_;
};

TEST_F(HouseholdLabelsTest, OneLabelForEachAddressNamedByTheRule) {
  Households households;
  auto rows = Labels(DefaultLayout(kAddressBook), HouseholdNaming::kFamily, &households, 6);
  EXPECT_EQ(households.records, 6u);
  EXPECT_EQ(households.members.size(), 5u);
  EXPECT_EQ(households.labels_saved(), 1u);
  EXPECT_EQ(households.members[0], (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(table_.RecordNumber(), 2u);  // the current record stays
  std::vector<std::vector<std::string>> expected = {
      {"", "", "", "", "", ""},
      {"The Smith Family", "12 High Street", "Leeds LS1 4AB", "", "", ""},
      {"3 Mill Road", "YO1 2CD", "", "", "", ""},
      {"", "", "", "", "", ""},  // no address: a household of its own, and nothing to print
      {"", "", "", "", "", ""},
      {"12 High Street", "Flat 2", "LS1 4AB", "", "", ""},  // another flat
  };
  EXPECT_EQ(rows, expected);
}

TEST_F(HouseholdLabelsTest, TheNameGoesOnTheFirstNameLineAndTheOtherNameLinesGo) {
  PrintLayout layout;
  layout.fields[0] = "MR_MS";
  layout.texts[1] = "Dear";
  layout.fields[1] = "FIRST+LAST";
  layout.fields[2] = "ADDRESS1";
  layout.fields[3] = "LAST";
  Households households;
  auto rows = Labels(layout, HouseholdNaming::kFirstNames, &households, 4, 2);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"John and Mary Smith", "12 High Street", "", ""}));
  EXPECT_EQ(rows[2], rows[1]);  // copies
  EXPECT_EQ(rows[3], (std::vector<std::string>{"Dear Ann Jones", "3 Mill Road", "Jones", ""}));
}

// Each household is one piece of the mailing: sorted for the post at its address, given the
// barcode of its postcode, counted once in the groups.
TEST_F(HouseholdLabelsTest, AHouseholdIsOnePieceOfAPresortWithItsBarcode) {
  PostalOptions postal;
  postal.default_country = "United Kingdom";
  PresortOptions presort;
  presort.default_country = "United Kingdom";
  presort.minimums = {2, 2};
  Households households;
  auto rows = Labels(DefaultLayout(kAddressBook), HouseholdNaming::kFamily, &households, 6, 1,
                     &postal, &presort);
  std::vector<std::vector<std::string>> shown;  // line 1, barcode, its type, the group mark
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 9u);
    shown.push_back({row[0], row[6], row[7], row[8]});
  }
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{
                       {"", "", "", ""},
                       {"The Smith Family", "LS14AB", "rm4scc", "OUTWARD LS1 (2)"},
                       {"12 High Street", "LS14AB", "rm4scc", ""},  // Peter's flat
                       {"", "", "", "MIXED (3)"},
                       {"", "", "", ""},
                       {"3 Mill Road", "YO12CD", "rm4scc", ""}}));
  EXPECT_EQ(postal.pieces, 3u);
  EXPECT_EQ(postal.left_out, 2);
  int pieces = 0;
  for (const PresortGroup& group : presort.result.groups) pieces += group.count;
  EXPECT_EQ(pieces, 5) << "one piece per household";
  EXPECT_EQ(table_.RecordNumber(), 2u);
}

}  // namespace
}  // namespace rostelle::testing
