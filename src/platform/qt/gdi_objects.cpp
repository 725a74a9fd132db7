// Pens, brushes, fonts and system colours. Stock objects are made once and never deleted; a
// created object is owned by the table below until DeleteObject.
#include "platform/qt/gdi_objects.h"

#include <QFontDatabase>
#include <map>
#include <memory>

#include "base/codepage.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

std::map<HGDIOBJ, std::unique_ptr<GdiObject>>& objects() {
  static std::map<HGDIOBJ, std::unique_ptr<GdiObject>> o;
  return o;
}

HGDIOBJ Keep(std::unique_ptr<GdiObject> object) {
  HGDIOBJ h = reinterpret_cast<HGDIOBJ>(object.get());
  objects()[h] = std::move(object);
  return h;
}

std::unique_ptr<GdiObject> Make(GdiObject::Type type, QColor color, bool null = false) {
  auto o = std::make_unique<GdiObject>();
  o->type = type;
  o->color = color;
  o->null = null;
  return o;
}

}  // namespace

GdiObject* AsObject(HGDIOBJ h) {
  auto it = objects().find(h);
  return it == objects().end() ? nullptr : it->second.get();
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QColor BrushColor(HBRUSH brush, QColor fallback) {
  GdiObject* o = AsObject(brush);
  return o && o->type == GdiObject::Type::kBrush && !o->null ? o->color : fallback;
}

QFont SystemFont() {
  EnsureApplication();
  QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  f.setPixelSize(13);
  return f;
}

QFont OemFixedFont() {
  EnsureApplication();
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setStyleHint(QFont::Monospace);
  f.setFixedPitch(true);
  f.setPixelSize(13);
  return f;
}

QString DrawnText(const char* text, int length, bool oem) {
  if (!text) return QString();
  std::size_t n = length < 0 ? std::char_traits<char>::length(text) : static_cast<std::size_t>(length);
  if (!oem) return QString::fromUtf8(text, static_cast<qsizetype>(n));
  QString out;
  for (std::size_t i = 0; i < n; ++i) {
    char32_t glyph = rostelle::OemGlyph(static_cast<unsigned char>(text[i]));
    out += QString::fromUcs4(&glyph, 1);
  }
  return out;
}

}  // namespace win::backend

namespace win {
using namespace backend;

HPEN CreatePen(int style, int width, COLORREF color) {
  auto o = Make(GdiObject::Type::kPen, ToQColor(color), style == PS_NULL);
  o->width = std::max(width, 1);
  return Keep(std::move(o));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  return Keep(Make(GdiObject::Type::kBrush, ToQColor(color)));
}

HGDIOBJ GetStockObject(int id) {
  static std::map<int, HGDIOBJ> stock;
  if (auto it = stock.find(id); it != stock.end()) return it->second;
  std::unique_ptr<GdiObject> o;
  using T = GdiObject::Type;
  switch (id) {
    case WHITE_BRUSH: o = Make(T::kBrush, Qt::white); break;
    case LTGRAY_BRUSH: o = Make(T::kBrush, QColor(192, 192, 192)); break;
    case GRAY_BRUSH: o = Make(T::kBrush, QColor(128, 128, 128)); break;
    case DKGRAY_BRUSH: o = Make(T::kBrush, QColor(64, 64, 64)); break;
    case BLACK_BRUSH: o = Make(T::kBrush, Qt::black); break;
    case NULL_BRUSH: o = Make(T::kBrush, Qt::black, true); break;
    case WHITE_PEN: o = Make(T::kPen, Qt::white); break;
    case BLACK_PEN: o = Make(T::kPen, Qt::black); break;
    case NULL_PEN: o = Make(T::kPen, Qt::black, true); break;
    case SYSTEM_FONT:
    case ANSI_FIXED_FONT:
    case OEM_FIXED_FONT:
      o = Make(T::kFont, Qt::black);
      o->font = id == SYSTEM_FONT ? SystemFont() : OemFixedFont();
      o->oem = id == OEM_FIXED_FONT;
      break;
    default: return nullptr;
  }
  o->stock = true;
  HGDIOBJ h = Keep(std::move(o));
  stock[id] = h;
  return h;
}

BOOL DeleteObject(HGDIOBJ h) {
  GdiObject* o = AsObject(h);
  if (!o) return FALSE;
  if (!o->stock) objects().erase(h);
  return TRUE;
}

COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    default: return RGB(0, 0, 0);
  }
}

}  // namespace win
