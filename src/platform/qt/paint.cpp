// Device contexts and drawing onto a window's retained surface. A DC holds only state (pen,
// brush, font, colours, current point); every call paints with its own short-lived QPainter,
// so several DCs of one window may be open at once. Qt shows the surface on its next paint.
#include <QPainter>
#include <QPixmap>
#include <map>
#include <memory>

#include <QWindow>

#include "platform/qt/gdi_objects.h"
#include "platform/qt/host_widgets.h"
#include "platform/qt/message_queue.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

// Keeps the open device contexts in one map keyed by handle and turns GDI calls into painting on a
// window's surface. Paint is the common path for drawing: it resolves the handle and its window,
// fits the surface to the client size, applies the clip, runs the caller's lambda and asks the
// widget to update. InvalidateRect collects the region to repaint and wakes the message loop;
// BeginPaint hands that region to a new context as its clip. A context names its window by HWND
// and looks it up on each drawing call, so drawing fails quietly once the window is gone. It lives
// until ReleaseDC or EndPaint erases it.
struct DeviceContext {
  HWND window = nullptr;
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr;
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF bk_color = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  QPoint position;
  QRegion clip;  // empty: none
};

std::map<HDC, std::unique_ptr<DeviceContext>>& contexts() {
  static std::map<HDC, std::unique_ptr<DeviceContext>> c;
  return c;
}

DeviceContext* AsDc(HDC h) {
  auto it = contexts().find(h);
  return it == contexts().end() ? nullptr : it->second.get();
}

// Each call makes a fresh context with the defaults, so a colour or pen set on one context does
// not carry over to the next.
HDC OpenDc(HWND window) {
  auto dc = std::make_unique<DeviceContext>();
  dc->window = window;
  dc->pen = GetStockObject(BLACK_PEN);
  dc->brush = GetStockObject(WHITE_BRUSH);
  dc->font = GetStockObject(SYSTEM_FONT);
  HDC h = reinterpret_cast<HDC>(dc.get());
  contexts()[h] = std::move(dc);
  return h;
}

// Runs `draw` with a painter on the DC's surface; false when the window is gone.
template <typename Draw>
bool Paint(HDC h, Draw draw) {
  DeviceContext* dc = AsDc(h);
  Window* w = dc ? Find(dc->window) : nullptr;
  if (!w) return false;
  // The resize has to come before the painter opens, since a surface must not be replaced under an
  // active QPainter.
  if (w->client && w->surface.size() != w->client->size()) ResizeSurface(w, w->client->size());
  {
    QPainter p(&w->surface);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!dc->clip.isEmpty()) p.setClipRegion(dc->clip);
    draw(p, *dc);
  }
  // The painter is closed by the end of the block above before the widget is told. update() only
  // schedules a repaint, so several drawing calls in a row can be shown together.
  if (w->client) w->client->update();
  return true;
}

GdiObject* Selected(HGDIOBJ h) { return AsObject(h); }

// Falls back to the system font when the selected handle no longer resolves to an object.
QFont FontOf(const DeviceContext& dc) {
  GdiObject* f = Selected(dc.font);
  return f ? f->font : SystemFont();
}

bool IsOem(const DeviceContext& dc) {
  GdiObject* f = Selected(dc.font);
  return f && f->oem;
}

// OEM text sits in fixed character cells, whatever the font's fractional advance.
int CellWidth(const QFont& font) { return QFontMetrics(font).horizontalAdvance('M'); }

// OEM text is measured as characters times the cell: 3 characters in a 9 pixel cell give 27,
// whatever the glyphs.
int TextWidth(const DeviceContext& dc, const QString& s) {
  QFont font = FontOf(dc);
  return IsOem(dc) ? CellWidth(font) * static_cast<int>(s.size())
                   : QFontMetrics(font).horizontalAdvance(s);
}

