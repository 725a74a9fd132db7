// The end-to-end harness: starts the real program as a child process with its own home,
// Windows directory and working directory, drives it through the automation seam, and reads
// back what it wrote. Tables are made and read with the table layer.
#include "e2e/e2e_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "base/profile.h"
#include "tables/layouts.h"
#include "tables/table.h"

namespace rostelle::e2e {
namespace {

// Runs the program under test in a child process and turns what it leaves behind into values a
// test can compare. SetUp lays out a directory tree under root_, Run writes the command file
// there, starts the program, waits for its end and loads the log, and TearDown deletes the tree.
// The log helpers then cut lines and fields out of that text. The table helpers work on the table
// files themselves and hold a table open no longer than one call, so they belong before or after a
// run.
constexpr auto kTimeLimit = std::chrono::seconds(40);

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << "\n";
}

// Strips blanks at the end alone. Text of nothing but blanks finds no last character and gives "".
std::string Trimmed(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? "" : std::string(text.substr(0, end + 1));
}

}  // namespace

void ProgramTest::SetUp() {
  program_ = ROSTELLE_PROGRAM_PATH;
  std::string pattern = (std::filesystem::temp_directory_path() / "rostelle-e2e-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so root_ can be taken from pattern only after
  // this call.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  home_ = root_ / "home";
  windir_ = root_ / "windows";
  cwd_ = root_ / "work";
  for (const auto& dir : {home_, windir_, cwd_, root_ / "run"})
    std::filesystem::create_directories(dir);
  // The runtime directory is the program's own: private, as Qt and the DDE sockets want it.
  std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
}

void ProgramTest::TearDown() {
  // With an error_code, remove_all reports a failure there instead of throwing out of TearDown.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

// May be called several times in one test: home_, windir_ and cwd_ are kept between runs, so a
// later run starts from the settings and tables an earlier one left.
RunResult ProgramTest::Run(const std::vector<std::string>& commands,
                           const std::vector<std::string>& answers,
                           const std::map<std::string, std::string>& environment) {
  std::filesystem::path commands_file = root_ / "commands.txt";
  std::filesystem::path log_file = root_ / "automation.log";
  std::vector<std::string> all;
  // Answers go ahead of the commands so that they are already queued when a command opens a
  // dialog.
  for (const std::string& answer : answers) all.push_back("answer " + answer);
  all.insert(all.end(), commands.begin(), commands.end());
  all.push_back("quit");
  WriteLines(commands_file, all);
  // Without this, a run that ends before logging would be judged by the previous run's lines.
  std::filesystem::remove(log_file);

  // This is the child's whole environment; nothing is inherited from the test process.
  std::map<std::string, std::string> env = {
      {"QT_QPA_PLATFORM", "offscreen"},
      {"HOME", home_.string()},
      {"ROSTELLE_WINDIR", windir_.string()},
      {"XDG_RUNTIME_DIR", (root_ / "run").string()},
      {"XDG_CONFIG_HOME", (root_ / "run").string()},
      {"ROSTELLE_AUTOMATION", commands_file.string()},
      {"ROSTELLE_AUTOMATION_LOG", log_file.string()},
      // No sound player is found, so the error tones stay silent during tests.
      {"PATH", (root_ / "run").string()},
  };
  // The caller's entries come last and so replace a default of the same name.
  for (const auto& [key, value] : environment) env[key] = value;
  std::vector<std::string> env_text;
  for (const auto& [key, value] : env) env_text.push_back(key + "=" + value);
  // The pointers refer into env_text, which must not grow once they are taken. execve needs the
  // closing null. All this is built before fork, leaving the child little to do before it becomes
  // the program.
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  RunResult result;
  pid_t child = ::fork();
  if (child == 0) {
    // _exit skips the exit handlers and buffered output copied from the test process. A status of
    // 126 means the working directory could not be entered, 127 that the program could not be
    // started.
    if (::chdir(cwd_.c_str()) != 0) ::_exit(126);
    char* argv[] = {program_.data(), nullptr};
    ::execve(program_.c_str(), argv, envp.data());
    ::_exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  int status = 0;
  for (;;) {
    // WNOHANG returns at once while the child still runs, which lets the loop watch the deadline.
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      // A child ended by a signal has no exit status and is reported as -1, like one killed at the
      // deadline.
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "the program did not end within the time limit";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  result.log = ReadLines(log_file);
  for (const std::string& line : result.log) {
    // Failures found in the log do not stop the test, so its own checks still run and add their
    // detail.
    bool timed_out = line.rfind("wait", 0) == 0 && Field(line, "result") == "timeout";
    if (line.rfind("error", 0) == 0 || timed_out) ADD_FAILURE() << line;
  }
  return result;
}

void ProgramTest::WriteSettings(const std::string& content) {
  std::ofstream(windir_ / "VELR.INI") << content;
}

std::string ProgramTest::Setting(const std::string& section, const std::string& key) {
  // The default "<missing>" is what tests compare with when a key should not have been written.
  return GetProfileText((windir_ / "VELR.INI").string(), section, key, "<missing>");
}

std::vector<std::string> Lines(const std::vector<std::string>& log, const std::string& kind) {
  std::vector<std::string> out;
  for (const std::string& line : log) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (line.rfind(kind, 0) == 0) out.push_back(line);
  }
  return out;
}

std::string Field(const std::string& line, const std::string& key) {
  std::string marker = key + "=";
  // Looks for the key right after a bar first, so that "key=" inside an earlier value is not taken
  // for the field. In "MessageBox caption=A | text=B | icon=C", text is found behind its bar and
  // gives "B"; caption has no bar before it and is found by the plain search, giving "A".
  std::size_t at = line.rfind("| " + marker);
  std::size_t start = at == std::string::npos ? line.find(marker) : at + 2;
  if (start == std::string::npos) return "";
  start += marker.size();
  std::size_t end = line.find(" | ", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<std::string> MessageBoxes(const RunResult& r) {
  std::vector<std::string> out;
  for (const std::string& box : Lines(r.log, "MessageBox")) {
    out.push_back(Field(box, "caption") + ": " + Field(box, "text"));
  }
  return out;
}

void MakeTable(const std::string& path, int kind, const std::vector<Record>& records) {
  // The ASSERT macros leave this helper, not the test that called it.
  ASSERT_TRUE(Table::Create(path, LayoutOfKind(kind))) << path;
  Table table;
  ASSERT_TRUE(table.Open(path, OpenMode::kExclusive, Access::kReadWrite)) << path;
  for (const Record& record : records) {
    ASSERT_TRUE(table.AppendBlank());
    for (const auto& [name, value] : record) {
      int position = table.FieldPosition(name);
      // Positions count from 1 while fields() counts from 0. A name the layout lacks stops here
      // with that name in the message.
      ASSERT_GT(position, 0) << name;
      const FieldType type = table.format().fields()[position - 1].desc.type;
      if (type == FieldType::kMemo)
        table.PutMemo(position, value);
      else if (type == FieldType::kDate)
        table.PutDate(position, DateFromStored(value));
      else if (type == FieldType::kLogical)
        table.PutLogical(position, value == "T");
      else
        table.PutText(position, value);
    }
  }
  table.Close();
}

Record ReadRecord(const std::string& path, int n) {
  Record record;
  Table table;
  // A table that cannot be opened and a number past the end both give an empty record, without
  // even "_deleted".
  if (!table.Open(path, OpenMode::kShared, Access::kReadOnly)) return record;
  table.GoTo(static_cast<uint32_t>(n));
  if (table.at_end()) return record;
  record["_deleted"] = table.Deleted() ? "*" : " ";
  for (int i = 1; i <= table.FieldCount(); ++i) {
    std::string name = table.FieldName(i);
    const FieldDescriptor& field = table.format().fields()[i - 1].desc;
    // Memo text is passed on as read; the other kinds go through Trimmed.
    if (field.type == FieldType::kMemo)
      record[name] = table.FieldMemo(i);
    else if (field.type == FieldType::kDate)
      record[name] = Trimmed(DateToStored(table.FieldDate(i)));
    else
      record[name] = Trimmed(table.FieldBytes(i));
  }
  return record;
}

int RecordCount(const std::string& path) {
  Table table;
  // -1 keeps a failed open apart from an empty table's 0.
  if (!table.Open(path, OpenMode::kShared, Access::kReadOnly)) return -1;
  return static_cast<int>(table.RecordCount());
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // For example, a"b becomes "a\"b".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void MarkDeleted(const std::string& path, const std::vector<int>& numbers) {
  Table table;
  ASSERT_TRUE(table.Open(path, OpenMode::kExclusive, Access::kReadWrite)) << path;
  for (int n : numbers) {
    table.GoTo(static_cast<uint32_t>(n));
    // Numbers handled before a bad one have already been marked.
    ASSERT_FALSE(table.at_end()) << n;
    table.Delete();
  }
  table.Close();
}

int RecordShown(const std::string& status_text) {
  constexpr std::string_view kLead = "Record ";
  if (status_text.rfind(kLead, 0) != 0) return 0;
  // atoi skips the padding and stops at " of", so "Record         3 of         3" gives 3.
  return std::atoi(status_text.c_str() + kLead.size());
}

std::vector<int> RecordsShown(const RunResult& r) {
  std::vector<int> out;
  for (const std::string& line : Lines(r.log, "status")) {
    out.push_back(RecordShown(Field(line, "text")));
  }
  return out;
}

// Two steps give six commands, three of them "status".
std::vector<std::string> WalkCommands(int steps) {
  std::vector<std::string> commands = {"click view 8111", "status"};
  for (int i = 0; i < steps; ++i) {
    commands.push_back("click view 8113");
    commands.push_back("status");
  }
  return commands;
}

std::vector<int> VisitedRecords(const std::vector<std::string>& log) {
  std::vector<int> visited;
  for (const std::string& line : Lines(log, "status")) {
    int n = RecordShown(Field(line, "text"));
    // Drops only repeats in a row: 1,2,3,3 becomes 1,2,3, but 1,2,1 stays as it is.
    if (n > 0 && (visited.empty() || visited.back() != n)) visited.push_back(n);
  }
  return visited;
}

}  // namespace rostelle::e2e
