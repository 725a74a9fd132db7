// Frame and client widgets of plain windows and dialogs: layout of menu bar, client and scroll
// bars, and the translation of Qt's paint, size, move, close, mouse, key and focus events.
#include "platform/qt/host_widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/control_looks.h"
#include "platform/qt/gdi_objects.h"
#include "platform/qt/key_input.h"

namespace win::backend {
namespace {

// Thickness in pixels of both scroll bars. Extent() reserves this much and Relayout() gives the
// bars the same, so the two have to agree.
constexpr int kScrollBarExtent = 16;

// One table serves both directions, because the horizontal codes have the same values as the
// vertical ones (SB_LINERIGHT equals SB_LINEDOWN).
WPARAM ScrollCode(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
  }
}

// Keeps the low 16 bits, so negative coordinates survive: -5 becomes 0xFFFB, which reads as -5
// again when taken as a signed short.
WORD Word(int v) { return static_cast<WORD>(v & 0xFFFF); }

// The modal dialog that blocks `window`, or null.
QWidget* ModalOver(QWidget* window) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == window || !modal->isVisible()) return nullptr;
  if (modal->windowModality() == Qt::ApplicationModal) return modal;
  for (QWidget* p = modal->parentWidget(); p; p = p->window()->parentWidget()) {
    if (p->window() == window) return modal;
  }
  return nullptr;
}

}  // namespace

QColor BackgroundColor(const Window* w) {
  if (w->kind == Kind::kDialog) {
    COLORREF c = GetSysColor(COLOR_BTNFACE);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
  }
  return BrushColor(w->background, Qt::white);
}

// Brings the surface to `size` and adds what needs drawing to w->invalid; it sends no message
// itself. A plain window without CS_HREDRAW or CS_VREDRAW keeps its old pixels: growing from
// 100x50 to 120x50 invalidates only the 20x50 strip on the right, and shrinking adds nothing.
// Otherwise, or with no surface yet, the whole area is invalidated.
void ResizeSurface(Window* w, QSize size) {
  // A QImage of empty size is null and cannot be painted on, so the surface is at least 1x1.
  if (size.isEmpty()) size = QSize(1, 1);
  if (w->surface.size() == size) return;
  QImage next(size, QImage::Format_RGB32);
  next.fill(BackgroundColor(w));
  bool redraw_all = w->kind == Kind::kDialog || (w->class_style & (CS_HREDRAW | CS_VREDRAW));
  if (!w->surface.isNull() && !redraw_all) {
    QPainter p(&next);
    p.drawImage(0, 0, w->surface);
  }
  QRegion fresh(QRect(QPoint(0, 0), size));
  // Needs the old surface's size, so it must come before the surface is replaced.
  if (!redraw_all && !w->surface.isNull()) fresh -= QRegion(QRect(QPoint(0, 0), w->surface.size()));
  w->surface = next;
  w->invalid += fresh;
}

// Sends WM_KEYDOWN and then WM_CHAR for one key press, leaving out either when the key has no such
// code. The window is looked up again in between because its WM_KEYDOWN handler may have destroyed
// it.
void SendKeyToPlainWindow(HWND handle, QKeyEvent* event) {
  NoteModifiers(event->modifiers());
  int vk = VirtualKeyFor(event);
  if (vk) SendMessage(handle, WM_KEYDOWN, static_cast<WPARAM>(vk), KeyData(event));
  if (int ch = CharacterFor(event)) {
    if (Find(handle)) SendMessage(handle, WM_CHAR, static_cast<WPARAM>(ch), KeyData(event));
  }
}

// ---- ClientWidget ----

ClientWidget::ClientWidget(HWND handle, QWidget* parent) : QWidget(parent), handle_(handle) {
  TagWidget(this, handle);
  // Tells Qt not to erase the background first. That holds only while paintEvent() covers the
  // whole widget, which is why it resizes a surface that does not match.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

// Only copies the finished surface to the screen; the window is not asked to draw here.
void ClientWidget::paintEvent(QPaintEvent*) {
  Window* w = Find(handle_);
  if (!w) return;
  if (w->surface.size() != size()) ResizeSurface(w, size());
  QPainter p(this);
  p.drawImage(0, 0, w->surface);
}

void ClientWidget::resizeEvent(QResizeEvent*) {
  Window* w = Find(handle_);
  if (!w) return;
  // The surface gets its new size before WM_SIZE goes out, so a handler that draws at once has the
  // full area. While the frame is minimized no WM_SIZE is sent from here;
  // FrameWidget::changeEvent() reports that state.
  ResizeSurface(w, size());
  if (!w->frame || !w->frame->isMinimized()) {
    SendMessage(handle_, WM_SIZE, SIZE_RESTORED, MAKELONG(Word(width()), Word(height())));
  }
}

void ClientWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  Window* w = Find(handle_);
  // Focus moves before the button message, so a plain window that gains it hears WM_SETFOCUS ahead
  // of WM_LBUTTONDOWN.
  if (w && w->kind == Kind::kPlain) setFocus(Qt::MouseFocusReason);
  QPoint pos = event->position().toPoint();
  SendMessage(handle_, WM_LBUTTONDOWN, 0, MAKELONG(Word(pos.x()), Word(pos.y())));
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Qt keeps sending mouse events to the pressed widget, so a release after dragging out can have
  // negative coordinates; Word() preserves them.
  QPoint pos = event->position().toPoint();
  SendMessage(handle_, WM_LBUTTONUP, 0, MAKELONG(Word(pos.x()), Word(pos.y())));
}

