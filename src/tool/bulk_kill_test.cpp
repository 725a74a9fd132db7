// Pack and export (to a table, text or cards) run by rostelle-tool as a child process: killed at
// every single write (strace injects SIGKILL at the k-th call of one writing system call, for
// each such call and every k until the command runs through), the files are afterwards the old
// ones or the complete new ones, every memo reads, and a second run completes. Also: an export
// over a table that another process has open is refused and loses nothing of that process's
// work.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tables/table.h"
#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

constexpr const char kStrace[] = "/usr/bin/strace";

// The system calls by which the tool changes files.
const char* const kWritingCalls[] = {"pwrite64", "write",     "rename", "ftruncate", "fallocate",
                                     "fsync",    "fdatasync", "unlink", "link"};

std::string Memo(int i) {
  std::string text = "memo " + std::to_string(i) + ":";
  text.append(static_cast<size_t>(i) * 400, static_cast<char>('a' + i));
  return text;
}

class BulkKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    if (Run({}, "", 0, {"-o", "/dev/null", "/bin/true"}) != 0) {
      GTEST_SKIP() << "strace cannot trace here";
    }
    // The source: memos of one to several blocks, two records marked for deletion. The old
    // target: other records with other memos. An old text export and an old card file.
    MakeTable(seed_.File("src.dbf"), {"ann", "*bob", "cy", "dee", "fay", "*eve"}, 1);
    MakeTable(seed_.File("old.dbf"), {"old1", "old2", "old3"}, 7);
    testing::WriteFile(seed_.File("old.csv"), "\"previous\"\r\n\x1A");
    testing::WriteFile(seed_.File("old.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:previous\r\n"
                                              "N:previous;;;;\r\nEND:VCARD\r\n");
    for (const auto& entry : std::filesystem::directory_iterator(seed_.path())) {
      std::string name = entry.path().filename().string();
      seed_files_[name] = testing::ReadFile(entry.path().string());
    }
  }

  static void MakeTable(const std::string& path, const std::vector<std::string>& names,
                        int first_memo) {
    ASSERT_TRUE(Table::Create(
        path, {{"NAME", FieldType::kCharacter, 12, 0}, {"NOTE", FieldType::kMemo, 10, 0}}));
    Table t;
    ASSERT_TRUE(t.Open(path, OpenMode::kExclusive, Access::kReadWrite));
    int i = first_memo;
    for (const std::string& name : names) {
      ASSERT_TRUE(t.AppendBlank());
      ASSERT_TRUE(t.PutText(1, name[0] == '*' ? name.substr(1) : name));
      ASSERT_TRUE(t.PutMemo(2, Memo(i++)));
      if (name[0] == '*') {
        ASSERT_TRUE(t.Delete());
      }
    }
  }

  // Lays the seed files into the work directory afresh.
  void Prepare() {
    std::filesystem::remove_all(work_.path() + "/");
    std::filesystem::create_directories(work_.path());
    for (const auto& [name, bytes] : seed_files_) testing::WriteFile(work_.File(name), bytes);
  }

  // Runs the tool with `args`; with a `call`, under strace killing it at its k-th such call.
  // `strace_args` replace the tool for the check that strace works. Returns the wait status.
  int Run(const std::vector<std::string>& args, const std::string& call, int k,
          const std::vector<std::string>& strace_args = {}) {
    std::vector<std::string> argv;
    if (!call.empty() || !strace_args.empty()) {
      argv = {kStrace, "-f", "-qq"};
      if (!call.empty()) {
        argv.insert(argv.end(), {"-o", "/dev/null", "-e", "trace=" + call, "-e",
                                 "inject=" + call + ":signal=KILL:when=" + std::to_string(k)});
      }
      argv.insert(argv.end(), strace_args.begin(), strace_args.end());
    }
    if (strace_args.empty()) {
      argv.push_back(ROSTELLE_TOOL_PATH);
      argv.insert(argv.end(), args.begin(), args.end());
    }
    const std::string err = log_.File("err.txt");
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("ROSTELLE_WINDIR", work_.path().c_str(), 1);
      // A sanitized tool under strace: the leak checker cannot run beside the tracer.
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      int null = ::open("/dev/null", O_WRONLY);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(null, 1);
      ::dup2(e, 2);
      std::vector<char*> raw;
      for (std::string& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      ::execv(raw[0], raw.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
  static bool Killed(int status) {
    return (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
           (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL);
  }
  std::string LastErrors() { return testing::ReadFile(log_.File("err.txt")); }

  // Each record as its deleted flag, name and memo text; nullopt when the table does not open or
  // a memo does not read.
  static std::optional<std::vector<std::string>> Contents(const std::string& path) {
    std::vector<std::string> out;
    bool ok = true;
    ScopedErrorHandler quiet([&](const ErrorRecord&) {
      ok = false;
      return ErrorAction::kDefault;
    });
    Table t;
    if (!t.Open(path, OpenMode::kShared, Access::kReadOnly)) return std::nullopt;
    for (uint32_t r = 1; ok && r <= t.RecordCount(); ++r) {
      t.GoTo(r);
      out.push_back(std::string(t.Deleted() ? "*" : " ") + std::string(t.FieldText(1)) + "|" +
                    t.FieldMemo(2));
    }
    if (!ok) return std::nullopt;
    return out;
  }

  // What the test compares for the file a command changes; a file not there is a state too.
  std::optional<std::vector<std::string>> State(const std::string& subject) {
    if (!std::filesystem::exists(subject)) return std::vector<std::string>{"(none)"};
    if (subject.ends_with(".csv")) return std::vector<std::string>{testing::ReadFile(subject)};
    if (subject.ends_with(".vcf")) {
      // The cards' lines but their REV, the time each run wrote them.
      const std::string text = testing::ReadFile(subject);
      std::vector<std::string> lines;
      for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, 4, "REV:") != 0) lines.push_back(text.substr(at, end - at));
      }
      return lines;
    }
    return Contents(subject);
  }

  // Names in the work directory that the seed does not have.
  std::vector<std::string> NewNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work_.path())) {
      std::string name = entry.path().filename().string();
      if (!seed_files_.count(name)) names.push_back(name);
    }
    return names;
  }

  // Kills `args` at each write in turn; `subject` is the file it replaces or rewrites.
  void KillAtEveryWrite(const std::vector<std::string>& args, const std::string& subject) {
    Prepare();
    const auto before = State(subject);
    ASSERT_TRUE(before.has_value());
    ASSERT_EQ(Run(args, "", 0), 0) << LastErrors();
    const auto after = State(subject);
    ASSERT_TRUE(after.has_value());
    ASSERT_NE(before, after);
    // Names a killed run may leave: its temporary files, which later runs step over.
    const std::regex harmless(R"([EK]\$[0-9]{6}\.(dbf|DBT|dbt|tmp))");
    const std::vector<std::string> produced = NewNames();  // a new target and its memo file
    for (const std::string& name : produced) {
      EXPECT_FALSE(std::regex_match(name, harmless)) << "a complete run leaves " << name;
    }
    int kills = 0;
    for (const char* call : kWritingCalls) {
      for (int k = 1;; ++k) {
        ASSERT_LT(k, 1000) << call << " never completes";
        Prepare();
        const int status = Run(args, call, k);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
          EXPECT_EQ(State(subject), after) << call << " untouched";
          break;
        }
        ASSERT_TRUE(Killed(status)) << call << " " << k << ": " << LastErrors();
        ++kills;
        const auto state = State(subject);
        ASSERT_TRUE(state.has_value()) << call << " " << k << ": does not open or read";
        EXPECT_TRUE(state == before || state == after) << call << " " << k << ": a mixed state";
        if (subject.ends_with(".dbf") && subject != args[1]) {
          EXPECT_EQ(Contents(args[1]), Contents(seed_path_ + "/src.dbf")) << "source unchanged";
        }
        // The next run over what the kill left completes and leaves only harmless names.
        ASSERT_EQ(Run(args, "", 0), 0) << call << " " << k << ": " << LastErrors();
        EXPECT_EQ(State(subject), after) << call << " " << k;
        for (const std::string& name : NewNames()) {
          if (std::find(produced.begin(), produced.end(), name) != produced.end()) continue;
          EXPECT_TRUE(std::regex_match(name, harmless)) << call << " " << k << ": left " << name;
        }
      }
    }
    EXPECT_GE(kills, 3);
  }

  testing::TempDir seed_, work_, log_;
  std::string seed_path_ = seed_.path();
  std::map<std::string, std::string> seed_files_;
};

