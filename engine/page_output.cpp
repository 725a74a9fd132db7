// Page output to QPagedPaintDevice (QPdfWriter here; QPrinter in printer_output.cpp) and the
// calibration sheet.
#include "engine/page_output.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace rostelle::engine {
namespace {

constexpr int kPdfResolution = 1200;

// Turns a size in points into a Qt layout. QPageLayout wants the upright size plus an orientation,
// so the sides are sorted first: 792 x 612 becomes the page size 612 x 792 with Landscape, which
// Qt turns back to 792 wide. A square page counts as portrait. The null margins leave the whole
// sheet as the drawing area.
QPageLayout LayoutOf(const SizePt& page) {
  bool landscape = page.width > page.height;
  QSizeF portrait(std::min(page.width, page.height), std::max(page.width, page.height));
  // ExactMatch keeps Qt from snapping a custom size to a standard size that is only a few points
  // away.
  return QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                     QPageLayout::Point);
}

// Shared second half of both MakePdfWriter overloads. It takes the writer over and hands it back.
// The settings have to be in place before a QPainter begins on the writer, because the first page
// is opened at that moment.
std::unique_ptr<QPdfWriter> Configured(std::unique_ptr<QPdfWriter> writer, const SizePt& page,
                                       const std::string& title) {
  writer->setResolution(kPdfResolution);
  writer->setCreator(QStringLiteral("Rostelle report engine"));
  writer->setTitle(QString::fromStdString(title));
  SetPageLayout(writer.get(), page);
  return writer;
}

}  // namespace

std::unique_ptr<QPdfWriter> MakePdfWriter(const QString& file, const SizePt& page,
                                          const std::string& title) {
  return Configured(std::make_unique<QPdfWriter>(file), page, title);
}

std::unique_ptr<QPdfWriter> MakePdfWriter(QIODevice* out, const SizePt& page,
                                          const std::string& title) {
  return Configured(std::make_unique<QPdfWriter>(out), page, title);
}

void SetPageLayout(QPagedPaintDevice* device, const SizePt& page) {
  device->setPageLayout(LayoutOf(page));
}

std::unique_ptr<PdfBarLayer> MakePdfBarLayer() {
  constexpr double kPointsPerUnit = 72.0 / kPdfResolution;
  // Tried once on a two-page file made in memory by the same writer.
  static const bool fits = [] {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
      auto writer = MakePdfWriter(&buffer, SizePt{612, 792}, "probe");
      QPainter painter(writer.get());
      painter.drawText(QPointF(100, 100), QStringLiteral("1"));
      writer->newPage();
      painter.drawText(QPointF(100, 100), QStringLiteral("2"));
    }
    const QByteArray bytes = buffer.data();
    PdfReadAt read = [&bytes](uint64_t offset, size_t length, std::string* out) {
      if (offset > static_cast<uint64_t>(bytes.size())) return false;
      length = std::min<size_t>(length, static_cast<size_t>(bytes.size()) - offset);
      out->assign(bytes.constData() + offset, length);
      return true;
    };
    PdfBarLayer probe(kPointsPerUnit);
    BarcodeShape shape;
    shape.bars = {{0, 0, 1, 2}, {2, 1, 1, 1}};
    const double m[6] = {10, 0, 0, 10, 100, 100};
    std::string out, error;
    for (int page = 0; page < 2; ++page) {
      probe.BeginPage(page);
      probe.Add(shape, m);
    }
    PdfWrite write = [&out](std::string_view more) {
      out += more;
      return true;
    };
    return probe.Update(read, static_cast<uint64_t>(bytes.size()), write, &error) &&
           !out.empty();
  }();
  return fits ? std::make_unique<PdfBarLayer>(kPointsPerUnit) : nullptr;
}

bool RenderAllPages(ReportRenderer* renderer, QPagedPaintDevice* device,
                    const Calibration& calibration, std::string* error, PdfBarLayer* bars) {
  struct Detach {
    ReportRenderer* renderer;
    ~Detach() { renderer->set_pdf_layer(nullptr); }
  } detach{renderer};
  renderer->set_pdf_layer(bars);
  QPainter painter;
  if (!painter.begin(device)) {
    *error = "The output cannot be started (the file or printer refused it).";
    return false;
  }
  for (int page = 0; page < renderer->page_count(); ++page) {
    if (page > 0 && !device->newPage()) {
      *error = "A new page cannot be started on the output.";
      painter.end();
      return false;
    }
    if (bars != nullptr) bars->BeginPage(page);
    SetPageCoordinates(&painter, calibration);
    if (!renderer->RenderPage(&painter, page, ReportRenderer::Outlines::kHide, error)) {
      painter.end();
      return false;
    }
  }
  if (!painter.end()) {
    *error = "The output could not be finished.";
    return false;
  }
  return true;
}

bool WritePdfFile(const std::string& path, const SizePt& page, const std::string& title,
                  const PdfPages& draw, std::string* error) {
  QString file = QString::fromStdString(path);
  std::unique_ptr<PdfBarLayer> bars = MakePdfBarLayer();
  bool ok;
  {
    auto writer = MakePdfWriter(file, page, title);
    ok = draw(writer.get(), bars.get(), error);
  }
  if (ok && (!bars || bars->AppendTo(path, error))) return true;
  QFile::remove(file);
  return false;
}

