// Fitting one line of label text into the room it has: a line wider than its box may be drawn
// smaller (when the style asks), and what still does not fit before the label's edge is cut at
// a character boundary, so no text ever runs onto the next label.
#ifndef ROSTELLE_ENGINE_TEXT_FIT_H_
#define ROSTELLE_ENGINE_TEXT_FIT_H_

#include <QFontMetricsF>
#include <QString>

namespace rostelle::engine {

// The smallest size a shrunk line is drawn at, as a part of the font's size.
inline constexpr double kMinShrink = 0.6;

struct FittedLine {
  QString text;      // what is drawn: the line, or its longest head that fits
  double scale = 1;  // the size it is drawn at, as a part of the font's size
  double width = 0;  // its advance at that size, in points
};

// `metrics` measure the font in points. `box` is the width the line should take (shrinking
// aims at it when `shrink`); `room` is the width left before the label's edge, never exceeded.
FittedLine FitLine(const QString& text, const QFontMetricsF& metrics, double box, double room,
                   bool shrink);

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_TEXT_FIT_H_
