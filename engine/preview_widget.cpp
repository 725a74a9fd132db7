// The preview: a button row over a scroll area holding the current page's image.
#include "engine/preview_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace rostelle::engine {
namespace {

constexpr double kScreenDpi = 96;
// Bounds for both zoom paths, the buttons and keys through SetZoom and the fitted zoom in Redraw.
// The upper one also caps the image size: Letter at 4.0 is 3264 x 4224 pixels.
constexpr double kMinZoom = 0.1, kMaxZoom = 4.0;

}  // namespace

// Builds the controls and then draws page 0. Redraw uses the page label, the scroll area and the
// image label, so it must come last. The viewport does not have its final size yet; the resize
// event caught by eventFilter draws the fitted page again once it has.
PreviewWidget::PreviewWidget(ReportRenderer* renderer, const Calibration& calibration,
                             QWidget* parent)
    : QWidget(parent), renderer_(renderer), calibration_(calibration) {
  setObjectName("preview");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  auto* buttons = new QHBoxLayout;
  column->addLayout(buttons);
  AddButton(buttons, "&First", [this] { ShowPage(0); });
  AddButton(buttons, "&Previous", [this] { ShowPage(page_ - 1); });
  AddButton(buttons, "&Next", [this] { ShowPage(page_ + 1); });
  AddButton(buttons, "&Last", [this] { ShowPage(renderer_->page_count() - 1); });
  page_label_ = new QLabel(this);
  page_label_->setObjectName("page");
  buttons->addWidget(page_label_);
  AddButton(buttons, "Zoom &In", [this] { SetZoom(zoom_ * 1.25); });
  AddButton(buttons, "Zoom &Out", [this] { SetZoom(zoom_ / 1.25); });
  AddButton(buttons, "F&it", [this] { ZoomToFit(); });
  buttons->addStretch();
  AddButton(buttons, "P&rint", [this] {
    if (on_print_) on_print_();
  });
  AddButton(buttons, "&Close", [this] {
    if (on_close_) on_close_();
  });
  note_ = new QLabel(this);
  note_->setObjectName("note");
  // The bitmap problem is read once, here; the note takes up no room when there is none.
  note_->setVisible(!renderer_->bitmap_problem().empty());
  note_->setText(QString::fromStdString(renderer_->bitmap_problem()));
  column->addWidget(note_);
  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  // Created without a parent because setWidget hands ownership to the scroll area.
  page_view_ = new QLabel;
  page_view_->setObjectName("page-image");
  scroll_->setWidget(page_view_);
  // The filter sits on the viewport, not on this widget, because the viewport's size is what
  // Redraw fits the page to.
  scroll_->viewport()->installEventFilter(this);
  column->addWidget(scroll_, 1);
  setFocusPolicy(Qt::StrongFocus);
  Redraw();
}

QPushButton* PreviewWidget::AddButton(QLayout* layout, const QString& text,
                                      std::function<void()> action) {
  auto* button = new QPushButton(text, this);
  // The object name comes from the caption without its mnemonic mark: "Zoom &In" becomes "zoom-in"
  // and "P&rint" becomes "print". Changing a caption therefore changes the name too.
  button->setObjectName(QString(text).remove('&').toLower().replace(' ', '-'));
  // Inside a dialog, an auto-default button would be pressed by the Enter key.
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [action] { action(); });
  layout->addWidget(button);
  return button;
}

QString PreviewWidget::page_text() const {
  return QStringLiteral("Page %1 of %2").arg(page_ + 1).arg(renderer_->page_count());
}

void PreviewWidget::ShowPage(int page) {
  // Callers may pass page_ - 1 or page_ + 1 unchecked, since the clamp holds the result to the
  // existing pages. It needs a page count of at least 1, as std::clamp requires its lower bound
  // not to exceed the upper.
  page = std::clamp(page, 0, renderer_->page_count() - 1);
  // At either end the clamp yields the page already on show, and it is not rendered again.
  if (page == page_ && pages_drawn_ > 0) return;
  page_ = page;
  Redraw();
}

// Choosing a zoom ends the fitted mode, so later resizes leave it alone. Redraw stores the fitted
// value in zoom_, so the first Zoom In after a fit starts from what is on screen: 0.6 becomes
// 0.75.
void PreviewWidget::SetZoom(double zoom) {
  fit_ = false;
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  Redraw();
}

void PreviewWidget::ZoomToFit() {
  fit_ = true;
  Redraw();
}

bool PreviewWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && fit_) Redraw();
  // The event is passed on, so the viewport still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

void PreviewWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown: ShowPage(page_ + 1); break;
    case Qt::Key_PageUp: ShowPage(page_ - 1); break;
    case Qt::Key_Home: ShowPage(0); break;
    case Qt::Key_End: ShowPage(renderer_->page_count() - 1); break;
    case Qt::Key_Plus: SetZoom(zoom_ * 1.25); break;
    case Qt::Key_Minus: SetZoom(zoom_ / 1.25); break;
    // Keys not handled here go to the base class, which ignores them so that the parent can act on
    // them.
    default: QWidget::keyPressEvent(event);
  }
}

void PreviewWidget::Redraw() {
  const SizePt& page = renderer_->definition().page;
  if (fit_) {
    // The 8 pixels held back leave a narrow rim around the page. For a viewport of 608 x 808 the
    // room is 600 x 800. Letter at zoom 1 is 816 x 1056 pixels, so the ratios are 0.735 and 0.758,
    // and the smaller one lets the whole page fit.
    QSize room = scroll_->viewport()->size() - QSize(8, 8);
    double zx = room.width() / (page.width * kScreenDpi / 72);
    double zy = room.height() / (page.height * kScreenDpi / 72);
    // The clamp also covers a viewport smaller than the rim, where the ratios turn negative and
    // the zoom becomes 0.1.
    zoom_ = std::clamp(std::min(zx, zy), kMinZoom, kMaxZoom);
  }
  double dpi = kScreenDpi * zoom_;
  // At least one pixel each way, because a QImage with a zero side is null and cannot be painted
  // on.
  QImage image(std::max(1, qRound(page.width * dpi / 72)), std::max(1, qRound(page.height * dpi / 72)),
               QImage::Format_RGB32);
  // Set before the painter begins, since Qt sizes point-based fonts by the device's resolution. At
  // zoom 1 this is 96 / 0.0254, rounded to 3780 dots per metre.
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  image.fill(Qt::white);
  std::string error;
  {
    // The inner block ends the painter before the image is converted to a pixmap.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    SetPageCoordinates(&painter, calibration_);
    if (!renderer_->RenderPage(&painter, page_, ReportRenderer::Outlines::kShow, &error)) {
      // The message is laid out in the image's pixels, so the page transform has to go first. The
      // error thus appears on the page itself and the preview stays usable.
      painter.resetTransform();
      painter.drawText(QRectF(image.rect()), Qt::AlignCenter | Qt::TextWordWrap,
                       QString::fromStdString(error));
    }
  }
  // Counts drawings, not distinct pages: a zoom or a resize of a fitted page adds one as well.
  ++pages_drawn_;
  page_view_->setPixmap(QPixmap::fromImage(image));
  // The scroll area does not resize its widget by default, so the label must take the image's size
  // for the scroll range to be right.
  page_view_->resize(image.size());
  page_label_->setText(page_text());
}

}  // namespace rostelle::engine
