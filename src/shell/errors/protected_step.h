// The local handler of the protected steps (start-up's choice of table, opening a table,
// import): an error inside the step does not reach the default handler; the step is left at
// once and its caller runs its recovery with the error record.
#ifndef ROSTELLE_SHELL_ERRORS_PROTECTED_STEP_H_
#define ROSTELLE_SHELL_ERRORS_PROTECTED_STEP_H_

#include <exception>
#include <functional>

#include "tables/error.h"

namespace rostelle {

// Thrown by MYERRORHAN to leave the protected step. Distinct from TableError so that code
// which settles storage errors on its own does not swallow it.
class StepAbandoned : public std::exception {
 public:
  explicit StepAbandoned(ErrorRecord record) : record_(std::move(record)) {}
  const ErrorRecord& record() const { return record_; }
  const char* what() const noexcept override { return "protected step abandoned"; }

 private:
  ErrorRecord record_;
};

// The local handler: never returns; throws StepAbandoned carrying `error`.
[[noreturn]] ErrorAction MYERRORHAN(const ErrorRecord& error);

// Installs MYERRORHAN for its lifetime and puts the previous handler back at the end, whether
// the step finished or was abandoned.
class ProtectedStep {
 public:
  ProtectedStep();
  ~ProtectedStep() = default;
  ProtectedStep(const ProtectedStep&) = delete;
  ProtectedStep& operator=(const ProtectedStep&) = delete;

 private:
  ScopedErrorHandler handler_;
};

// Runs `step` under a ProtectedStep. Returns true when it finished; false when an error
// abandoned it, with the record in *error (when error is not null). Other exceptions pass.
bool RunProtected(const std::function<void()>& step, ErrorRecord* error);

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_ERRORS_PROTECTED_STEP_H_
