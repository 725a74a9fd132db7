// Attaching the sort orders: which files are built, the free-space refusal, LastIndex, the
// companion files found without regard to case.
#include "tables/sort_orders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "platform/profile.h"
#include "tables/testing/order_fixture.h"

namespace rostelle {
namespace {

using testing::Person;

class SortOrdersTest : public testing::OrderFixture {
 protected:
  void SetUp() override {
    OrderFixture::SetUp();
    callbacks_.status = [this](const std::string& t) { status_.push_back(t); };
    callbacks_.no_space = [this](const std::string& t) { messages_.push_back(t); };
    callbacks_.free_space = [this](const std::string&) { return free_; };
  }
  bool Attach(int kind, Rebuild rebuild) {
    status_.clear();
    messages_.clear();
    return AttachSortOrders(kind, rebuild, path_, table_, indexes_, callbacks_);
  }
  void SetLastIndex(const char* section, const std::string& value) {
    ASSERT_TRUE(WriteProfileText(dir_.File("VELR.INI"), section, "LastIndex", &value));
  }
  std::string Index(const char* extension) { return dir_.File(std::string("book") + extension); }
  static bool Exists(const std::string& p) { return std::filesystem::exists(p); }
  static auto ModTime(const std::string& p) { return std::filesystem::last_write_time(p); }

  TableIndexes indexes_;
  SortOrderCallbacks callbacks_;
  std::vector<std::string> status_, messages_;
  // 2 to the power of 40 bytes, so no file is refused unless a test lowers the figure.
  uint64_t free_ = uint64_t{1} << 40;
};

TEST_F(SortOrdersTest, BuildsMissingFilesOpensAllAndUsesLastIndex) {
  Append(table_, {{"B", "ZULU", "", {}}, {"A", "YANKEE", "", {}}});
  SetLastIndex("ZUD", "2");
  EXPECT_FALSE(Attach(kAddressBook, Rebuild::kMissingOnly));
  EXPECT_EQ(indexes_.count(), 6);
  EXPECT_EQ(indexes_.active_order(), 2);
  EXPECT_EQ(table_.RecordNumber(), 2u) << "first record in Last Name order";
  for (const char* ext : {".x01", ".x02", ".x03", ".x04", ".x05", ".x06"}) {
    EXPECT_TRUE(Exists(Index(ext))) << ext;
  }
  EXPECT_EQ(std::count(status_.begin(), status_.end(), "Creating Index"), 6);
  EXPECT_EQ(status_.back(), "Opening Index " + Index(".x06") + "...");

  // One file deleted: only it is built again; the others are left as they are.
  auto before = ModTime(Index(".x01"));
  table_.Close();
  std::filesystem::remove(Index(".x04"));
  ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
  EXPECT_FALSE(Attach(kAddressBook, Rebuild::kMissingOnly));
  EXPECT_EQ(std::count(status_.begin(), status_.end(), "Creating Index"), 1);
  EXPECT_TRUE(Exists(Index(".x04")));
  EXPECT_EQ(ModTime(Index(".x01")), before);
  EXPECT_EQ(indexes_.count(), 6);
}

TEST_F(SortOrdersTest, NotEnoughSpaceLeavesRecordOrder) {
  for (int i = 0; i < 1000; ++i) Append(table_, {{"P" + std::to_string(i), "", "", {}}});
  SetLastIndex("ZUD", "1");
  ASSERT_FALSE(AttachSortOrders(kAddressBook, Rebuild::kAll, path_, table_, indexes_, callbacks_));
  std::filesystem::remove(Index(".x02"));
  std::filesystem::remove(Index(".x06"));
  // The Last Name file needs more than 75 * 1000 + 2048 bytes; the date file 25 * 1000 + 2048.
  free_ = 75 * 1000 + 2048;
  EXPECT_TRUE(Attach(kAddressBook, Rebuild::kMissingOnly));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("Error: There is not enough space to create the index on drive ", 0),
            0u)
      << messages_[0];
  EXPECT_FALSE(Exists(Index(".x02")));
  EXPECT_TRUE(Exists(Index(".x06"))) << "a missing file that fits is still built";
  EXPECT_EQ(indexes_.count(), 0);
  EXPECT_EQ(indexes_.active_order(), 0);
  EXPECT_EQ(table_.order(), nullptr);
  EXPECT_EQ(table_.RecordNumber(), 1u);
  // Rebuilding everything makes no check.
  free_ = 0;
  EXPECT_FALSE(Attach(kAddressBook, Rebuild::kAll));
  EXPECT_EQ(status_.front(), "Creating Indexes");
  EXPECT_EQ(indexes_.count(), 6);
}

TEST_F(SortOrdersTest, DamagedIndexFileIsReportedAndLeavesRecordOrder) {
  Append(table_, {{"B", "", "", {}}, {"A", "", "", {}}});
  ASSERT_FALSE(Attach(kAddressBook, Rebuild::kMissingOnly));
  table_.Close();
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
  } cases[] = {
      {"truncated", [](const std::string& p) { testing::Truncate(p, 100); }},
      {"empty", [](const std::string& p) { testing::Truncate(p, 0); }},
      {"garbage", [](const std::string& p) { testing::WriteFile(p, std::string(8192, 'x')); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
    ASSERT_FALSE(Attach(kAddressBook, Rebuild::kAll)) << c.name;
    table_.Close();
    c.damage(Index(".x03"));
    ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
    SetLastIndex("ZUD", "1");
    int errors = 0;
    {
      ScopedErrorHandler handler([&](const ErrorRecord&) {
        ++errors;
        return ErrorAction::kDefault;
      });
      Attach(kAddressBook, Rebuild::kMissingOnly);
    }
    EXPECT_GE(errors, 1) << c.name;
    EXPECT_EQ(indexes_.count(), 0) << c.name;
    EXPECT_EQ(table_.order(), nullptr) << c.name;
    EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{1, 2})) << c.name;
    table_.Close();
  }
}

