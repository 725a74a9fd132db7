// Bulk operations: condition, locate/continue, removing records, copies and appends between
// tables (round trips through a reopen), and failures that leave the files as they were.
#include "orders/table_bulk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "expr/table_condition.h"
#include "orders/sort_orders.h"
#include "orders/table_append.h"
#include "orders/table_copy.h"
#include "orders/table_pack.h"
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
  // Names in the test directory that look like temporary files.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      std::string name = entry.path().filename().string();
      if (name.find('$') != std::string::npos || entry.path().extension() == ".tmp") {
        names.push_back(name);
      }
    }
    return names;
  }
};

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

mode_t ModeOf(const std::string& path) { return StatOf(path).st_mode & 0777; }

// The "<letter>$hhmmss" names of the seconds around now.
std::vector<std::string> TempNamesAroundNow(char letter) {
  std::vector<std::string> names;
  const std::time_t now = std::time(nullptr);
  for (int i = -2; i <= 30; ++i) {
    std::time_t t = now + i;
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char name[16];
    std::snprintf(name, sizeof name, "%c$%02d%02d%02d", letter, tm.tm_hour, tm.tm_min, tm.tm_sec);
    names.push_back(name);
  }
  return names;
}

// Restores the process umask on the way out.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

TEST_F(TableBulkTest, ConditionCompilesOrReportsItsPosition) {
  Append(table_, {{"Ann", "Smith", "", {}}, {"Bob", "Jones", "", {}}, {"Cy", "Smithers", "", {}}});
  TableCondition condition;
  ASSERT_TRUE(condition.Set(table_, "upper(\"smith\")$upper(LAST)", DateFormat::kAmerican));
  EXPECT_EQ(Firsts(table_), (std::vector<std::string>{"Ann", "Cy"}));
  EXPECT_EQ(condition.text(), "upper(\"smith\")$upper(LAST)");
  ErrorRecord seen;
  {
    ScopedErrorHandler handler([&](const ErrorRecord& e) {
      seen = e;
      return ErrorAction::kDefault;
    });
    EXPECT_FALSE(condition.Set(table_, "LAST = ", DateFormat::kAmerican));
    EXPECT_FALSE(condition.Set(table_, "NOFIELD = \"x\"", DateFormat::kAmerican));
  }
  EXPECT_EQ(seen.gen_code, kEgNoVar);
  EXPECT_EQ(seen.sub_code, 1) << "position of the unknown name";
  EXPECT_EQ(Firsts(table_).size(), 2u) << "a failed condition keeps the one before";
  condition.Clear(table_);
  EXPECT_EQ(condition.text(), "");
  EXPECT_EQ(Firsts(table_).size(), 3u);
}

TEST_F(TableBulkTest, LocateAndContinueInTheActiveOrder) {
  Append(table_, {{"Cy", "", "", {}}, {"Al", "", "", {}}, {"Bo", "", "", {}}, {"Ax", "", "", {}}});
  TableIndexes indexes;
  ASSERT_TRUE(indexes.CreateIndex(table_, dir_.File("book.x01"),
                                  KeyOfOrder(OrdersOfKind(kAddressBook)[0], table_.format())));
  Locator locator;
  auto starts_a = [](Table& t) { return t.FieldText(2)[0] == 'A'; };
  EXPECT_TRUE(locator.Locate(table_, starts_a));
  EXPECT_EQ(table_.RecordNumber(), 2u);
  EXPECT_TRUE(locator.Continue(table_));
  EXPECT_EQ(table_.RecordNumber(), 4u);
  EXPECT_FALSE(locator.Continue(table_));
  EXPECT_FALSE(locator.found());
  EXPECT_TRUE(table_.at_end());
  EXPECT_FALSE(locator.Continue(table_)) << "continue at the end stays at the end";
  EXPECT_FALSE(locator.Locate(table_, [](Table&) { return false; }));
  EXPECT_EQ(table_.RecordNumber(), 5u);
}

