// The engine's print preview: one page shown at a time, drawn only when shown (so a job of
// thousands of pages opens at once), with zoom in/out/fit, first/previous/next/last page,
// "Page n of m", Print and Close. The widget does not own the renderer; its owner keeps the
// renderer alive while the widget lives.
#ifndef ROSTELLE_ENGINE_PREVIEW_WIDGET_H_
#define ROSTELLE_ENGINE_PREVIEW_WIDGET_H_

#include <QImage>
#include <QWidget>
#include <functional>

#include "engine/calibration.h"
#include "engine/report_renderer.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace rostelle::engine {

class PreviewWidget : public QWidget {
 public:
  PreviewWidget(ReportRenderer* renderer, const Calibration& calibration, QWidget* parent);

  void SetOnPrint(std::function<void()> on_print) { on_print_ = std::move(on_print); }
  void SetOnClose(std::function<void()> on_close) { on_close_ = std::move(on_close); }

  int page() const { return page_; }
  double zoom() const { return zoom_; }
  QString page_text() const;
  // How many pages have been drawn so far (the preview draws on demand only).
  int pages_drawn() const { return pages_drawn_; }

  void ShowPage(int page);
  void SetZoom(double zoom);
  void ZoomToFit();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // A fitted page is drawn again whenever the room for it (the scroll area's viewport) changes,
  // which settles only after the widget is laid out and shown.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Redraw();
  QPushButton* AddButton(QLayout* layout, const QString& text, std::function<void()> action);

  ReportRenderer* renderer_;
  Calibration calibration_;
  QScrollArea* scroll_ = nullptr;
  QLabel* page_view_ = nullptr;
  QLabel* page_label_ = nullptr;
  QLabel* note_ = nullptr;
  int page_ = 0;
  double zoom_ = 1.0;
  bool fit_ = true;
  int pages_drawn_ = 0;
  std::function<void()> on_print_, on_close_;
};

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_PREVIEW_WIDGET_H_
