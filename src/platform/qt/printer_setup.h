// The printer pseudo-driver's setup dialog, shown by its "DeviceMode" entry (modules.cpp): the
// printer the report engine prints to (the printers the system offers, or PDF output to a file),
// the paper, and that printer's calibration. The choice is kept where the engine reads it:
//   WIN.INI      [windows] device = "name,rostelle,port"  (port: "CUPS", or for the name PDF the
//                output file)
//   RAZEZUZU.INI [<printer name>] Offset X, Offset Y (mm), Scale X, Scale Y, Paper
// GUI thread only.
#ifndef ROSTELLE_PLATFORM_QT_PRINTER_SETUP_H_
#define ROSTELLE_PLATFORM_QT_PRINTER_SETUP_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/win.h"

namespace win::backend {

inline constexpr char kPdfPrinter[] = "PDF";
inline constexpr char kPrinterDriver[] = "rostelle";
inline constexpr char kCalibrationFile[] = "RAZEZUZU.INI";

struct PrinterSetupChoice {
  std::string printer;                // a queue name the system lists, or "PDF"
  std::string port;                   // the PDF file for "PDF", else "CUPS"
  std::string paper;                  // "Letter", "Legal", "A4", "A5"
  double offset_x = 0, offset_y = 0;  // millimetres
  double scale_x = 1, scale_y = 1;
  bool operator==(const PrinterSetupChoice&) const = default;
};

// The printers the system offers (Qt's list of CUPS queues), without "PDF".
std::vector<std::string> SystemPrinters();

// Writes WIN.INI's device from the system's default printer when it has none. False when it has
// none and the system has no default printer either.
bool EnsurePrinterDevice();

// What the dialog shows for the device and port it was called with: the printer, its stored
// paper and calibration.
PrinterSetupChoice CurrentPrinterSetup(const std::string& device, const std::string& port);

// Keeps `choice`: WIN.INI's device and the printer's section of RAZEZUZU.INI.
bool StorePrinterSetup(const PrinterSetupChoice& choice);

// The answer of a test in place of the dialog: given what the dialog would show, fills the
// choice and returns true for OK, false for Cancel. Null (the default) shows the dialog; under
// the automation seam with no answer set nothing is shown and the setup is cancelled.
using PrinterSetupAnswer =
    std::function<bool(const PrinterSetupChoice& shown, PrinterSetupChoice* chosen)>;
void SetPrinterSetupAnswer(PrinterSetupAnswer answer);

// The whole setup: EnsurePrinterDevice, the dialog (or the answer) owned by `owner`, and on OK
// StorePrinterSetup. Returns whether a choice was stored.
bool RunPrinterSetup(HWND owner, const std::string& device, const std::string& port);

// Prints the calibration sheet for `choice` through the report engine in the program directory
// ("RAZEZUZU --calibration-pdf FILE" for PDF, "RAZEZUZU --print-calibration --device LINE"
// otherwise) and waits for it, a bounded time. Nothing is stored. False with the reason in
// *error when the engine cannot be started or does not print the sheet.
bool PrintCalibrationSheet(const PrinterSetupChoice& choice, std::string* error);

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_PRINTER_SETUP_H_
