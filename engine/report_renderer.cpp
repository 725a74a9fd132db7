// Page layout and drawing: label positions in the sheet grid, the lines in their text box, the
// bitmap and return address, list pages with title, headings, rows and page numbers. Positions
// come from font metrics taken at 72 dpi, so every device paginates and places alike.
#include "engine/report_renderer.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "engine/regular_file.h"
#include "engine/text_fit.h"

namespace rostelle::engine {
namespace {

constexpr size_t kMaxBitmapBytes = 64 << 20;  // a label's picture is far smaller

// Metrics are measured on this 72 dpi image, where one pixel is one point.
const QPaintDevice* ReferenceDevice() {
  // Built once on first use and kept for the life of the program, so the returned pointer stays
  // valid. 72 / 0.0254 rounds to 2835 dots per metre, which Qt reports back as 72 dpi.
  static const QImage image = [] {
    QImage i(1, 1, QImage::Format_RGB32);
    i.setDotsPerMeterX(qRound(72 / 0.0254));
    i.setDotsPerMeterY(qRound(72 / 0.0254));
    return i;
  }();
  return &image;
}

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), utf8.size()); }

// Draws `line` with its baseline at (x, baseline), at `scale` of the painter's font size.
void DrawLine(QPainter* painter, const FittedLine& line, double x, double baseline) {
  if (line.text.isEmpty()) return;
  if (line.scale == 1) {
    painter->drawText(QPointF(x, baseline), line.text);
    return;
  }
  painter->save();
  painter->translate(x, baseline);
  painter->scale(line.scale, line.scale);
  painter->drawText(QPointF(0, 0), line.text);
  painter->restore();
}

// Returns how many lines to keep so that the last one holding something other than spaces is
// included, or 0 when all are blank. {"A", "", "B", " "} gives 3: inner blanks count, trailing
// ones do not. Both the limit and the container's size bound the scan.
template <typename Lines>
int LastFilled(const Lines& lines, int limit) {
  int last = 0;
  for (int i = 0; i < limit && i < static_cast<int>(lines.size()); ++i) {
    if (lines[i].find_first_not_of(' ') != std::string::npos) last = i + 1;
  }
  return last;
}

}  // namespace

// Makes one painter unit one point on the page. QPainter applies the latest call first, so a point
// is scaled by the calibration, then shifted, then converted to device dots; the offset is
// therefore not scaled by the calibration. With scale 1.01 and offset 2 mm, x = 100 becomes 101 +
// 5.67 = 106.67 points, or about 889 dots at 600 dpi. The reset keeps repeated calls from adding
// up.
void SetPageCoordinates(QPainter* painter, const Calibration& calibration) {
  const QPaintDevice* device = painter->device();
  double sx = device->logicalDpiX() / 72.0;
  double sy = device->logicalDpiY() / 72.0;
  painter->resetTransform();
  painter->scale(sx, sy);
  painter->translate(calibration.offset_x_mm * kPointsPerMm, calibration.offset_y_mm * kPointsPerMm);
  painter->scale(calibration.scale_x, calibration.scale_y);
}

