// The printer pseudo-driver's setup dialog, shown by its "DeviceMode" entry (modules.cpp): the
// printer the report engine prints to (the print queues and the driverless IPP Everywhere
// printers libcups finds, a printer typed in by its address, or PDF output to a file), the
// paper, and that printer's calibration. The choice is kept where the engine reads it:
//   WIN.INI      [windows] device = "name,driver,port"  (a queue: "name,rostelle,CUPS"; a
//                network printer: "name,ipp,<its ipp:// address>"; PDF: "PDF,pdf,<the file>")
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
  std::string printer;                // a queue name the system lists, a network printer, "PDF"
  std::string port;                   // the PDF file, a network printer's address, or "CUPS"
  std::string paper;                  // "Letter", "Legal", "A4", "A5"
  double offset_x = 0, offset_y = 0;  // millimetres
  double scale_x = 1, scale_y = 1;
  bool operator==(const PrinterSetupChoice&) const = default;
};

// One printer the dialog offers. A queue is printed to by name; a network printer by address.
enum class PrinterKind { kQueue, kNetwork, kPdf, kAddress };
struct PrinterEntry {
  PrinterKind kind = PrinterKind::kQueue;
  std::string name;  // as shown and kept in WIN.INI
  std::string port;  // "CUPS", the address of a network printer, "" for PDF and a typed address
  bool operator==(const PrinterEntry&) const = default;
};
inline constexpr char kAddressEntry[] = "Printer at an address";
inline constexpr char kCupsPort[] = "CUPS";
inline constexpr char kNetworkDriver[] = "ipp";

// The printers the system offers through libcups (cupsEnumDests, waiting a bounded time for
// printers on the network to answer): its queues and the IPP Everywhere printers it discovers,
// without "PDF".
std::vector<PrinterEntry> SystemPrinters();
// The entry for one destination as libcups gives it: `type` its printer-type option, `uri` its
// device-uri. A discovered one is a network printer reached at `uri`; any other is a queue.
PrinterEntry PrinterOfDestination(const std::string& name, const std::string& type,
                                  const std::string& uri);
// What the dialog lists for `system` (in that order, then PDF, then the typed address) and which
// entry shows `current`: its queue or network printer, PDF, or the typed address when it names
// an address no listed printer has.
std::vector<PrinterEntry> DialogPrinters(const std::vector<PrinterEntry>& system,
                                         const PrinterSetupChoice& current, int* selected);
// The name a printer typed in by address is kept under: "IPP " and its host.
std::string AddressPrinterName(const std::string& address);
// The printer and port `entry` stands for, with the dialog's PDF file and typed address.
void ChooseEntry(const PrinterEntry& entry, const std::string& pdf_file,
                 const std::string& address, PrinterSetupChoice* choice);

// Whether a job for WIN.INI's `device` and `port` has somewhere to go: PDF with a file named,
// an IPP address, a queue the system lists, or (for any other name) the system's default
// printer. The printer pseudo-driver offers it as its "PrinterReady" entry.
bool PrinterReady(const std::string& device, const std::string& port);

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

// The report definition whose label corners the calibration sheet marks ("" for none): the
// style chosen in the Print Records dialog, which sets it before Print Setup through the
// pseudo-driver's "CalibrationStyle" entry.
void SetCalibrationStyle(const std::string& definition_path);
const std::string& CalibrationStyle();

// Prints the calibration sheet for `choice` through the report engine in the program directory
// ("RAZEZUZU --calibration-pdf FILE" for PDF, "RAZEZUZU --print-calibration --device LINE"
// otherwise, each with the calibration style's definition when one is set) and waits for it, a
// bounded time. Nothing is stored. False with the reason in *error when the engine cannot be
// started or does not print the sheet.
bool PrintCalibrationSheet(const PrinterSetupChoice& choice, std::string* error);

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_PRINTER_SETUP_H_
