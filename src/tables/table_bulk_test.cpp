// Bulk operations: condition, locate/continue, removing records, copies and appends between
// tables (round trips through a reopen), and failures that leave the files as they were.
#include "tables/table_bulk.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tables/sort_orders.h"
#include "tables/testing/order_fixture.h"

namespace rostelle {
namespace {

using testing::Person;

class TableBulkTest : public testing::OrderFixture {
 protected:
  static std::string First(Table& t) {
    std::string_view text = t.FieldText(2);
    return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  static std::vector<std::string> Firsts(Table& t) {
    std::vector<std::string> names;
    ForEachVisible(t, [&](Table& r) {
      names.push_back(First(r) + (r.Deleted() ? "*" : ""));
      return true;
    });
    return names;
  }
  void Mark(uint32_t recno) {
    table_.GoTo(recno);
    ASSERT_TRUE(table_.LockRecord());
    ASSERT_TRUE(table_.Delete());
  }
  void Reopen(OpenMode mode) {
    table_.Close();
    ASSERT_TRUE(table_.Open(path_, mode, Access::kReadWrite));
  }
};

TEST_F(TableBulkTest, ConditionCompilesOrReportsItsPosition) {
  Append(table_, {{"Ann", "Smith", "", {}}, {"Bob", "Jones", "", {}}, {"Cy", "Smithers", "", {}}});
  TableCondition condition;
  // The $ operator asks whether its left text occurs in its right one. "SMITH" occurs in both
  // "SMITH" and "SMITHERS", so Ann and Cy match and Jones does not.
  ASSERT_TRUE(condition.Set(table_, "upper(\"smith\")$upper(LAST)", DateFormat::kAmerican));
  EXPECT_EQ(Firsts(table_), (std::vector<std::string>{"Ann", "Cy"}));
  EXPECT_EQ(condition.text(), "upper(\"smith\")$upper(LAST)");
  ErrorRecord seen;
  {
    // Returning kDefault makes RaiseError come back to the caller, so Set can return false.
    // Without a handler the error would be thrown as a TableError.
    ScopedErrorHandler handler([&](const ErrorRecord& e) {
      seen = e;
      return ErrorAction::kDefault;
    });
    // Two different failures run under one handler and `seen` keeps the later one, so the checks
    // below are about NOFIELD, not the incomplete comparison.
    EXPECT_FALSE(condition.Set(table_, "LAST = ", DateFormat::kAmerican));
    EXPECT_FALSE(condition.Set(table_, "NOFIELD = \"x\"", DateFormat::kAmerican));
  }
  EXPECT_EQ(seen.gen_code, kEgNoVar);
  EXPECT_EQ(seen.sub_code, 1) << "position of the unknown name";
  // Set returns on a compile error before it reaches SetFilter, so both the filter and text()
  // still belong to the first condition.
  EXPECT_EQ(Firsts(table_).size(), 2u) << "a failed condition keeps the one before";
  condition.Clear(table_);
  EXPECT_EQ(condition.text(), "");
  EXPECT_EQ(Firsts(table_).size(), 3u);
}

TEST_F(TableBulkTest, LocateAndContinueInTheActiveOrder) {
  Append(table_, {{"Cy", "", "", {}}, {"Al", "", "", {}}, {"Bo", "", "", {}}, {"Ax", "", "", {}}});
  TableIndexes indexes;
  // The new index becomes the active order. By name the records run Al, Ax, Bo, Cy, which is 2, 4,
  // 3, 1.
  ASSERT_TRUE(indexes.CreateIndex(table_, dir_.File("book.x01"),
                                  KeyOfOrder(OrdersOfKind(kAddressBook)[0], table_.format())));
  Locator locator;
  auto starts_a = [](Table& t) { return t.FieldText(2)[0] == 'A'; };
  EXPECT_TRUE(locator.Locate(table_, starts_a));
  EXPECT_EQ(table_.RecordNumber(), 2u);
  EXPECT_TRUE(locator.Continue(table_));
  EXPECT_EQ(table_.RecordNumber(), 4u);
  // Continue skips off record 4 before searching; Bo and Cy fail the predicate, so the walk runs
  // out and clears found.
  EXPECT_FALSE(locator.Continue(table_));
  EXPECT_FALSE(locator.found());
  EXPECT_TRUE(table_.at_end());
  EXPECT_FALSE(locator.Continue(table_)) << "continue at the end stays at the end";
  EXPECT_FALSE(locator.Locate(table_, [](Table&) { return false; }));
  // The end position is one past the last record: four records, so 5.
  EXPECT_EQ(table_.RecordNumber(), 5u);
}

TEST_F(TableBulkTest, RemoveDeletedRenumbersAndIndexesAreRebuilt) {
  Append(table_, {{"one", "", "", {}},
                  {"two", "", "", {}},
                  {"three", "", "", {}},
                  {"four", "", "", {}},
                  {"five", "", "", {}}});
  // PutMemo writes to the current record, which after Append is the last one added, "five".
  ASSERT_TRUE(table_.PutMemo(25, "memo of five"));
  Mark(2);
  Mark(4);
  {
    // The handler keeps the refusal from being thrown, so the false result can be checked.
    ScopedErrorHandler handler([](const ErrorRecord&) { return ErrorAction::kDefault; });
    EXPECT_FALSE(RemoveDeleted(table_)) << "shared use is refused";
  }
  EXPECT_EQ(table_.RecordCount(), 5u);
  Reopen(OpenMode::kExclusive);
  ASSERT_TRUE(RemoveDeleted(table_));
  // Records 1, 3 and 5 survive and become 1, 2 and 3.
  EXPECT_EQ(table_.RecordCount(), 3u);
  TableIndexes indexes;
  // RemoveDeleted leaves index files to its caller, and the old ones would still hold the former
  // record numbers. The result tests false when attaching worked.
  ASSERT_FALSE(AttachSortOrders(kAddressBook, Rebuild::kAll, path_, table_, indexes, 0));
  ASSERT_TRUE(indexes.SetOrder(1));
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{3, 1, 2}));  // five, one, three
  Reopen(OpenMode::kShared);
  EXPECT_EQ(Firsts(table_), (std::vector<std::string>{"one", "three", "five"}));
  table_.GoTo(3);
  // The record moved from number 5 to 3, but its memo pointer was copied unchanged and the block
  // it names was left in place.
  EXPECT_EQ(table_.FieldMemo(25), "memo of five");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("book.tmp")));
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().extension() == ".tmp", false) << entry.path();
  }
  Reopen(OpenMode::kExclusive);
  ASSERT_TRUE(RemoveAll(table_));
  // Rewrite reopens the table itself, so table_ can be used at once, without another Reopen.
  EXPECT_EQ(table_.RecordCount(), 0u);
  EXPECT_TRUE(table_.eof());
}