QFont PageFont(const FontStyle& style, const QPaintDevice* device) {
  QFont font(QString::fromStdString(style.family));
  // Qt turns point sizes into pixels by the device's dpi, while the painter is already scaled by
  // dpi / 72. Dividing that factor out here avoids applying it twice: 10 points at 600 dpi becomes
  // 1.2, which is 10 page units. The device must be the one being painted on.
  font.setPointSizeF(style.size * 72.0 / device->logicalDpiY());
  font.setBold(style.bold);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

bool ReportRenderer::Open(const ReportDefinition& definition, std::string* error) {
  def_ = definition;
  if (!data_.Open(def_.data_path, def_.lines, error)) return false;
  std::vector<std::string> extra = BarcodeItem::FieldsNeeded(def_);
  mark_field_ = data_.line_count() + static_cast<int>(extra.size());
  extra.push_back(kPresortField);
  data_.SetExtraFields(extra);
  FontStyle mark_style{def_.font.family, 6, true};
  mark_measure_ = std::make_unique<QFontMetricsF>(PageFont(mark_style, ReferenceDevice()),
                                                  const_cast<QPaintDevice*>(ReferenceDevice()));
  barcode_.Configure(def_, data_.line_count());
  return_count_ = def_.has_return ? LastFilled(def_.return_lines, kReturnLines) : 0;
  bitmap_ = QImage();
  bitmap_problem_.clear();
  if (!def_.bitmap_path.empty()) {
    // Read whole through the engine's guarded open first: a FIFO or device named as the
    // bitmap would otherwise hold the engine at the open.
    std::string bytes, why;
    if (ReadRegularFile(def_.bitmap_path, kMaxBitmapBytes, &bytes, &why)) {
      QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
      QBuffer buffer(&data);
      QImageReader reader(&buffer);
      if (!reader.read(&bitmap_)) why = reader.errorString().toStdString();
    }
    if (bitmap_.isNull()) {
      bitmap_problem_ = "The bitmap " + def_.bitmap_path + " cannot be read (" + why +
                        "); the labels print without it.";
      bitmap_ = QImage();
    }
  }
  const QPaintDevice* ref = ReferenceDevice();
  measure_ = std::make_unique<QFontMetricsF>(PageFont(def_.font, ref),
                                             const_cast<QPaintDevice*>(ref));
  const QFontMetricsF& fm = *measure_;
  text_.ascent = fm.ascent();
  text_.descent = fm.descent();
  text_.line = fm.lineSpacing();
  FontStyle title = def_.font;
  title.size *= 1.3;
  title.bold = true;
  QFontMetricsF tm(PageFont(title, ref), const_cast<QPaintDevice*>(ref));
  text_.title_ascent = tm.ascent();
  text_.title_line = tm.lineSpacing();
  return_measure_ = std::make_unique<QFontMetricsF>(PageFont(def_.return_font, ref),
                                                    const_cast<QPaintDevice*>(ref));
  return_.ascent = return_measure_->ascent();
  return_.descent = return_measure_->descent();
  return_.line = return_measure_->lineSpacing();

  uint32_t rows = data_.row_count();
  if (def_.kind == ReportKind::kLabels) {
    rows_per_page_ = def_.LabelsPerPage();
  } else {
    list_row_ = def_.list_row > 0 ? def_.list_row : 1.3 * text_.line;
    double room = def_.page.height - def_.margin_bottom - ListBodyTop();
    rows_per_page_ = std::max(1, static_cast<int>(std::floor(room / list_row_ + 1e-9)));
  }
  page_count_ = std::max<int>(1, static_cast<int>((rows + rows_per_page_ - 1) / rows_per_page_));
  return true;
}

// Must advance exactly as RenderListPage does above its first data row, including the 1.5 title
// lines, or the rows counted for a page will not match the space they take.
double ReportRenderer::ListBodyTop() const {
  double y = def_.margin_top;
  if (!def_.list_title.empty()) y += text_.title_line * 1.5;
  return y + list_row_;  // the heading row
}

// Draws the page with the given 0-based index; with 30 rows a page, index 2 starts at row 60. The
// painter must already be in page points, as SetPageCoordinates leaves it. Rows are read before
// the painter is touched, so a failed read draws nothing and leaves its state alone.
bool ReportRenderer::RenderPage(QPainter* painter, int index, Outlines outlines,
                                std::string* error) {
  uint32_t first = static_cast<uint32_t>(index) * static_cast<uint32_t>(rows_per_page_);
  LabelData::Case letter_case = def_.upper ? LabelData::Case::kUpper : LabelData::Case::kAsStored;
  if (!data_.ReadRows(first, rows_per_page_, letter_case, &rows_, error)) return false;
  painter->save();
  painter->setPen(Qt::black);
  if (def_.kind == ReportKind::kList) {
    RenderListPage(painter, index, rows_);
    painter->restore();
    return true;
  }
  const QPaintDevice* device = painter->device();
  QFont font = PageFont(def_.font, device);
  QFont return_font = PageFont(def_.return_font, device);
  for (int i = 0; i < rows_per_page_; ++i) {
    // For a grid 3 across and 10 down, i = 12 is column 0 of row 4 when filling across, but column
    // 1, row 2 when filling down.
    int col = def_.order == FillOrder::kAcross ? i % def_.across : i / def_.down;
    int row = def_.order == FillOrder::kAcross ? i / def_.across : i % def_.down;
    double left = def_.label_origin.x + col * def_.label_pitch.width;
    double top = def_.label_origin.y + row * def_.label_pitch.height;
    // The last page can hold fewer rows than positions; a null pointer marks the positions beyond
    // them.
    const LabelRow* data = i < static_cast<int>(rows_.size()) ? &rows_[i] : nullptr;
    // Past the last row only the preview's outlines are left to draw.
    if (!data && outlines == Outlines::kHide) break;
    RenderLabel(painter, font, return_font, left, top, data, outlines);
  }
  painter->restore();
  return true;
}

void ReportRenderer::RenderLabel(QPainter* painter, const QFont& font, const QFont& return_font,
                                 double left, double top, const LabelRow* row,
                                 Outlines outlines) {
  if (outlines == Outlines::kShow) {
    painter->save();
    painter->setPen(QPen(QColor(170, 170, 170), 0.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(left, top, def_.label_size.width, def_.label_size.height),
                             def_.radius, def_.radius);
    painter->restore();
  }
  // A blank row is a label position left free (a partly used sheet): nothing goes on it.
  if (!row || LastFilled(*row, data_.line_count()) == 0) return;
  if (!bitmap_.isNull()) {
    const BoxPt& b = def_.bitmap_box;
    QSizeF fitted = QSizeF(bitmap_.size()).scaled(QSizeF(b.width, b.height), Qt::KeepAspectRatio);
    QRectF target(left + b.x + (b.width - fitted.width()) / 2,
                  top + b.y + (b.height - fitted.height()) / 2, fitted.width(), fitted.height());
    painter->drawImage(target, bitmap_);
  }
  if (barcode_.active()) barcode_.Draw(painter, left, top, *row);
  if (static_cast<int>(row->size()) > mark_field_ && !(*row)[mark_field_].empty()) {
    DrawGroupMark(painter, left, top, (*row)[mark_field_]);
  }
  // Every line stays inside its label: cut at the right edge, left out below the bottom.
  const double right = left + def_.label_size.width;
  const double bottom = top + def_.label_size.height;
  if (def_.has_return) {
    painter->setFont(return_font);
    const auto& lines = def_.return_lines;
    double x = left + def_.return_box.x;
    for (int i = 0; i < return_count_; ++i) {
      double baseline = top + def_.return_box.y + i * return_.line + return_.ascent;
      if (baseline + return_.descent > bottom) break;
      if (lines[i].empty()) continue;
      DrawLine(painter,
               FitLine(Text(lines[i]), *return_measure_, def_.return_box.width, right - x,
                       def_.shrink),
               x, baseline);
    }
  }
  const BoxPt& box = def_.text_box;
  int count = def_.valign == VAlign::kMiddle ? LastFilled(*row, data_.line_count())
                                             : data_.line_count();
  double y = top + box.y;
  if (def_.valign == VAlign::kMiddle) y += std::max(0.0, (box.height - count * text_.line) / 2);
  painter->setFont(font);
  for (int i = 0; i < count && i < static_cast<int>(row->size()); ++i) {
    const std::string& line = (*row)[i];
    double baseline = y + i * text_.line + text_.ascent;
    if (baseline + text_.descent > bottom) break;
    if (line.empty()) continue;
    double x = left + box.x;
    if (def_.align == HAlign::kCenter) {
      // A centred line may use the whole label's width, kept between its edges.
      FittedLine fitted = FitLine(Text(line), *measure_, box.width, right - left, def_.shrink);
      x = std::clamp(x + (box.width - fitted.width) / 2, left, right - fitted.width);
      DrawLine(painter, fitted, x, baseline);
    } else {
      DrawLine(painter, FitLine(Text(line), *measure_, box.width, right - x, def_.shrink), x,
               baseline);
    }
  }
}

void ReportRenderer::DrawGroupMark(QPainter* painter, double left, double top,
                                   const std::string& mark) {
  painter->save();
  painter->setFont(PageFont({def_.font.family, 6, true}, painter->device()));
  double room = def_.label_size.width - 2;
  FittedLine fitted = FitLine(Text(mark), *mark_measure_, room, room, false);
  DrawLine(painter, fitted, left + def_.label_size.width - 1 - fitted.width,
           top + 1 + mark_measure_->ascent());
  painter->restore();
}

// Works down the page with y as the top of the next row: title, headings, data rows. The footer is
// placed from the page bottom instead, so a short last page keeps it in the same spot.
void ReportRenderer::RenderListPage(QPainter* painter, int index,
                                    const std::vector<LabelRow>& rows) {
  const QPaintDevice* device = painter->device();
  QFont font = PageFont(def_.font, device);
  FontStyle heading_style = def_.font;
  heading_style.bold = true;
  QFont heading = PageFont(heading_style, device);
  double left = def_.margin_left;
  double right = def_.page.width - def_.margin_right;
  double y = def_.margin_top;
  if (!def_.list_title.empty()) {
    FontStyle title = def_.font;
    title.size *= 1.3;
    title.bold = true;
    painter->setFont(PageFont(title, device));
    painter->drawText(QPointF(left, y + text_.title_ascent), Text(def_.list_title));
    y += text_.title_line * 1.5;
  }
  // Baseline distance from a row's top, with the line centred in the row: a 14 point row, 12 point
  // line and 9 point ascent give 1 + 9 = 10.
  double inset = (list_row_ - text_.line) / 2 + text_.ascent;
  // Captures y by reference, so each call draws at the current row. An empty text still moves x on
  // by the column width, which keeps later columns aligned.
  auto draw_row = [&](auto text_of) {
    double x = left;
    for (const ListColumn& column : def_.columns) {
      QString text = text_of(column);
      if (!text.isEmpty()) painter->drawText(QPointF(x, y + inset), text);
      x += column.width;
    }
  };
  painter->setFont(heading);
  draw_row([](const ListColumn& c) { return Text(c.heading); });
  y += list_row_;
  painter->save();
  painter->setPen(QPen(Qt::black, 0.7));
  painter->drawLine(QPointF(left, y), QPointF(right, y));
  painter->restore();
  painter->setFont(font);
  for (const LabelRow& row : rows) {
    draw_row([&row](const ListColumn& c) {
      // Line numbers are 1-based. A column asking for a line beyond the row's fields stays blank
      // instead of reading past the end.
      return c.line <= static_cast<int>(row.size()) ? Text(row[c.line - 1]) : QString();
    });
    // Advanced before the rule is drawn, so the rule lies on the row's bottom edge.
    y += list_row_;
    if (def_.list_rule) {
      painter->save();
      painter->setPen(QPen(QColor(120, 120, 120), 0.3));
      painter->drawLine(QPointF(left, y), QPointF(right, y));
      painter->restore();
    }
  }
  if (def_.page_numbers) {
    QString footer = QStringLiteral("Page %1 of %2").arg(index + 1).arg(page_count_);
    double x = (def_.page.width - measure_->horizontalAdvance(footer)) / 2;
    // Puts the footer inside the bottom margin, its top half a line below the body area, so it
    // takes no room from the rows counted in Open.
    double base = def_.page.height - def_.margin_bottom + 0.5 * text_.line + text_.ascent;
    painter->drawText(QPointF(x, base), footer);
  }
}

}  // namespace rostelle::engine
