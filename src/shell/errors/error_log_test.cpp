// The error report as written to VELR.LOG, its appending, the tables it closes, the printer
// question and printer output, and the screen when the log cannot be written.
#include "shell/errors/error_log.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <regex>

#include "shell/errors/errors_test_support.h"
#include "shell/errors/print_error.h"
#include "shell/errors/printer_output.h"
#include "shell/errors/traceback.h"
#include "tables/date.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

using testing::ErrorsTest;
using testing::OpenErrorRecord;
using testing::Request;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(text.substr(start, nl - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

class ErrorLogTest : public ErrorsTest {
 protected:
  void SetUp() override {
    ErrorsTest::SetUp();
    setenv("PATH", "/usr/local/bin:/usr/bin", 1);
    setenv("COMSPEC", "/bin/sh", 1);
  }
  std::string Log() const { return ReadFile(kErrorLogName); }

  // Types `name` into the file-name dialog when it comes up and presses OK.
  void FillFileDialogLater(const std::string& name) {
    QTimer::singleShot(50, [name] {
      win::HWND dialog = win::FindWindow(nullptr, "Print to File");
      ASSERT_NE(dialog, nullptr);
      win::HWND edit = win::GetDlgItem(dialog, kPrintFileNameId);
      win::SetFocus(edit);
      QTest::keyClicks(win::testing::WidgetOf(edit), QString::fromStdString(name));
      win::SendMessage(dialog, win::WM_COMMAND, win::IDOK, 0);
    });
  }
};

TEST_F(ErrorLogTest, TheReportLineByLine) {
  testing::SetDateFormatCode("3");
  Answer({});
  ErrorRecord error = OpenErrorRecord();
  error.args = {ErrorArg("velradd.dbf"), ErrorArg(2), ErrorArg(true), ErrorArg()};
  error.os_code = kOsFileNotFound;
  error.tries = 3;
  error.can_retry = true;
  std::string before = FormatDate(Today(), DateFormat::kGerman);
  int main_line = 0, view_line = 0, scatter_line = 0;
  ReportDestination where;
  {
    TRACE_ROUTINE("MAIN"); main_line = __LINE__;
    TRACE_ROUTINE("OPENDLGMOD"); view_line = __LINE__;
    TRACE_ROUTINE("DOSCATTER"); scatter_line = __LINE__;
    where = LOGERROR(error);
  }
  std::string after = FormatDate(Today(), DateFormat::kGerman);
  EXPECT_EQ(where, ReportDestination::kLog);

  std::string log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\f') << "the report ends with a page eject";
  log.pop_back();
  std::vector<std::string> lines = SplitLines(log);
  ASSERT_EQ(lines.size(), 34u) << log;

  std::smatch when;
  ASSERT_TRUE(std::regex_match(lines[1], when,
                               std::regex("Run-time error occurred on (\\d\\d\\.\\d\\d\\.\\d\\d) "
                                          "at \\d\\d:\\d\\d:\\d\\d")))
      << lines[1];
  EXPECT_TRUE(when[1] == before || when[1] == after) << lines[1];
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_TRUE(std::regex_match(
      lines[3], std::regex(std::regex_replace(cwd, std::regex("[.^$|()\\[\\]{}*+?\\\\]"),
                                              "\\$&")
                                .insert(0, "Current drive/directory: ") +
                           "   Available diskspace: [1-9]\\d*")))
      << lines[3];
  const std::vector<std::pair<int, std::string>> exact = {
      {0, ""},
      {2, "Application name: Velliran Rostelle for Windows"},
      {4, "Crucial environmental variables:"},
      {5, "PATH    = /usr/local/bin:/usr/bin"},
      {6, "COMSPEC = /bin/sh"},
      {7, ""},
      {8, "Traceback: Procedure/Method Name (Line)"},
      {9, std::string(39, '-')},
      {10, "DOSCATTER(" + std::to_string(scatter_line) + ")"},
      {11, "OPENDLGMOD(" + std::to_string(view_line) + ")"},
      {12, "MAIN(" + std::to_string(main_line) + ")"},
      {13, ""},
      {14, "Instance Var  Contents"},
      {15, std::string(50, '-')},
      {16, "args          { velradd.dbf, 2, .T., NIL }"},
      {17, "description   Open error"},
      {18, "filename      velradd.dbf"},
      {19, "genCode       21: EG_OPEN"},
      {20, "operation     <none>"},
      {21, "osCode        2: File not found"},
      {22, "severity      2"},
      {23, "subCode       1001"},
      {24, "subSystem     DBFNTX"},
      {25, "tries         3"},
      {26, std::string(45, '-')},
      {32, ""},
      {33, std::string(79, '=')},
  };
  for (const auto& [index, text] : exact) EXPECT_EQ(lines[index], text) << "line " << index;
  const char* const memory[] = {"Free memory   \\(0\\)  ", "Largest block \\(1\\)  ",
                                "Run area      \\(2\\)  ", "VM available  \\(3\\)  ",
                                "EMS available \\(4\\)  "};
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(std::regex_match(lines[27 + i], std::regex(std::string(memory[i]) + "\\d+")))
        << lines[27 + i];
  }
  EXPECT_TRUE(Requests().empty()) << "no printer: nothing is asked";
}

TEST_F(ErrorLogTest, NoArgumentsGiveNone) {
  Answer({});
  LOGERROR(OpenErrorRecord());
  std::vector<std::string> lines = SplitLines(Log());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "args" + std::string(10, ' ') + "<none>"),
            lines.end())
      << Log();
}

