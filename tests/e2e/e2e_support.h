// Running the real program headless for end-to-end tests: a fresh home, Windows directory and
// working directory per run, the automation seam's command file it is driven by, and what it
// left behind (exit status, the seam's log, the files it wrote).
#ifndef ROSTELLE_TESTS_E2E_E2E_SUPPORT_H_
#define ROSTELLE_TESTS_E2E_E2E_SUPPORT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace rostelle::e2e {

struct RunResult {
  int status = -1;               // exit status, -1 when killed after the time limit
  std::vector<std::string> log;  // the seam's log: what the boxes asked, what queries answered
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the program driven by the automation seam (platform/qt/automation.h): `answers` are
  // queued first (one "answer" line each), then `commands` run, and "quit" is appended so every
  // run ends. A line the seam could not carry out and a wait that timed out fail the test.
  RunResult Run(const std::vector<std::string>& commands,
                const std::vector<std::string>& answers = {},
                const std::map<std::string, std::string>& environment = {});

  // Writes VELR.INI in the Windows directory.
  void WriteSettings(const std::string& content);
  // A setting as the program reads it (section and key without regard to case).
  std::string Setting(const std::string& section, const std::string& key);

  std::filesystem::path root_, home_, windir_, cwd_;
  // The program Run starts: the one built, unless a test runs a copy from elsewhere.
  std::string program_;
};

// The lines of `log` that start with `kind` (e.g. "MessageBox", "status", "beep").
std::vector<std::string> Lines(const std::vector<std::string>& log, const std::string& kind);
// The value of "key=" in a log line ("" when absent).
std::string Field(const std::string& line, const std::string& key);
// Every message box a run showed, as "caption: text", in order.
std::vector<std::string> MessageBoxes(const RunResult& r);

// Address Book records for fixtures: field name -> text (LAST, FIRST, COMPANY, MEMO, ...);
// dates as YYYYMMDD, logicals "T" or "F".
using Record = std::map<std::string, std::string>;
void MakeTable(const std::string& path, int kind, const std::vector<Record>& records);
// Record `n` (1-based) of the table at `path`: every field's text, trailing blanks removed,
// dates as YYYYMMDD, logicals "T"/"F", "*" under "_deleted" for a deleted record.
Record ReadRecord(const std::string& path, int n);
int RecordCount(const std::string& path);
// `text` as one quoted word of the seam's command language, so that it is typed exactly
// (quotes, backslashes and leading or trailing blanks included).
std::string Quoted(const std::string& text);

// Marks records `numbers` (1-based) of the table at `path` for deletion.
void MarkDeleted(const std::string& path, const std::vector<int>& numbers);

// The record number a status bar text "Record <n> of <m>..." shows, 0 for another text.
int RecordShown(const std::string& status_text);
// The record number of each status bar text a run logged, in order (0 for another text).
std::vector<int> RecordsShown(const RunResult& r);
// Commands that walk the record view from its first visible record with Next Record, `steps`
// times, logging the status bar before and after each step; VisitedRecords reads back the
// record numbers shown, in order, each once (Next Record stays on the last one).
std::vector<std::string> WalkCommands(int steps);
std::vector<int> VisitedRecords(const std::vector<std::string>& log);

}  // namespace rostelle::e2e

#endif  // ROSTELLE_TESTS_E2E_E2E_SUPPORT_H_
