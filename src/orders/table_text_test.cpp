// Copies to the text formats and appends from them: round trips in the active order, visible
// records only, unreadable files that append nothing, and the temporary file of a copy: never
// through a link, with the table's mode, gone afterwards.
#include "orders/table_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "orders/table_index.h"
#include "tables/testing/order_fixture.h"

namespace rostelle {
namespace {

class TableTextTest : public testing::OrderFixture {};

TEST_F(TableTextTest, RoundTripsBothFormatsInTheActiveOrder) {
  Append(
      table_,
      {{"Zoe", "Quote\"d", "", {1999, 12, 31}}, {"Al", "Comma, Inc", "", {}}, {"Hid", "", "", {}}});
  ASSERT_TRUE(table_.PutMemo(25, "never exported"));
  ASSERT_TRUE(table_.Delete());
  SetHidingDeleted(true);
  TableIndexes indexes;
  ASSERT_TRUE(indexes.CreateIndex(table_, dir_.File("book.x01"),
                                  KeyOfOrder(OrdersOfKind(kAddressBook)[0], table_.format())));
  struct Case {
    TextKind kind;
    const char* name;
  } cases[] = {{TextKind::kDelimited, "out.csv"}, {TextKind::kFixedLength, "out"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(CopyToText(table_, dir_.File(c.name), c.kind)) << c.name;
    std::string text = testing::ReadFile(TextFilePath(dir_.File(c.name)));
    EXPECT_LT(text.find("Al"), text.find("Zoe")) << c.name << ": in First Name order";
    EXPECT_EQ(text.find("Hid"), std::string::npos) << c.name << ": hidden record left out";
    EXPECT_EQ(text.find("never"), std::string::npos) << c.name;

    std::string back =
        dir_.File(std::string("back-") + (c.kind == TextKind::kDelimited ? "d" : "f") + ".dbf");
    ASSERT_TRUE(Table::Create(back, AddressBookLayout()));
    Table t;
    ASSERT_TRUE(t.Open(back, OpenMode::kShared, Access::kReadWrite));
    uint64_t appended = 0;
    ASSERT_TRUE(AppendFromText(t, dir_.File(c.name), c.kind, &appended)) << c.name;
    EXPECT_EQ(appended, 2u) << c.name;
    t.GoTo(1);
    EXPECT_EQ(t.FieldText(4).substr(0, 10), "Comma, Inc") << c.name;
    t.GoTo(2);
    EXPECT_EQ(t.FieldDate(26), (Date{1999, 12, 31})) << c.name;
    if (c.kind == TextKind::kFixedLength) {
      EXPECT_EQ(t.FieldText(4).substr(0, 7), "Quote\"d") << c.name;
    }
  }
}

TEST_F(TableTextTest, UnreadableSourceAppendsNothing) {
  int errors = 0;
  ScopedErrorHandler handler([&](const ErrorRecord&) {
    ++errors;
    return ErrorAction::kDefault;
  });
  EXPECT_FALSE(AppendFromText(table_, dir_.File("missing.txt"), TextKind::kDelimited));
  EXPECT_FALSE(CopyToText(table_, dir_.File("no/dir/out.txt"), TextKind::kDelimited));
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(table_.RecordCount(), 0u);
}

TEST_F(TableTextTest, CopyNeverWritesThroughALinkAndTakesTheTablesMode) {
  const mode_t old_mask = ::umask(022);
  Append(table_, {{"Ann", "", "", {}}});
  ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
  testing::TempDir private_dir;
  const std::string secret = private_dir.File("secret");
  testing::WriteFile(secret, "private");
  const std::string out = dir_.File("out.csv");
  // Links at every name a temporary file of this copy might be given.
  std::vector<std::string> links = {out + ".part" + std::to_string(::getpid())};
  const std::time_t now = std::time(nullptr);
  for (int i = -2; i <= 30; ++i) {
    std::time_t t = now + i;
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char name[24];
    std::snprintf(name, sizeof name, "E$%02d%02d%02d.tmp", tm.tm_hour, tm.tm_min, tm.tm_sec);
    links.push_back(dir_.File(name));
  }
  for (const std::string& link : links) ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
  ASSERT_TRUE(CopyToText(table_, out, TextKind::kDelimited));
  ::umask(old_mask);
  EXPECT_EQ(testing::ReadFile(secret), "private");
  EXPECT_NE(testing::ReadFile(out).find("Ann"), std::string::npos);
  struct stat st;
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, links.size() + 3) << "the table, its memo file, the copy and the links";
}

TEST_F(TableTextTest, AFailedCopyLeavesNoTemporaryFile) {
  Append(table_, {{"Ann", "", "", {}}});
  // The target is a directory: the rename fails after the file was written.
  const std::string out = dir_.File("out.csv");
  std::filesystem::create_directory(out);
  EXPECT_THROW(CopyToText(table_, out, TextKind::kDelimited), TableError) << "the default hook";
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().filename().string().find('$'), std::string::npos) << entry.path();
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace rostelle