TEST_F(ErrorLogTest, ReportsAreAppendedAfterWhatTheLogHeld) {
  Answer({});
  ASSERT_TRUE(AppendToFile(kErrorLogName, "earlier contents\n"));
  ErrorRecord first = OpenErrorRecord();
  first.description = "first failure";
  ErrorRecord second = OpenErrorRecord();
  second.description = "second failure";
  LOGERROR(first);
  LOGERROR(second);
  std::string log = Log();
  EXPECT_EQ(log.rfind("earlier contents\n\nRun-time error occurred on ", 0), 0u) << log;
  EXPECT_EQ(Count(log, "\nRun-time error occurred on "), 2u);
  EXPECT_EQ(Count(log, "\f"), 2u);
  EXPECT_LT(log.find("first failure"), log.find("second failure"));
}

TEST_F(ErrorLogTest, AllOpenTablesAreClosedFirst) {
  Answer({});
  const FieldList fields = {{"NAME", FieldType::kCharacter, 10, 0}};
  ASSERT_TRUE(Table::Create((dir_ / "one.dbf").string(), fields));
  ASSERT_TRUE(Table::Create((dir_ / "two.dbf").string(), fields));
  ASSERT_TRUE(Tables().Open((dir_ / "one.dbf").string(), OpenMode::kShared, Access::kReadWrite));
  ASSERT_TRUE(Tables().Select("2"));
  ASSERT_TRUE(Tables().Open((dir_ / "two.dbf").string(), OpenMode::kShared, Access::kReadWrite));
  LOGERROR(OpenErrorRecord());
  EXPECT_FALSE(Tables().slot(1).is_open());
  EXPECT_FALSE(Tables().slot(2).is_open());
  EXPECT_EQ(Tables().selected(), 1);
}

TEST_F(ErrorLogTest, AnUnwritableLogShowsTheReportOnTheScreen) {
  Answer({"IDOK"});
  std::filesystem::create_directory(dir_ / kErrorLogName);
  EXPECT_EQ(LOGERROR(OpenErrorRecord()), ReportDestination::kScreen);
  std::vector<Request> boxes = Requests("MessageBox");
  ASSERT_EQ(boxes.size(), 1u);
  const std::string& text = boxes[0].fields.at("text");
  EXPECT_EQ(text.rfind("Run-time error occurred on ", 0), 0u) << text;
  EXPECT_NE(text.find("\\nInstance Var  Contents\\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\\nfilename      velradd.dbf\\n"), std::string::npos) << text;
}

TEST_F(ErrorLogTest, AReadyPrinterIsOfferedTheReport) {
  struct Case {
    const char* name;
    std::string answer;
    ReportDestination expected;
    bool printed;
  };
  const std::vector<Case> cases = {
      {"yes", "1", ReportDestination::kLogAndPrinter, true},
      {"no", "2", ReportDestination::kLog, false},
      {"closed", "0", ReportDestination::kLog, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(script_log_);
    std::filesystem::remove(dir_ / kErrorLogName);
    std::filesystem::remove(dir_ / "PRN");
    SetPrinterOutput("PRN");
    Answer({c.answer});
    EXPECT_EQ(LOGERROR(OpenErrorRecord()), c.expected) << c.name;
    std::vector<Request> alerts = Requests("Alert");
    ASSERT_EQ(alerts.size(), 1u) << c.name;
    EXPECT_EQ(alerts[0].fields.at("text"), "Print error information?") << c.name;
    EXPECT_EQ(alerts[0].fields.at("buttons"), " Yes , No ") << c.name;
    ASSERT_FALSE(Log().empty()) << c.name;
    EXPECT_EQ(ReadFile("PRN"), c.printed ? Log() : "") << c.name;
  }
}

TEST_F(ErrorLogTest, APrinterFailureGoesToThePrinterErrorAlert) {
  std::filesystem::create_directory(dir_ / "busy");
  SetPrinterOutput("busy");
  Answer({"1", "3"});  // Yes, then File
  FillFileDialogLater("SPOOL");
  EXPECT_EQ(LOGERROR(OpenErrorRecord()), ReportDestination::kLogAndPrinter);
  std::vector<Request> alerts = Requests("Alert");
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1].fields.at("text").rfind(
                "The printer is not responding!\\n(proc LOGERROR, line ", 0),
            0u)
      << alerts[1].fields.at("text");
  EXPECT_EQ(ReadFile("SPOOL"), Log()) << "printed to the file chosen";
}

TEST_F(ErrorLogTest, BreakAbandonsOnlyThePrinting) {
  std::filesystem::create_directory(dir_ / "busy");
  SetPrinterOutput("busy");
  Answer({"1", "2"});  // Yes, then Break
  EXPECT_EQ(LOGERROR(OpenErrorRecord()), ReportDestination::kLog);
  EXPECT_NE(Log().find("Instance Var  Contents"), std::string::npos);
  EXPECT_EQ(Requests("Alert").size(), 2u);
}

}  // namespace
}  // namespace rostelle
