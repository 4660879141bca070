#pragma once

#include <cstdint>
#include <vector>

#include "pdf/base/filters/image_decoder_services.h"

// Turns one row of an image's sample bytes into 8-bit components, followed by
// a mask byte per pixel (0 masked out, 255 kept) when the image has a colour key.
class TdxPDFImageScanlineDecoder : public IdxPDFImageScanlineDecoder {
 public:
  TdxPDFImageScanlineDecoder(IdxPDFDocumentImage* image, int componentCount);
  // The decoder for the image's bits per component.
  static TdxPDFImageScanlineDecoderPtr CreateImageScanlineDecoder(IdxPDFDocumentImage* image,
                                                                  int componentCount);

  int GetComponentCount() const override { return FComponentCount; }
  bool IsColorKeyPresent() const override { return FIsColorKeyPresent; }
  int Width() const { return FWidth; }
  int GetWidth() const override { return FWidth; }

 protected:
  // Whether a raw sample of component c lies inside its colour-key range.
  bool InsideColorKey(int component, uint32_t sample) const;

  int FComponentCount = 0;
  int FWidth = 0;
  std::vector<TdxDoubleRange> FColorKey;
  bool FIsColorKeyPresent = false;
};

// 1, 2 and 4 bits per component; every row starts on a byte boundary.
class TdxPDFNonByteAlignedImageScanlineDecoder : public TdxPDFImageScanlineDecoder {
 public:
  TdxPDFNonByteAlignedImageScanlineDecoder(IdxPDFDocumentImage* image, int componentCount,
                                           int bitsPerComponent);
  int64_t GetStride() const override { return FAlignedStride; }
  void DecodeScanline(std::span<uint8_t> output, TByteSpan data, int64_t offset) override;
  int GetBitsPerPixel() const override { return FComponentCount * FBitsPerComponent; }

 private:
  int FBitsPerComponent;
  uint32_t FMask;
  uint32_t FFactor;
  int64_t FAlignedStride;
};

// 8 and 16 bits per component: the most significant byte of each sample.
class TdxPDFByteAlignedImageScanlineDecoder : public TdxPDFImageScanlineDecoder {
 public:
  TdxPDFByteAlignedImageScanlineDecoder(IdxPDFDocumentImage* image, int componentCount, int step);
  int64_t GetStride() const override;
  void DecodeScanline(std::span<uint8_t> output, TByteSpan data, int64_t offset) override;
  int GetBitsPerPixel() const override { return FComponentCount * FStep * 8; }

 private:
  int FStep;
};
