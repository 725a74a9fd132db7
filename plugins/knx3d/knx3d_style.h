// The 3D look: a proxy over the application's style that paints grey dialog faces, raised
// bevelled push buttons, sunken bevelled edit and list frames and etched group boxes. Part of
// the knx3d plugin; owned by QApplication once installed.
#ifndef ROSTELLE_PLUGINS_KNX3D_KNX3D_STYLE_H_
#define ROSTELLE_PLUGINS_KNX3D_KNX3D_STYLE_H_

#include <QPalette>
#include <QProxyStyle>

namespace knx3d {

// The object name the installed style carries, so the look can be recognised.
inline constexpr const char* kStyleName = "knx3d";

// The grey palette of the look: button-face grey windows and buttons, white edit fields,
// white and dark-grey bevel edges, black shadows.
QPalette Palette3d();

class Style3d : public QProxyStyle {
 public:
  // `base_key`: the style factory key of the style drawn under the bevels.
  explicit Style3d(const QString& base_key);

  QPalette standardPalette() const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

}  // namespace knx3d

#endif  // ROSTELLE_PLUGINS_KNX3D_KNX3D_STYLE_H_
