// Painting of the 3D look. Bevels are two pixels wide: a raised edge is light above and left,
// dark and black below and right; a sunken edge is the reverse.
#include "knx3d_style.h"

#include <QPainter>
#include <QStyleOption>

namespace knx3d {
namespace {

const QColor kFace(192, 192, 192);
const QColor kLight(255, 255, 255);
const QColor kDark(128, 128, 128);
const QColor kShadow(0, 0, 0);

enum class Bevel { kRaised, kSunken };

// One-pixel lines along the top and left (`top_left`) and the bottom and right edges of `r`.
void DrawEdge(QPainter* p, const QRect& r, const QColor& top_left, const QColor& bottom_right) {
  p->setPen(top_left);
  p->drawLine(r.left(), r.bottom() - 1, r.left(), r.top());
  p->drawLine(r.left(), r.top(), r.right() - 1, r.top());
  p->setPen(bottom_right);
  p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  p->drawLine(r.right(), r.bottom(), r.right(), r.top());
}

void DrawBevel(QPainter* p, const QRect& r, Bevel bevel) {
  p->save();
  if (bevel == Bevel::kRaised) {
    DrawEdge(p, r, kLight, kShadow);
    DrawEdge(p, r.adjusted(1, 1, -1, -1), kFace, kDark);
  } else {
    DrawEdge(p, r, kDark, kLight);
    DrawEdge(p, r.adjusted(1, 1, -1, -1), kShadow, kFace);
  }
  p->restore();
}

}  // namespace

QPalette Palette3d() {
  QPalette p;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, kFace);
    p.setColor(group, QPalette::Button, kFace);
    p.setColor(group, QPalette::Base, kLight);
    p.setColor(group, QPalette::AlternateBase, kFace);
    p.setColor(group, QPalette::Light, kLight);
    p.setColor(group, QPalette::Midlight, QColor(223, 223, 223));
    p.setColor(group, QPalette::Mid, kDark);
    p.setColor(group, QPalette::Dark, kDark);
    p.setColor(group, QPalette::Shadow, kShadow);
    p.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(group, QPalette::HighlightedText, kLight);
    bool disabled = group == QPalette::Disabled;
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      p.setColor(group, role, disabled ? kDark : kShadow);
    }
  }
  return p;
}

Style3d::Style3d(const QString& base_key) : QProxyStyle(base_key) {
  setObjectName(kStyleName);
}

QPalette Style3d::standardPalette() const { return Palette3d(); }

void Style3d::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                            QPainter* painter, const QWidget* widget) const {
  const QRect r = option->rect;
  switch (element) {
    case PE_PanelButtonCommand: {
      bool down = option->state & (State_Sunken | State_On);
      painter->fillRect(r, option->palette.button());
      DrawBevel(painter, r, down ? Bevel::kSunken : Bevel::kRaised);
      return;
    }
    case PE_PanelLineEdit: {
      const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
      painter->fillRect(r, option->palette.base());
      if (!frame || frame->lineWidth > 0) DrawBevel(painter, r, Bevel::kSunken);
      return;
    }
    case PE_IndicatorCheckBox: {
      painter->fillRect(r, option->palette.base());
      DrawBevel(painter, r, Bevel::kSunken);
      if (option->state & (State_On | State_NoChange)) {
        painter->save();
        painter->setPen(QPen(option->palette.text(), 2));
        const QRect box = r.adjusted(3, 3, -3, -3);
        painter->drawLine(box.topLeft(), box.bottomRight());
        painter->drawLine(box.bottomLeft(), box.topRight());
        painter->restore();
      }
      return;
    }
    case PE_FrameLineEdit:
    case PE_Frame:
      DrawBevel(painter, r, Bevel::kSunken);
      return;
    case PE_FrameGroupBox:
      painter->save();
      painter->setPen(kDark);
      painter->drawRect(r.adjusted(0, 0, -2, -2));
      painter->setPen(kLight);
      painter->drawRect(r.adjusted(1, 1, -1, -1));
      painter->restore();
      return;
    default:
      QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

int Style3d::pixelMetric(PixelMetric metric, const QStyleOption* option,
                         const QWidget* widget) const {
  if (metric == PM_DefaultFrameWidth) return 2;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace knx3d
