// The index files open with a table: building, ordering (ties, empty dates, name keys), staying
// right across appends, changes and deletes, another process's changes, ordinal positions.
#include "orders/table_index.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <filesystem>
#include <random>

#include "tables/index/index_cursor.h"
#include "tables/sort_keys.h"
#include "tables/testing/order_fixture.h"

namespace rostelle {
namespace {

using testing::Person;

class TableIndexTest : public testing::OrderFixture {
 protected:
  // Builds the index of Address Book order n for the table and makes it active.
  void UseOrder(Table& t, TableIndexes& indexes, int n, const std::string& name) {
    const OrderSpec& order_spec = OrdersOfKind(kAddressBook)[n - 1];
    ASSERT_TRUE(indexes.CreateIndex(t, dir_.File(name), KeyOfOrder(order_spec, t.format())));
  }
  TableIndexes indexes_;
};

TEST_F(TableIndexTest, NameAndDateOrders) {
  Append(table_, {{"ADAM", "ZED", "", {}},
                  {"", "", "ACME TRADING", {1994, 1, 31}},
                  {"abel", "YOUNG", "", {2001, 5, 6}},
                  {"ADRIAN", "BAKER", "", {}},
                  {"  ", "ABBOT", "", {1990, 12, 1}},
                  {"ADAM", "ZED", "", {1994, 1, 31}}});
  struct Case {
    int order;
    std::vector<uint32_t> expected;
  } cases[] = {
      // The company-only record sorts under First Name between AB... and AD...; a record with
      // no first name by its last name; equal keys (1 and 6) in record-number order.
      {1, {5, 3, 2, 1, 6, 4}},
      {2, {5, 2, 4, 3, 1, 6}},
      // Empty dates first (records 1 and 4, in record order), then chronological.
      {6, {1, 4, 5, 2, 6, 3}},
  };
  for (const Case& c : cases) {
    UseOrder(table_, indexes_, c.order, "o.x0" + std::to_string(c.order));
    EXPECT_EQ(Walk(table_), c.expected) << "order " << c.order;
    std::vector<uint32_t> back(c.expected.rbegin(), c.expected.rend());
    EXPECT_EQ(WalkBack(table_), back) << "order " << c.order << " backwards";
  }
}

TEST_F(TableIndexTest, FollowsAppendChangeAndDelete) {
  Append(table_, {{"C", "", "", {}}, {"A", "", "", {}}, {"E", "", "", {}}});
  UseOrder(table_, indexes_, 1, "o.x01");
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{2, 1, 3}));
  // A new record is current and takes its place once its key fields are written.
  Append(table_, {{"B", "", "", {}}});
  EXPECT_EQ(table_.RecordNumber(), 4u);
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{2, 4, 1, 3}));
  table_.GoTo(3);
  ASSERT_TRUE(table_.LockRecord());
  ASSERT_TRUE(table_.PutText(2, "0"));
  table_.Skip();
  EXPECT_EQ(table_.RecordNumber(), 2u) << "skip from the changed record follows its new key";
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{3, 2, 4, 1}));
  // Deleting keeps every entry; hidden records are skipped, not dropped.
  table_.GoTo(2);
  ASSERT_TRUE(table_.LockRecord());
  ASSERT_TRUE(table_.Delete());
  SetHidingDeleted(true);
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{3, 4, 1}));
  SetHidingDeleted(false);
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{3, 2, 4, 1}));

  // The file itself matches the table after reopening.
  table_.Close();
  EXPECT_EQ(indexes_.count(), 0) << "closing the table detaches its indexes";
  ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadOnly));
  ASSERT_TRUE(indexes_.OpenIndexes(table_, {dir_.File("o.x01")}));
  ASSERT_TRUE(indexes_.SetOrder(1));
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{3, 2, 4, 1}));
}

