// The error system's test fixture.
#include "shell/errors/errors_test_support.h"

#include <fstream>
#include <sstream>

#include "shell/errors/close_tables.h"
#include "shell/errors/printer_output.h"
#include "shell/state/shell_state.h"

namespace rostelle::testing {

void ErrorsTest::SetUp() {
  PlatformTest::SetUp();
  previous_cwd_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  script_log_ = dir_ / "script.log";
  NetworkError = false;
  DateFormatCode = "1";
  SetPrinterOutput("");
  SetErrorHandler({});
}

void ErrorsTest::TearDown() {
  SetErrorHandler({});
  SetPrinterOutput("");
  CloseAllTables();
  std::filesystem::current_path(previous_cwd_);
  PlatformTest::TearDown();
}

void ErrorsTest::Answer(const std::vector<std::string>& answers) {
  win::ScriptStart(answers, script_log_.c_str());
}

std::vector<Request> ErrorsTest::Requests(const std::string& kind) const {
  std::vector<Request> out;
  std::ifstream in(script_log_);
  for (std::string line; std::getline(in, line);) {
    Request request;
    std::size_t start = 0;
    for (bool first = true;; first = false) {
      std::size_t bar = line.find(" | ", start);
      std::string part = line.substr(start, bar == std::string::npos ? bar : bar - start);
      if (first) {
        request.kind = part;
      } else {
        std::size_t eq = part.find('=');
        request.fields[part.substr(0, eq)] = eq == std::string::npos ? "" : part.substr(eq + 1);
      }
      if (bar == std::string::npos) break;
      start = bar + 3;
    }
    if (kind.empty() || request.kind == kind) out.push_back(request);
  }
  return out;
}

std::string ErrorsTest::ReadFile(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void SetDateFormatCode(const std::string& code) { DateFormatCode = code; }

ErrorRecord OpenErrorRecord() {
  ErrorRecord record;
  record.gen_code = kEgOpen;
  record.sub_system = "DBFNTX";
  record.sub_code = 1001;
  record.description = "Open error";
  record.filename = "velradd.dbf";
  record.severity = 2;
  return record;
}

}  // namespace rostelle::testing
