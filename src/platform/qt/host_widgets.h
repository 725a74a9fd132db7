// The Qt widgets behind plain windows and dialogs: a frame (top-level widget holding the menu
// bar, the client widget and the scroll bars) and the client widget, which shows the window's
// retained surface and turns Qt input into window messages. Each is owned by Qt's widget tree.
#ifndef ROSTELLE_PLATFORM_QT_HOST_WIDGETS_H_
#define ROSTELLE_PLATFORM_QT_HOST_WIDGETS_H_

#include <QMenuBar>
#include <QScrollBar>
#include <QWidget>

#include "platform/qt/window_table.h"

namespace win::backend {

class ClientWidget : public QWidget {
 public:
  ClientWidget(HWND handle, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  HWND handle_;
};

class FrameWidget : public QWidget {
 public:
  FrameWidget(HWND handle, QWidget* owner, DWORD style);
  ClientWidget* client() const { return client_; }
  QScrollBar* scroll_bar(int bar) const { return bar == SB_HORZ ? hbar_ : vbar_; }
  void SetMenuBar(QMenuBar* bar);  // takes ownership; null removes the bar
  QMenuBar* menu_bar() const { return menu_bar_; }
  // Resizes the frame so the client area gets `size`.
  void SetClientSize(QSize size);
  void Relayout();
  // The window's rectangle as the program sees it: the Qt geometry plus a nominal border and
  // caption (4 and 19 pixels for a sizing frame and a caption), so positions and sizes the
  // program computes from its client area and WM_MOVE come back unchanged.
  QRect OuterRect() const;
  void SetOuterRect(const QRect& outer);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QScrollBar* MakeScrollBar(Qt::Orientation orientation, int bar);
  void OnScrollAction(int bar, int action);
  void OnThumbReleased(int bar);
  int Extent(int bar) const;

  HWND handle_;
  ClientWidget* client_;
  QMenuBar* menu_bar_ = nullptr;
  QScrollBar* hbar_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  bool minimized_ = false;
  int border_ = 0;
  int caption_ = 0;
};

// Replaces the surface after a resize: the background fills what is new (all of it for classes
// that redraw on resize), and the area is marked for WM_PAINT.
void ResizeSurface(Window* window, QSize size);
// The colour the window's background is erased with.
QColor BackgroundColor(const Window* window);
// An owner's minimising hides its owned windows; restoring shows them again.
void HideOwnedWindows(HWND owner);
void ShowOwnedWindows(HWND owner);
// Sends WM_KEYDOWN and WM_CHAR for `event` to a plain window.
void SendKeyToPlainWindow(HWND handle, QKeyEvent* event);

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_HOST_WIDGETS_H_