TEST_F(TableIndexTest, OrdinalPositions) {
  for (int i = 0; i < 50; ++i) {
    Append(table_, {{std::string(1, static_cast<char>('A' + (i * 7) % 26)), "", "", {}}});
  }
  UseOrder(table_, indexes_, 1, "o.x01");
  std::vector<uint32_t> order = Walk(table_);
  ASSERT_EQ(order.size(), 50u);
  // Hidden records still count in ordinal positions.
  table_.GoTo(order[10]);
  ASSERT_TRUE(table_.LockRecord());
  ASSERT_TRUE(table_.Delete());
  SetHidingDeleted(true);
  for (uint64_t k : {1u, 11u, 25u, 50u}) {
    indexes_.GoToOrdinal(k);
    EXPECT_EQ(table_.RecordNumber(), order[k - 1]) << "ordinal " << k;
    EXPECT_EQ(indexes_.OrdinalPosition(), k) << "ordinal " << k;
  }
  indexes_.GoToOrdinal(51);
  EXPECT_TRUE(table_.at_end());
  EXPECT_EQ(indexes_.OrdinalPosition(), 51u);
  ASSERT_TRUE(indexes_.SetOrder(0));
  indexes_.GoToOrdinal(7);
  EXPECT_EQ(table_.RecordNumber(), 7u);
  EXPECT_EQ(indexes_.OrdinalPosition(), 7u);
  EXPECT_FALSE(indexes_.SetOrder(2));
}

TEST_F(TableIndexTest, FilterAndEmptyResults) {
  Append(table_, {{"B", "", "", {}}, {"A", "", "", {}}, {"C", "", "", {}}});
  UseOrder(table_, indexes_, 1, "o.x01");
  const size_t first = table_.format().field(2).offset;
  table_.SetFilter([first](std::string_view r) { return r[first] != 'A'; });
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{1, 3}));
  table_.SetFilter([](std::string_view) { return false; });
  table_.GoTop();
  EXPECT_TRUE(table_.eof() && table_.bof());
  EXPECT_EQ(table_.RecordNumber(), 4u);
  table_.SetFilter(nullptr);
}

// Through a run of appends the files follow in batches: a walk in the middle of the run and
// a change of a record appended in it see every record, and once the run (renewed on the way)
// has ended another process finds the files in step, with no catching up left to do.
TEST_F(TableIndexTest, AnAppendRunFollowsInBatches) {
  Append(table_, {{"M", "", "", {}}});
  UseOrder(table_, indexes_, 1, "o.x01");
  const int kAppended = Table::AppendRun::kRenewEvery * 2 + 10;
  auto first_of = [](int n) { return "F" + std::to_string((n * 7919) % 100000 + 100000); };
  {
    Table::AppendRun run(table_);
    for (int n = 1; n <= kAppended; ++n) {
      if (n % 50 == 0) {
        // Appended blank, then named: the change of a record whose entry waits in the batch.
        ASSERT_TRUE(table_.AppendRecord(BlankRecord(table_.format())));
        ASSERT_TRUE(table_.PutText(2, first_of(n)));
      } else {
        Table::RecordEdit edit(table_, Table::RecordEdit::Kind::kNewRecord);
        ASSERT_TRUE(edit.PutText(2, first_of(n)));
        ASSERT_TRUE(edit.Commit());
      }
      run.Appended();
      if (n == Table::AppendRun::kRenewEvery + 5) {
        ASSERT_EQ(Walk(table_).size(), static_cast<size_t>(n + 1)) << "in the middle of the run";
        table_.GoBottom();
        EXPECT_EQ(table_.FieldText(2).substr(0, 1), "M");
      }
    }
  }
  std::vector<std::pair<std::string, uint32_t>> expected = {{"M", 1}};
  for (int n = 1; n <= kAppended; ++n) expected.push_back({first_of(n), uint32_t(n + 1)});
  std::sort(expected.begin(), expected.end());
  std::vector<uint32_t> order;
  for (const auto& e : expected) order.push_back(e.second);
  EXPECT_EQ(Walk(table_), order);

  IndexFile file;
  ASSERT_TRUE(file.Open(dir_.File("o.x01"), IndexOpenMode::kReadOnly));
  EXPECT_EQ(file.size(), static_cast<uint64_t>(kAppended + 1));
  EXPECT_EQ(file.covered(), StampOfTable(table_)) << "in step as the run left it";
  EXPECT_TRUE(file.Verify());
}

