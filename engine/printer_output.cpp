// The three printer routes: a PDF file, an IPP URI (through a temporary PDF) and a system
// printer queue through QPrinter.
#include "engine/printer_output.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <functional>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "engine/ipp_client.h"
#include "engine/page_output.h"

namespace rostelle::engine {
namespace {

// Draws the pages on a device laid out for them; on a PDF, the barcodes to the bar layer when
// there is one.
using PageSource =
    std::function<bool(QPagedPaintDevice*, const Calibration&, PdfBarLayer*, std::string*)>;

// An unknown name falls back to the system's default printer, as an empty one does. The result is
// null only when there is no default either, and callers have to check for that.
QPrinterInfo ChoosePrinter(const PrinterDevice& device) {
  if (!device.name.empty()) {
    QPrinterInfo named = QPrinterInfo::printerInfo(QString::fromStdString(device.name));
    if (!named.isNull()) return named;
  }
  return QPrinterInfo::defaultPrinter();
}

bool PrintPages(const PrinterDevice& device, const SizePt& page, const std::string& job,
                const PageSource& source, std::string* error) {
  if (device.is_pdf()) {
    if (device.port.empty()) {
      *error = "The printer PDF needs a file name as its port (device=PDF,pdf,/path/out.pdf).";
      return false;
    }
    PdfPages draw = [&source](QPdfWriter* writer, PdfBarLayer* bars, std::string* e) {
      return source(writer, ReadCalibration(kPdfPrinterName), bars, e);
    };
    if (WritePdfFile(device.port, page, job, draw, error)) return true;
    *error = "Cannot print to " + device.port + ": " + *error;
    return false;
  }
  if (device.is_ipp_uri()) {
    QTemporaryFile temp(QDir::tempPath() + "/razezuzu-XXXXXX.pdf");
    if (!temp.open()) {
      *error = "Cannot make a temporary print file in " + QDir::tempPath().toStdString();
      return false;
    }
    std::unique_ptr<PdfBarLayer> bars = MakePdfBarLayer();
    {
      auto writer = MakePdfWriter(&temp, page, job);
      if (!source(writer.get(), ReadCalibration(device.name), bars.get(), error)) return false;
    }
    if (temp.isOpen() && !temp.flush()) {
      *error = "Cannot write the temporary print file " + temp.fileName().toStdString();
      return false;
    }
    if (bars && !bars->AppendTo(temp.fileName().toStdString(), error)) return false;
    return IppPrintPdf(device.port, temp.fileName().toStdString(), job, error);
  }
  QPrinterInfo info = ChoosePrinter(device);
  if (info.isNull()) {
    *error = device.name.empty()
                 ? std::string("No printer is set up on this system.")
                 : "The printer \"" + device.name +
                       "\" is not known and this system has no default printer.";
    return false;
  }
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setFullPage(true);
  printer.setDocName(QString::fromStdString(job));
  SetPageLayout(&printer, page);
  if (!source(&printer, ReadCalibration(info.printerName().toStdString()), nullptr, error)) {
    *error = "Printing on " + info.printerName().toStdString() + " failed: " + *error;
    return false;
  }
  return true;
}

}  // namespace

std::string CalibrationPrinterName(const PrinterDevice& device) {
  if (device.is_pdf()) return kPdfPrinterName;
  if (device.is_ipp_uri()) return device.name;
  // Uses the same choice as PrintPages, so the name reported here matches the printer whose
  // calibration is applied there.
  QPrinterInfo info = ChoosePrinter(device);
  return info.isNull() ? device.name : info.printerName().toStdString();
}

SizePt PrinterPage(const PrinterDevice& device, const ReportDefinition* definition) {
  if (definition && definition->page_given) return definition->page;
  SizePt fallback = definition ? definition->page : *NamedPageSize("letter");
  std::optional<SizePt> paper =
      NamedPageSize(AsciiLowerText(ReadPaper(CalibrationPrinterName(device))));
  // No paper stored, or a name that NamedPageSize does not know, leaves the definition's own page,
  // or Letter without a definition.
  if (!paper) return fallback;
  // Named sizes are upright, so a landscape definition turns them: A4 becomes 297 mm wide and 210
  // mm high. The fallback is not turned here because the parser has already swapped the
  // definition's page.
  if (definition && definition->landscape) std::swap(paper->width, paper->height);
  return *paper;
}

// Leaves page_given unset, so a later call for another printer looks its paper up again.
void UsePrinterPaper(const PrinterDevice& device, ReportDefinition* definition) {
  definition->page = PrinterPage(device, definition);
}

bool PrintReport(ReportRenderer* renderer, const PrinterDevice& device, std::string* error) {
  const ReportDefinition& def = renderer->definition();
  return PrintPages(device, def.page, def.name.empty() ? "Report" : def.name,
                    [renderer](QPagedPaintDevice* out, const Calibration& c, PdfBarLayer* bars,
                               std::string* e) { return RenderAllPages(renderer, out, c, e, bars);
                    },
                    error);
}

bool PrintCalibrationSheet(const PrinterDevice& device, const ReportDefinition* definition,
                           std::string* error) {
  SizePt page = PrinterPage(device, definition);
  std::string name = CalibrationPrinterName(device);
  return PrintPages(device, page, "Calibration sheet",
                    [&](QPagedPaintDevice* out, const Calibration&, PdfBarLayer*, std::string* e) {
                      QPainter painter;
                      if (!painter.begin(out)) {
                        *e = "The output cannot be started.";
                        return false;
                      }
                      SetPageCoordinates(&painter, Calibration{});
                      DrawCalibrationSheet(&painter, page, definition, name);
                      return painter.end();
                    },
                    error);
}

}  // namespace rostelle::engine
