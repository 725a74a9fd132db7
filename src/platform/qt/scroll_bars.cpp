// Scroll bars of windows made with WS_HSCROLL / WS_VSCROLL (the position is the window's to
// set; see FrameWidget for the messages), and grabbing a window as a PNG file.
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>

#include "platform/qt/host_widgets.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

// Keeps each bar's range and position in its window's ScrollState and copies changes to the Qt
// scroll bar when the frame has one. The getters read only the stored state, so they also work
// without a Qt bar. An unknown window or bar makes these calls return FALSE or 0.
ScrollState* ScrollOf(HWND window, int bar) {
  Window* w = Find(window);
  if (!w) return nullptr;
  return bar == SB_HORZ ? &w->hscroll : bar == SB_VERT ? &w->vscroll : nullptr;
}

QScrollBar* QtBar(HWND window, int bar) {
  Window* w = Find(window);
  auto* frame = w ? dynamic_cast<FrameWidget*>(w->frame.data()) : nullptr;
  return frame ? frame->scroll_bar(bar) : nullptr;
}

}  // namespace
}  // namespace win::backend

namespace win {
using namespace backend;

BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL) {
  ScrollState* s = ScrollOf(window, bar);
  if (!s) return FALSE;
  s->min = min;
  // A maximum below the minimum collapses the range, so 10 to 5 becomes 10 to 10; std::clamp needs
  // bounds in order.
  s->max = std::max(min, max);
  s->pos = std::clamp(s->pos, s->min, s->max);
  if (QScrollBar* q = QtBar(window, bar)) {
    // Blocks the bar's signals, so the program's own change is not announced as if the user had
    // scrolled.
    QSignalBlocker block(q);
    q->setRange(s->min, s->max);
    q->setSliderPosition(s->pos);
  }
  return TRUE;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL) {
  ScrollState* s = ScrollOf(window, bar);
  if (!s) return 0;
  // Saved before the update, because the caller gets the old position back, not the clamped new
  // one.
  int previous = s->pos;
  s->pos = std::clamp(pos, s->min, s->max);
  if (QScrollBar* q = QtBar(window, bar)) {
    QSignalBlocker block(q);
    q->setValue(s->pos);
    q->setSliderPosition(s->pos);
  }
  return previous;
}

int GetScrollPos(HWND window, int bar) {
  ScrollState* s = ScrollOf(window, bar);
  return s ? s->pos : 0;
}

BOOL GetScrollRange(HWND window, int bar, int* min, int* max) {
  ScrollState* s = ScrollOf(window, bar);
  if (!s) return FALSE;
  if (min) *min = s->min;
  if (max) *max = s->max;
  return TRUE;
}

BOOL GrabWindow(HWND window, const char* png_path) {
  Window* w = Find(window);
  // A null path or a window without a frame fails before anything is grabbed.
  if (!w || !w->frame || !png_path) return FALSE;
  QPixmap shot = w->frame->grab();
  return shot.save(QString::fromUtf8(png_path), "PNG") ? TRUE : FALSE;
}

}  // namespace win
