// Drawing a label's barcode: content from the row's extra fields, encoding, a fit check against
// the label's edges, then one filled rectangle per bar (vector output on every device), or the
// symbol handed to the PDF's bar layer.
#include "engine/barcode_item.h"

#include <QPainter>
#include <QRectF>
#include <QTransform>
#include <vector>

namespace rostelle::engine {

std::vector<std::string> BarcodeItem::FieldsNeeded(const ReportDefinition& definition) {
  if (definition.barcode.empty()) return {};
  std::vector<std::string> fields = definition.barcode_fields;
  if (definition.barcode == kPostalBarcode) fields.push_back(kBarcodeTypeField);
  return fields;
}

void BarcodeItem::Configure(const ReportDefinition& definition, int line_count) {
  active_ = !definition.barcode.empty() && definition.kind == ReportKind::kLabels;
  postal_ = definition.barcode == kPostalBarcode;
  if (!postal_) {
    if (std::optional<Symbology> s = SymbologyNamed(definition.barcode)) fixed_ = *s;
  }
  first_field_ = static_cast<size_t>(line_count);
  field_count_ = definition.barcode_fields.size();
  at_ = definition.barcode_at;
  height_ = definition.barcode_height;
  label_ = definition.label_size;
  left_out_ = 0;
}

std::optional<BarcodeItem::Content> BarcodeItem::ContentOf(const LabelRow& row) const {
  if (!active_ || row.size() < first_field_ + field_count_ + (postal_ ? 1 : 0)) {
    return std::nullopt;
  }
  Content content{fixed_, {}};
  if (postal_) {
    const std::string& type = row[first_field_ + field_count_];
    if (type.empty()) return std::nullopt;
    std::optional<Symbology> named = SymbologyNamed(type);
    // Only the postal codes may be chosen per label.
    if (!named || *named == Symbology::kCode128 || *named == Symbology::kQr) {
      return Content{Symbology::kCode128, {}};  // encodes nothing: counted as left out
    }
    content.symbology = *named;
  }
  for (size_t k = 0; k < field_count_; ++k) {
    const std::string& value = row[first_field_ + k];
    if (value.empty()) continue;
    if (!content.data.empty() && content.symbology == Symbology::kImb) content.data += '-';
    content.data += value;
  }
  return content;
}

void BarcodeItem::Draw(QPainter* painter, double left, double top, const LabelRow& row) {
  std::optional<Content> content = ContentOf(row);
  if (!content) return;
  double height = height_ > 0 ? height_ : DefaultBarcodeHeight(content->symbology);
  if (!EncodeBarcode(content->symbology, content->data, height, &shape_, &error_) || at_.x < 0 ||
      at_.y < 0 || at_.x + shape_.width > label_.width + 1e-6 ||
      at_.y + shape_.height > label_.height + 1e-6) {
    ++left_out_;
    return;
  }
  // Drawn in the shape's own whole units, so that the page holds short numbers.
  if (layer_ != nullptr) {
    QTransform t = QTransform::fromScale(shape_.x_unit, shape_.y_unit) *
                   QTransform::fromTranslate(left + at_.x, top + at_.y) *
                   painter->combinedTransform();
    const double m[6] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    layer_->Add(shape_, m);
    return;
  }
  rects_.clear();
  for (const Bar& bar : shape_.bars) rects_.emplace_back(bar.x, bar.y, bar.width, bar.height);
  painter->save();
  painter->translate(left + at_.x, top + at_.y);
  painter->scale(shape_.x_unit, shape_.y_unit);
  painter->setPen(Qt::NoPen);
  painter->setBrush(Qt::black);
  painter->drawRects(rects_.data(), static_cast<int>(rects_.size()));
  painter->restore();
}

}  // namespace rostelle::engine
