// The program's entry point. No command-line arguments are read; the show command comes from
// the platform, or from ROSTELLE_SHOW (a ShowWindow number, 7 to start minimised). The default
// error handler is installed and the layers' registrations made before start-up; a test build
// starts the automation seam first.
#include <cstdlib>
#include <string>

#include "app/dispatch.h"
#include "app/subsystems.h"
#include "shell/errors/default_handler.h"
#if ROSTELLE_AUTOMATION
#include "app/automation_commands.h"
#endif

int main() {
#if ROSTELLE_AUTOMATION
  rostelle::StartAutomationCommands();
#endif
  rostelle::ERRORSYS();
  rostelle::RegisterSubsystems();
  int show = win::StartupShowCommand();
  if (const char* value = std::getenv("ROSTELLE_SHOW"); value && *value) {
    show = std::atoi(value);
  }
  return rostelle::MAIN(show);
}
