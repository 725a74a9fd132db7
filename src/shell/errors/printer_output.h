// The printer output of the error handling. There is no printer device here: printer output
// exists only once it has been sent to a file (PRINTERROR's "File"), and only then is the
// printer ready. All other printing goes through the report engine.
#ifndef ROSTELLE_SHELL_ERRORS_PRINTER_OUTPUT_H_
#define ROSTELLE_SHELL_ERRORS_PRINTER_OUTPUT_H_

#include <string>

namespace rostelle {

// The file that printer output goes to; empty while none was chosen.
const std::string& PrinterOutputPath();
void SetPrinterOutput(const std::string& path);  // empty: back to no printer
bool PrinterReady();

// Appends `text` to the printer output. A failure raises EG_PRINT (can retry, can default),
// which the default handler hands to PRINTERROR; the output may have moved to another file
// before the retry. Returns false when the printing was abandoned.
bool PrintText(const std::string& text);

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_ERRORS_PRINTER_OUTPUT_H_
