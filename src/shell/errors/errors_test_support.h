// The fixture of the error system's GUI tests: offscreen Qt, a temporary current directory,
// scripted answers for the alerts and message boxes, and the requests the script logged.
#ifndef ROSTELLE_SHELL_ERRORS_ERRORS_TEST_SUPPORT_H_
#define ROSTELLE_SHELL_ERRORS_ERRORS_TEST_SUPPORT_H_

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/test_support.h"
#include "tables/error.h"

namespace rostelle::testing {

// One logged request: its kind ("Alert", "MessageBox" ...) and its fields.
struct Request {
  std::string kind;
  std::map<std::string, std::string> fields;
};

class ErrorsTest : public win::testing::PlatformTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the scripted mode with these answers (one per request).
  void Answer(const std::vector<std::string>& answers);
  // The requests logged so far, of one kind (all when empty).
  std::vector<Request> Requests(const std::string& kind = "") const;
  // The whole text of a file in the current directory ("" when missing).
  std::string ReadFile(const std::string& name) const;

  std::filesystem::path script_log_;

 private:
  std::filesystem::path previous_cwd_;
};

// Sets the program's `Date Format` code ("1" to "4").
void SetDateFormatCode(const std::string& code);

// A record with the usual fields of a failed open.
ErrorRecord OpenErrorRecord();

}  // namespace rostelle::testing

#endif  // ROSTELLE_SHELL_ERRORS_ERRORS_TEST_SUPPORT_H_
