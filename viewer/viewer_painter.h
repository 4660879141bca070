#pragma once

#include <QColor>
#include <QRect>
#include <QRectF>
#include <vector>

class QPainter;
class TdxPDFCustomViewer;

// The colour that stands for "the painter's own colour" in highlights and
// selections.
inline constexpr unsigned dxDefaultViewerColor = 0x010203;

// The one place the viewer asks the skin for its colours and draws its own
// elements. Nothing is cached: every value is asked at the moment of use.
class TdxPDFViewerPainter {
 public:
  explicit TdxPDFViewerPainter(TdxPDFCustomViewer* viewer) : FViewer(viewer) {}
  virtual ~TdxPDFViewerPainter() = default;

  virtual QColor SelectionColor() const;
  virtual QColor HighlightBackColor() const;
  virtual QColor HighlightFrameColor() const { return SelectionBackColor(); }
  virtual QColor SelectionBackColor() const;
  virtual QColor SelectionFrameColor() const { return QColor(0, 0, 0, 0); }
  virtual QColor TextColor() const;
  virtual void DrawPageBackground(QPainter& painter, const QRect& siteBounds,
                                  const QRect& pageBounds, bool highlighted) const;
  // Client rectangles as one winding path clipped to the page, framed and filled.
  void DrawRects(QPainter& painter, const std::vector<QRectF>& rects, const QRect& clip,
                 const QColor& back, const QColor& frame) const;

 private:
  TdxPDFCustomViewer* FViewer;
};
