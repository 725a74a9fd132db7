// Pens, brushes and fonts behind HGDIOBJ handles, and the fonts the layer draws with. A created
// object lives until DeleteObject; stock objects live for the whole run.
#ifndef ROSTELLE_PLATFORM_QT_GDI_OBJECTS_H_
#define ROSTELLE_PLATFORM_QT_GDI_OBJECTS_H_

#include <QColor>
#include <QFont>

#include "platform/win.h"

namespace win::backend {

struct GdiObject {
  enum class Type { kPen, kBrush, kFont } type = Type::kPen;
  QColor color;
  int width = 1;
  bool null = false;   // PS_NULL / NULL_BRUSH
  bool stock = false;
  QFont font;
  bool oem = false;    // text drawn with it is OEM bytes
};

GdiObject* AsObject(HGDIOBJ handle);  // null for an unknown handle
QColor ToQColor(COLORREF color);
QColor BrushColor(HBRUSH brush, QColor fallback);
QFont SystemFont();  // the default font of a device context
QFont OemFixedFont();
// The characters shown for `text`: OEM bytes through their glyphs, else UTF-8.
QString DrawnText(const char* text, int length, bool oem);

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_GDI_OBJECTS_H_
