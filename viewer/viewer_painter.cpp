/*
 * Derives the viewer's highlight and selection colours from the skin's selection colour and paints
 * page backgrounds and rectangle groups. Colours come through virtual methods, so overriding
 * SelectionColor also shifts both tints made from it.
 */
#include "viewer/viewer_painter.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/gui/look_and_feel_painter.h"
#include "viewer/pdf_viewer.h"

QColor TdxPDFViewerPainter::SelectionColor() const {
  return TdxLookAndFeelPainter::Default().PageSelectionColor();
}

QColor TdxPDFViewerPainter::HighlightBackColor() const {
  QColor color = SelectionColor();
  // Alpha runs to 255, so 30 is a tint of about 12 percent and leaves the text below readable; the
  // selection uses 127, about half.
  color.setAlpha(30);
  return color;
}

QColor TdxPDFViewerPainter::SelectionBackColor() const {
  QColor color = SelectionColor();
  color.setAlpha(127);
  return color;
}

QColor TdxPDFViewerPainter::TextColor() const {
  return FViewer->palette().color(QPalette::WindowText);
}

void TdxPDFViewerPainter::DrawPageBackground(QPainter& painter, const QRect& siteBounds,
                                             const QRect& pageBounds, bool highlighted) const {
  TdxLookAndFeelPainter::Default().DrawPrintPreviewPageScaledBackground(
      painter, siteBounds, pageBounds, 100, true, highlighted);
}

void TdxPDFViewerPainter::DrawRects(QPainter& painter, const std::vector<QRectF>& rects,
                                    const QRect& clip, const QColor& back,
                                    const QColor& frame) const {
  if (rects.empty()) return;
  QPainterPath path;
  // Under the odd-even default, the overlap of two rectangles would become a hole.
  path.setFillRule(Qt::WindingFill);
  for (const QRectF& rect : rects) path.addRect(rect);
  painter.save();
  painter.setClipRect(clip, Qt::IntersectClip);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(frame.alpha() == 0 ? QPen(Qt::NoPen) : QPen(frame, 1));
  painter.setBrush(back);
  // Merging the outlines first keeps the frame off the inner edges.
  painter.drawPath(path.simplified());
  painter.restore();
}
