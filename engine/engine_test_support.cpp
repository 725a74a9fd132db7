// The engine test helpers: table files through the storage core, processes through fork/exec.
#include "engine/engine_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tables/dbf_file.h"

namespace rostelle::engine::testing {

// Gives the engine tests their files, tables and child processes. The PDF readers all go through
// RunProgram: they start a poppler tool on the file and pick the answer out of its combined
// output, so a tool that cannot be started shows up as empty text, no words or a page count of -1.
// A TempDir owns its directory and removes it with its contents when destroyed; if none could be
// made, path() is empty.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "engine-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  path_ = mkdtemp(buffer.data()) ? buffer.data() : "";
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

bool MakeLabelTable(const std::string& path, int lines,
                    const std::vector<std::vector<std::string>>& rows) {
  FieldList fields;
  for (int n = 1; n <= lines; ++n) {
    fields.push_back({"LINE" + std::to_string(n), FieldType::kCharacter, 36, 0});
  }
  ErrorRecord error;
  if (!DbfFile::Create(path, fields, &error)) return false;
  DbfFile file;
  bool refused = false;
  if (!file.Open(path, OpenMode::kExclusive, Access::kReadWrite, &error, &refused)) return false;
  for (const auto& row : rows) {
    // Byte 0 is the record's deletion flag, blank for a live record, and field n starts at 1 + 36
    // * n: LINE2 takes bytes 37 to 72. Longer text is cut to 36 bytes, so the record keeps its
    // length.
    std::string record(1 + 36 * lines, ' ');
    for (int n = 0; n < lines && n < static_cast<int>(row.size()); ++n) {
      record.replace(1 + 36 * n, std::min<size_t>(36, row[n].size()), row[n].substr(0, 36));
    }
    uint32_t recno = 0;
    if (!file.Append(record, &recno, &error)) return false;
  }
  return true;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

RunResult RunProgram(const std::vector<std::string>& argv) {
  RunResult result;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    dup2(pipe_fds[1], 2);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // The parent must give up its write end, or read would never report the end of the output.
  close(pipe_fds[1]);
  // Read to the end before waitpid: a child that fills the pipe would otherwise block while the
  // parent waits for it.
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  // A child ended by a signal has no exit status and leaves -1; a program that could not be
  // started gives 127.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  return result;
}

bool HavePdfToText() { return RunProgram({"pdftotext", "-v"}).status == 0; }

std::string PdfLayoutText(const std::string& pdf) {
  return RunProgram({"pdftotext", "-layout", pdf, "-"}).output;
}

std::vector<PdfWord> PdfWords(const std::string& pdf) {
  std::string html = RunProgram({"pdftotext", "-bbox", pdf, "-"}).output;
  std::vector<PdfWord> words;
  static const std::regex page_re("<page ");
  static const std::regex word_re(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  int page = 0;
  std::istringstream lines(html);
  std::string line;
  while (std::getline(lines, line)) {
    // Word elements do not carry their page, so it is counted from the page elements passed so
    // far.
    if (std::regex_search(line, page_re)) ++page;
    std::smatch m;
    if (std::regex_search(line, m, word_re)) {
      words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]),
                       m[5]});
    }
  }
  return words;
}

int PdfPageCount(const std::string& pdf) {
  std::string info = RunProgram({"pdfinfo", pdf}).output;
  std::smatch m;
  static const std::regex pages_re("Pages:\\s+([0-9]+)");
  return std::regex_search(info, m, pages_re) ? std::stoi(m[1]) : -1;
}

}  // namespace rostelle::engine::testing
