// The default handler's order of tests, its alert and buttons, and the printer-error choices,
// answered through the scripted alerts.
#include "shell/errors/default_handler.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "shell/errors/errors_test_support.h"
#include "shell/errors/print_error.h"
#include "shell/errors/printer_output.h"
#include "shell/errors/traceback.h"
#include "shell/state/shell_state.h"

namespace rostelle {
namespace {

using testing::ErrorsTest;
using testing::OpenErrorRecord;
using testing::Request;

const char kMessage[] = "Error DBFNTX/1001  Open error: velradd.dbf";

struct Case {
  const char* name;
  int gen_code;
  int os_code;
  bool can_retry;
  bool can_default;
  std::vector<std::string> answers;
  ErrorDecision expected;
  int alerts;           // times the alert was shown
  std::string text;     // its text as logged (line breaks as "\n"), when shown
  std::string buttons;  // its buttons, when shown
  bool network_error;
};

std::string Lines(const std::string& second) { return std::string(kMessage) + "\\n" + second; }

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"division by zero", kEgZeroDiv, 0, false, true, {}, ErrorDecision::Value(0), 0, "", "",
       false},
      {"division by zero that cannot default", kEgZeroDiv, 0, true, false, {},
       ErrorDecision::Value(0), 0, "", "", false},
      {"shared open that can default", kEgOpen, kOsSharingViolation, true, true, {},
       ErrorDecision::Default(), 0, "", "", true},
      {"shared open that cannot default", kEgOpen, kOsSharingViolation, true, false, {"2"},
       ErrorDecision::Retry(), 1, Lines("(DOS Error 32)"), "Quit,Retry", false},
      {"open refused for another reason", kEgOpen, kOsAccessDenied, false, true, {"2"},
       ErrorDecision::Default(), 1, Lines("(DOS Error 5)"), "Quit,Default", false},
      {"append lock that can default", kEgAppendLock, 0, false, true, {},
       ErrorDecision::Default(), 0, "", "", true},
      {"append lock with an os code", kEgAppendLock, kOsLockViolation, true, true, {},
       ErrorDecision::Default(), 0, "", "", true},
      {"append lock that cannot default", kEgAppendLock, 0, true, false, {"2"},
       ErrorDecision::Retry(), 1, kMessage, "Quit,Retry", false},
      {"lock violation on a write", kEgWrite, kOsLockViolation, false, true, {"2"},
       ErrorDecision::Default(), 1, Lines("(DOS Error 33)"), "Quit,Default", false},
      {"no os code: one line", kEgCorruption, 0, true, true, {"3"}, ErrorDecision::Default(),
       1, kMessage, "Quit,Retry,Default", false},
      {"os code 2: a second line", kEgRead, kOsFileNotFound, true, true, {"2"},
       ErrorDecision::Retry(), 1, Lines("(DOS Error 2)"), "Quit,Retry,Default", false},
      {"closed without a choice is shown again", kEgWrite, 0, true, true, {"0", "0", "3"},
       ErrorDecision::Default(), 3, kMessage, "Quit,Retry,Default", false},
      {"printing goes to the printer-error alert", kEgPrint, kOsSharingViolation, true, true,
       {"2"}, ErrorDecision::Default(), 1, "The printer is not responding!\\n(proc , line 0)",
       "Retry,Break,File,Quit", false},
  };
  return cases;
}

class DefaultHandlerTest : public ErrorsTest {};

TEST_F(DefaultHandlerTest, OrderOfTestsAlertAndButtons) {
  for (const Case& c : Cases()) {
    std::filesystem::remove(script_log_);
    NetworkError = false;
    Answer(c.answers);
    ErrorRecord error = OpenErrorRecord();
    error.gen_code = c.gen_code;
    error.os_code = c.os_code;
    error.can_retry = c.can_retry;
    error.can_default = c.can_default;

    ErrorDecision decision = DEFERROR(error);

    EXPECT_EQ(decision.kind, c.expected.kind) << c.name;
    EXPECT_EQ(decision.value, c.expected.value) << c.name;
    EXPECT_EQ(NetworkError, c.network_error) << c.name;
    std::vector<Request> alerts = Requests("Alert");
    ASSERT_EQ(static_cast<int>(alerts.size()), c.alerts) << c.name;
    for (const Request& alert : alerts) {
      EXPECT_EQ(alert.fields.at("text"), c.text) << c.name;
      EXPECT_EQ(alert.fields.at("buttons"), c.buttons) << c.name;
    }
    EXPECT_TRUE(Requests("MessageBox").empty()) << c.name;
  }
}