// Many records appended by a program that does not keep the index are indexed when the file is
// next used, in several batches, and the file then covers the table.
TEST_F(TableIndexTest, ManyRecordsAppendedBehindTheIndexAreCaughtUp) {
  Append(table_, {{"M", "", "", {}}});
  UseOrder(table_, indexes_, 1, "o.x01");
  const int kAppended = 9000;
  {
    Table other;
    ASSERT_TRUE(other.Open(path_, OpenMode::kShared, Access::kReadWrite));
    Table::AppendRun run(other);
    for (int n = 1; n <= kAppended; ++n) {
      Table::RecordEdit edit(other, Table::RecordEdit::Kind::kNewRecord);
      ASSERT_TRUE(edit.PutText(2, "F" + std::to_string(100000 - n)));
      ASSERT_TRUE(edit.Commit());
      run.Appended();
    }
  }
  std::vector<uint32_t> expected;
  for (int n = kAppended; n >= 1; --n) expected.push_back(uint32_t(n + 1));
  expected.push_back(1);
  EXPECT_EQ(Walk(table_), expected);
  IndexFile file;
  ASSERT_TRUE(file.Open(dir_.File("o.x01"), IndexOpenMode::kReadOnly));
  EXPECT_EQ(file.size(), static_cast<uint64_t>(kAppended + 1));
  EXPECT_EQ(file.covered(), StampOfTable(table_));
  EXPECT_TRUE(file.Verify());
}

TEST_F(TableIndexTest, AnotherProcessChangeIsSeen) {
  Append(table_, {{"B", "", "", {}}, {"D", "", "", {}}});
  UseOrder(table_, indexes_, 1, "o.x01");
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{1, 2}));
  table_.GoTop();
  pid_t pid = ::fork();
  if (pid == 0) {
    Table other;
    TableIndexes other_indexes;
    bool ok = other.Open(path_, OpenMode::kShared, Access::kReadWrite) &&
              other_indexes.OpenIndexes(other, {dir_.File("o.x01")}) && other.AppendBlank() &&
              other.PutText(2, "C") && other.AppendBlank() && other.PutText(2, "A");
    other.GoTo(1);
    ok = ok && other.LockRecord() && other.PutText(2, "E");
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Record 1 was current under the key "B"; its entry is gone, so the walk goes on after it.
  table_.Skip();
  EXPECT_EQ(table_.RecordNumber(), 3u);
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{4, 3, 2, 1}));
}

TEST_F(TableIndexTest, AChangeHereFirstFollowsOneMadeBehindTheIndex) {
  Append(table_, {{"B", "", "", {}}, {"C", "", "", {}}, {"D", "", "", {}}});
  UseOrder(table_, indexes_, 1, "o.x01");
  // Another program gives record 3 the first name "A", writing the table file itself.
  std::string bytes = testing::ReadFile(path_);
  const DbfHeader& header = table_.file().header();
  bytes[header.header_length + 2 * header.record_length + table_.format().field(2).offset] = 'A';
  testing::WriteFile(path_, bytes);
  table_.GoTo(1);
  ASSERT_TRUE(table_.LockRecord());
  ASSERT_TRUE(table_.PutText(table_.FieldPosition("TOWN"), "Elsewhere"));
  table_.UnlockRecord();
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{3, 1, 2}))
      << "the stamp of this change covers the other program's change too";
}

TEST_F(TableIndexTest, AFilePutBehindThePathIsTakenUp) {
  Append(table_, {{"B", "", "", {}}, {"A", "", "", {}}});
  UseOrder(table_, indexes_, 1, "o.x01");
  // Another program builds the file anew beside it and renames it over the one open here.
  const IndexKey key = KeyOfOrder(OrdersOfKind(kAddressBook)[0], table_.format());
  ASSERT_TRUE(TableIndexes::BuildFiles(table_, {dir_.File("o.new")}, {key}));
  ASSERT_EQ(::rename(dir_.File("o.new").c_str(), dir_.File("o.x01").c_str()), 0);
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{2, 1}));
  Append(table_, {{"C", "", "", {}}});
  IndexFile at_path;
  ASSERT_TRUE(at_path.Open(dir_.File("o.x01"), IndexOpenMode::kReadOnly));
  EXPECT_EQ(at_path.size(), 3u) << "the append went into the file behind the path";
}

