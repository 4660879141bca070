#pragma once

#include <cstdint>
#include <vector>

#include "pdf/base/filters/image_decoder_services.h"

// JPEG pixels decoded at once: rows of the image's /Width pixels, /Height of them.
struct TdxPDFDCTDecodeResult {
  TBytes Data;
  int64_t Stride = 0;
  int ComponentCount = 0;
};

// JPEG (DCTDecode) data through libjpeg-turbo, in place of the platform's
// imaging services. A failed decode raises EdxInvalidGraphic.
class TdxPDFDCTDecodeService {
 public:
  // Decodes the data, cropped to width × height; wantedComponents (1 or 3)
  // asks libjpeg for gray or RGB output when the frame has the other count.
  // scale (1 to 8): the data decoded at scale / 8 of its size, cropped to
  // ScaledSide of width and height.
  static TdxPDFDCTDecodeResult Decode(TByteSpan data, int width, int height, int wantedComponents,
                                      int scale = 8);
  // Decode, and when it fails, once more on a copy whose frame height is the
  // image's /Height (a frame of height 0 or one that disagrees with the dictionary).
  static TdxPDFDCTDecodeResult DecodeWithRepair(TByteSpan data, int width, int height,
                                                int wantedComponents, int scale = 8);
  // A side of the image at scale / 8, as libjpeg rounds it (up).
  static int ScaledSide(int side, int scale) { return int((int64_t(side) * scale + 7) / 8); }
  // The smallest scale (eighths) at which the image keeps the wanted size;
  // 8 when there is none smaller or nothing is wanted.
  static int ChooseScale(int width, int height, TdxSize wanted);
  // The smallest of the own decoder's scales (1, 2 or 4 eighths) that keeps
  // a side at least the wanted length; 0 when none does.
  static int ChooseReducedScale(int side, int wanted);
  // A copy with the first frame's height set; empty when there is no frame.
  // Raises EdxPDFException when a marker does not start with 0xFF.
  static TBytes RepairHeight(TByteSpan data, int height);
};

// Rows of a decoded JPEG in the chain's order: red, green, blue; gray; CMYK
// inverted (as stored by Adobe applications); a colour-key byte when the image has a key.
class TdxPDFDCTImageScanlineSource : public IdxPDFImageScanlineSource {
 public:
  TdxPDFDCTImageScanlineSource(TdxPDFDCTDecodeResult result, int width,
                               std::vector<TdxDoubleRange> colorKeyMask);
  int GetComponentCount() const override;
  bool HasAlpha() const override { return !FColorKeyMask.empty(); }
  void ReadNextScanline(std::span<uint8_t> buffer) override;

 private:
  TdxPDFDCTDecodeResult FSourceData;
  int FWidth;
  std::vector<TdxDoubleRange> FColorKeyMask;
  int64_t FOffset = 0;
};

// Rows of a JPEG image; decoder failures pass on as exceptions.
class TdxPDFDCTDecoder {
 public:
  // wanted: the size the rows are drawn at, which they may be decoded
  // nearer to (empty: the image's size); made: the size of the rows delivered.
  static TdxPDFImageScanlineSourcePtr CreateScanlineSource(TByteSpan data,
                                                           IdxPDFDocumentImage* image,
                                                           int componentCount, TdxSize wanted,
                                                           TdxSize& made);
};
