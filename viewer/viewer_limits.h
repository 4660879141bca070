#pragma once
// The viewer's bounds against what a user types or a file asks for.
#include <chrono>
#include <cstddef>
#include <cstdint>

struct TdxPDFViewerLimits {
  // Page numbers one page-range text may stand for, and sheets one print job
  // may draw (pages times copies): a million sheets is past any real job,
  // while "1-2000000000" or a huge copy count must not allocate gigabytes.
  static constexpr int64_t MaxPrintedSheets = int64_t(1) << 20;
  // A page's cells are made in slices of about this long (at least
  // MinCellsPerSlice annotations each), one slice a paint, so that a page of
  // a hundred thousand fields leaves the window answering input meanwhile.
  static constexpr std::chrono::milliseconds CellsSlice{15};
  static constexpr int MinCellsPerSlice = 64;
  // A first page that lists more annotations is left whole to the view: the
  // start-up preload would read every one before the document shows (a
  // million links: seconds), where the view reads them a slice at a time
  // and its background renderer draws them.
  static constexpr int MaxPreloadedAnnotations = 20000;
  // A page whose bitmap at the view's scale would hold more pixels than this
  // (64 MiB) is drawn as the part of it within half a window of the view,
  // drawn again as the view moves on: a 14400-point page at 100 % would take
  // 1.4 GiB whole, and its bitmap grows with the square of the zoom.
  static constexpr int64_t MaxWholePageBitmapPixels = int64_t(1) << 24;
};