TEST_F(TableIndexTest, AnOrderedWalkSurvivesTheTableCutShortUnderIt) {
  std::vector<Person> people;
  for (int i = 0; i < 300; ++i) people.push_back({"P" + std::to_string(1000 + i), "", "", {}});
  Append(table_, people);
  UseOrder(table_, indexes_, 1, "o.x01");
  int errors = 0;
  ScopedErrorHandler handler([&](const ErrorRecord&) {
    ++errors;
    return ErrorAction::kDefault;
  });
  Table::SequentialScope walk(table_);
  table_.GoTop();
  for (int i = 0; i < 10; ++i) table_.Skip();
  EXPECT_EQ(table_.FieldText(2).substr(0, 5), "P1010");
  // Another program cuts the table to its header while the walk reads it through memory.
  ASSERT_EQ(::truncate(path_.c_str(), table_.file().header().header_length), 0);
  while (!table_.eof()) table_.Skip();
  EXPECT_GE(errors, 1) << "the records that are gone are reported, not read";
}

TEST_F(TableIndexTest, UnknownKeyExpressionIsRefused) {
  Append(table_, {{"A", "", "", {}}});
  ASSERT_TRUE(BuildIndex(dir_.File("odd.x01"), 4, "upper(NOSUCH)", {}));
  int errors = 0;
  ScopedErrorHandler handler([&](const ErrorRecord&) {
    ++errors;
    return ErrorAction::kDefault;
  });
  EXPECT_FALSE(indexes_.OpenIndexes(table_, {dir_.File("odd.x01")}));
  EXPECT_FALSE(indexes_.OpenIndexes(table_, {dir_.File("missing.x01")}));
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(indexes_.count(), 0);
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{1}));
}

// BuildFiles writes each order's file with exactly the entries a plain sort of every record's
// (key, record number) gives, over several read batches: created, rebuilt after changes (the
// tree written twice), and rebuilt again unchanged (only the header written).
TEST_F(TableIndexTest, BuiltFilesHoldTheSortedEntriesOfEveryRecord) {
  const char* const first[] = {"ADAM", "abel", "", "  Zoe", "ADRIAN", "\x8Eva"};
  const char* const last[] = {"SMITH", "SMITHSON", "", "Young", "BAKER"};
  const char* const company[] = {"", "", "ACME TRADING", "Acme"};
  std::mt19937 random(5);
  std::vector<Person> people;
  for (int i = 0; i < 5000; ++i) {
    Date date;
    if (random() % 4 != 0) {
      date = {1950 + int(random() % 60), 1 + int(random() % 12), 1 + int(random() % 28)};
    }
    people.push_back({first[random() % 6], last[random() % 5], company[random() % 4], date});
  }
  Append(table_, people);
  std::vector<std::string> paths;
  std::vector<IndexKey> keys;
  for (const OrderSpec& order_spec : OrdersOfKind(kAddressBook)) {
    paths.push_back(dir_.File("all" + std::string(order_spec.extension)));
    keys.push_back(KeyOfOrder(order_spec, table_.format()));
  }
  auto expect_files_match_table = [&](const std::string& label) {
    const uint32_t count = table_.RecordCount();
    std::string record(size_t(table_.format().record_length()), ' ');
    for (size_t k = 0; k < keys.size(); ++k) {
      std::vector<IndexEntry> expected;
      std::string key;
      for (uint32_t recno = 1; recno <= count; ++recno) {
        ErrorRecord error;
        ASSERT_TRUE(table_.file().ReadRecords(recno, 1, record.data(), &error));
        keys[k].build(record, &key);
        expected.push_back({key, recno});
      }
      std::sort(expected.begin(), expected.end());
      IndexFile file;
      ASSERT_TRUE(file.Open(paths[k], IndexOpenMode::kReadOnly)) << label;
      ASSERT_TRUE(file.Verify()) << label;
      EXPECT_EQ(file.covered(), StampOfTable(table_)) << label;
      ASSERT_EQ(file.size(), expected.size()) << label;
      IndexCursor cursor(&file);
      size_t i = 0;
      for (bool ok = cursor.First(); ok; ok = cursor.Next(), ++i) {
        ASSERT_LT(i, expected.size()) << label;
        ASSERT_EQ(cursor.key(), expected[i].key) << label << ", order " << k + 1 << " at " << i;
        ASSERT_EQ(cursor.recno(), expected[i].recno) << label << ", order " << k + 1 << " at " << i;
      }
      EXPECT_EQ(i, expected.size()) << label;
    }
  };
  ASSERT_TRUE(TableIndexes::BuildFiles(table_, paths, keys));
  expect_files_match_table("created");
  for (uint32_t recno : {1u, 2048u, 2049u, 4999u}) {
    table_.GoTo(recno);
    ASSERT_TRUE(table_.LockRecord());
    ASSERT_TRUE(table_.PutText(4, "AARDVARK"));
    ASSERT_TRUE(table_.PutDate(26, {}));
  }
  ASSERT_TRUE(table_.AppendBlank());
  ASSERT_TRUE(TableIndexes::BuildFiles(table_, paths, keys));
  expect_files_match_table("rebuilt after changes");
  ASSERT_TRUE(TableIndexes::BuildFiles(table_, paths, keys));
  expect_files_match_table("rebuilt unchanged");
}

