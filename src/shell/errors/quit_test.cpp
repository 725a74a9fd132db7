// Quit ends the process with exit code 1 after appending the report; each run adds its own
// report to VELR.LOG. Runs a small helper program answered from a script file.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

#include "shell/errors/error_log.h"
#include "shell/errors/errors_test_support.h"

extern char** environ;

namespace rostelle {
namespace {

using testing::ErrorsTest;
using testing::Request;

class QuitTest : public ErrorsTest {
 protected:
  // Runs the helper in the test directory with `answers` for its alerts; returns its exit code
  // (-1 when it did not exit normally).
  int RunChild(const std::vector<std::string>& answers, const std::string& description) {
    std::filesystem::path script = dir_ / "answers.txt";
    {
      std::ofstream out(script);
      for (const std::string& answer : answers) out << "answer " << answer << "\n";
    }
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen",
                                    "ROSTELLE_AUTOMATION=" + script.string(),
                                    "ROSTELLE_AUTOMATION_LOG=" + script_log_.string(),
                                    "ROSTELLE_WINDIR=" + dir_.string()};
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      if (entry.rfind("QT_QPA_PLATFORM=", 0) && entry.rfind("ROSTELLE_", 0)) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = ROSTELLE_ERRORS_QUIT_CHILD;
    std::string dir = dir_.string();
    std::string text = description;
    char* argv[] = {program.data(), dir.data(), text.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -2;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  std::string Log() const { return ReadFile(kErrorLogName); }
};

TEST_F(QuitTest, QuitEndsTheProcessWithExitCodeOneAfterTheReport) {
  EXPECT_EQ(RunChild({"1"}, "Read error"), 1);
  std::string log = Log();
  EXPECT_EQ(log.rfind("\nRun-time error occurred on ", 0), 0u) << log;
  EXPECT_NE(log.find("\nDOGATHER("), std::string::npos) << log;
  EXPECT_LT(log.find("\nDOGATHER("), log.find("\nMAIN(")) << "innermost first";
  EXPECT_NE(log.find("\ntries         1\n"), std::string::npos) << log;
  std::vector<Request> alerts = Requests("Alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].fields.at("text"),
            "Error DBFNTX/1010  Read error: velradd.dbf\\n(DOS Error 2)");
  EXPECT_EQ(alerts[0].fields.at("buttons"), "Quit,Retry,Default");
}

TEST_F(QuitTest, TwoRunsThatQuitLeaveTwoReportsInOrder) {
  EXPECT_EQ(RunChild({"1"}, "first run"), 1);
  EXPECT_EQ(RunChild({"1"}, "second run"), 1);
  std::string log = Log();
  std::size_t first = log.find("description   first run\n");
  std::size_t second = log.find("description   second run\n");
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_LT(first, second);
  std::size_t first_end = log.find('\f');
  EXPECT_LT(first, first_end);
  EXPECT_LT(first_end, second) << "the second report follows the first one's page eject";
  EXPECT_EQ(log.back(), '\f');
}

TEST_F(QuitTest, RetryAndDefaultLetTheProgramGoOnWithoutAReport) {
  EXPECT_EQ(RunChild({"2"}, "Read error"), 0) << "retried, then the read succeeded";
  EXPECT_EQ(RunChild({"0", "3"}, "Read error"), 2) << "defaulted after the alert came again";
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Requests("Alert").size(), 3u);
}

}  // namespace
}  // namespace rostelle
