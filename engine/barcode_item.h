// The barcode item of a label style: which symbology each label gets, what it encodes (taken
// from the row's fields) and where the bars go; draws them as filled rectangles (or hands them
// to a PDF's bar layer) and counts the labels that had to go without one.
#ifndef ROSTELLE_ENGINE_BARCODE_ITEM_H_
#define ROSTELLE_ENGINE_BARCODE_ITEM_H_

#include <QRectF>
#include <optional>
#include <string>
#include <vector>

#include "engine/barcode.h"
#include "engine/label_data.h"
#include "engine/pdf_bar_layer.h"
#include "engine/report_definition.h"

class QPainter;

namespace rostelle::engine {

class BarcodeItem {
 public:
  // The data table fields a row must carry for `definition`'s barcode (none without one).
  static std::vector<std::string> FieldsNeeded(const ReportDefinition& definition);

  void Configure(const ReportDefinition& definition, int line_count);
  bool active() const { return active_; }

  // Draws the row's barcode on the label whose top-left corner is (left, top). A row whose
  // data cannot be encoded, or whose symbol would leave the label, gets none and is counted.
  void Draw(QPainter* painter, double left, double top, const LabelRow& row);
  int left_out() const { return left_out_; }

  // While set, the bars go to `layer` (which writes them into the PDF afterwards) instead of
  // the painter.
  void set_pdf_layer(PdfBarLayer* layer) { layer_ = layer; }

  // The symbology and data of `row`, or nullopt when it asks for no barcode.
  struct Content {
    Symbology symbology;
    std::string data;
  };
  std::optional<Content> ContentOf(const LabelRow& row) const;

 private:
  bool active_ = false;
  bool postal_ = false;
  Symbology fixed_ = Symbology::kCode128;
  size_t first_field_ = 0;  // index in the row of the first extra field
  size_t field_count_ = 0;
  PointPt at_;
  double height_ = 0;  // 0: the symbology's standard
  SizePt label_;
  int left_out_ = 0;
  BarcodeShape shape_;
  PdfBarLayer* layer_ = nullptr;
  std::vector<QRectF> rects_;
  std::string error_;
};

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_BARCODE_ITEM_H_
