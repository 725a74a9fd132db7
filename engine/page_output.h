// Sends a report's pages, one at a time, to a paged device (a PDF file or a printer), and draws
// the calibration sheet. Only the page being drawn is ever held; the device streams it out.
#ifndef ROSTELLE_ENGINE_PAGE_OUTPUT_H_
#define ROSTELLE_ENGINE_PAGE_OUTPUT_H_

#include <functional>
#include <memory>
#include <string>

#include "engine/calibration.h"
#include "engine/pdf_bar_layer.h"
#include "engine/report_definition.h"
#include "engine/report_renderer.h"

class QIODevice;
class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QString;

namespace rostelle::engine {

// The page layout (size and orientation, no margins) of `page`, set on `device`.
void SetPageLayout(QPagedPaintDevice* device, const SizePt& page);

// A PDF writer on the file `file` or the open device `out`, set up as every PDF of the engine
// is: its resolution, creator, `title` and the page layout of `page`.
std::unique_ptr<QPdfWriter> MakePdfWriter(const QString& file, const SizePt& page,
                                          const std::string& title);
std::unique_ptr<QPdfWriter> MakePdfWriter(QIODevice* out, const SizePt& page,
                                          const std::string& title);

// Draws every page of `renderer` on `device` (already laid out), `calibration` applied; the
// barcodes to `bars` when one is given (see MakePdfBarLayer).
bool RenderAllPages(ReportRenderer* renderer, QPagedPaintDevice* device,
                    const Calibration& calibration, std::string* error,
                    PdfBarLayer* bars = nullptr);

// A bar layer for the PDFs of MakePdfWriter, or null when this system's PDF writer lays its
// files out in a way the layer cannot add to (then the writer draws the bars itself). Once the
// writer has finished the file, the layer's AppendTo draws the bars into it.
std::unique_ptr<PdfBarLayer> MakePdfBarLayer();

// Writes the PDF file `path` through MakePdfWriter: `draw` draws the pages on the writer (the
// barcodes to the bar layer it is given, null when there is none), and the bars are added once
// the writer has finished. A failure removes what was written and says why in *error.
using PdfPages = std::function<bool(QPdfWriter* writer, PdfBarLayer* bars, std::string* error)>;
bool WritePdfFile(const std::string& path, const SizePt& page, const std::string& title,
                  const PdfPages& draw, std::string* error);

// Renders the report to a PDF file at `path` with the calibration of the printer "PDF". A
// failure removes what was written and says why in *error.
bool WriteReportPdf(ReportRenderer* renderer, const std::string& path, std::string* error);

// The calibration sheet: a 10 mm grid with millimetre ticks along the edges and, when
// `definition` is a label style, crosshairs at its label corners; drawn without calibration.
void DrawCalibrationSheet(QPainter* painter, const SizePt& page,
                          const ReportDefinition* definition, const std::string& printer);
bool WriteCalibrationPdf(const std::string& path, const ReportDefinition* definition,
                         std::string* error);

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_PAGE_OUTPUT_H_
