// rostelle-tool run as a child process: what it writes and dumps, what it refuses (leaving the
// table unchanged), writes that fail on a full disk or are killed at any write (leaving whole
// records), companion names, what other dBASE readers make of its tables, record locks held by
// another process, and many processes appending at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <set>
#include <sstream>

#include "tables/file_io.h"
#include "tables/table.h"
#include "tool/tool_commands.h"
#include "tool/tool_test_fixture.h"

namespace rostelle {
namespace {

using testing::ReadFile;
using testing::ToolTest;
using testing::Result;

TEST_F(ToolTest, WritesAndDumpsEveryKindOfValue) {
  ASSERT_EQ(Run({"new", "generic", table_}).status, 0);
  EXPECT_EQ(Run({"kind", table_}).out, "1\n");
  Result r = Run({"append", table_, "LINE1=Zoë Ångström", "line2=price 5 £", "MEMO=one\\ntwo\\tx",
                  "DATE=2024-02-29"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"append", table_, "LINE1=second"}).status, 0);
  ASSERT_EQ(Run({"set", table_, "2", "LINE6=  padded", "DATE="}).status, 0);
  ASSERT_EQ(Run({"delete", table_, "1"}).status, 0);
  std::vector<std::string> lines = DumpLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "LINE1\tLINE2\tLINE3\tLINE4\tLINE5\tLINE6\tMEMO\tDATE");
  EXPECT_EQ(lines[1], "1\t*\tZoë Ångström\tprice 5 £\t\t\t\t\tone\\ntwo\\tx\t2024-02-29");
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
  const std::string dbf = ReadFile(table_), dbt = ReadFile(dir_.File("book.dbt"));
  testing::WriteFile(dir_.File("junk.dbf"), "not a table at all, just some text");
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"append", table_, "NOPE=1"}},
      {{"append", table_, "FIRST=Ann", "DATE=2024-13-01"}},
      {{"append", table_, "LIST1=maybe"}},
      {{"append", table_, "MI=abc"}},
      {{"append", table_, "FIRST=Søren"}},
      {{"append", table_, "MEMO=price 5 €"}},
      {{"append", table_, "LAST=a\nb"}},
      {{"set", table_, "1", "COMPANY=one\r\ntwo"}},
      {{"set", table_, "1", "FIRST=\xC3"}},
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
    EXPECT_EQ(ReadFile(dir_.File("book.dbt")), dbt) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.File("new.dbf")));
}

TEST_F(ToolTest, TextCodePage437CannotHoldIsRefusedNamingTheField) {
  ASSERT_EQ(Run({"new", "addressbook", table_}).status, 0);
  Result r = Run({"append", table_, "FIRST=Søren"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rostelle-tool append: value of FIRST holds \"ø\", which code page 437 cannot hold\n");
  r = Run({"append", table_, "LAST=Lee\nSmith"});
  EXPECT_EQ(r.err, "rostelle-tool append: value of LAST holds a line break\n");
  ASSERT_EQ(Run({"append", table_, "FIRST=Zoë", "MEMO=line\\none"}).status, 0);
  EXPECT_EQ(Run({"count", table_}).out, "1\n");
}

TEST_F(ToolTest, WritesThatFailOnAFullDiskLeaveTheTableUnchanged) {
  ASSERT_EQ(Run({"new", "generic", table_}).status, 0);
  ASSERT_EQ(Run({"append", table_, "LINE1=keep", "MEMO=kept memo"}).status, 0);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(Run({"append", table_, "LINE1=filler"}).status, 0);
  const std::string memo_path = dir_.File("book.dbt");
  const std::string dbf = ReadFile(table_), dbt = ReadFile(memo_path);
  uint64_t header = 0, length = 0;
  {
    Table t;
    ASSERT_TRUE(t.Open(table_, OpenMode::kShared, Access::kReadOnly));
    header = t.file().header().header_length;
    length = t.format().record_length();
  }
  const uint64_t last_record = header + 40 * length;
  ASSERT_GT(last_record, dbt.size() + 512) << "the new memo fits under the limit";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    uint64_t limit;
    bool memo_written;  // the memo text got to the memo file before the record failed
  } cases[] = {
      {"append, the record fails", {"append", table_, "LINE1=new", "MEMO=new memo"}, dbf.size(),
       true},
      {"append without memo", {"append", table_, "LINE1=new", "LINE2=two"}, dbf.size(), false},
      {"set, the record fails", {"set", table_, "41", "LINE1=new", "MEMO=new memo"}, last_record,
       true},
      {"set, the memo fails", {"set", table_, "1", "LINE1=new", "MEMO=new memo"}, dbt.size(),
       false},
  };
  for (const Case& c : cases) {
    Result r = Run(c.args, c.limit);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find("Write error"), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(ReadFile(table_), dbf) << c.name;
    const std::string memo = ReadFile(memo_path);
    if (c.memo_written) {
      // At most unreferenced blocks at the end and the header's next free block.
      ASSERT_GE(memo.size(), dbt.size()) << c.name;
      EXPECT_EQ(memo.substr(4, dbt.size() - 4), dbt.substr(4)) << c.name;
    } else {
      EXPECT_EQ(memo, dbt) << c.name;
    }
    testing::WriteFile(memo_path, dbt);
  }
  std::vector<std::string> lines = DumpLines();
  ASSERT_EQ(lines.size(), 42u);
  EXPECT_EQ(lines[1], "1\t \tkeep\t\t\t\t\t\tkept memo\t");
}

