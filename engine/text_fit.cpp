// Shrinking and cutting of over-long label lines, measured at the reference resolution.
#include "engine/text_fit.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace rostelle::engine {
namespace {

// Device fonts may advance a little wider than the reference measure; keep this much clear
// (points).
constexpr double kSlack = 0.3;

}  // namespace

FittedLine FitLine(const QString& text, const QFontMetricsF& metrics, double box, double room,
                   bool shrink) {
  FittedLine out;
  out.text = text;
  out.width = metrics.horizontalAdvance(text);
  double limit = room - kSlack;
  double target = shrink ? std::min(box, limit) : limit;
  if (out.width <= target || out.width <= 0) return out;
  if (shrink && target > 0) {
    out.scale = std::max(kMinShrink, target / out.width);
    out.width *= out.scale;
    if (out.width <= limit) return out;
  }
  if (limit <= 0) return {QString(), out.scale, 0};
  // The longest head that fits, cut between graphemes (binary search over the boundaries).
  std::vector<int> cuts;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (int at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) cuts.push_back(at);
  size_t low = 0, high = cuts.size();  // heads [0, low) fit; [high, ...) do not
  while (low < high) {
    size_t mid = (low + high) / 2;
    if (metrics.horizontalAdvance(text.left(cuts[mid])) * out.scale <= limit) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  out.text = low == 0 ? QString() : text.left(cuts[low - 1]);
  out.width = metrics.horizontalAdvance(out.text) * out.scale;
  return out;
}

}  // namespace rostelle::engine
