/*
 * Picks the size of an automatic field font by trying whole point sizes from the largest allowed
 * downwards and measuring the text at each. Execute runs the search and writes the result into the
 * caller's font, while the trials in Fits work on a copy.
 */
#include "viewer/field_font_size.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace {

// Screen points to pixels at 96 pixels per inch.
constexpr double PixelsPerPoint = 96.0 / 72.0;

int Clamp(double value, double low, double high) {
  return static_cast<int>(std::clamp(value, low, high));
}

void SetSize(QFont& font, int points) {
  // Qt takes only pixel sizes above zero, hence the floor of 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * PixelsPerPoint))));
}

}  // namespace

void TdxPDFAdjustFontSizeHelper::Execute(QSize bounds, const QString& text, double zoom,
                                         bool multiLine, QFont& font) {
  TdxPDFAdjustFontSizeHelper helper(zoom, multiLine);
  SetSize(font, helper.Calculate(bounds, text, font));
}

bool TdxPDFAdjustFontSizeHelper::Fits(QSize bounds, const QString& text, QFont font,
                                      int size) const {
  SetSize(font, size);
  QFontMetricsF metrics(font);
  if (!FMultiLine)
    return metrics.horizontalAdvance(text) <= bounds.width() + 2 &&
           metrics.height() <= bounds.height() + 2;
  // The height of 1e6 lets the wrapped text grow freely, so its real height can be compared with
  // the box.
  QRectF used = metrics.boundingRect(QRectF(0, 0, bounds.width(), 1e6),
                                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
  return used.height() <= bounds.height() && metrics.height() <= bounds.height();
}

int TdxPDFAdjustFontSizeHelper::Calculate(QSize bounds, const QString& text,
                                          const QFont& font) const {
  const double z = FViewerZoomScaleFactor;
  double points = bounds.height() / PixelsPerPoint;
  // At zoom 1 a box 21 pixels high gives 15.75 points, so the search starts at 16, or at 12 for
  // multi-line text.
  int largest = Clamp(std::ceil(std::clamp(std::ceil(points), 4 * z, 148 * z)), 1, 10000);
  if (FMultiLine) largest = Clamp(std::ceil(std::min<double>(largest, 12 * z)), 1, 10000);
  int smallest = std::max(1, static_cast<int>(std::floor(4 * z)));
  // Stays the result when no candidate fits.
  int size = smallest;
  for (int candidate = largest; candidate >= smallest; --candidate)
    if (Fits(bounds, text, font, candidate)) {
      size = candidate;
      break;
    }
  return Clamp(std::floor(std::clamp<double>(size, 4 * z, 148 * z)), 1, 10000);
}
