// Presort groups and counts of a small mailing against a table worked out by hand, with the
// minimums changed; the printing order keeps postcode order inside each group.
#include "print/presort.h"

#include "print/presort_summary.h"

#include <gtest/gtest.h>

namespace rostelle {
namespace {

struct Piece {
  const char* country;
  const char* postcode;
};

// In postcode order, as the PostCode sort order gives them (digits before letters).
const Piece kMailing[] = {
    {"USA", "1234"},       {"USA", "12345"},      {"USA", "12345-0001"}, {"", "12345"},
    {"USA", "12346"},      {"USA", "12346"},      {"USA", "12350"},      {"USA", "12399-1234"},
    {"USA", "45678"},      {"USA", "45678"},      {"France", "75001"},   {"UK", "SN1 1AA"},
    {"UK", "SN2 2BB"},     {"UK", "SN3 4RD"},     {"UK", "sn3 4re"},     {"GB", "SN35AA"},
};

std::vector<SortingPrefixes> Prefixes() {
  std::vector<SortingPrefixes> out;
  for (const Piece& p : kMailing) out.push_back(SortingPrefixesOf(p.country, p.postcode, "USA"));
  return out;
}


TEST(PresortTest, GroupsAndCountsOfAMailingMatchTheHandMadeTable) {
  struct Case {
    PresortMinimums minimums;
    std::vector<std::pair<std::string, int>> groups;  // name, pieces
    std::vector<uint32_t> order;
  } cases[] = {
      // 12345 has 3 pieces and SN3 3: their own groups. What is left of 123 (12346 x2, 12350,
      // 12399) makes 4; 456 (2), SN (2), France and the bad ZIP go mixed.
      {{3, 3},
       {{"5-DIGIT 12345", 3}, {"OUTWARD SN3", 3}, {"3-DIGIT 123", 4}, {"MIXED", 6}},
       {1, 2, 3, 13, 14, 15, 4, 5, 6, 7, 0, 8, 9, 10, 11, 12}},
      // With 10 and 10 (the default) nothing is big enough: one mixed group in postcode order.
      {{},
       {{"MIXED", 16}},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      // A 5-digit minimum of 4 frees 12345 into the 3-digit group of 123 (7 pieces); SN3 and the
      // SN area together make 5.
      {{4, 2},
       {{"3-DIGIT 123", 7}, {"3-DIGIT 456", 2}, {"AREA SN", 5}, {"MIXED", 2}},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 0, 10}},
  };
  for (const Case& c : cases) {
    PresortResult result = Presort(Prefixes(), c.minimums);
    std::vector<std::pair<std::string, int>> groups;
    int total = 0;
    for (const PresortGroup& g : result.groups) {
      groups.emplace_back(g.Name(), g.count);
      total += g.count;
    }
    EXPECT_EQ(groups, c.groups) << c.minimums.first << "/" << c.minimums.second;
    EXPECT_EQ(result.order, c.order) << c.minimums.first << "/" << c.minimums.second;
    EXPECT_EQ(total, 16);
    ASSERT_EQ(result.group_of.size(), result.order.size());
    for (size_t i = 1; i < result.group_of.size(); ++i) {
      EXPECT_LE(result.group_of[i - 1], result.group_of[i]) << "groups print one after another";
    }
  }
}

TEST(PresortTest, SortingPrefixesFollowEachPostsRules) {
  struct Case {
    const char* country;
    const char* postcode;
    const char* first;
    const char* second;
  } cases[] = {
      {"USA", "12345-6789", "12345", "123"}, {"", "02134", "02134", "021"},
      {"USA", "1234", "", ""},               {"UK", "EC1A 1BB", "UK EC1A", "UK EC"},
      {"UK", "W1A 0AX", "UK W1A", "UK W"},   {"UK", "not one", "", ""},
      {"France", "75001", "", ""},
  };
  for (const Case& c : cases) {
    SortingPrefixes p = SortingPrefixesOf(c.country, c.postcode, "USA");
    EXPECT_EQ(p.first, c.first) << c.postcode;
    EXPECT_EQ(p.second, c.second) << c.postcode;
  }
}

TEST(PresortTest, TheSummaryCountsItsGroups) {
  using Rows = std::vector<std::vector<std::string>>;
  PresortResult none;
  EXPECT_EQ(PresortSummaryRows(none), (Rows{{"TOTAL", "0", "0 groups"}}));
  PresortResult one = Presort({{"", ""}, {"", ""}}, {});
  EXPECT_EQ(PresortSummaryRows(one), (Rows{{"MIXED", "2", ""}, {"TOTAL", "2", "1 group"}}));
}

}  // namespace
}  // namespace rostelle
