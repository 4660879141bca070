#pragma once

#include <vector>

#include "imaging/image_scanline_links.h"
#include "pdf/document/resources/color_space.h"

// Converts each row through a colour space's row conversion into RGB.
class TdxPDFCIEBasedImageScanlineSource : public TdxPDFImageScanlineSourceDecorator {
 public:
  TdxPDFCIEBasedImageScanlineSource(TdxPDFImageScanlineSourcePtr source,
                                    TdxPDFCustomColorSpace* colorSpace, int width,
                                    int sourceComponentCount);
  int GetComponentCount() const override { return HasAlpha() ? 4 : 3; }
  void ReadNextScanline(std::span<uint8_t> buffer) override;

 protected:
  // The pixel's component bytes as colour components (byte / 255 here).
  virtual void ReadComponents(const uint8_t* pixel, float* components) const;

  TdxPDFCustomColorSpacePtr FColorSpace;
  int FSourceComponentCount;

 private:
  std::vector<float> FComponents;
  TBytes FRGB;
  // One component: the RGB of each of its 256 bytes, made at the first row
  // (a conversion per pixel cost a scanned CalGray page half its render).
  TBytes FTable;
};

// Lab: each byte through its Decode range before the conversion.
class TdxPDFLabColorSpaceImageScanlineSource : public TdxPDFCIEBasedImageScanlineSource {
 public:
  TdxPDFLabColorSpaceImageScanlineSource(TdxPDFImageScanlineSourcePtr source,
                                         TdxPDFCustomColorSpace* colorSpace,
                                         const std::vector<TdxDoubleRange>& decode, int width);

 protected:
  void ReadComponents(const uint8_t* pixel, float* components) const override;

 private:
  std::vector<TdxDoubleRange> FDecode;
};
