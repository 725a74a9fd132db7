// rostelle-tool check run as a child process: what it reports when the index files beside a
// table disagree with the records (changed or appended behind the indexes' back, entries for
// records that do not exist, a damaged file), and that it never changes or builds a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tables/table.h"
#include "tool/tool_test_fixture.h"

namespace rostelle {
namespace {

using testing::ReadFile;
using testing::Result;

constexpr const char* kOrders[] = {"x01", "x02", "x03", "x04", "x05", "x06"};

class ToolCheckTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ::setenv("ROSTELLE_WINDIR", dir_.path().c_str(), 1);
    ASSERT_EQ(Run({"new", "addressbook", table_}).status, 0);
    for (const char* last : {"Smith", "Jones", "Adams", "Brown"}) {
      ASSERT_EQ(Run({"append", table_, "FIRST=A", std::string("LAST=") + last, "COMPANY=Co",
                     "DATE=2001-02-03"})
                    .status,
                0);
    }
  }
  void TearDown() override { ::unsetenv("ROSTELLE_WINDIR"); }

  void BuildIndexes() { ASSERT_EQ(Run({"reindex", table_}).status, 0); }

  // The bytes of every file in the directory, by name (the tool's output files aside).
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      std::string name = entry.path().filename().string();
      if (name != "out.txt" && name != "err.txt") files[name] = ReadFile(entry.path().string());
    }
    return files;
  }

  // Changes the table without its index files open, as another program would.
  void ChangeBehindTheIndexes(uint32_t recno, const char* last) {
    Table t;
    ASSERT_TRUE(t.Open(table_, OpenMode::kExclusive, Access::kReadWrite));
    if (recno == 0) {
      ASSERT_TRUE(t.AppendBlank());
    } else {
      t.GoTo(recno);
      ASSERT_TRUE(t.LockRecord());
    }
    ASSERT_TRUE(t.PutText(t.FieldPosition("LAST"), last));
    ASSERT_TRUE(t.Commit());
  }
};

TEST_F(ToolCheckTest, InStepTablesAreOkAndNothingIsWritten) {
  // Without index files there is nothing to compare, and none is built.
  std::map<std::string, std::string> before = Files();
  Result r = Run({"check", table_});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ok\n");
  EXPECT_EQ(Files(), before);

  BuildIndexes();
  ASSERT_EQ(Run({"set", table_, "2", "LAST=Zeta"}).status, 0);
  ASSERT_EQ(Run({"append", table_, "LAST=Baker"}).status, 0);
  ASSERT_EQ(Run({"delete", table_, "1"}).status, 0);
  before = Files();
  r = Run({"check", table_});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "ok\n");
  EXPECT_EQ(Files(), before);
}

TEST_F(ToolCheckTest, ReportsEveryDisagreement) {
  BuildIndexes();
  ChangeBehindTheIndexes(2, "Aaron");
  ChangeBehindTheIndexes(0, "Young");
  std::map<std::string, std::string> before = Files();
  Result r = Run({"check", table_});
  EXPECT_EQ(r.status, 1);
  std::string want;
  // LAST is part of every key but those of order 4 (company, title) and 6 (date).
  for (const char* order : kOrders) {
    std::string o = order;
    if (o != "x04" && o != "x06") want += o + ": record 2 listed under a key it does not have\n";
    want += o + ": record 5 missing\n";
  }
  EXPECT_EQ(r.out, want);
  EXPECT_NE(r.err.find("problems"), std::string::npos) << r.err;
  EXPECT_EQ(Files(), before) << "check changes nothing, not even a stale index";
}

TEST_F(ToolCheckTest, ReportsEntriesOfRecordsThatDoNotExist) {
  // Index files of a longer table beside a shorter one with the same first records.
  std::string longer = dir_.File("longer.dbf");
  std::filesystem::copy_file(table_, longer);
  std::filesystem::copy_file(dir_.File("book.dbt"), dir_.File("longer.dbt"));
  ASSERT_EQ(Run({"append", longer, "FIRST=A", "LAST=Extra"}).status, 0);
  ASSERT_EQ(Run({"reindex", longer}).status, 0);
  for (const char* order : kOrders) {
    std::filesystem::copy_file(dir_.File(std::string("longer.") + order),
                               dir_.File(std::string("book.") + order));
  }
  Result r = Run({"check", table_});
  EXPECT_EQ(r.status, 1);
  std::string want;
  for (const char* order : kOrders) {
    want += std::string(order) + ": record 5 is listed but the table has no such record\n";
  }
  EXPECT_EQ(r.out, want);
}

TEST_F(ToolCheckTest, ReportsADamagedFile) {
  BuildIndexes();
  std::string index = dir_.File("book.x02");
  std::string bytes = ReadFile(index);
  ASSERT_GT(bytes.size(), 4096u);
  for (size_t i = bytes.size() / 2; i < bytes.size(); ++i) bytes[i] = '\x5a';
  testing::WriteFile(index, bytes);
  Result r = Run({"check", table_});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("x02: ", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("x01"), std::string::npos) << "the other files are sound: " << r.out;
  EXPECT_EQ(ReadFile(index), bytes);
}

TEST_F(ToolCheckTest, RefusesWhatIsNotAnAddressBookOrGenericTable) {
  testing::WriteFile(dir_.File("junk.dbf"), "not a table");
  for (const std::string& path : {dir_.File("junk.dbf"), dir_.File("missing.dbf")}) {
    Result r = Run({"check", path});
    EXPECT_EQ(r.status, 1) << path;
    EXPECT_TRUE(r.out.empty()) << path;
    EXPECT_FALSE(r.err.empty()) << path;
  }
}

}  // namespace
}  // namespace rostelle