TEST_F(BulkKillTest, PackKilledAtEveryWrite) {
  KillAtEveryWrite({"pack", work_.File("src.dbf")}, work_.File("src.dbf"));
}

TEST_F(BulkKillTest, ExportToATableKilledAtEveryWrite) {
  KillAtEveryWrite({"export", work_.File("src.dbf"), work_.File("old.dbf"), "--dbf"},
                   work_.File("old.dbf"));
}

TEST_F(BulkKillTest, ExportToANewTableKilledAtEveryWrite) {
  seed_files_.erase("old.dbf");
  seed_files_.erase("old.dbt");
  KillAtEveryWrite({"export", work_.File("src.dbf"), work_.File("new.dbf"), "--dbf"},
                   work_.File("new.dbf"));
}

TEST_F(BulkKillTest, ExportToTextKilledAtEveryWrite) {
  KillAtEveryWrite({"export", work_.File("src.dbf"), work_.File("old.csv"), "--csv"},
                   work_.File("old.csv"));
}

TEST_F(BulkKillTest, ExportToUtf8TextKilledAtEveryWrite) {
  KillAtEveryWrite({"export", work_.File("src.dbf"), work_.File("old.csv"), "--csv",
                    "--encoding", "utf-8", "--header"},
                   work_.File("old.csv"));
}

TEST_F(BulkKillTest, ExportToCardsKilledAtEveryWrite) {
  KillAtEveryWrite({"export", work_.File("src.dbf"), work_.File("old.vcf"), "--vcard"},
                   work_.File("old.vcf"));
}

TEST_F(BulkKillTest, ExportOverATableInUseIsRefusedAndLosesNothing) {
  Prepare();
  const std::string target = work_.File("old.dbf");
  Table holder;
  ASSERT_TRUE(holder.Open(target, OpenMode::kShared, Access::kReadWrite));
  const std::string table = testing::ReadFile(target),
                    memo = testing::ReadFile(work_.File("old.dbt"));
  const int status = Run({"export", work_.File("src.dbf"), target, "--dbf"}, "", 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = LastErrors();
  EXPECT_NE(err.find(target + " is in use by another program"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_EQ(testing::ReadFile(target), table);
  EXPECT_EQ(testing::ReadFile(work_.File("old.dbt")), memo);
  EXPECT_EQ(NewNames(), std::vector<std::string>{});
  // The holder goes on writing into the table that is still there.
  ASSERT_TRUE(holder.AppendBlank());
  ASSERT_TRUE(holder.PutText(1, "held"));
  ASSERT_TRUE(holder.PutMemo(2, "by the holder"));
  holder.Close();
  auto contents = Contents(target);
  ASSERT_TRUE(contents.has_value());
  ASSERT_EQ(contents->size(), 4u);
  EXPECT_EQ(contents->back(), " held        |by the holder");
}

}  // namespace
}  // namespace rostelle
