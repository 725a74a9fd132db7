// Error records: how the program reports a failure. One style per layer:
// - Files and the storage core (tables, orders, formats, expr, the subsystems' pure parts): a call
//   that can fail returns bool (or a status enum where the outcomes are more than two) and
//   describes the failure in an ErrorRecord, either handed to the current handler (RaiseError,
//   RunWithRetry: the handler may ask for a retry) or returned through an `ErrorRecord*` to a
//   caller that raises or reports it. Storage code never shows anything.
// - The index files throw IndexFault inside themselves only; the orders catch it at their
//   boundary and turn it into an ErrorRecord. rostelle-tool throws ToolFailure inside itself only;
//   its main turns it into one line and exit status 1.
// - The application: the handler (shell/errors) settles, asks or logs every record raised under
//   it; a protected step installs the local handler, which unwinds to its recovery point
//   (StepAbandoned). Every failure the user must know of reaches a message box.
// - The report engine, a program of its own, shows its refusals as text in its window or on its
//   standard error (batch modes).
// Until the shell installs its handlers, the default hook throws TableError to the caller.
#ifndef ROSTELLE_TABLES_ERROR_H_
#define ROSTELLE_TABLES_ERROR_H_

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace rostelle {

// Generic error codes, with the numbers the error report prints.
enum GenCode : int {
  kEgArg = 1,
  kEgBound = 2,
  kEgStrOverflow = 3,
  kEgNumOverflow = 4,
  kEgZeroDiv = 5,
  kEgNumErr = 6,
  kEgSyntax = 7,
  kEgComplexity = 8,
  kEgMem = 11,
  kEgNoFunc = 12,
  kEgNoMethod = 13,
  kEgNoVar = 14,
  kEgNoAlias = 15,
  kEgNoVarMethod = 16,
  kEgBadAlias = 17,
  kEgDupAlias = 18,
  kEgCreate = 20,
  kEgOpen = 21,
  kEgClose = 22,
  kEgRead = 23,
  kEgWrite = 24,
  kEgPrint = 25,
  kEgUnsupported = 30,
  kEgLimit = 31,
  kEgCorruption = 32,
  kEgDataType = 33,
  kEgDataWidth = 34,
  kEgNoTable = 35,
  kEgNoOrder = 36,
  kEgShared = 37,
  kEgUnlocked = 38,
  kEgReadOnly = 39,
  kEgAppendLock = 40,
};

// DOS extended error codes used as osCode (the report prints their texts).
enum OsCode : int {
  kOsNone = 0,
  kOsFileNotFound = 2,
  kOsPathNotFound = 3,
  kOsTooManyFiles = 4,
  kOsAccessDenied = 5,
  kOsInvalidHandle = 6,
  kOsInsufficientMemory = 8,
  kOsInvalidFormat = 11,
  kOsInvalidData = 13,
  kOsWriteProtected = 19,
  kOsSeekError = 25,
  kOsWriteFault = 29,
  kOsReadFault = 30,
  kOsGeneralFailure = 31,
  kOsSharingViolation = 32,
  kOsLockViolation = 33,
  kOsFileExists = 80,
  kOsCannotMake = 82,
  kOsInvalidParameter = 87,
};

// Maps a Linux errno to the nearest DOS extended error code (kOsGeneralFailure when none fits).
int OsCodeFromErrno(int err);

struct ErrorDate {  // a date argument, shown in the date format of the report
  int year = 0, month = 0, day = 0;
};
// One argument of the failed operation: absent (NIL), text, number, logical or date.
struct ErrorArg {
  enum class Kind { kNil, kText, kNumber, kLogical, kDate };

  ErrorArg() = default;
  ErrorArg(std::string value) : kind(Kind::kText), text(std::move(value)) {}
  ErrorArg(const char* value) : kind(Kind::kText), text(value) {}
  ErrorArg(double value) : kind(Kind::kNumber), number(value) {}
  ErrorArg(int value) : kind(Kind::kNumber), number(value) {}
  ErrorArg(bool value) : kind(Kind::kLogical), logical(value) {}
  ErrorArg(ErrorDate value) : kind(Kind::kDate), date(value) {}

  Kind kind = Kind::kNil;
  std::string text;
  double number = 0;
  bool logical = false;
  ErrorDate date;
};

struct ErrorRecord {
  std::vector<ErrorArg> args;
  std::string description;  // what went wrong, e.g. "Open error"
  std::string filename;     // the file concerned, or empty
  int gen_code = 0;         // GenCode
  std::string operation;    // the operation concerned, or empty
  int os_code = 0;          // OsCode, 0 if none
  int os_errno = 0;         // the system's errno behind os_code, 0 if none
  int severity = 2;         // 1 warning, 2 and higher error
  int sub_code = 0;         // code specific to the failing part
  std::string sub_system;   // "DBFNTX", "BASE", "TERM" ...
  int tries = 0;            // how often the operation has been tried
  bool can_retry = false;
  bool can_default = false;
};

// What a handler tells the failing operation to do.
enum class ErrorAction { kRetry, kDefault };

// A handler either returns an action or does not return (throws, or ends the program).
using ErrorHandler = std::function<ErrorAction(const ErrorRecord&)>;

// Thrown by the default hook, and by handlers that abandon a protected step.
class TableError : public std::exception {
 public:
  explicit TableError(ErrorRecord record);
  const ErrorRecord& record() const { return record_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  ErrorRecord record_;
  std::string what_;
};

// Installs `handler` (an empty one restores the default hook, which throws TableError).
// Returns the previous handler so that a protected step can put it back.
ErrorHandler SetErrorHandler(ErrorHandler handler);

// Hands `record` to the current handler. Returns kRetry or kDefault; may throw.
ErrorAction RaiseError(const ErrorRecord& record);

// Restores the previous handler when it goes out of scope: the form of a protected step.
class ScopedErrorHandler {
 public:
  explicit ScopedErrorHandler(ErrorHandler handler) : previous_(SetErrorHandler(std::move(handler))) {}
  ~ScopedErrorHandler() { SetErrorHandler(std::move(previous_)); }
  ScopedErrorHandler(const ScopedErrorHandler&) = delete;
  ScopedErrorHandler& operator=(const ScopedErrorHandler&) = delete;

 private:
  ErrorHandler previous_;
};

// Runs `attempt` (which returns true on success and fills *record on failure) until it succeeds
// or the handler answers kDefault; counts tries. Returns whether the attempt finally succeeded.
bool RunWithRetry(const std::function<bool(ErrorRecord* record)>& attempt);

// A one-line text for a record, for command-line tools and logs: "Open error: path (DOS Error 2)",
// with the system's reason when the record carries one: "(DOS Error 2: No such file or directory)".
std::string DescribeError(const ErrorRecord& record);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_ERROR_H_
