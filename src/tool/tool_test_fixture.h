// The fixture of the rostelle-tool tests: runs the tool binary as a child process in a fresh
// temporary directory, capturing its exit status, stdout and stderr.
#ifndef ROSTELLE_TOOL_TOOL_TEST_FIXTURE_H_
#define ROSTELLE_TOOL_TOOL_TEST_FIXTURE_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "tables/testing/temp_dir.h"

namespace rostelle::testing {

struct Result {
  int status;
  std::string out, err;
};

class ToolTest : public ::testing::Test {
 protected:
  // Runs the tool with `args`, stdout and stderr captured in files; with `file_limit`, the files
  // it writes may not grow past that many bytes, as on a full disk.
  Result Run(const std::vector<std::string>& args, rlim_t file_limit = RLIM_INFINITY) {
    std::string out = dir_.File("out.txt"), err = dir_.File("err.txt");
    pid_t pid = ::fork();
    if (pid == 0) {
      int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(o, 1);
      ::dup2(e, 2);
      if (file_limit != RLIM_INFINITY) {
        struct rlimit rl = {file_limit, file_limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        ::signal(SIGXFSZ, SIG_IGN);
      }
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(ROSTELLE_TOOL_PATH));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(ROSTELLE_TOOL_PATH, argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
  }
  std::vector<std::string> DumpLines(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"dump", table_};
    args.insert(args.end(), extra.begin(), extra.end());
    Result r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempDir dir_;
  std::string table_ = dir_.File("book.dbf");
};

}  // namespace rostelle::testing

#endif  // ROSTELLE_TOOL_TOOL_TEST_FIXTURE_H_