void DrawRun(QPainter& p, const DeviceContext& dc, int x, int baseline, const QString& s) {
  if (!IsOem(dc)) {
    p.drawText(QPoint(x, baseline), s);
    return;
  }
  int cell = CellWidth(FontOf(dc));
  // One call per character keeps the glyphs on the columns TextWidth counts: with x 10 and a 9
  // pixel cell they start at 10, 19 and 28.
  for (int i = 0; i < s.size(); ++i) p.drawText(QPoint(x + i * cell, baseline), QString(s[i]));
}

}  // namespace
}  // namespace win::backend

namespace win {
using namespace backend;

HDC GetDC(HWND window) { return Find(window) ? OpenDc(window) : nullptr; }

int ReleaseDC(HWND, HDC dc) {
  DeviceContext* context = AsDc(dc);
  HWND window = context ? context->window : nullptr;
  if (!contexts().erase(dc)) return 0;
  // What was drawn reaches the screen now, as drawing through a device context does, even while
  // the program is busy and no event loop runs (the progress words of a long build).
  Window* w = Find(window);
  QWidget* top = w && w->client ? w->client->window() : nullptr;
  if (top && top->isVisible() && top->windowHandle() && top->windowHandle()->isExposed()) {
    w->client->repaint();
  }
  return 1;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* ps) {
  Window* w = Find(window);
  if (!w || !ps) return nullptr;
  if (w->client && w->surface.size() != w->client->size()) ResizeSurface(w, w->client->size());
  QRegion region = w->invalid;
  QRect bounds = region.boundingRect();
  // RECT excludes its right and bottom edges, but QRect::right() is the last column inside. Hence
  // left plus width: a region 20 pixels wide at 0 gives right = 20, not 19.
  ps->rcPaint = RECT{bounds.left(), bounds.top(), bounds.left() + bounds.width(),
                     bounds.top() + bounds.height()};
  ps->fErase = w->erase.isEmpty() ? FALSE : TRUE;
  bool erases = w->kind == Kind::kDialog || w->background;
  if (!w->erase.isEmpty() && erases) {
    QPainter p(&w->surface);
    p.setClipRegion(w->erase);
    p.fillRect(w->surface.rect(), BackgroundColor(w));
  }
  // Both regions are emptied before the caller draws, so anything invalidated from here on starts
  // a new region. fErase and the local copy of the region were taken before this.
  w->erase = QRegion();
  w->invalid = QRegion();
  ps->hdc = OpenDc(window);
  // An empty clip means no clip in Paint, so BeginPaint on a window with nothing invalid gives a
  // context that can draw everywhere.
  if (!region.isEmpty()) AsDc(ps->hdc)->clip = region;
  return ps->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* ps) {
  // The context dies here; ps->hdc is no longer a known handle afterwards.
  if (ps) ReleaseDC(window, ps->hdc);
  if (Window* w = Find(window); w && w->client) w->client->update();
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  Window* w = Find(window);
  if (!w || !w->client) return FALSE;
  // A null rect stands for the whole client area. QRect takes width and height, so the exclusive
  // right and bottom are turned into differences.
  QRect r = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
                 : QRect(QPoint(0, 0), w->client->size());
  w->invalid += r;
  // The erase region is kept apart from the invalid one. A call with erase FALSE adds to the
  // repaint but does not cancel an erase asked for earlier.
  if (erase) w->erase += r;
  // Without this a GetMessage that is already waiting would not notice the new region.
  WakeQueue();
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  Window* w = Find(window);
  if (!w) return FALSE;
  if (!rect) {
    w->invalid = QRegion();
  } else {
    w->invalid -= QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  }
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  Window* w = Find(window);
  if (!w) return FALSE;
  if (!w->invalid.isEmpty()) {
    SendMessage(window, WM_PAINT, 0, 0);
    // The window is looked up again because the WM_PAINT handler may have destroyed it. Emptying
    // the region here also covers a handler that never called BeginPaint, which would otherwise be
    // asked to paint again.
    if (Window* again = Find(window)) again->invalid = QRegion();
  }
  return TRUE;
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ object) {
  DeviceContext* dc = AsDc(h);
  GdiObject* o = AsObject(object);
  if (!dc || !o) return nullptr;
  // The object's type picks the slot; whatever is neither pen nor brush goes to the font slot. The
  // caller gets the old handle back so that it can restore it.
  HGDIOBJ* slot = o->type == GdiObject::Type::kPen     ? &dc->pen
                  : o->type == GdiObject::Type::kBrush ? &dc->brush
                                                       : &dc->font;
  HGDIOBJ previous = *slot;
  *slot = object;
  return previous;
}

BOOL MoveTo(HDC h, int x, int y) {
  DeviceContext* dc = AsDc(h);
  if (!dc) return FALSE;
  dc->position = QPoint(x, y);
  return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
  bool ok = Paint(h, [&](QPainter& p, DeviceContext& dc) {
    GdiObject* pen = Selected(dc.pen);
    QPoint from = dc.position, to(x, y);
    if (pen && !pen->null && from != to) {
      // The end point is not drawn: stop one pixel short along the line.
      QPoint last = to;
      // QPainter includes both ends of a line, so the last pixel is pulled back towards the start:
      // from (10,5) to (20,5) it draws columns 10 to 19.
      if (from.x() == to.x()) last.ry() += to.y() > from.y() ? -1 : 1;
      else if (from.y() == to.y()) last.rx() += to.x() > from.x() ? -1 : 1;
      p.setPen(QPen(pen->color, pen->width));
      p.drawLine(from, last);
    }
  });
  // The current point moves even if nothing was drawn, for example with a null pen, so a chain of
  // LineTo calls goes on from the right place.
  if (DeviceContext* dc = AsDc(h)) dc->position = QPoint(x, y);
  return ok ? TRUE : FALSE;
}

// Uses the brush passed in, not the one selected in the context. The right and bottom edges stay
// unpainted: 0 to 10 fills columns 0 to 9.
int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
  if (!rect) return 0;
  GdiObject* b = AsObject(brush);
  if (!b || b->null) return 0;
  return Paint(h, [&](QPainter& p, DeviceContext&) {
           p.fillRect(QRect(rect->left, rect->top, rect->right - rect->left,
                            rect->bottom - rect->top),
                      b->color);
         })
             ? 1
             : 0;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
  return Paint(h, [&](QPainter& p, DeviceContext& dc) {
           QRect r(left, top, right - left, bottom - top);
           if (GdiObject* b = Selected(dc.brush); b && !b->null) p.fillRect(r, b->color);
           if (GdiObject* pen = Selected(dc.pen); pen && !pen->null && r.width() > 0 &&
                                                   r.height() > 0) {
             p.setPen(QPen(pen->color, 1));
             p.setBrush(Qt::NoBrush);
             // drawRect with a one pixel pen covers one column and row more than the rectangle's
             // size. Taking one off keeps the outline inside: left 0 and right 10 put the edges on
             // columns 0 and 9.
             p.drawRect(r.adjusted(0, 0, -1, -1));
           }
         })
             ? TRUE
             : FALSE;
}