TEST_F(DefaultHandlerTest, TooManyOpenFilesExplainsTheHandleLimit) {
  Answer({"2"});
  ErrorRecord error = OpenErrorRecord();
  error.os_code = kOsTooManyFiles;
  error.can_default = true;
  EXPECT_EQ(DEFERROR(error), ErrorDecision::Default());
  std::vector<Request> alerts = Requests("Alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].fields.at("text").rfind(Lines("File handle limit exceeded...\\n"), 0), 0u)
      << alerts[0].fields.at("text");
}

TEST_F(DefaultHandlerTest, RetryRunsTheOperationAgainThroughTheHook) {
  ERRORSYS();
  Answer({"2"});  // Retry
  int attempts = 0;
  bool done = RunWithRetry([&](ErrorRecord* record) {
    if (++attempts == 2) return true;
    *record = OpenErrorRecord();
    record->gen_code = kEgRead;
    record->os_code = kOsReadFault;
    record->can_retry = true;
    record->can_default = true;
    return false;
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(Requests("Alert").size(), 1u);
}

TEST_F(DefaultHandlerTest, DefaultGivesUpWithTheDefaultResult) {
  ERRORSYS();
  Answer({"3"});  // Default
  int attempts = 0;
  bool done = RunWithRetry([&](ErrorRecord* record) {
    ++attempts;
    *record = OpenErrorRecord();
    record->gen_code = kEgWrite;
    record->can_retry = true;
    record->can_default = true;
    return false;
  });
  EXPECT_FALSE(done);
  EXPECT_EQ(attempts, 1);
}

TEST_F(DefaultHandlerTest, TheHookSettlesQuietErrorsWithoutAnAlert) {
  ERRORSYS();
  Answer({});
  ErrorRecord division = OpenErrorRecord();
  division.gen_code = kEgZeroDiv;
  EXPECT_EQ(RaiseError(division), ErrorAction::kDefault) << "the value 0 is the default result";
  ErrorRecord shared = OpenErrorRecord();
  shared.os_code = kOsSharingViolation;
  shared.can_default = true;
  EXPECT_EQ(RaiseError(shared), ErrorAction::kDefault);
  EXPECT_TRUE(NetworkError);
  EXPECT_TRUE(Requests().empty());
}

class PrintErrorTest : public ErrorsTest {
 protected:
  // Types `text` into the file-name dialog once it is up, then presses `button`.
  void FillFileDialogLater(const std::string& text, int button) {
    QTimer::singleShot(50, [text, button] {
      win::HWND dialog = win::FindWindow(nullptr, "Print to File");
      ASSERT_NE(dialog, nullptr);
      win::HWND edit = win::GetDlgItem(dialog, kPrintFileNameId);
      win::SetFocus(edit);
      QTest::keyClicks(win::testing::WidgetOf(edit), QString::fromStdString(text));
      win::SendMessage(dialog, win::WM_COMMAND, button, 0);
    });
  }
};

struct PrintCase {
  const char* name;
  std::vector<std::string> answers;
  ErrorDecision expected;
  int alerts;
};

TEST_F(PrintErrorTest, RetryAndBreakNameThePrintingRoutine) {
  const std::vector<PrintCase> cases = {
      {"retry", {"1"}, ErrorDecision::Retry(), 1},
      {"break", {"2"}, ErrorDecision::Default(), 1},
      {"closed, then retry", {"0", "1"}, ErrorDecision::Retry(), 2},
  };
  TRACE_ROUTINE("DOPRINTABX");
  const int line = __LINE__ - 1;
  for (const PrintCase& c : cases) {
    std::filesystem::remove(script_log_);
    Answer(c.answers);
    EXPECT_EQ(PRINTERROR(), c.expected) << c.name;
    std::vector<Request> alerts = Requests("Alert");
    ASSERT_EQ(static_cast<int>(alerts.size()), c.alerts) << c.name;
    EXPECT_EQ(alerts.back().fields.at("text"),
              "The printer is not responding!\\n(proc DOPRINTABX, line " +
                  std::to_string(line) + ")")
        << c.name;
    EXPECT_EQ(alerts.back().fields.at("buttons"), "Retry,Break,File,Quit") << c.name;
    EXPECT_FALSE(PrinterReady()) << c.name;
  }
}

TEST_F(PrintErrorTest, FileSendsThePrinterOutputToTheNameTypedCutToEightCharacters) {
  Answer({"3"});
  FillFileDialogLater("ERRORLIST", win::IDOK);
  EXPECT_EQ(PRINTERROR(), ErrorDecision::Retry());
  EXPECT_EQ(PrinterOutputPath(), "ERRORLIS");
  EXPECT_TRUE(PrinterReady());
  EXPECT_EQ(win::FindWindow(nullptr, "Print to File"), nullptr) << "the dialog is gone";
}

TEST_F(PrintErrorTest, ACancelledFileNameShowsTheAlertAgain) {
  Answer({"3", "2"});
  FillFileDialogLater("IGNORED", win::IDCANCEL);
  EXPECT_EQ(PRINTERROR(), ErrorDecision::Default());
  EXPECT_EQ(Requests("Alert").size(), 2u);
  EXPECT_FALSE(PrinterReady());
}

TEST_F(PrintErrorTest, AnEmptyFileNameShowsTheAlertAgain) {
  Answer({"3", "1"});
  FillFileDialogLater("", win::IDOK);
  EXPECT_EQ(PRINTERROR(), ErrorDecision::Retry());
  EXPECT_EQ(Requests("Alert").size(), 2u);
  EXPECT_FALSE(PrinterReady());
}

}  // namespace
}  // namespace rostelle