void ClientWidget::keyPressEvent(QKeyEvent* event) {
  Window* w = Find(handle_);
  if (!w) return;
  if (w->kind == Kind::kDialog) {
    // Keys a control left alone (Enter, Esc) come up to the dialog.
    if (!DialogManagerKey(w, nullptr, VirtualKeyFor(event))) event->ignore();
    return;
  }
  SendKeyToPlainWindow(handle_, event);
}

void ClientWidget::focusInEvent(QFocusEvent* event) {
  Window* w = Find(handle_);
  // A popup such as a menu borrows the focus for a while. Both focus handlers skip that reason, so
  // the window sees neither a loss nor a return.
  if (w && w->kind == Kind::kPlain && event->reason() != Qt::PopupFocusReason) {
    SendMessage(handle_, WM_SETFOCUS, 0, 0);
  }
}

void ClientWidget::focusOutEvent(QFocusEvent* event) {
  Window* w = Find(handle_);
  if (w && w->kind == Kind::kPlain && event->reason() != Qt::PopupFocusReason) {
    SendMessage(handle_, WM_KILLFOCUS, 0, 0);
  }
}

bool ClientWidget::focusNextPrevChild(bool next) {
  Window* w = Find(handle_);
  // Qt asks this before delivering Tab as a key press; false sends it on to keyPressEvent().
  if (w && w->kind == Kind::kPlain) return false;  // Tab is a key like any other here
  return QWidget::focusNextPrevChild(next);
}

// ---- FrameWidget ----

FrameWidget::FrameWidget(HWND handle, QWidget* owner, DWORD style)
    : QWidget(owner, Qt::Window), handle_(handle) {
  TagWidget(this, handle);
  // CustomizeWindowHint drops Qt's default decorations, so the title and buttons come only from
  // the style bits tested below.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if (style & WS_CAPTION) flags |= Qt::WindowTitleHint;
  if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  if (!(style & (WS_CAPTION | WS_SYSMENU))) flags |= Qt::FramelessWindowHint;
  setWindowFlags(flags);
  // Allowances in pixels for the decoration around the widget, which geometry() leaves out;
  // OuterRect() and SetOuterRect() convert with them.
  border_ = (style & WS_THICKFRAME) ? 4 : (style & (WS_CAPTION | WS_BORDER)) ? 1 : 0;
  caption_ = (style & WS_CAPTION) ? 19 : 0;
  client_ = new ClientWidget(handle, this);
  if (style & WS_HSCROLL) hbar_ = MakeScrollBar(Qt::Horizontal, SB_HORZ);
  if (style & WS_VSCROLL) vbar_ = MakeScrollBar(Qt::Vertical, SB_VERT);
}

QScrollBar* FrameWidget::MakeScrollBar(Qt::Orientation orientation, int bar) {
  auto* sb = new QScrollBar(orientation, this);
  // Without tracking, value() stays put during a drag and only sliderPosition() moves, which is
  // why the handlers below read the latter.
  sb->setTracking(false);
  sb->setFocusPolicy(Qt::NoFocus);
  sb->setRange(0, 100);
  connect(sb, &QAbstractSlider::actionTriggered, this,
          [this, bar](int action) { OnScrollAction(bar, action); });
  connect(sb, &QAbstractSlider::sliderReleased, this, [this, bar] { OnThumbReleased(bar); });
  return sb;
}

void FrameWidget::OnScrollAction(int bar, int action) {
  QScrollBar* sb = scroll_bar(bar);
  UINT message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
  WPARAM code = ScrollCode(action);
  SendMessage(handle_, message, code, MAKELONG(Word(sb->sliderPosition()), 0));
  // The window decides where the thumb goes (SetScrollPos); undo Qt's own step.
  Window* w = Find(handle_);
  // Qt emits actionTriggered before the new position becomes the value, so the step can still be
  // replaced here. During SliderMove the user is holding the thumb, so it is left alone until
  // OnThumbReleased().
  if (w && sb && action != QAbstractSlider::SliderMove) {
    sb->setSliderPosition(bar == SB_HORZ ? w->hscroll.pos : w->vscroll.pos);
  }
}