// The tool itself, run in a child that kills itself at its k-th write, for every k until it
// finishes: the table then holds whole records only.
TEST_F(ToolTest, AppendAndSetLeaveWholeRecordsWhenKilledAtAnyWrite) {
  ASSERT_EQ(Run({"new", "generic", table_}).status, 0);
  ASSERT_EQ(Run({"append", table_, "LINE1=first", "MEMO=memo of first"}).status, 0);
  const std::string memo_path = dir_.File("book.dbt");
  const std::string dbf = ReadFile(table_), dbt = ReadFile(memo_path);
  const std::vector<std::string> values = {"LINE1=one", "LINE2=two", "LINE3=three",
                                           "LINE4=four", "DATE=2024-02-29",
                                           "MEMO=new\\nmemo"};
  const std::string whole = "\t \tone\ttwo\tthree\tfour\t\t\tnew\\nmemo\t2024-02-29";
  const std::string first = "1\t \tfirst\t\t\t\t\t\tmemo of first\t";
  struct Case {
    const char* name;
    std::vector<std::string> command;
  } cases[] = {{"append", {"append", table_}}, {"set", {"set", table_, "1"}}};
  for (const Case& c : cases) {
    std::vector<std::string> argv = {ROSTELLE_TOOL_PATH};
    argv.insert(argv.end(), c.command.begin(), c.command.end());
    argv.insert(argv.end(), values.begin(), values.end());
    bool finished = false;
    for (int k = 1; !finished && k < 50; ++k) {
      testing::WriteFile(table_, dbf);
      testing::WriteFile(memo_path, dbt);
      pid_t pid = ::fork();
      if (pid == 0) {
        std::ostringstream out, err;
        SetKillAtWrite(k);
        ::_exit(tool::RunTool(argv, out, err));
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
          << c.name << " k = " << k;
      std::vector<std::string> lines = DumpLines();
      std::string at = std::string(c.name) + " k = " + std::to_string(k);
      if (c.command[0] == "append") {
        ASSERT_TRUE(lines.size() == 2 || lines.size() == 3) << at;
        EXPECT_EQ(lines[1], first) << at;
        if (lines.size() == 3) {
          EXPECT_EQ(lines[2], "2" + whole) << at;
        }
        EXPECT_TRUE(!finished || lines.size() == 3) << at;
      } else {
        ASSERT_EQ(lines.size(), 2u) << at;
        EXPECT_TRUE((!finished && lines[1] == first) || lines[1] == "1" + whole)
            << at << ": " << lines[1];
      }
    }
    EXPECT_TRUE(finished) << c.name;
  }
}

TEST_F(ToolTest, CompanionFilesAreNamedFromTheWholeTableName) {
  const std::string clients = dir_.File("clients"), clinics = dir_.File("clinics");
  ASSERT_EQ(Run({"new", "addressbook", clients}).status, 0);
  ASSERT_EQ(Run({"append", clients, "LAST=Smith", "MEMO=the clients' memo"}).status, 0);
  ASSERT_EQ(Run({"new", "addressbook", clinics}).status, 0);
  ASSERT_EQ(Run({"append", clinics, "LAST=Clinic", "MEMO=the clinics' memo"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("clients.dbt")));
  EXPECT_TRUE(std::filesystem::exists(dir_.File("clinics.dbt")));
  Table t;
  ASSERT_TRUE(t.Open(clients, OpenMode::kShared, Access::kReadOnly));
  EXPECT_EQ(t.FieldMemo(25), "the clients' memo");
  t.Close();
  ASSERT_EQ(Run({"new", "generic", dir_.File("UPPER.DBF")}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("UPPER.DBT")));
}

TEST_F(ToolTest, TablesAreReadByPythonDbf) {
  if (std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3-dbf is not installed";
  }
  const std::string path = dir_.File("a.dbf");
  ASSERT_EQ(Run({"new", "generic", path}).status, 0);
  ASSERT_EQ(Run({"append", path, "LINE1=Hello", "MEMO=line one\\nline two"}).status, 0);
  const std::string script = dir_.File("read.py");
  testing::WriteFile(script,
                     "import sys, dbf\n"
                     "t = dbf.Table(sys.argv[1], codepage='cp437')\n"
                     "t.open(dbf.READ_ONLY)\n"
                     "r = t[0]\n"
                     "print(len(t), r.line1.strip(), repr(r.memo))\n");
  const std::string command = "/usr/bin/python3 " + script + " " + path + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << out;
  EXPECT_EQ(out, "1 Hello 'line one\\r\\nline two'\n");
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
