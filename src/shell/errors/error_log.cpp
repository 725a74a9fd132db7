// The error report's context and destinations.
#include "shell/errors/error_log.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/win.h"
#include "shell/errors/close_tables.h"
#include "shell/errors/default_handler.h"
#include "shell/errors/print_error.h"
#include "shell/errors/printer_output.h"
#include "shell/errors/traceback.h"
#include "shell/state/shell_state.h"
#include "tables/date.h"

namespace rostelle {
namespace {

// The value in kB of `key` ("VmRSS:") in a /proc file of "Key:   123 kB" lines; 0 if absent.
std::uint64_t ProcKilobytes(const char* file, const std::string& key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) != 0) continue;
    std::istringstream fields(line.substr(key.size()));
    std::uint64_t value = 0;
    fields >> value;
    return value;
  }
  return 0;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

ReportContext CurrentReportContext() {
  ReportContext context;
  context.date_format = DateFormatInForce();
  context.date_text = FormatDate(Today(), context.date_format);

  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  context.time_text = clock;

  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) context.directory = cwd;
  long long free_bytes = win::GetDiskFreeSpace(context.directory.empty() ? "." : cwd);
  context.free_bytes = free_bytes > 0 ? static_cast<std::uint64_t>(free_bytes) : 0;

  context.path_variable = EnvironmentValue("PATH");
  context.comspec = EnvironmentValue("COMSPEC");
  context.traceback = CurrentTraceback();

  struct sysinfo info {};
  if (sysinfo(&info) == 0) {
    context.memory[0] = static_cast<std::uint64_t>(info.freeram) * info.mem_unit / 1024;
    context.memory[3] = static_cast<std::uint64_t>(info.freeswap) * info.mem_unit / 1024;
  }
  context.memory[1] = ProcKilobytes("/proc/meminfo", "MemAvailable:");
  context.memory[2] = ProcKilobytes("/proc/self/status", "VmRSS:");
  context.memory[4] = 0;
  return context;
}

bool AppendToFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

ReportDestination LOGERROR(const ErrorRecord& error) {
  // A table that fails to close, or a printer that fails, must not start a second report.
  ScopedErrorHandler settle([](const ErrorRecord& inner) {
    return inner.gen_code == kEgPrint ? ActionOf(PRINTERROR()) : ErrorAction::kDefault;
  });
  ReportContext context = CurrentReportContext();
  CloseAllTables();

  bool to_printer = PrinterReady() &&
                    win::Alert("Print error information?", {" Yes ", " No "}) == 1;
  std::string report = ErrorReport(error, context);
  if (!AppendToFile(kErrorLogName, report)) {
    std::string shown = report;
    while (!shown.empty() && (shown.front() == '\n')) shown.erase(0, 1);
    if (!shown.empty() && shown.back() == '\f') shown.pop_back();
    win::MessageBox(nullptr, shown.c_str(), "Run-time error", win::MB_OK | win::MB_ICONSTOP);
    return ReportDestination::kScreen;
  }
  if (to_printer) {
    RoutineTrace printing("LOGERROR", __LINE__);
    if (PrintText(report)) return ReportDestination::kLogAndPrinter;
  }
  return ReportDestination::kLog;
}

}  // namespace rostelle