TEST_F(TableBulkTest, RemovalFromADamagedFileKeepsIt) {
  Append(table_, {{"one", "", "", {}}, {"two", "", "", {}}, {"three", "", "", {}}});
  Mark(2);
  table_.Close();
  // The header claims three records; the file now ends inside the second.
  const size_t header = 32 + 32 * 26 + 1;
  testing::Truncate(path_, header + table_.format().record_length() + 10);
  const std::string before = testing::ReadFile(path_);
  int errors = 0;
  ScopedErrorHandler handler([&](const ErrorRecord&) {
    ++errors;
    return ErrorAction::kDefault;
  });
  // Either outcome is accepted: Open may refuse the file, or RemoveDeleted refuses it on
  // count_clamped. At least one error must be raised either way, and the bytes on disk must stay
  // the same.
  if (table_.Open(path_, OpenMode::kExclusive, Access::kReadWrite)) {
    RemoveDeleted(table_);
    table_.Close();
  }
  EXPECT_GE(errors, 1);
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
  EXPECT_EQ(testing::ReadFile(path_), before);
}

TEST_F(TableBulkTest, CopyToTableAndAppendBackRoundTrip) {
  Append(table_, {{"Zed", "", "", {2020, 2, 29}}, {"Amy", "", "", {}}, {"Kim", "", "", {}}});
  // The memo lands on Kim, the last record appended. Its line break checks that the text passes
  // through the copy byte for byte.
  ASSERT_TRUE(table_.PutMemo(25, "line 1\r\nline 2"));
  Mark(1);
  TableIndexes indexes;
  ASSERT_TRUE(indexes.CreateIndex(table_, dir_.File("book.x01"),
                                  KeyOfOrder(OrdersOfKind(kAddressBook)[0], table_.format())));
  std::string copy = dir_.File("copy.dbf");
  // An older table there loses its index files with it.
  ASSERT_TRUE(Table::Create(copy, AddressBookLayout()));
  // The content does not matter: CopyToTable finds the old table's index files by name and deletes
  // them once the new table is in place.
  testing::WriteFile(dir_.File("copy.x02"), "stale");
  ASSERT_TRUE(CopyToTable(table_, copy));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("copy.x02")));
  {
    Table t;
    ASSERT_TRUE(t.Open(copy, OpenMode::kShared, Access::kReadOnly));
    // The copy has no index, so this is its record order. It matches the source's index order
    // because records were written in the order they were visited, which makes Kim record 2 and
    // Zed record 3.
    EXPECT_EQ(Firsts(t), (std::vector<std::string>{"Amy", "Kim", "Zed*"}));
    t.GoTo(2);
    EXPECT_EQ(t.FieldMemo(25), "line 1\r\nline 2");
    t.GoTo(3);
    EXPECT_EQ(t.FieldDate(26), (Date{2020, 2, 29}));
  }
  // Hidden deleted records are neither copied nor appended.
  SetHidingDeleted(true);
  ASSERT_TRUE(CopyToTable(table_, dir_.File("live.dbf")));
  uint64_t appended = 0;
  ASSERT_TRUE(AppendFromTable(table_, copy, &appended));
  // Hiding applies to the source table that AppendFromTable opens as well, so Zed is passed over.
  EXPECT_EQ(appended, 2u);
  SetHidingDeleted(false);
  ASSERT_TRUE(AppendFromTable(table_, copy, &appended));
  // The count is reset at the start of each call, so this is 3 and not 2 + 3.
  EXPECT_EQ(appended, 3u);
  // Order 0 is plain record order, which shows the three original records followed by the two and
  // then the three appended.
  ASSERT_TRUE(indexes.SetOrder(0));
  EXPECT_EQ(Firsts(table_),
            (std::vector<std::string>{"Zed*", "Amy", "Kim", "Amy", "Kim", "Amy", "Kim", "Zed*"}));
  // Record 7 is Kim from the second append. Memo texts are read from the source and stored anew in
  // the target, as a block number from one memo file means nothing in another.
  table_.GoTo(7);
  EXPECT_EQ(table_.FieldMemo(25), "line 1\r\nline 2");
  ASSERT_TRUE(indexes.SetOrder(1));
  EXPECT_EQ(Firsts(table_).front(), "Amy") << "appended records are in the index";
  Table live;
  ASSERT_TRUE(live.Open(dir_.File("live.dbf"), OpenMode::kShared, Access::kReadOnly));
  EXPECT_EQ(live.RecordCount(), 2u);
}

