// Draws the pages of a report (label sheets or a list) with QPainter, one page at a time, reading
// only that page's rows from the label data table. The renderer owns the open table and the
// bitmap; callers own the painter and its device (PDF writer, printer, preview image).
#ifndef ROSTELLE_ENGINE_REPORT_RENDERER_H_
#define ROSTELLE_ENGINE_REPORT_RENDERER_H_

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "engine/barcode_item.h"
#include "engine/calibration.h"
#include "engine/label_data.h"
#include "engine/report_definition.h"

class QPainter;
class QPaintDevice;

namespace rostelle::engine {

// Sets `painter` (begun on its device) so that one unit is one point from the page's top-left
// corner, with `calibration` applied: device = offset + scale * position.
void SetPageCoordinates(QPainter* painter, const Calibration& calibration);
// The font for `style` on `device` under SetPageCoordinates: its size counts in page points.
QFont PageFont(const FontStyle& style, const QPaintDevice* device);

class ReportRenderer {
 public:
  enum class Outlines { kHide, kShow };  // label outlines: the preview shows them

  // Opens the data table and loads the bitmap (one that cannot be read is left out, and
  // bitmap_problem() says why). False with *error when the table cannot be used.
  bool Open(const ReportDefinition& definition, std::string* error);

  const ReportDefinition& definition() const { return def_; }
  int page_count() const { return page_count_; }
  int rows_per_page() const { return rows_per_page_; }
  const std::string& bitmap_problem() const { return bitmap_problem_; }
  // Labels printed so far without their barcode (data that cannot be encoded).
  int barcodes_left_out() const { return barcode_.left_out(); }
  // While set, barcodes go to the PDF's bar layer `layer` instead of the painter.
  void set_pdf_layer(PdfBarLayer* layer) { barcode_.set_pdf_layer(layer); }

  // Draws page `index` (0-based) on a painter set up by SetPageCoordinates. False with *error
  // when the table cannot be read.
  bool RenderPage(QPainter* painter, int index, Outlines outlines, std::string* error);

 private:
  struct Metrics {
    double ascent = 0, descent = 0, line = 0, title_ascent = 0, title_line = 0;
  };
  void RenderLabel(QPainter* painter, const QFont& font, const QFont& return_font,
                   double left, double top, const LabelRow* row, Outlines outlines);
  // The presort group's name and count, small in the label's top-right corner.
  void DrawGroupMark(QPainter* painter, double left, double top, const std::string& mark);
  void RenderListPage(QPainter* painter, int index, const std::vector<LabelRow>& rows);
  double ListBodyTop() const;

  ReportDefinition def_;
  LabelData data_;
  QImage bitmap_;
  BarcodeItem barcode_;
  std::string bitmap_problem_;
  Metrics text_, return_;
  int return_count_ = 0;  // the return address's lines up to its last filled one
  double list_row_ = 0;
  int rows_per_page_ = 1;
  int page_count_ = 1;
  std::vector<LabelRow> rows_;
  std::unique_ptr<QFontMetricsF> measure_;  // the text font at 72 dpi, for centring and fitting
  std::unique_ptr<QFontMetricsF> return_measure_;  // the return font at 72 dpi
  std::unique_ptr<QFontMetricsF> mark_measure_;    // the group mark's font at 72 dpi
  int mark_field_ = 0;  // the row's index of the PRESORT field
};

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_REPORT_RENDERER_H_
