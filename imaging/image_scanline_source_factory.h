/*
 * Callers ask one shared chooser for a link of an image's row chain, and it passes the request to
 * the factory it owns. The factory sits behind an interface, so the links can be swapped without
 * touching callers. Each request takes a source pointer and returns one, so the result of one call
 * can be the source of the next. The forwarding adds no checks of its own: sizes, window and table
 * reach the factory as given.
 */
#pragma once

#include <memory>

#include "pdf/base/filters/image_decoder_services.h"

// Chooses the resampling and index-lookup links.
class IdxPDFImageScanlineSourceFactory {
 public:
  virtual ~IdxPDFImageScanlineSourceFactory() = default;
  // A window (columns [Left, Right), rows [Top, Bottom) of the target size)
  // makes only that part; an empty one the whole.
  virtual TdxPDFImageScanlineSourcePtr CreateInterpolator(TdxPDFImageScanlineSourcePtr source,
                                                          int targetWidth, int targetHeight,
                                                          int sourceWidth, int sourceHeight,
                                                          bool shouldInterpolate,
                                                          TdxRect window = {}) = 0;
  // In PDF's Indexed colour space the table holds one byte per base component for each index:
  // 4-bit samples can name 16 entries, so three base components need up to 48 bytes.
  virtual TdxPDFImageScanlineSourcePtr CreateIndexedScanlineSource(
      TdxPDFImageScanlineSourcePtr source, int width, int height, int bitsPerComponent,
      const TBytes& lookupTable, int baseComponentCount) = 0;
};

// The built-in links: a horizontal pass, then a vertical one.
class TdxPDFDefaultScanlineSourceFactory : public IdxPDFImageScanlineSourceFactory {
 public:
  // The default window repeats the interface's. C++ takes default arguments from the static type
  // of the object expression, so a different value here would make the same call act differently
  // through base and derived types.
  TdxPDFImageScanlineSourcePtr CreateInterpolator(TdxPDFImageScanlineSourcePtr source,
                                                  int targetWidth, int targetHeight,
                                                  int sourceWidth, int sourceHeight,
                                                  bool shouldInterpolate,
                                                  TdxRect window = {}) override;
  TdxPDFImageScanlineSourcePtr CreateIndexedScanlineSource(TdxPDFImageScanlineSourcePtr source,
                                                           int width, int height,
                                                           int bitsPerComponent,
                                                           const TBytes& lookupTable,
                                                           int baseComponentCount) override;
};

// The process-wide chooser. The imaging services are switched off on this
// platform, so the built-in factory is the one chosen.
class TdxPDFImageScanlineSourceFactory {
 public:
  static TdxPDFImageScanlineSourceFactory& Instance();
  TdxPDFImageScanlineSourcePtr CreateInterpolator(TdxPDFImageScanlineSourcePtr source,
                                                  int targetWidth, int targetHeight,
                                                  int sourceWidth, int sourceHeight,
                                                  bool shouldInterpolate, TdxRect window = {}) {
    return FFactory->CreateInterpolator(std::move(source), targetWidth, targetHeight, sourceWidth,
                                        sourceHeight, shouldInterpolate, window);
  }
  TdxPDFImageScanlineSourcePtr CreateIndexedScanlineSource(TdxPDFImageScanlineSourcePtr source,
                                                           int width, int height,
                                                           int bitsPerComponent,
                                                           const TBytes& lookupTable,
                                                           int baseComponentCount) {
    return FFactory->CreateIndexedScanlineSource(std::move(source), width, height, bitsPerComponent,
                                                 lookupTable, baseComponentCount);
  }

 private:
  // Has to set FFactory, since both forwarding methods dereference it without a null test.
  TdxPDFImageScanlineSourceFactory();
  // Sole ownership makes the chooser non-copyable, so callers hold the reference from Instance().
  std::unique_ptr<IdxPDFImageScanlineSourceFactory> FFactory;
};