int DrawText(HDC h, const char* text, int length, RECT* rect, UINT format) {
  if (!rect) return 0;
  int height = 0;
  Paint(h, [&](QPainter& p, DeviceContext& dc) {
    QString s = DrawnText(text, length, IsOem(dc));
    QRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    int flags = (format & DT_CENTER)  ? Qt::AlignHCenter
                : (format & DT_RIGHT) ? Qt::AlignRight
                                      : Qt::AlignLeft;
    // Vertical centring takes effect only together with DT_SINGLELINE; otherwise the text starts
    // at the top.
    flags |= ((format & DT_VCENTER) && (format & DT_SINGLELINE)) ? Qt::AlignVCenter : Qt::AlignTop;
    if (!(format & DT_SINGLELINE)) flags |= Qt::TextWordWrap;
    p.setFont(FontOf(dc));
    // Text is cut off at the rectangle. Inside BeginPaint it must also stay within the paint clip,
    // hence the intersection.
    p.setClipRect(r, dc.clip.isEmpty() ? Qt::ReplaceClip : Qt::IntersectClip);
    // Must follow setFont, because the painter measures with its current font.
    QRect used = p.boundingRect(r, flags, s);
    if (IsOem(dc)) {  // one line of cells
      QFontMetrics fm(FontOf(dc));
      int width = TextWidth(dc, s);
      // In a rectangle from 0 to 100, 4 characters of 9 pixels are 36 wide: centred they start at
      // 32, right-aligned at 64. QRect::right() is 99 there, so 1 is added back.
      int x = (format & DT_CENTER)  ? r.left() + (r.width() - width) / 2
              : (format & DT_RIGHT) ? r.right() + 1 - width
                                    : r.left();
      int y = (flags & Qt::AlignVCenter) ? r.top() + (r.height() - fm.height()) / 2 : r.top();
      used = QRect(x, y, width, fm.height());
    }
    // Only the box of the text is filled, not the whole rectangle.
    if (dc.bk_mode == OPAQUE) p.fillRect(used, ToQColor(dc.bk_color));
    p.setPen(ToQColor(dc.text_color));
    if (IsOem(dc)) DrawRun(p, dc, used.left(), used.top() + QFontMetrics(FontOf(dc)).ascent(), s);
    else p.drawText(r, flags, s);
    height = used.height();
  });
  return height;
}

