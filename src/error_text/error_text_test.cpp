// The alert and report texts of the error handler, line by line.
#include "error_text/error_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace rostelle {
namespace {

ErrorRecord OpenError() {
  ErrorRecord e;
  e.description = "Open error";
  e.filename = "/data/velradd.dbf";
  e.gen_code = kEgOpen;
  e.os_code = 2;
  e.sub_code = 1001;
  e.sub_system = "DBFNTX";
  e.tries = 1;
  e.can_retry = true;
  e.can_default = true;
  return e;
}

std::vector<std::string> Lines(const std::string& report) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ErrorTextTest, CodeTexts) {
  EXPECT_EQ(GENCODETEX(21), "21: EG_OPEN");
  EXPECT_EQ(GENCODETEX(9), "41: Unknown or reserved");
  EXPECT_EQ(GENCODETEX(41), "41: Unknown or reserved");
  EXPECT_EQ(DOSERRTEXT(14), "Undefined or reserved error code!");
  EXPECT_EQ(DOSERRTEXT(89), "Undefined or reserved error code!");
  ErrorRecord e;
  EXPECT_EQ(DOSERRCODE(e), "(not an operating system error)");
  e.os_code = 19;  // the text is longer than 37 characters
  EXPECT_EQ(DOSERRCODE(e), "19: Attempt to write on write-protected d");
  EXPECT_EQ(IFEMPTY(""), "<none>");
  EXPECT_EQ(IFEMPTY(std::string(80, 'x')).size(), 68u);
}

TEST(ErrorTextTest, ArgumentsOfEveryKind) {
  std::vector<ErrorArg> args = {std::string("abc"), 3.0, 2.5, true, false, ErrorArg{},
                                ErrorDate{1993, 1, 2}};
  EXPECT_EQ(CONVERTARG(args, DateFormat::kGerman), "{ abc, 3, 2.5, .T., .F., NIL, 02.01.93 }");
  EXPECT_EQ(CONVERTARG({}, DateFormat::kAmerican), "<none>");
  EXPECT_EQ(CONVERTARG({std::string(100, 'a')}, DateFormat::kAmerican).size(), 68u);
}

TEST(ErrorTextTest, MessageAndAlert) {
  ErrorRecord e = OpenError();
  EXPECT_EQ(ERRORMESSA(e), "Error DBFNTX/1001  Open error: /data/velradd.dbf");
  ErrorAlert alert = ErrorAlertFor(e);
  EXPECT_EQ(alert.lines, (std::vector<std::string>{ERRORMESSA(e), "(DOS Error 2)"}));
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Quit", "Retry", "Default"}));

  ErrorRecord w;
  w.severity = 1;
  w.operation = "DBSEEK";
  EXPECT_EQ(ERRORMESSA(w), "Warning \?\?\?/0: DBSEEK");
  alert = ErrorAlertFor(w);
  EXPECT_EQ(alert.lines.size(), 1u);
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Quit"}));

  e.os_code = kOsTooManyFiles;
  alert = ErrorAlertFor(e);
  ASSERT_EQ(alert.lines.size(), 3u);
  EXPECT_EQ(alert.lines[1], "File handle limit exceeded...");
}

TEST(ErrorTextTest, ReportLineByLine) {
  ReportContext c;
  c.date_text = "12/23/26";
  c.time_text = "02:03:04";
  c.directory = "/home/u";
  c.free_bytes = 12345;
  c.path_variable = "/usr/bin";
  c.comspec = "";
  c.traceback = {{"DOSCATTER", 120}, {"OPENDLGMOD", 40}, {"MAIN", 7}};
  ErrorRecord e = OpenError();
  e.filename.clear();
  std::string report = ErrorReport(e, c);
  ASSERT_EQ(report.front(), '\n');
  ASSERT_EQ(report.back(), '\f');
  std::vector<std::string> want = {
      "",
      "Run-time error occurred on 12/23/26 at 02:03:04",
      "Application name: Velliran Rostelle for Windows",
      "Current drive/directory: /home/u   Available diskspace: 12345",
      "Crucial environmental variables:",
      "PATH    = /usr/bin",
      "COMSPEC = ",
      "",
      "Traceback: Procedure/Method Name (Line)",
      std::string(39, '-'),
      "DOSCATTER(120)",
      "OPENDLGMOD(40)",
      "MAIN(7)",
      "",
      "Instance Var  Contents",
      std::string(50, '-'),
      "args          <none>",
      "description   Open error",
      "filename      <none>",
      "genCode       21: EG_OPEN",
      "operation     <none>",
      "osCode        2: File not found",
      "severity      2",
      "subCode       1001",
      "subSystem     DBFNTX",
      "tries         1",
      std::string(45, '-'),
      "Free memory   (0)  0",
      "Largest block (1)  0",
      "Run area      (2)  0",
      "VM available  (3)  0",
      "EMS available (4)  0",
      "",
      std::string(79, '=') ,
      "\f",
  };
  EXPECT_EQ(Lines(report.substr(0, report.size() - 1) + "\n\f"), want);
}

}  // namespace
}  // namespace rostelle
