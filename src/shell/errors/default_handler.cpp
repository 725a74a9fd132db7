// The default error handler and its installation.
#include "shell/errors/default_handler.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "error_text/error_text.h"
#include "platform/win.h"
#include "shell/errors/error_log.h"
#include "shell/errors/print_error.h"
#include "shell/state/shell_state.h"

namespace rostelle {

ErrorAction ActionOf(const ErrorDecision& decision) {
  return decision.kind == ErrorDecision::Kind::kRetry ? ErrorAction::kRetry
                                                      : ErrorAction::kDefault;
}

ErrorDecision DEFERROR(const ErrorRecord& error) {
  if (error.gen_code == kEgPrint) return PRINTERROR();
  if (error.gen_code == kEgZeroDiv) return ErrorDecision::Value(0);
  if (error.gen_code == kEgOpen && error.os_code == kOsSharingViolation && error.can_default) {
    NetworkError = true;
    return ErrorDecision::Default();
  }
  if (error.gen_code == kEgAppendLock && error.can_default) {
    NetworkError = true;
    return ErrorDecision::Default();
  }

  ErrorAlert alert = ErrorAlertFor(error);
  std::string text;
  for (const std::string& line : alert.lines) text += (text.empty() ? "" : "\n") + line;
  int choice = 0;
  while (choice == 0) choice = win::Alert(text, alert.buttons);
  if (choice <= static_cast<int>(alert.buttons.size())) {
    const std::string& button = alert.buttons[choice - 1];
    if (button == "Retry") return ErrorDecision::Retry();
    if (button == "Default") return ErrorDecision::Default();
  }
  QuitAfterError(error);
}

void ERRORSYS() {
  SetErrorHandler([](const ErrorRecord& error) { return ActionOf(DEFERROR(error)); });
}

void QuitAfterError(const ErrorRecord& error) {
  win::HCURSOR previous = win::SetCursor(win::LoadCursor(nullptr, win::IDC_WAIT));
  LOGERROR(error);
  win::SetCursor(previous);
  EndProgram(1);
}

void EndProgram(int exit_code) {
  std::fflush(nullptr);
  std::_Exit(exit_code);
}

}  // namespace rostelle