TEST_F(SortOrdersTest, LastIndexPerKindAndOutOfRange) {
  struct Case {
    const char* zud;
    int expected;
  } cases[] = {{"3", 3}, {"0", 0}, {"  6", 6}, {"7", 0}, {"x", 0}, {"", 0}};
  SetLastIndex("GEN", "1");
  for (const Case& c : cases) {
    SetLastIndex("ZUD", c.zud);
    EXPECT_EQ(LastIndexOfKind(kAddressBook), c.expected) << "'" << c.zud << "'";
  }
  EXPECT_EQ(LastIndexOfKind(kGeneric), 1);
  SetLastIndex("GEN", "2");
  EXPECT_EQ(LastIndexOfKind(kGeneric), 0);
}

TEST_F(SortOrdersTest, GenericTableAndUpperCaseCompanion) {
  table_.Close();
  std::string generic = dir_.File("LIST.DBF");
  ASSERT_TRUE(Table::Create(generic, GenericLayout()));
  ASSERT_TRUE(table_.Open(generic, OpenMode::kShared, Access::kReadWrite));
  for (const char* line : {"pear", "Apple", "fig"}) {
    ASSERT_TRUE(table_.AppendBlank());
    ASSERT_TRUE(table_.PutText(1, line));
  }
  // An existing "LIST.G01" counts as the ".g01" file: it is used, not built beside.
  ASSERT_TRUE(TableIndexes::BuildFile(table_, dir_.File("LIST.G01"),
                                      KeyOfOrder(OrdersOfKind(kGeneric)[0], table_.format())));
  SetLastIndex("GEN", "1");
  EXPECT_FALSE(
      AttachSortOrders(kGeneric, Rebuild::kMissingOnly, generic, table_, indexes_, callbacks_));
  EXPECT_TRUE(status_.empty() || status_[0] != "Creating Index");
  EXPECT_FALSE(Exists(dir_.File("LIST.g01")));
  ASSERT_EQ(indexes_.count(), 1);
  EXPECT_EQ(indexes_.path(1), dir_.File("LIST.G01"));
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{2, 3, 1}));
}

}  // namespace
}  // namespace rostelle
