// Attaching the sort orders: which files are built, the free-space refusal, damaged files
// rebuilt, the caller's active order, the companion files found without regard to case.
#include "orders/sort_orders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "tables/testing/order_fixture.h"

namespace rostelle {
namespace {

using testing::Person;

class SortOrdersTest : public testing::OrderFixture {
 protected:
  void SetUp() override {
    OrderFixture::SetUp();
    callbacks_.progress = [this](IndexStep step, const std::string& path) {
      const char* word = step == IndexStep::kCreatingIndex     ? "create "
                         : step == IndexStep::kCreatingIndexes ? "create all"
                                                               : "open ";
      status_.push_back(word + path);
    };
    callbacks_.no_space = [this](const std::string& dir) { messages_.push_back(dir); };
    callbacks_.free_space = [this](const std::string&) { return free_; };
  }
  bool Attach(int kind, Rebuild rebuild, int active_order = 0) {
    status_.clear();
    messages_.clear();
    return AttachSortOrders(kind, rebuild, path_, table_, indexes_, active_order, callbacks_);
  }
  int Creations() const {
    return static_cast<int>(std::count_if(status_.begin(), status_.end(), [](const std::string& s) {
      return s.rfind("create /", 0) == 0;
    }));
  }
  std::string Index(const char* extension) { return dir_.File(std::string("book") + extension); }
  static bool Exists(const std::string& p) { return std::filesystem::exists(p); }
  static auto ModTime(const std::string& p) { return std::filesystem::last_write_time(p); }

  TableIndexes indexes_;
  SortOrderCallbacks callbacks_;
  std::vector<std::string> status_, messages_;
  uint64_t free_ = uint64_t{1} << 40;
};

TEST_F(SortOrdersTest, BuildsMissingFilesOpensAllAndActivatesTheGivenOrder) {
  Append(table_, {{"B", "ZULU", "", {}}, {"A", "YANKEE", "", {}}});
  EXPECT_FALSE(Attach(kAddressBook, Rebuild::kMissingOnly, 2));
  EXPECT_EQ(indexes_.count(), 6);
  EXPECT_EQ(indexes_.active_order(), 2);
  EXPECT_EQ(table_.RecordNumber(), 2u) << "first record in Last Name order";
  for (const char* ext : {".x01", ".x02", ".x03", ".x04", ".x05", ".x06"}) {
    EXPECT_TRUE(Exists(Index(ext))) << ext;
  }
  EXPECT_EQ(Creations(), 6);
  EXPECT_EQ(status_.back(), "open " + Index(".x06"));

  // One file deleted: only it is built again; the others are left as they are.
  auto before = ModTime(Index(".x01"));
  table_.Close();
  std::filesystem::remove(Index(".x04"));
  ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
  EXPECT_FALSE(Attach(kAddressBook, Rebuild::kMissingOnly));
  EXPECT_EQ(Creations(), 1);
  EXPECT_TRUE(Exists(Index(".x04")));
  EXPECT_EQ(ModTime(Index(".x01")), before);
  EXPECT_EQ(indexes_.count(), 6);
}

TEST_F(SortOrdersTest, NotEnoughSpaceLeavesRecordOrder) {
  for (int i = 0; i < 1000; ++i) Append(table_, {{"P" + std::to_string(i), "", "", {}}});
  ASSERT_FALSE(Attach(kAddressBook, Rebuild::kAll, 1));
  std::filesystem::remove(Index(".x02"));
  std::filesystem::remove(Index(".x06"));
  // The Last Name file needs more than 75 * 1000 + 2048 bytes; the date file 25 * 1000 + 2048.
  free_ = 75 * 1000 + 2048;
  EXPECT_TRUE(Attach(kAddressBook, Rebuild::kMissingOnly, 1));
  EXPECT_EQ(messages_, std::vector<std::string>{dir_.path()});
  EXPECT_FALSE(Exists(Index(".x02")));
  EXPECT_TRUE(Exists(Index(".x06"))) << "a missing file that fits is still built";
  EXPECT_EQ(indexes_.count(), 0);
  EXPECT_EQ(indexes_.active_order(), 0);
  EXPECT_EQ(table_.order(), nullptr);
  EXPECT_EQ(table_.RecordNumber(), 1u);
  // Rebuilding everything makes no check.
  free_ = 0;
  EXPECT_FALSE(Attach(kAddressBook, Rebuild::kAll));
  EXPECT_EQ(status_.front(), "create all");
  EXPECT_EQ(indexes_.count(), 6);
}

TEST_F(SortOrdersTest, MissingFilesThatFitOnlyOneByOneAreNotAllBuilt) {
  for (int i = 0; i < 1000; ++i) Append(table_, {{"P" + std::to_string(i), "", "", {}}});
  ASSERT_FALSE(Attach(kAddressBook, Rebuild::kAll, 1));
  std::filesystem::remove(Index(".x01"));
  std::filesystem::remove(Index(".x02"));
  const std::vector<OrderSpec>& orders = OrdersOfKind(kAddressBook);
  auto need = [](const OrderSpec& order) {
    return static_cast<uint64_t>(order.bytes_per_record) * 1000 + 2048;
  };
  // Room for either file, not for both.
  free_ = std::max(need(orders[0]), need(orders[1])) + 1;
  EXPECT_TRUE(Attach(kAddressBook, Rebuild::kMissingOnly, 1));
  EXPECT_EQ(messages_, std::vector<std::string>{dir_.path()});
  EXPECT_TRUE(Exists(Index(".x01"))) << "the first one that fits";
  EXPECT_FALSE(Exists(Index(".x02")));
  EXPECT_EQ(indexes_.count(), 0);
  // With room for both, both are built.
  free_ = need(orders[0]) + need(orders[1]) + 1;
  std::filesystem::remove(Index(".x01"));
  EXPECT_FALSE(Attach(kAddressBook, Rebuild::kMissingOnly, 1));
  EXPECT_EQ(Creations(), 2);
  EXPECT_EQ(indexes_.count(), 6);
}

TEST_F(SortOrdersTest, DamagedIndexFileIsRebuiltInPlace) {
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
    c.damage(Index(".x01"));
    const uint64_t inode = testing::Inode(Index(".x01"));
    ASSERT_TRUE(table_.Open(path_, OpenMode::kShared, Access::kReadWrite));
    EXPECT_FALSE(Attach(kAddressBook, Rebuild::kMissingOnly, 1)) << c.name;
    EXPECT_EQ(Creations(), 1) << c.name << ": the progress word for the rebuild";
    EXPECT_EQ(indexes_.count(), 6) << c.name;
    EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{2, 1})) << c.name;
    EXPECT_EQ(testing::Inode(Index(".x01")), inode) << c.name << ": rebuilt in the same file";
    table_.Close();
  }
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
  ASSERT_TRUE(TableIndexes::BuildFiles(table_, {dir_.File("LIST.G01")},
                                       {KeyOfOrder(OrdersOfKind(kGeneric)[0], table_.format())}));
  status_.clear();
  EXPECT_FALSE(AttachSortOrders(kGeneric, Rebuild::kMissingOnly, generic, table_, indexes_, 1,
                                callbacks_));
  EXPECT_EQ(Creations(), 0);
  EXPECT_FALSE(Exists(dir_.File("LIST.g01")));
  ASSERT_EQ(indexes_.count(), 1);
  EXPECT_EQ(indexes_.path(1), dir_.File("LIST.G01"));
  EXPECT_EQ(Walk(table_), (std::vector<uint32_t>{2, 3, 1}));
}

}  // namespace
}  // namespace rostelle
