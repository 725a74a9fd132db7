// The default error handler of the program: settles some errors quietly, asks the user about
// the others (Quit, Retry, Default) and on Quit writes the report and ends the program. Runs
// on the GUI thread; installed once by ERRORSYS before start-up.
#ifndef ROSTELLE_SHELL_ERRORS_DEFAULT_HANDLER_H_
#define ROSTELLE_SHELL_ERRORS_DEFAULT_HANDLER_H_

#include "tables/error.h"

namespace rostelle {

// What the handler tells the failing operation: retry it, go on with its default result, or
// use `value` instead of the result (a division by zero yields 0).
struct ErrorDecision {
  enum class Kind { kRetry, kDefault, kValue };
  Kind kind = Kind::kDefault;
  double value = 0;

  static ErrorDecision Retry() { return {Kind::kRetry, 0}; }
  static ErrorDecision Default() { return {Kind::kDefault, 0}; }
  static ErrorDecision Value(double v) { return {Kind::kValue, v}; }
  bool operator==(const ErrorDecision&) const = default;
};

// The storage core's hook knows only retry and default: a value is the operation's default
// result (0 for a division), so kValue maps to kDefault.
ErrorAction ActionOf(const ErrorDecision& decision);

// The default handler. In order: a printing error goes to PRINTERROR; a division by zero gives
// the value 0; an open refused by a sharing violation, and an append lock refused, set
// NetworkError and default quietly when the operation can default; anything else is shown in
// the alert (again while it is closed without a choice). Quit does not return.
ErrorDecision DEFERROR(const ErrorRecord& error);

// Installs DEFERROR as the error handler. Run once, before MAIN.
void ERRORSYS();

// Quit: wait cursor, the report (which closes all tables), exit code 1, the end. No return.
[[noreturn]] void QuitAfterError(const ErrorRecord& error);

// Ends the process at once with `exit_code`: no destructors, no saving of the form.
[[noreturn]] void EndProgram(int exit_code);

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_ERRORS_DEFAULT_HANDLER_H_