BOOL TextOut(HDC h, int x, int y, const char* text, int length) {
  return Paint(h, [&](QPainter& p, DeviceContext& dc) {
           QString s = DrawnText(text, length, IsOem(dc));
           QFont font = FontOf(dc);
           QFontMetrics fm(font);
           p.setFont(font);
           if (dc.bk_mode == OPAQUE) {
             p.fillRect(QRect(x, y, TextWidth(dc, s), fm.height()), ToQColor(dc.bk_color));
           }
           p.setPen(ToQColor(dc.text_color));
           // y is the top of the text, while Qt draws from the baseline, so the ascent is added.
           DrawRun(p, dc, x, y + fm.ascent(), s);
         })
             ? TRUE
             : FALSE;
}

// Returns the colour it replaces so that the caller can put it back. An unknown handle gives 0,
// which is also the value of black.
COLORREF SetTextColor(HDC h, COLORREF color) {
  DeviceContext* dc = AsDc(h);
  if (!dc) return 0;
  return std::exchange(dc->text_color, color);
}

COLORREF SetBkColor(HDC h, COLORREF color) {
  DeviceContext* dc = AsDc(h);
  if (!dc) return 0;
  return std::exchange(dc->bk_color, color);
}

int SetBkMode(HDC h, int mode) {
  DeviceContext* dc = AsDc(h);
  if (!dc) return 0;
  return std::exchange(dc->bk_mode, mode);
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* tm) {
  DeviceContext* dc = AsDc(h);
  if (!dc || !tm) return FALSE;
  QFontMetrics fm(FontOf(*dc));
  tm->tmHeight = fm.height();
  tm->tmAscent = fm.ascent();
  tm->tmDescent = fm.descent();
  // An estimate from the x-height, held at zero or above: height 16 and x-height 7 give 2.
  tm->tmInternalLeading = std::max(0, fm.height() - fm.xHeight() * 2);
  tm->tmExternalLeading = std::max(0, fm.leading());
  tm->tmAveCharWidth = fm.averageCharWidth();
  tm->tmMaxCharWidth = fm.maxWidth();
  if (IsOem(*dc)) {  // every cell alike
    tm->tmAveCharWidth = CellWidth(FontOf(*dc));
    tm->tmMaxCharWidth = tm->tmAveCharWidth;
  }
  return TRUE;
}

DWORD GetTextExtent(HDC h, const char* text, int length) {
  DeviceContext* dc = AsDc(h);
  if (!dc) return 0;
  QFontMetrics fm(FontOf(*dc));
  int width = TextWidth(*dc, DrawnText(text, length, IsOem(*dc)));
  // The width goes in the low word and the height in the high word, each cut to 16 bits: 300 by 16
  // gives 0x0010012C.
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(width), static_cast<WORD>(fm.height())));
}

}  // namespace win
