// The finder over the hand-made contacts fixture (known groups: nicknames, swapped names,
// accents, typos, initials; twins, couples, a moved person and neighbours that must stay apart),
// and the remembered "not duplicates" pairs.
#include "duplicates/duplicate_finder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "duplicates/duplicates_test_table.h"
#include "tables/table.h"

namespace rostelle {
namespace {

using testing::ContactFixture;
using testing::LoadContactFixture;
using testing::MakeContactTable;
using testing::TempDir;

using PairSet = std::set<std::pair<uint32_t, uint32_t>>;

PairSet PairsOf(const std::vector<std::vector<uint32_t>>& groups) {
  PairSet pairs;
  for (const auto& g : groups) {
    for (size_t i = 0; i < g.size(); ++i) {
      for (size_t j = i + 1; j < g.size(); ++j) pairs.insert({g[i], g[j]});
    }
  }
  return pairs;
}

TEST(DuplicateFinder, FindsTheFixturesGroupsWithHighPrecisionAndRecall) {
  ContactFixture fixture = LoadContactFixture();
  ASSERT_GT(fixture.rows.size(), 300u);
  TempDir dir;
  std::string path = dir.path() + "/contacts.dbf";
  MakeContactTable(path, fixture.rows);
  Table table;
  ASSERT_TRUE(table.Open(path, OpenMode::kShared, Access::kReadOnly));

  std::map<std::string, std::vector<uint32_t>> known;
  for (size_t i = 0; i < fixture.groups.size(); ++i) {
    if (!fixture.groups[i].empty()) known[fixture.groups[i]].push_back(static_cast<uint32_t>(i + 1));
  }
  std::vector<std::vector<uint32_t>> expected;
  for (auto& [label, records] : known) expected.push_back(records);

  FinderStats stats;
  std::vector<DuplicateGroup> found =
      FindDuplicates(table, kDefaultDuplicateThreshold, {}, &stats);
  std::vector<std::vector<uint32_t>> got;
  for (const DuplicateGroup& g : found) {
    got.push_back(g.records);
    EXPECT_FALSE(g.pairs.empty());
    for (const DuplicatePair& p : g.pairs) EXPECT_FALSE(p.reasons.empty());
  }
  PairSet truth = PairsOf(expected);
  PairSet predicted = PairsOf(got);
  size_t hits = 0;
  for (const auto& p : predicted) hits += truth.count(p);
  double precision = predicted.empty() ? 0 : static_cast<double>(hits) / predicted.size();
  double recall = static_cast<double>(hits) / truth.size();
  std::printf("duplicate finder on %zu contacts: %zu true pairs, %zu found, %zu right; "
              "precision %.3f, recall %.3f, %llu pairs compared\n",
              fixture.rows.size(), truth.size(), predicted.size(), hits, precision, recall,
              static_cast<unsigned long long>(stats.compared));
  for (const auto& p : predicted) {
    if (truth.count(p) == 0) ADD_FAILURE() << "wrongly matched: records " << p.first << ", " << p.second;
  }
  for (const auto& p : truth) {
    if (predicted.count(p) == 0) std::printf("missed: records %u, %u\n", p.first, p.second);
  }
  EXPECT_GT(precision, 0.95);
  EXPECT_GT(recall, 0.95);
  // Blocking: far fewer pairs than all of them.
  EXPECT_LT(stats.compared, fixture.rows.size() * (fixture.rows.size() - 1) / 20);
}

TEST(DuplicateFinder, LeavesOutDeletedRecordsAndPairsCalledNotDuplicates) {
  TempDir dir;
  std::string path = dir.path() + "/t.dbf";
  testing::ContactRow bob = {{"FIRST", "Bob"}, {"LAST", "Smith"},
                             {"ADDRESS1", "12 High St"}, {"POSTCODE", "LS1 4AB"}};
  testing::ContactRow robert = bob;
  robert["FIRST"] = "Robert";
  testing::ContactRow rob = bob;
  rob["FIRST"] = "Rob";
  MakeContactTable(path, {bob, robert, rob});
  Table table;
  ASSERT_TRUE(table.Open(path, OpenMode::kShared, Access::kReadWrite));
  std::vector<DuplicateGroup> groups = FindDuplicates(table, kDefaultDuplicateThreshold, {}, nullptr);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].records, (std::vector<uint32_t>{1, 2, 3}));

  std::vector<ContactKey> keys = ReadContactKeys(table);
  NotDuplicatePairs apart = {FingerprintPair(keys[0].fingerprint, keys[1].fingerprint),
                             FingerprintPair(keys[0].fingerprint, keys[2].fingerprint)};
  groups = FindDuplicates(table, kDefaultDuplicateThreshold, apart, nullptr);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].records, (std::vector<uint32_t>{2, 3}));

  table.GoTo(3);
  ASSERT_TRUE(table.LockRecord());
  ASSERT_TRUE(table.Delete());
  EXPECT_TRUE(FindDuplicates(table, kDefaultDuplicateThreshold, apart, nullptr).empty());
}

TEST(DuplicateFinder, ABigBlockIsSearchedByNameNeighbours) {
  // Five hundred people under one postcode and one switchboard number, one of them twice.
  std::vector<ContactKey> keys;
  for (uint32_t i = 0; i < 500; ++i) {
    ContactKey k;
    k.recno = i + 1;
    k.first = "person";
    for (uint32_t v = i * 7919 + 17576; v != 0; v /= 26) k.last.push_back(static_cast<char>('a' + v % 26));
    k.postcode = "LS14AB";
    k.house = i + 1;
    k.street = std::to_string(i + 1) + " high street";
    k.phones[1] = 1113000000;
    keys.push_back(k);
  }
  ContactKey twice = keys[250];
  twice.recno = 501;
  twice.first = "persn";
  keys.push_back(twice);
  FinderStats stats;
  std::vector<DuplicateGroup> groups = GroupDuplicates(keys, kDefaultDuplicateThreshold, {}, &stats);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].records, (std::vector<uint32_t>{251, 501}));
  EXPECT_LT(stats.compared, 501u * 30);
}

}  // namespace
}  // namespace rostelle
