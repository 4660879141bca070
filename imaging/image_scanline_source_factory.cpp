/*
 * Builds the chains of links that scale, crop or look up image rows, and hands out the one factory
 * the process shares. A scaling chain runs horizontal pass, vertical pass, then crop, each link
 * wrapping the one before; an axis whose size does not change gets no pass.
 */
#include "imaging/image_scanline_source_factory.h"

#include <algorithm>

#include "imaging/image_resampling.h"
#include "imaging/image_scanline_links.h"
#include "imaging/imaging_services.h"

TdxPDFImageScanlineSourcePtr TdxPDFDefaultScanlineSourceFactory::CreateInterpolator(
    TdxPDFImageScanlineSourcePtr source, int targetWidth, int targetHeight, int sourceWidth,
    int sourceHeight, bool shouldInterpolate, TdxRect window) {
  // Sizes of zero or less give the source back unscaled.
  if (!source || targetWidth <= 0 || targetHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
    return source;
  // An empty window stands for the whole target.
  const bool part = window.Right > window.Left && window.Bottom > window.Top;
  const int left = part ? std::clamp(window.Left, 0, targetWidth) : 0;
  // Bounded below by left, so right − left cannot go negative, even for a window outside the
  // target.
  const int right = part ? std::clamp(window.Right, left, targetWidth) : targetWidth;
  const int top = part ? std::clamp(window.Top, 0, targetHeight) : 0;
  // Enlarged without interpolation, pixels are repeated and stay sharp.
  const bool nearest = !shouldInterpolate;
  // The horizontal pass makes the window's columns only.
  int rowWidth = right - left, cropFrom = 0;
  if (targetWidth > sourceWidth) {
    source = std::make_shared<TdxPDFBilinearUpsamplingHorizontalInterpolator>(
        std::move(source), targetWidth, sourceWidth, nearest, left, right - left);
  } else if (targetWidth < sourceWidth) {
    source = std::make_shared<TdxPDFSuperSamplingHorizontalInterpolator>(
        std::move(source), targetWidth, sourceWidth, left, right - left);
  } else {
    // Without a horizontal pass the rows stay whole and the last link crops them. For a target 100
    // wide and window columns 20 to 50, rows are 100 wide, cropped from 20; after a pass they are
    // already 30 wide, cropped from 0.
    rowWidth = targetWidth;
    cropFrom = left;
  }
  if (targetHeight > sourceHeight)
    source = std::make_shared<TdxPDFBilinearUpsamplingVerticalInterpolator>(
        std::move(source), rowWidth, targetHeight, sourceHeight, nearest);
  else if (targetHeight < sourceHeight)
    source = std::make_shared<TdxPDFSuperSamplingVerticalInterpolator>(std::move(source), rowWidth,
                                                                       targetHeight, sourceHeight);
  // The vertical pass is set up for the full target height, so the rows above top are skipped
  // here. The bottom edge is not enforced: the reader decides how many rows to take.
  if (part)
    source = std::make_shared<TdxPDFImageWindowScanlineSource>(std::move(source), rowWidth, top,
                                                               cropFrom, right - left);
  return source;
}

TdxPDFImageScanlineSourcePtr TdxPDFDefaultScanlineSourceFactory::CreateIndexedScanlineSource(
    TdxPDFImageScanlineSourcePtr source, int width, int, int bitsPerComponent,
    const TBytes& lookupTable, int baseComponentCount) {
  // The link keeps its own copy of the table, so the caller's need not outlive it.
  return std::make_shared<TdxPDFIndexedColorSpaceImageScanlineSource>(
      std::move(source), width, bitsPerComponent, lookupTable, baseComponentCount);
}

TdxPDFImageScanlineSourceFactory::TdxPDFImageScanlineSourceFactory() {
  // The imaging services' factory would be tried first, but they are off on
  // this platform: the built-in factory serves for the process's life.
  static_assert(!TdxPDFImagingServices::UseWIC);
  FFactory = std::make_unique<TdxPDFDefaultScanlineSourceFactory>();
}

TdxPDFImageScanlineSourceFactory& TdxPDFImageScanlineSourceFactory::Instance() {
  // A function-local static is built once even when two threads ask at once.
  static TdxPDFImageScanlineSourceFactory instance;
  return instance;
}