TEST_F(TableBulkTest, RemoveDeletedRenumbersAndIndexesAreRebuilt) {
  Append(table_, {{"one", "", "", {}},
                  {"two", "", "", {}},
                  {"three", "", "", {}},
                  {"four", "", "", {}},
                  {"five", "", "", {}}});
  ASSERT_TRUE(table_.PutMemo(25, "memo of five"));
  Mark(2);
  Mark(4);
  {
    ScopedErrorHandler handler([](const ErrorRecord&) { return ErrorAction::kDefault; });
    EXPECT_FALSE(RemoveDeleted(table_)) << "shared use is refused";
  }
  EXPECT_EQ(table_.RecordCount(), 5u);
  Reopen(OpenMode::kExclusive);
  ASSERT_TRUE(RemoveDeleted(table_));
  EXPECT_EQ(table_.RecordCount(), 3u);
  TableIndexes indexes;
  ASSERT_FALSE(AttachSortOrders(kAddressBook, Rebuild::kAll, path_, table_, indexes, 0));
  ASSERT_TRUE(indexes.SetOrder(1));
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{3, 1, 2}));  // five, one, three
  Reopen(OpenMode::kShared);
  EXPECT_EQ(Firsts(table_), (std::vector<std::string>{"one", "three", "five"}));
  table_.GoTo(3);
  EXPECT_EQ(table_.FieldMemo(25), "memo of five");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("book.tmp")));
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().extension() == ".tmp", false) << entry.path();
  }
  Reopen(OpenMode::kExclusive);
  ASSERT_TRUE(RemoveAll(table_));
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
  ASSERT_TRUE(table_.PutMemo(25, "line 1\r\nline 2"));
  Mark(1);
  TableIndexes indexes;
  ASSERT_TRUE(indexes.CreateIndex(table_, dir_.File("book.x01"),
                                  KeyOfOrder(OrdersOfKind(kAddressBook)[0], table_.format())));
  std::string copy = dir_.File("copy.dbf");
  // An older table there loses its index files with it.
  ASSERT_TRUE(Table::Create(copy, AddressBookLayout()));
  testing::WriteFile(dir_.File("copy.x02"), "stale");
  ASSERT_TRUE(CopyToTable(table_, copy));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("copy.x02")));
  {
    Table t;
    ASSERT_TRUE(t.Open(copy, OpenMode::kShared, Access::kReadOnly));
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
  EXPECT_EQ(appended, 2u);
  SetHidingDeleted(false);
  ASSERT_TRUE(AppendFromTable(table_, copy, &appended));
  EXPECT_EQ(appended, 3u);
  ASSERT_TRUE(indexes.SetOrder(0));
  EXPECT_EQ(Firsts(table_),
            (std::vector<std::string>{"Zed*", "Amy", "Kim", "Amy", "Kim", "Amy", "Kim", "Zed*"}));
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
  EXPECT_FALSE(CopyToTable(table_, dir_.File("no/such/dir/copy.dbf")));
  const std::string before = testing::ReadFile(path_);
  EXPECT_FALSE(CopyToTable(table_, path_)) << "onto itself";
  EXPECT_EQ(testing::ReadFile(path_), before);
  EXPECT_GE(errors, 4);
  EXPECT_EQ(table_.RecordCount(), 1u);
  // Appending a table to itself reads only the records it had.
  ASSERT_TRUE(AppendFromTable(table_, path_));
  EXPECT_EQ(table_.RecordCount(), 2u);
  EXPECT_EQ(testing::ReadFile(dir_.File("junk.dbf")), "not a table at all");
}

