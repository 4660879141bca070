/*
 * Translates cursor numbers into Qt's standard shapes through one switch.
 */
#include "platform/gui/cursors.h"

QCursor GetCursor(int number) {
  switch (number) {
    case crDxPreviewMarginsMoveHorz:
      return QCursor(Qt::SizeHorCursor);
    case crDxPreviewMarginsMoveVert:
      return QCursor(Qt::SizeVerCursor);
    // Both zoom directions share the hand, so the shape does not tell them apart.
    case crDxPreviewZoomIn:
    case crDxPreviewZoomOut:
      return QCursor(Qt::PointingHandCursor);
    case crDxPDFViewerContext:
      return QCursor(Qt::WhatsThisCursor);
    case crDxPDFViewerCross:
      return QCursor(Qt::CrossCursor);
    default:
      return QCursor(Qt::ArrowCursor);
  }
}
