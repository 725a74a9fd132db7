// rostelle-tool run as a child process: what it writes and dumps, what it refuses (leaving the
// table unchanged), record locks held by another process, and many processes appending at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>

#include "tables/table.h"
#include "tool/tool_test_fixture.h"

namespace rostelle {
namespace {

using testing::ReadFile;
using testing::ToolTest;
using testing::Result;

TEST_F(ToolTest, WritesAndDumpsEveryKindOfValue) {
  ASSERT_EQ(Run({"new", "generic", table_}).status, 0);
  EXPECT_EQ(Run({"kind", table_}).out, "1\n");
  Result r = Run({"append", table_, "LINE1=Zoë Ångström", "line2=price 5 €", "MEMO=one\\ntwo\\tx",
                  "DATE=2024-02-29"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"append", table_, "LINE1=second"}).status, 0);
  ASSERT_EQ(Run({"set", table_, "2", "LINE6=  padded", "DATE="}).status, 0);
  ASSERT_EQ(Run({"delete", table_, "1"}).status, 0);
  std::vector<std::string> lines = DumpLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "LINE1\tLINE2\tLINE3\tLINE4\tLINE5\tLINE6\tMEMO\tDATE");
  EXPECT_EQ(lines[1], "1\t*\tZoë Ångström\tprice 5 ?\t\t\t\t\tone\\ntwo\\tx\t2024-02-29");
  EXPECT_EQ(lines[2], "2\t \tsecond\t\t\t\t\t  padded\t\t");
  EXPECT_EQ(DumpLines({"--hide-deleted"}).size(), 2u);
  ASSERT_EQ(Run({"recall", table_, "1"}).status, 0);
  EXPECT_EQ(DumpLines({"--hide-deleted"}).size(), 3u);

  Table t;
  ASSERT_TRUE(t.Open(table_, OpenMode::kShared, Access::kReadOnly));
  EXPECT_EQ(t.FieldText(1).substr(0, 3), "Zo\x89") << "stored in code page 437";
  EXPECT_EQ(t.FieldMemo(7), "one\r\ntwo\tx");
}

TEST_F(ToolTest, AddressBookValues) {
  ASSERT_EQ(Run({"new", "addressbook", table_}).status, 0);
  EXPECT_EQ(Run({"kind", table_}).out, "0\n");
  ASSERT_EQ(Run({"append", table_, "LAST=Smith", "LIST2=Y", "LIST3=false"}).status, 0);
  std::vector<std::string> lines = DumpLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("\tSmith\t"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\tF\tT\tF\t\t"), std::string::npos) << lines[1];
}

TEST_F(ToolTest, RefusalsLeaveTheTableUnchanged) {
  ASSERT_EQ(Run({"new", "addressbook", table_}).status, 0);
  ASSERT_EQ(Run({"append", table_, "FIRST=Ann"}).status, 0);
  const std::string dbf = ReadFile(table_), dbt = ReadFile(dir_.File("book.DBT"));
  testing::WriteFile(dir_.File("junk.dbf"), "not a table at all, just some text");
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"append", table_, "NOPE=1"}},
      {{"append", table_, "FIRST=Ann", "DATE=2024-13-01"}},
      {{"append", table_, "LIST1=maybe"}},
      {{"append", table_, "MI=abc"}},
      {{"append", table_, "FIRST"}},
      {{"append", table_, "=x"}},
      {{"set", table_, "0", "FIRST=x"}},
      {{"set", table_, "2", "FIRST=x"}},
      {{"set", table_, "1x", "FIRST=x"}},
      {{"set", table_, "1", "FIRST=x", "LAST=" + std::string(19, 'y')}},
      {{"delete", table_, "5"}},
      {{"recall", table_}},
      {{"dump", dir_.File("missing.dbf")}},
      {{"dump", table_, "--other"}},
      {{"kind", dir_.File("junk.dbf")}},
      {{"new", "cardfile", dir_.File("new.dbf")}},
      {{"new", "generic", table_}},
      {{"frobnicate", table_}},
      {{}},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    Result r = Run(c.args);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_FALSE(r.err.empty()) << name;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << name << "one line: " << r.err;
    EXPECT_TRUE(r.out.empty()) << name;
    EXPECT_EQ(ReadFile(table_), dbf) << name;
    EXPECT_EQ(ReadFile(dir_.File("book.DBT")), dbt) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.File("new.dbf")));
}

TEST_F(ToolTest, RecordLockedByAnotherProcessIsRefused) {
  ASSERT_EQ(Run({"new", "generic", table_}).status, 0);
  ASSERT_EQ(Run({"append", table_, "LINE1=a"}).status, 0);
  ASSERT_EQ(Run({"append", table_, "LINE1=b"}).status, 0);
  Table mine;
  ASSERT_TRUE(mine.Open(table_, OpenMode::kShared, Access::kReadWrite));
  mine.GoTo(1);
  ASSERT_TRUE(mine.LockRecord());
  Result r = Run({"set", table_, "1", "LINE1=theirs"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("in use"), std::string::npos) << r.err;
  EXPECT_EQ(Run({"set", table_, "2", "LINE1=theirs"}).status, 0);
  mine.GoTo(2);
  EXPECT_EQ(mine.FieldText(1).substr(0, 6), "theirs");
  mine.Close();
  EXPECT_EQ(Run({"set", table_, "1", "LINE1=now"}).status, 0);
}

TEST_F(ToolTest, ConcurrentAppendsLoseNothing) {
  ASSERT_EQ(Run({"new", "generic", table_}).status, 0);
  constexpr int kWorkers = 4, kEach = 500;
  std::vector<pid_t> workers;
  for (int w = 0; w < kWorkers; ++w) {
    pid_t pid = ::fork();
    if (pid == 0) {
      for (int i = 0; i < kEach; ++i) {
        std::string line1 = "LINE1=w" + std::to_string(w) + "-" + std::to_string(i);
        std::string memo = "MEMO=memo " + std::to_string(w) + "-" + std::to_string(i);
        pid_t child = ::fork();
        if (child == 0) {
          int null = ::open("/dev/null", O_WRONLY);
          ::dup2(null, 1);
          ::execl(ROSTELLE_TOOL_PATH, ROSTELLE_TOOL_PATH, "append", table_.c_str(),
                  line1.c_str(), memo.c_str(), static_cast<char*>(nullptr));
          ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ::_exit(1);
      }
      ::_exit(0);
    }
    workers.push_back(pid);
  }
  for (pid_t pid : workers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Table t;
  ASSERT_TRUE(t.Open(table_, OpenMode::kShared, Access::kReadOnly));
  ASSERT_EQ(t.RecordCount(), static_cast<uint32_t>(kWorkers * kEach));
  std::string bytes = ReadFile(table_);
  EXPECT_EQ(bytes.size(), 32u + 32 * 8 + 1 + kWorkers * kEach * t.format().record_length() + 1);
  std::set<std::string> seen;
  for (t.GoTop(); !t.eof(); t.Skip()) {
    std::string name(t.FieldText(1));
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(t.FieldMemo(7), "memo " + name.substr(1)) << "record " << t.RecordNumber();
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kWorkers * kEach)) << "every append is there once";
}

}  // namespace
}  // namespace rostelle