TEST_F(TableBulkTest, CopyOntoATableInUseIsRefusedAndItsHolderKeepsWriting) {
  Append(table_, {{"Ann", "", "", {}}, {"Bob", "", "", {}}});
  const std::string target = dir_.File("held.dbf");
  ASSERT_TRUE(Table::Create(target, AddressBookLayout()));
  Table holder;
  ASSERT_TRUE(holder.Open(target, OpenMode::kShared, Access::kReadWrite));
  const std::string before = testing::ReadFile(target);
  std::vector<ErrorRecord> seen;
  {
    ScopedErrorHandler handler([&](const ErrorRecord& e) {
      seen.push_back(e);
      return ErrorAction::kDefault;
    });
    EXPECT_FALSE(CopyToTable(table_, target));
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].gen_code, kEgOpen);
  EXPECT_EQ(seen[0].os_code, kOsSharingViolation);
  EXPECT_TRUE(seen[0].can_default);
  EXPECT_EQ(seen[0].filename, target);
  EXPECT_EQ(testing::ReadFile(target), before);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  // The holder's next append goes into the table that is still there.
  ASSERT_TRUE(holder.AppendBlank());
  ASSERT_TRUE(holder.PutText(2, "Held"));
  ASSERT_TRUE(holder.PutMemo(25, "written by the holder"));
  holder.Close();
  Table t;
  ASSERT_TRUE(t.Open(target, OpenMode::kShared, Access::kReadOnly));
  ASSERT_EQ(t.RecordCount(), 1u);
  t.GoTo(1);
  EXPECT_EQ(First(t), "Held");
  EXPECT_EQ(t.FieldMemo(25), "written by the holder");
  t.Close();
  ASSERT_TRUE(CopyToTable(table_, target)) << "once nobody has it open";
  ASSERT_TRUE(t.Open(target, OpenMode::kShared, Access::kReadOnly));
  EXPECT_EQ(Firsts(t), (std::vector<std::string>{"Ann", "Bob"}));
}

TEST_F(TableBulkTest, AFailedCopyLeavesNoTemporaryFile) {
  Append(table_, {{"Ann", "", "", {}}});
  ASSERT_TRUE(table_.PutMemo(25, "a memo"));
  // The target is a directory: the rename fails after both files were written.
  std::filesystem::create_directory(dir_.File("copy.dbf"));
  EXPECT_THROW(CopyToTable(table_, dir_.File("copy.dbf")), TableError) << "the default hook";
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(TableBulkTest, CopyLeavesAMemoFileAnotherTableMayOwn) {
  Append(table_, {{"Ann", "", "", {}}});
  ASSERT_TRUE(table_.PutMemo(25, "a memo"));
  // "clients.dbf" owns clients.dbt; a copy to "clients" (no extension) would name the same file.
  ASSERT_TRUE(CopyToTable(table_, dir_.File("clients.dbf")));
  const std::string owned = testing::ReadFile(dir_.File("clients.dbt"));
  {
    ScopedErrorHandler handler([](const ErrorRecord&) { return ErrorAction::kDefault; });
    EXPECT_FALSE(CopyToTable(table_, dir_.File("clients")));
  }
  EXPECT_EQ(testing::ReadFile(dir_.File("clients.dbt")), owned);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("clients")));
  // A memo file that no table shares (left by a copy killed between its renames) is replaced.
  testing::WriteFile(dir_.File("orphan.dbt"), std::string(512, '\0'));
  ASSERT_TRUE(CopyToTable(table_, dir_.File("orphan.dbf")));
  Table copy;
  ASSERT_TRUE(copy.Open(dir_.File("orphan.dbf"), OpenMode::kShared, Access::kReadOnly));
  EXPECT_EQ(copy.FieldMemo(25), "a memo");
}

TEST_F(TableBulkTest, AnImportedRecordOfAnotherLengthIsRefused) {
  int errors = 0;
  ScopedErrorHandler handler([&](const ErrorRecord& e) {
    errors += e.gen_code == kEgDataWidth;
    return ErrorAction::kDefault;
  });
  Table::RecordEdit edit(table_, std::string_view("too short"));
  EXPECT_FALSE(edit.Commit());
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(table_.RecordCount(), 0u);
}

TEST_F(TableBulkTest, CopyNeverFollowsALinkAtATemporaryName) {
  Append(table_, {{"Ann", "", "", {}}});
  ASSERT_TRUE(table_.PutMemo(25, "a memo"));
  testing::TempDir private_dir;
  for (const std::string& name : TempNamesAroundNow('E')) {
    for (const char* ext : {".dbf", ".DBT", ".dbt"}) {
      ASSERT_EQ(::symlink(private_dir.File(name + ext).c_str(), dir_.File(name + ext).c_str()), 0);
    }
  }
  const size_t planted = Leftovers().size();
  ASSERT_TRUE(CopyToTable(table_, dir_.File("copy.dbf")));
  EXPECT_TRUE(std::filesystem::is_empty(private_dir.path())) << "nothing created through a link";
  EXPECT_EQ(Leftovers().size(), planted);
  for (const std::string& name : Leftovers()) {
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.File(name))) << name;
  }
  Table t;
  ASSERT_TRUE(t.Open(dir_.File("copy.dbf"), OpenMode::kShared, Access::kReadOnly));
  t.GoTo(1);
  EXPECT_EQ(t.FieldMemo(25), "a memo");
}