TEST_F(TableBulkTest, AppendFromAnotherLayoutByFieldName) {
  std::string generic = dir_.File("gen.dbf");
  // Each field takes a different path through the pairing: LINE1 has no counterpart in the target,
  // FIRST matches but is wider, and DATE matches by name but not by type.
  ASSERT_TRUE(Table::Create(generic, {{"LINE1", FieldType::kCharacter, 36, 0},
                                      {"FIRST", FieldType::kCharacter, 40, 0},
                                      {"DATE", FieldType::kCharacter, 8, 0}}));
  {
    Table g;
    ASSERT_TRUE(g.Open(generic, OpenMode::kShared, Access::kReadWrite));
    ASSERT_TRUE(g.AppendBlank());
    ASSERT_TRUE(g.PutText(1, "ignored"));
    ASSERT_TRUE(g.PutText(2, "A first name longer than thirteen"));
    ASSERT_TRUE(g.PutText(3, "19990101"));
  }
  ASSERT_TRUE(AppendFromTable(table_, generic));
  table_.GoTo(1);
  // The first 13 bytes of the text end with the blank after "name".
  EXPECT_EQ(table_.FieldText(2), "A first name ") << "cut to the target's width";
  EXPECT_TRUE(table_.FieldDate(26).empty()) << "a field of another type stays blank";
  EXPECT_FALSE(table_.FieldLogical(22));
}

TEST_F(TableBulkTest, FailuresChangeNothing) {
  Append(table_, {{"Ann", "", "", {}}});
  int errors = 0;
  ScopedErrorHandler handler([&](const ErrorRecord&) {
    ++errors;
    return ErrorAction::kDefault;
  });
  EXPECT_FALSE(AppendFromTable(table_, dir_.File("missing.dbf")));
  testing::WriteFile(dir_.File("junk.dbf"), "not a table at all");
  EXPECT_FALSE(AppendFromTable(table_, dir_.File("junk.dbf")));
  // Nothing exists at the target, so the lock step passes and the error comes from creating the
  // temporary table in a missing directory.
  EXPECT_FALSE(CopyToTable(table_, dir_.File("no/such/dir/copy.dbf")));
  const std::string before = testing::ReadFile(path_);
  EXPECT_FALSE(CopyToTable(table_, path_)) << "onto itself";
  EXPECT_EQ(testing::ReadFile(path_), before);
  EXPECT_GE(errors, 4);
  EXPECT_EQ(table_.RecordCount(), 1u);
  // Appending a table to itself reads only the records it had.
  ASSERT_TRUE(AppendFromTable(table_, path_));
  // The source's record count, 1, is taken before the loop, so the walk stops when it reaches
  // record 2, the one it has just appended.
  EXPECT_EQ(table_.RecordCount(), 2u);
  EXPECT_EQ(testing::ReadFile(dir_.File("junk.dbf")), "not a table at all");
}

}  // namespace
}  // namespace rostelle
