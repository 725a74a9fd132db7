// The texts of the run-time error handling: the one-line message shown in the alert and the
// lines of the report written to the error log. Pure functions of the error record; the
// handler (which shows the alert and writes the log) uses them.
#ifndef ROSTELLE_ERROR_TEXT_ERROR_TEXT_H_
#define ROSTELLE_ERROR_TEXT_ERROR_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/date.h"
#include "tables/error.h"

namespace rostelle {

// "<none>" for an empty text, else its first 68 characters.
std::string IFEMPTY(std::string_view text);
// "{ a, 2, .T. }" through IFEMPTY; no arguments give "<none>".
std::string CONVERTARG(const std::vector<ErrorArg>& args, DateFormat format);
// "21: EG_OPEN"; codes above 40 or without a name give "41: Unknown or reserved".
std::string GENCODETEX(int code);
// The DOS error text of a code; unknown codes give "Undefined or reserved error code!".
std::string DOSERRTEXT(int code);
// "2: File not found" (text cut to 37 characters), or "(not an operating system error)".
std::string DOSERRCODE(const ErrorRecord& error);
// "Error DBFNTX/1001  Open error: velradd.dbf".
std::string ERRORMESSA(const ErrorRecord& error);

// The alert the default handler shows: its lines and its buttons, in order.
struct ErrorAlert {
  std::vector<std::string> lines;
  std::vector<std::string> buttons;  // "Quit", then "Retry" and "Default" where allowed
};
ErrorAlert ErrorAlertFor(const ErrorRecord& error);

// What the report needs from the running program besides the error record.
struct TraceEntry {
  std::string routine;
  int line = 0;
};
struct ReportContext {
  std::string date_text;      // the current date in the program's date format
  std::string time_text;      // hh:mm:ss
  std::string directory;      // the current directory
  std::uint64_t free_bytes = 0;
  std::string path_variable;  // PATH
  std::string comspec;        // COMSPEC
  std::vector<TraceEntry> traceback;  // innermost routine first
  std::uint64_t memory[5] = {0, 0, 0, 0, 0};
  DateFormat date_format = DateFormat::kAmerican;
};

// The whole report as written to the log: each line preceded by a line break, then the page eject.
std::string ErrorReport(const ErrorRecord& error, const ReportContext& context);

}  // namespace rostelle

#endif  // ROSTELLE_ERROR_TEXT_ERROR_TEXT_H_