// Ends a drag: the window gets the final position, then SB_ENDSCROLL. The thumb then goes to the
// position the window has stored, so it jumps back if the window ignored the messages.
void FrameWidget::OnThumbReleased(int bar) {
  QScrollBar* sb = scroll_bar(bar);
  UINT message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
  SendMessage(handle_, message, SB_THUMBPOSITION, MAKELONG(Word(sb->sliderPosition()), 0));
  SendMessage(handle_, message, SB_ENDSCROLL, 0);
  if (Window* w = Find(handle_)) sb->setSliderPosition(bar == SB_HORZ ? w->hscroll.pos : w->vscroll.pos);
}

int FrameWidget::Extent(int bar) const {
  QScrollBar* sb = scroll_bar(bar);
  return sb ? kScrollBarExtent : 0;
}

void FrameWidget::SetMenuBar(QMenuBar* bar) {
  if (menu_bar_ == bar) return;
  QSize client_size = client_->size();
  delete menu_bar_;
  menu_bar_ = bar;
  if (bar) {
    bar->setParent(this);
    bar->setNativeMenuBar(false);
    KeepDisabledLook(bar, DisabledLook::kAsItsWindow);
    bar->show();
  }
  SetClientSize(client_size);
}

// Sizes the frame around the client: 300x200 with a 22-pixel menu and both scroll bars gives
// 316x238. Relayout() is called directly because resize() to an unchanged size brings no resize
// event.
void FrameWidget::SetClientSize(QSize size) {
  int top = menu_bar_ ? menu_bar_->sizeHint().height() : 0;
  resize(size.width() + Extent(SB_VERT), size.height() + top + Extent(SB_HORZ));
  Relayout();
}

void FrameWidget::Relayout() {
  int top = menu_bar_ ? menu_bar_->sizeHint().height() : 0;
  // Clamped at 0, since a frame smaller than its menu and bars would give a negative client size.
  int cw = std::max(0, width() - Extent(SB_VERT));
  int ch = std::max(0, height() - top - Extent(SB_HORZ));
  if (menu_bar_) menu_bar_->setGeometry(0, 0, width(), top);
  client_->setGeometry(0, top, cw, ch);
  if (hbar_) hbar_->setGeometry(0, top + ch, cw, kScrollBarExtent);
  if (vbar_) vbar_->setGeometry(cw, top, kScrollBarExtent, ch);
}

// With border 4 and caption 19, a widget at (100,100) sized 200x150 has the outer rectangle
// (96,77) sized 208x177. SetOuterRect() reverses this, keeping at least 1x1 inside.
QRect FrameWidget::OuterRect() const {
  return geometry().adjusted(-border_, -border_ - caption_, border_, border_);
}

void FrameWidget::SetOuterRect(const QRect& outer) {
  QRect inner = outer.adjusted(border_, border_ + caption_, -border_, -border_);
  setGeometry(inner.x(), inner.y(), std::max(inner.width(), 1), std::max(inner.height(), 1));
  Relayout();
}

void FrameWidget::resizeEvent(QResizeEvent*) { Relayout(); }

void FrameWidget::moveEvent(QMoveEvent*) {
  // WM_MOVE carries the client area's screen position, not the frame's, so the menu height is
  // included.
  QPoint origin = client_->mapToGlobal(QPoint(0, 0));
  SendMessage(handle_, WM_MOVE, 0, MAKELONG(Word(origin.x()), Word(origin.y())));
}

void FrameWidget::closeEvent(QCloseEvent* event) {
  // Closing is the window's decision: it gets SC_CLOSE, and its default handling destroys it.
  event->ignore();
  SendMessage(handle_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void FrameWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    // A click on a window that a modal dialog waits over brings the dialog forward with the
    // keys, as the click on a disabled owner does; the window manager only keeps it above.
    if (QWidget* modal = ModalOver(this)) {
      modal->raise();
      modal->activateWindow();
    }
    return;
  }
  if (event->type() == QEvent::ApplicationPaletteChange) {
    SendMessage(handle_, WM_SYSCOLORCHANGE, 0, 0);
    return;
  }
  if (event->type() != QEvent::WindowStateChange) return;
  bool minimized = isMinimized();
  if (minimized == minimized_) return;
  Window* w = Find(handle_);
  if (minimized && w && !w->program_show) {
    // The user's minimise button is a request the window answers (SC_MINIMIZE).
    setWindowState(windowState() & ~Qt::WindowMinimized);
    SendMessage(handle_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return;
  }
  minimized_ = minimized;
  if (minimized) {
    HideOwnedWindows(handle_);
    SendMessage(handle_, WM_SIZE, SIZE_MINIMIZED, 0);
  } else {
    ShowOwnedWindows(handle_);
    SendMessage(handle_, WM_SIZE, SIZE_RESTORED,
                MAKELONG(Word(client_->width()), Word(client_->height())));
  }
}

}  // namespace win::backend
