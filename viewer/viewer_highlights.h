#pragma once

#include <QColor>
#include <functional>
#include <vector>

class QPainter;

#include "platform/geometry.h"
#include "viewer/viewer_painter.h"

enum TdxDefaultBoolean { bFalse, bTrue, bDefault };

// Rectangles in a page's user space with their colours; the default colour
// takes the painter's.
struct TdxPDFViewerPageRects {
  int PageIndex = -1;
  std::vector<TdxRectF> Rects;
  QColor BackColor = QColor::fromRgb(dxDefaultViewerColor);
  QColor FrameColor = QColor::fromRgb(dxDefaultViewerColor);
};

// Search hits shown over the pages.
struct TdxPDFViewerHighlights {
  std::vector<TdxPDFViewerPageRects> Items;
  // bDefault: shown while the find panel is.
  TdxDefaultBoolean Visible = bDefault;
  void Clear() { Items.clear(); }
};

// The current selection: an image (hit code 2) or text (0x4000), per page.
struct TdxPDFViewerSelectionInfo {
  static constexpr int HitAtImage = 2;
  static constexpr int HitAtTextSelection = 0x4000;
  int HitCode = 0;
  std::vector<TdxPDFViewerPageRects> Items;
  bool IsEmpty() const { return HitCode == 0 || Items.empty(); }
  // Makes the page's rectangles when it is first drawn (the selection's owner sets it).
  std::function<void(int pageIndex)> PreparePage;
  // Draws the text caret when it stands on the page.
  std::function<void(QPainter& painter, int pageIndex)> DrawCaret;
  void Clear() {
    HitCode = 0;
    Items.clear();
  }
};
