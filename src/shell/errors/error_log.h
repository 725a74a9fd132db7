// The error report: closes the tables, gathers what the report prints about the running program
// and appends the report to the log "VELR.LOG" in the current directory (and to the printer
// output when one is ready and the user asks for it; to the screen when the log cannot be written).
#ifndef ROSTELLE_SHELL_ERRORS_ERROR_LOG_H_
#define ROSTELLE_SHELL_ERRORS_ERROR_LOG_H_

#include <string>

#include "error_text/error_text.h"
#include "tables/error.h"

namespace rostelle {

inline constexpr const char kErrorLogName[] = "VELR.LOG";

// The running program's side of the report: the date in the program's date format
// (DateFormatCode), hh:mm:ss, the current directory and its free bytes, PATH and COMSPEC, the
// traceback (innermost first) and five memory figures, all in kilobytes:
//   (0) free memory: free physical memory;      (1) largest block: memory available to a new
//   allocation (MemAvailable);                   (2) run area: this process's resident set;
//   (3) VM available: free swap;                 (4) EMS available: always 0 (there is none).
ReportContext CurrentReportContext();

// Where the report went.
enum class ReportDestination { kLog, kLogAndPrinter, kScreen };

// Writes the report of `error`: closes all open tables first, asks "Print error information?"
// when the printer output is ready, appends to kErrorLogName; when the log cannot be written the
// report is shown in a message box instead. Errors raised while reporting are settled quietly
// (printing errors still go to PRINTERROR), so the report never re-enters the handler.
ReportDestination LOGERROR(const ErrorRecord& error);

// Appends `text` to the file at `path`; false when it cannot be opened or fully written.
bool AppendToFile(const std::string& path, const std::string& text);

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_ERRORS_ERROR_LOG_H_
