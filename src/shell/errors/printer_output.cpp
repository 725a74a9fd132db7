// Printer output sent to a file, with failures reported as EG_PRINT.
#include "shell/errors/printer_output.h"

#include <cerrno>

#include "shell/errors/error_log.h"
#include "tables/error.h"

namespace rostelle {
namespace {

std::string& OutputPath() {
  static std::string path;
  return path;
}

}  // namespace

const std::string& PrinterOutputPath() { return OutputPath(); }
void SetPrinterOutput(const std::string& path) { OutputPath() = path; }
bool PrinterReady() { return !OutputPath().empty(); }

bool PrintText(const std::string& text) {
  return RunWithRetry([&text](ErrorRecord* record) {
    errno = 0;
    if (!OutputPath().empty() && AppendToFile(OutputPath(), text)) return true;
    record->gen_code = kEgPrint;
    record->sub_system = "TERM";
    record->description = "Printer error";
    record->filename = OutputPath();
    record->operation = "PRINT";
    record->os_code = OutputPath().empty() ? kOsNone : OsCodeFromErrno(errno);
    record->can_retry = true;
    record->can_default = true;
    return false;
  });
}

}  // namespace rostelle
