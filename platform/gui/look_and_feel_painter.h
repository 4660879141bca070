#pragma once

#include <QColor>
#include <QMargins>
#include <QRect>

class QPainter;

// The one skin: the colours and metrics of the preview's drawing. Sizes are
// given at 96 DPI and scaled by the scale factor in percent.
class TdxLookAndFeelPainter {
 public:
  static const TdxLookAndFeelPainter& Default();

  // The frame around a page: a line and a shadow on the right and bottom.
  QMargins PrintPreviewPageBordersScaledWidth(int scalePercent) const;
  QColor PrintPreviewBackgroundTextColor() const { return QColor(0x40, 0x40, 0x40); }
  QColor PrintPreviewBackgroundColor() const { return QColor(0xA0, 0xA0, 0xA0); }
  QColor PageSelectionColor() const { return QColor(0x33, 0x99, 0xFF); }
  void DrawPrintPreviewScaledBackground(QPainter& painter, const QRect& rect) const;
  // The frame between the site and the page bounds; the page filled white
  // when asked; a selection frame when selected.
  void DrawPrintPreviewPageScaledBackground(QPainter& painter, const QRect& siteBounds,
                                            const QRect& pageBounds, int scalePercent,
                                            bool fillPage, bool selected) const;
};
