/*
 * Paints the preview's background and the page's frame from plain filled rectangles. The border
 * margins are worked out in one method and taken apart again by the page drawing, so the space
 * reserved and the space painted agree.
 */
#include "platform/gui/look_and_feel_painter.h"

#include <QPainter>

#include "platform/gui/mul_div.h"

const TdxLookAndFeelPainter& TdxLookAndFeelPainter::Default() {
  static const TdxLookAndFeelPainter painter;
  return painter;
}

QMargins TdxLookAndFeelPainter::PrintPreviewPageBordersScaledWidth(int scalePercent) const {
  // The line never vanishes, while the shadow may round to 0. At 150 percent the line is 2 and the
  // shadow 5, giving margins of 2, 2, 7 and 7; at 25 percent the line is raised from 0 to 1.
  int line = std::max(1, MulDiv(1, scalePercent, 100));
  int shadow = MulDiv(3, scalePercent, 100);
  return QMargins(line, line, line + shadow, line + shadow);
}

void TdxLookAndFeelPainter::DrawPrintPreviewScaledBackground(QPainter& painter,
                                                             const QRect& rect) const {
  painter.fillRect(rect, PrintPreviewBackgroundColor());
}

void TdxLookAndFeelPainter::DrawPrintPreviewPageScaledBackground(QPainter& painter,
                                                                 const QRect& /*siteBounds*/,
                                                                 const QRect& pageBounds,
                                                                 int scalePercent, bool fillPage,
                                                                 bool selected) const {
  QMargins borders = PrintPreviewPageBordersScaledWidth(scalePercent);
  // The left margin is the line alone and the right one is line plus shadow, so the difference is
  // the shadow.
  int line = borders.left();
  int shadow = borders.right() - line;
  QColor frame = selected ? PageSelectionColor() : QColor(0x60, 0x60, 0x60);
  // Shadow first, then the frame over it.
  painter.fillRect(QRect(pageBounds.left() + shadow, pageBounds.bottom() + 1 + line,
                         pageBounds.width() + line, shadow),
                   QColor(0, 0, 0, 60));
  // QRect's right() is the last column inside, so + 1 steps out of the page and + line past the
  // frame.
  painter.fillRect(QRect(pageBounds.right() + 1 + line, pageBounds.top() + shadow, shadow,
                         pageBounds.height() + line),
                   QColor(0, 0, 0, 60));
  QRect frameRect = pageBounds.marginsAdded(QMargins(line, line, line, line));
  painter.fillRect(QRect(frameRect.left(), frameRect.top(), frameRect.width(), line), frame);
  // bottom() is inclusive as well: a strip of line rows ending on it starts at bottom - line + 1.
  painter.fillRect(QRect(frameRect.left(), frameRect.bottom() - line + 1, frameRect.width(), line),
                   frame);
  painter.fillRect(QRect(frameRect.left(), frameRect.top(), line, frameRect.height()), frame);
  painter.fillRect(QRect(frameRect.right() - line + 1, frameRect.top(), line, frameRect.height()),
                   frame);
  if (fillPage) painter.fillRect(pageBounds, Qt::white);
}