bool WriteReportPdf(ReportRenderer* renderer, const std::string& path, std::string* error) {
  const ReportDefinition& def = renderer->definition();
  PdfPages draw = [renderer](QPdfWriter* writer, PdfBarLayer* bars, std::string* e) {
    return RenderAllPages(renderer, writer, ReadCalibration(kPdfPrinterName), e, bars);
  };
  if (WritePdfFile(path, def.page, def.name, draw, error)) return true;
  *error = "Cannot write " + path + ": " + *error;
  return false;
}

void DrawCalibrationSheet(QPainter* painter, const SizePt& page,
                          const ReportDefinition* definition, const std::string& printer) {
  painter->save();
  const double mm = kPointsPerMm;
  double width_mm = page.width / mm, height_mm = page.height / mm;
  painter->setPen(QPen(QColor(150, 150, 150), 0.25));
  for (int x = 10; x < width_mm; x += 10) {
    painter->drawLine(QPointF(x * mm, 0), QPointF(x * mm, page.height));
  }
  for (int y = 10; y < height_mm; y += 10) {
    painter->drawLine(QPointF(0, y * mm), QPointF(page.width, y * mm));
  }
  painter->setPen(QPen(Qt::black, 0.3));
  FontStyle small{"Helvetica", 6, false};
  painter->setFont(PageFont(small, painter->device()));
  auto tick = [](int n) { return n % 10 == 0 ? 6.0 : n % 5 == 0 ? 4.0 : 2.0; };
  for (int x = 1; x < width_mm; ++x) {
    double len = tick(x) * mm;
    painter->drawLine(QPointF(x * mm, 0), QPointF(x * mm, len));
    painter->drawLine(QPointF(x * mm, page.height), QPointF(x * mm, page.height - len));
    if (x % 10 == 0) painter->drawText(QPointF(x * mm + 0.5 * mm, 8.5 * mm), QString::number(x));
  }
  for (int y = 1; y < height_mm; ++y) {
    double len = tick(y) * mm;
    painter->drawLine(QPointF(0, y * mm), QPointF(len, y * mm));
    painter->drawLine(QPointF(page.width, y * mm), QPointF(page.width - len, y * mm));
    if (y % 10 == 0) painter->drawText(QPointF(7 * mm, y * mm - 0.5 * mm), QString::number(y));
  }
  if (definition && definition->kind == ReportKind::kLabels) {
    painter->setPen(QPen(Qt::black, 0.4));
    double arm = 3 * mm;
    for (int row = 0; row < definition->down; ++row) {
      for (int col = 0; col < definition->across; ++col) {
        double left = definition->label_origin.x + col * definition->label_pitch.width;
        double top = definition->label_origin.y + row * definition->label_pitch.height;
        for (QPointF corner : {QPointF(left, top),
                               QPointF(left + definition->label_size.width, top),
                               QPointF(left, top + definition->label_size.height),
                               QPointF(left + definition->label_size.width,
                                       top + definition->label_size.height)}) {
          painter->drawLine(corner - QPointF(arm, 0), corner + QPointF(arm, 0));
          painter->drawLine(corner - QPointF(0, arm), corner + QPointF(0, arm));
        }
      }
    }
  }
  FontStyle body{"Helvetica", 9, false};
  painter->setFont(PageFont(body, painter->device()));
  QString style = definition && !definition->name.empty()
                      ? QString::fromStdString(definition->name)
                      : QStringLiteral("no style");
  QStringList text = {
      QStringLiteral("Calibration sheet for %1 (%2)").arg(QString::fromStdString(printer), style),
      QStringLiteral("The grid lines lie every 10 mm from the top-left corner of the paper."),
      QStringLiteral("Measure where a grid line printed and how far it lies from where it should."),
      QStringLiteral("In Print Setup (Print Records dialog) choose this printer and enter the"),
      QStringLiteral("difference in millimetres as Offset X and Offset Y; Scale X and Scale Y"),
      QStringLiteral("correct a stretch. Print the sheet again from there to check.")};
  double y = page.height / 2 - 2 * 12;
  painter->setPen(Qt::black);
  for (const QString& line : text) {
    painter->fillRect(QRectF(25 * mm, y - 9, page.width - 50 * mm, 12), Qt::white);
    painter->drawText(QPointF(27 * mm, y), line);
    y += 12;
  }
  painter->restore();
}

bool WriteCalibrationPdf(const std::string& path, const ReportDefinition* definition,
                         std::string* error) {
  QString file = QString::fromStdString(path);
  // Dereferencing is allowed here because "letter" is an entry of the table in NamedPageSize.
  SizePt page = definition ? definition->page : *NamedPageSize("letter");
  {
    auto writer = MakePdfWriter(file, page, "Calibration sheet");
    // The painter is declared after the writer, so it is destroyed first; a painter must not
    // outlive the device it draws on.
    QPainter painter;
    if (painter.begin(writer.get())) {
      SetPageCoordinates(&painter, Calibration{});
      DrawCalibrationSheet(&painter, page, definition, kPdfPrinterName);
      if (painter.end()) return true;
    }
  }
  QFile::remove(file);
  *error = "Cannot write " + path;
  return false;
}

}  // namespace rostelle::engine
