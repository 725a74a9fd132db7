// The local handler and the protected step.
#include "shell/errors/protected_step.h"

namespace rostelle {

ErrorAction MYERRORHAN(const ErrorRecord& error) { throw StepAbandoned(error); }

ProtectedStep::ProtectedStep() : handler_(MYERRORHAN) {}

bool RunProtected(const std::function<void()>& step, ErrorRecord* error) {
  try {
    ProtectedStep guard;
    step();
    return true;
  } catch (const StepAbandoned& abandoned) {
    if (error) *error = abandoned.record();
    return false;
  }
}

}  // namespace rostelle
