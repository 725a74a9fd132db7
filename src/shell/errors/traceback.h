// The traceback of the error report: which routines are active, innermost last, on a stack kept
// per thread. Routines put TRACE_ROUTINE("NAME") at their start; the entry lives until the routine
// returns or is left by an exception. Header-only, so every subsystem may use it without linking.
//
//   bool DOSCATTER() {
//     TRACE_ROUTINE("DOSCATTER");   // records "DOSCATTER" and this line
//     ...
//     TRACE_LINE();                 // optional: moves the innermost entry to this line
//   }
#ifndef ROSTELLE_SHELL_ERRORS_TRACEBACK_H_
#define ROSTELLE_SHELL_ERRORS_TRACEBACK_H_

#include <cstddef>
#include <vector>

#include "error_text/error_text.h"

namespace rostelle {

struct TraceFrame {
  const char* routine;  // a string literal: never copied, never freed
  int line;
};

// The active routines of this thread, outermost first.
inline std::vector<TraceFrame>& TraceStack() {
  thread_local std::vector<TraceFrame> stack;
  return stack;
}

// Pushes one frame for its lifetime. `routine` must outlive the frame (use a literal).
class RoutineTrace {
 public:
  RoutineTrace(const char* routine, int line) { TraceStack().push_back({routine, line}); }
  ~RoutineTrace() { TraceStack().pop_back(); }
  RoutineTrace(const RoutineTrace&) = delete;
  RoutineTrace& operator=(const RoutineTrace&) = delete;
};

// Sets the line of the innermost active routine.
inline void MarkTraceLine(int line) {
  if (!TraceStack().empty()) TraceStack().back().line = line;
}

// The active routines, innermost (where an error occurred) first, as the report prints them.
inline std::vector<TraceEntry> CurrentTraceback() {
  const std::vector<TraceFrame>& stack = TraceStack();
  std::vector<TraceEntry> entries;
  entries.reserve(stack.size());
  for (std::size_t i = stack.size(); i-- > 0;) {
    entries.push_back({stack[i].routine, stack[i].line});
  }
  return entries;
}

}  // namespace rostelle

#define ROSTELLE_TRACE_CAT2(a, b) a##b
#define ROSTELLE_TRACE_CAT(a, b) ROSTELLE_TRACE_CAT2(a, b)
#define TRACE_ROUTINE(name) \
  ::rostelle::RoutineTrace ROSTELLE_TRACE_CAT(rostelle_trace_, __LINE__)((name), __LINE__)
#define TRACE_LINE() ::rostelle::MarkTraceLine(__LINE__)

#endif  // ROSTELLE_SHELL_ERRORS_TRACEBACK_H_