TEST_F(TableBulkTest, CopyWritesNoMemoFileOfAnUpperCaseTemporaryName) {
  Append(table_, {{"Ann", "", "", {}}});
  ASSERT_TRUE(table_.PutMemo(25, "a memo"));
  // Only E$hhmmss.DBT is there, a stray memo file or a link to one: the name a table open
  // finds first.
  ASSERT_TRUE(Table::Create(dir_.File("blank.dbf"), AddressBookLayout()));
  const std::string empty_memo = testing::ReadFile(dir_.File("blank.dbt"));
  testing::TempDir private_dir;
  std::vector<std::string> planted;
  bool link = false;
  for (const std::string& name : TempNamesAroundNow('E')) {
    const std::string file = (link ? private_dir.File(name) : dir_.File(name)) + ".DBT";
    testing::WriteFile(file, empty_memo);
    if (link) {
      ASSERT_EQ(::symlink(file.c_str(), dir_.File(name + ".DBT").c_str()), 0);
    }
    planted.push_back(file);
    link = !link;
  }
  ASSERT_TRUE(CopyToTable(table_, dir_.File("copy.dbf")));
  for (const std::string& file : planted) {
    EXPECT_EQ(testing::ReadFile(file), empty_memo) << file;
  }
  Table t;
  ASSERT_TRUE(t.Open(dir_.File("copy.dbf"), OpenMode::kShared, Access::kReadOnly));
  t.GoTo(1);
  EXPECT_EQ(t.FieldMemo(25), "a memo");
}

TEST_F(TableBulkTest, RebuiltAndCopiedFilesKeepTheTablesModeAndOwner) {
  ScopedUmask umask(022);
  Append(table_, {{"Ann", "", "", {}}, {"Bob", "", "", {}}});
  ASSERT_TRUE(table_.PutMemo(25, "memo"));
  Mark(1);
  ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(dir_.File("book.dbt").c_str(), 0600), 0);
  ASSERT_TRUE(CopyToTable(table_, dir_.File("copy.dbf")));
  EXPECT_EQ(ModeOf(dir_.File("copy.dbf")), 0600u);
  EXPECT_EQ(ModeOf(dir_.File("copy.dbt")), 0600u);
  struct Case {
    mode_t mode;
    bool remove_all;
  } cases[] = {{0600, false}, {0640, false}, {0660, true}};
  for (const Case& c : cases) {
    ASSERT_EQ(::chmod(path_.c_str(), c.mode), 0);
    Reopen(OpenMode::kExclusive);
    ASSERT_TRUE(c.remove_all ? RemoveAll(table_) : RemoveDeleted(table_));
    EXPECT_EQ(ModeOf(path_), c.mode) << std::oct << c.mode;
  }
  if (::geteuid() == 0) {
    // Rebuilt by another user (here root), the table keeps its owner and group.
    ASSERT_EQ(::chown(path_.c_str(), 4321, 4322), 0);
    Reopen(OpenMode::kExclusive);
    ASSERT_TRUE(RemoveDeleted(table_));
    EXPECT_EQ(StatOf(path_).st_uid, 4321u);
    EXPECT_EQ(StatOf(path_).st_gid, 4322u);
  }
}

// A table of names and large memo texts, half of them then deleted, for the memo space tests.
class MemoSpaceTest : public ::testing::Test {
 protected:
  static constexpr int kRecords = 40;
  static constexpr size_t kTextSize = 20000;