// A build over a memory budget smaller than its entries sorts runs to scratch files and merges
// them: the files come out byte for byte as the build in memory writes them, created or
// rebuilt in place (which reads the merged runs more than once), and no scratch file stays.
TEST_F(TableIndexTest, BuildsOverTheMemoryBudgetWriteTheSameFiles) {
  const char* const first[] = {"ADAM", "abel", "", "  Zoe", "ADRIAN", "\x8Eva"};
  const char* const last[] = {"SMITH", "SMITHSON", "", "Young", "BAKER"};
  std::mt19937 random(9);
  std::vector<Person> people;
  for (int i = 0; i < 3000; ++i) {
    Date date;
    if (random() % 3 != 0) date = {1950 + int(random() % 60), 1, 1 + int(random() % 28)};
    people.push_back({first[random() % 6], last[random() % 5], "", date});
  }
  Append(table_, people);
  std::vector<IndexKey> keys;
  for (const OrderSpec& order_spec : OrdersOfKind(kAddressBook)) {
    keys.push_back(KeyOfOrder(order_spec, table_.format()));
  }
  auto paths_of = [&](const std::string& stem) {
    std::vector<std::string> paths;
    for (const OrderSpec& order_spec : OrdersOfKind(kAddressBook)) {
      paths.push_back(dir_.File(stem + order_spec.extension));
    }
    return paths;
  };
  auto contents = [](const std::vector<std::string>& paths) {
    std::vector<std::string> files;
    for (const std::string& path : paths) files.push_back(testing::ReadFile(path));
    return files;
  };
  auto entries_in_directory = [&] {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++n;
    return n;
  };
  const std::vector<std::string> in_memory = paths_of("mem");
  ASSERT_TRUE(TableIndexes::BuildFiles(table_, in_memory, keys));
  const std::vector<std::string> expected = contents(in_memory);
  // 1 byte: the fewest entries per run (hundreds of runs); 100,000: a few runs per key.
  for (size_t budget : {size_t(1), size_t(100000)}) {
    SCOPED_TRACE(budget);
    SetIndexBuildMemoryBudgetForTesting(budget);
    const std::vector<std::string> spilled = paths_of("run" + std::to_string(budget));
    const size_t files = entries_in_directory();
    const bool built = TableIndexes::BuildFiles(table_, spilled, keys);
    SetIndexBuildMemoryBudgetForTesting(0);
    ASSERT_TRUE(built);
    EXPECT_EQ(contents(spilled), expected);
    EXPECT_EQ(entries_in_directory(), files + spilled.size());
  }
  // Rebuilt in place after a change, over the budget and within it.
  table_.GoTo(1500);
  ASSERT_TRUE(table_.LockRecord());
  ASSERT_TRUE(table_.PutText(4, "AARDVARK"));
  ASSERT_TRUE(TableIndexes::BuildFiles(table_, in_memory, keys));
  SetIndexBuildMemoryBudgetForTesting(1);
  const bool rebuilt = TableIndexes::BuildFiles(table_, paths_of("run1"), keys);
  SetIndexBuildMemoryBudgetForTesting(0);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(contents(paths_of("run1")), contents(in_memory));
}

TEST(KeyForExpressionTest, FindsEachOrderIgnoringCase) {
  RecordFormat ab(AddressBookLayout()), gen(GenericLayout());
  EXPECT_TRUE(KeyForExpression("SUBSTR(ALLTRIM(UPPER(LAST+FIRST+COMPANY))+SPACE(67), 1, 67)", ab));
  EXPECT_EQ(KeyForExpression("DATE", ab)->type, KeyType::kDate);
  EXPECT_EQ(KeyForExpression("upper(LINE1)", gen)->length, 36);
  EXPECT_FALSE(KeyForExpression("upper(LINE1)", ab));
}

}  // namespace
}  // namespace rostelle
