// Test helper program: installs the default handler and raises one read error (os code 2) in a
// traced routine, answering the alert through the automation seam (ROSTELLE_AUTOMATION). Exit
// codes: 0 when a retry made the read succeed, 2 when the read defaulted; Quit ends the process
// itself with 1.
// Usage: errors_quit_child <directory> <description>
#include <unistd.h>

#include "platform/qt/automation.h"
#include "shell/errors/default_handler.h"
#include "shell/errors/traceback.h"
#include "tables/error.h"

namespace {

bool ReadTheTable(const char* description) {
  TRACE_ROUTINE("DOGATHER");
  int attempts = 0;
  return rostelle::RunWithRetry([&](rostelle::ErrorRecord* record) {
    if (++attempts > 1) return true;
    record->gen_code = rostelle::kEgRead;
    record->os_code = rostelle::kOsFileNotFound;
    record->sub_system = "DBFNTX";
    record->sub_code = 1010;
    record->description = description;
    record->filename = "velradd.dbf";
    record->can_retry = true;
    record->can_default = true;
    return false;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || chdir(argv[1]) != 0) return 64;
  win::StartAutomationFromEnvironment();
  rostelle::ERRORSYS();
  TRACE_ROUTINE("MAIN");
  return ReadTheTable(argv[2]) ? 0 : 2;
}