  void SetUp() override {
    ASSERT_TRUE(Table::Create(
        path_, {{"NAME", FieldType::kCharacter, 10, 0}, {"NOTE", FieldType::kMemo, 10, 0}}));
    ASSERT_TRUE(table_.Open(path_, OpenMode::kExclusive, Access::kReadWrite));
    for (int i = 0; i < kRecords; ++i) {
      ASSERT_TRUE(table_.AppendBlank());
      ASSERT_TRUE(table_.PutText(1, "r" + std::to_string(i)));
      ASSERT_TRUE(table_.PutMemo(2, Text(i)));
    }
    // Every other record and the last one: holes between kept memos and a tail.
    for (int i = 0; i < kRecords; ++i) {
      if (i % 2 == 1 && i != kRecords - 1) continue;
      table_.GoTo(static_cast<uint32_t>(i + 1));
      ASSERT_TRUE(table_.Delete());
      deleted_.push_back(i);
    }
    ASSERT_TRUE(table_.Commit());
  }
  static std::string Text(int i) {
    std::string text = "memo " + std::to_string(i) + " ";
    while (text.size() < kTextSize) text.push_back(static_cast<char>('a' + (i + text.size()) % 26));
    return text;
  }
  bool Deleted(int i) const {
    return std::find(deleted_.begin(), deleted_.end(), i) != deleted_.end();
  }
  // The names and memo texts the table holds, in record order.
  std::vector<std::pair<std::string, std::string>> Contents() {
    std::vector<std::pair<std::string, std::string>> out;
    for (uint32_t r = 1; r <= table_.RecordCount(); ++r) {
      table_.GoTo(r);
      std::string name(table_.FieldText(1));
      out.emplace_back(name.substr(0, name.find(' ')), table_.FieldMemo(2));
    }
    return out;
  }
  std::vector<std::pair<std::string, std::string>> Kept() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < kRecords; ++i) {
      if (!Deleted(i)) out.emplace_back("r" + std::to_string(i), Text(i));
    }
    return out;
  }

  testing::TempDir dir_;
  std::string path_ = dir_.File("notes.dbf");
  std::string memo_ = dir_.File("notes.dbt");
  Table table_;
  std::vector<int> deleted_;
};

TEST_F(MemoSpaceTest, RemovingDeletedRecordsGivesTheirMemoBlocksBack) {
  const struct stat before = StatOf(memo_);
  ASSERT_TRUE(RemoveDeleted(table_));
  const struct stat after = StatOf(memo_);
  EXPECT_LT(after.st_size, before.st_size) << "the tail past the last kept memo is cut";
  EXPECT_LT(after.st_blocks * 10, before.st_blocks * 7)
      << before.st_blocks << " " << after.st_blocks;
  EXPECT_EQ(Contents(), Kept());
  // New memo texts go after the kept ones and overwrite none of them.
  ASSERT_TRUE(table_.AppendBlank());
  ASSERT_TRUE(table_.PutText(1, "new"));
  ASSERT_TRUE(table_.PutMemo(2, Text(99)));
  auto kept = Kept();
  kept.emplace_back("new", Text(99));
  EXPECT_EQ(Contents(), kept);
  table_.Close();

  if (::access("/usr/bin/python3", X_OK) == 0 &&
      std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") == 0) {
    const std::string command =
        "/usr/bin/python3 -c 'import sys, dbfread\n"
        "for r in dbfread.DBF(sys.argv[1]): print(r[\"NAME\"], len(r[\"NOTE\"]))' " +
        path_;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[256];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    EXPECT_EQ(::pclose(pipe), 0);
    std::string want;
    for (const auto& [name, text] : kept) want += name + " " + std::to_string(text.size()) + "\n";
    EXPECT_EQ(output, want);
  }
}

TEST_F(MemoSpaceTest, RemovingAllRecordsEmptiesTheMemoFile) {
  ASSERT_TRUE(RemoveAll(table_));
  EXPECT_EQ(StatOf(memo_).st_size, 512);
  const std::string header = testing::ReadFile(memo_);
  EXPECT_EQ(header.substr(0, 4), std::string("\x01\0\0\0", 4)) << "next free block 1";
  ASSERT_TRUE(table_.AppendBlank());
  ASSERT_TRUE(table_.PutMemo(2, "again"));
  table_.GoTo(1);
  EXPECT_EQ(table_.FieldMemo(2), "again");
}

}  // namespace
}  // namespace rostelle
