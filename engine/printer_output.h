// Printing a report, or the calibration sheet, on the printer WIN.INI names: a queue of the
// system's print service through Qt (CUPS), a PDF file (the printer name PDF), or an IPP
// printer URI given as the port. Pages are drawn one at a time.
#ifndef ROSTELLE_ENGINE_PRINTER_OUTPUT_H_
#define ROSTELLE_ENGINE_PRINTER_OUTPUT_H_

#include <string>

#include "engine/calibration.h"
#include "engine/report_renderer.h"

namespace rostelle::engine {

// The name the calibration of `device` is stored under: "PDF" for PDF output, else the
// printer name (the system default printer's name when the device names none).
std::string CalibrationPrinterName(const PrinterDevice& device);

// The page of printer output: the definition's page when it gives one, else the paper stored
// for `device` (turned for a landscape definition), else the definition's default page (Letter
// without a definition).
SizePt PrinterPage(const PrinterDevice& device, const ReportDefinition* definition);
// Sets definition->page to PrinterPage before a renderer is opened on it for `device`.
void UsePrinterPaper(const PrinterDevice& device, ReportDefinition* definition);

bool PrintReport(ReportRenderer* renderer, const PrinterDevice& device, std::string* error);
bool PrintCalibrationSheet(const PrinterDevice& device, const ReportDefinition* definition,
                           std::string* error);

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_PRINTER_OUTPUT_H_
