#pragma once

#include <QCursor>

// The program's cursors by number, as its resources name them: the
// preview's margin and zoom cursors (4501 to 4504) and the viewer's context
// and cross cursors (5201, 5202). Drawn from the desktop's cursor theme, a
// standard shape standing in for each; unknown numbers give the arrow.
enum : int {
  crDxPreviewMarginsMoveHorz = 4501,
  crDxPreviewMarginsMoveVert = 4502,
  crDxPreviewZoomIn = 4503,
  crDxPreviewZoomOut = 4504,
  crDxPDFViewerContext = 5201,
  crDxPDFViewerCross = 5202,
};

QCursor GetCursor(int number);
