// The program's entry point. No command-line arguments are read; the show command comes from
// the platform, or from ROSTELLE_SHOW (a ShowWindow number, 7 to start minimised).
#include <cstdlib>
#include <string>

#include "app/shell.h"

int main() {
  int show = win::StartupShowCommand();
  if (const char* value = std::getenv("ROSTELLE_SHOW"); value && *value) {
    show = std::atoi(value);
  }
  return rostelle::MAIN(show);
}
