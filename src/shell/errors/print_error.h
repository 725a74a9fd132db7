// The printer-error handling: the alert "The printer is not responding!" with Retry, Break,
// File and Quit, and the small dialog that asks for the file to print to.
#ifndef ROSTELLE_SHELL_ERRORS_PRINT_ERROR_H_
#define ROSTELLE_SHELL_ERRORS_PRINT_ERROR_H_

#include <string>

#include "platform/win.h"
#include "shell/errors/default_handler.h"

namespace rostelle {

// Names the innermost traced routine and its line in the alert's second line. Retry: retry the
// printing; Break: abandon it (kDefault); File: ask for a file name, send the printer output
// there and retry (a cancelled or empty name shows the alert again); Quit: close all tables and
// end the program with exit code 1. The alert is shown again while it is closed without a choice.
ErrorDecision PRINTERROR();

// The file-name dialog: "Enter filename:" and at most kPrintFileNameLength characters.
inline constexpr int kPrintFileNameLength = 8;
inline constexpr int kPrintFileNameId = 101;
extern const win::DialogTemplate PRINT_FILE_DIALOG;
// Shows it modally; true with the name typed (never empty) on OK, false on Cancel.
bool AskPrintFileName(std::string* name);

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_ERRORS_PRINT_ERROR_H_
