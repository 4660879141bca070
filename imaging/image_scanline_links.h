#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pdf/base/filters/image_decoder_services.h"

// Base of the conversion links: each reads one row of the link below and
// changes it. An alpha (or mask) byte is the last of a pixel and passes through.
class TdxPDFImageScanlineSourceDecorator : public IdxPDFImageScanlineSource {
 public:
  TdxPDFImageScanlineSourceDecorator(TdxPDFImageScanlineSourcePtr source, int sourceWidth);
  int GetComponentCount() const override { return FSource->GetComponentCount(); }
  bool HasAlpha() const override { return FSource->HasAlpha(); }
  // A row of this link is a row of the link below: passed there.
  void SkipScanlines(int64_t count, size_t rowBytes) override;

 protected:
  // Reads the next row of the link below into FSourceScanline.
  void ReadSourceScanline();

  TdxPDFImageScanlineSourcePtr FSource;
  int FSourceWidth;
  TBytes FSourceScanline;
};

// Maps each component through a /Decode range, clamped to a byte.
class TdxPDFDecodeImageScanlineSource : public TdxPDFImageScanlineSourceDecorator {
 public:
  TdxPDFDecodeImageScanlineSource(const std::vector<TdxDoubleRange>& decode, int width,
                                  TdxPDFImageScanlineSourcePtr source);
  // With the result of every byte given per component (index remapping).
  TdxPDFDecodeImageScanlineSource(std::vector<std::array<uint8_t, 256>> tables, int width,
                                  TdxPDFImageScanlineSourcePtr source);
  void ReadNextScanline(std::span<uint8_t> buffer) override;
  // 255 × (min + s / 255 × (max − min)), rounded half to even and clamped to 0..255.
  static uint8_t DecodeSample(const TdxDoubleRange& range, uint8_t sample);

 private:
  // One table of 256 results per decoded component.
  std::vector<std::array<uint8_t, 256>> FTables;
};

// Every byte b becomes 255 − b (stencil-mask rows).
class TdxPDFInvertedImageScanlineSource : public IdxPDFImageScanlineSource {
 public:
  explicit TdxPDFInvertedImageScanlineSource(TdxPDFImageScanlineSourcePtr source)
      : FSource(std::move(source)) {}
  int GetComponentCount() const override { return FSource->GetComponentCount(); }
  bool HasAlpha() const override { return FSource->HasAlpha(); }
  void ReadNextScanline(std::span<uint8_t> buffer) override;
  void SkipScanlines(int64_t count, size_t rowBytes) override {
    FSource->SkipScanlines(count, rowBytes);
  }

 private:
  TdxPDFImageScanlineSourcePtr FSource;
};

// A part of the rows below: the rows from firstRow on (those above read past
// on the first read) and, of each, the pixels [firstColumn, firstColumn + width).
class TdxPDFImageWindowScanlineSource : public TdxPDFImageScanlineSourceDecorator {
 public:
  TdxPDFImageWindowScanlineSource(TdxPDFImageScanlineSourcePtr source, int sourceWidth,
                                  int firstRow, int firstColumn, int width);
  void ReadNextScanline(std::span<uint8_t> buffer) override;
  void SkipScanlines(int64_t count, size_t rowBytes) override;

 private:
  void SkipRowsAbove();

  int FFirstRow;
  int FFirstColumn;
  int FWidth;
};

// Four ink bytes to three RGB bytes by multilinear interpolation over the corners of the CMYK cube.
class TdxPDFCMYKToRGBImageScanlineSource : public TdxPDFImageScanlineSourceDecorator {
 public:
  TdxPDFCMYKToRGBImageScanlineSource(TdxPDFImageScanlineSourcePtr source, int width);
  int GetComponentCount() const override { return FSource->GetComponentCount() - 1; }
  void ReadNextScanline(std::span<uint8_t> buffer) override;
  static void ConvertCMYKToRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t* destination);
};

class TdxPDFGrayToRGBImageScanlineSource : public TdxPDFImageScanlineSourceDecorator {
 public:
  TdxPDFGrayToRGBImageScanlineSource(TdxPDFImageScanlineSourcePtr source, int width);
  int GetComponentCount() const override { return FSource->GetComponentCount() + 2; }
  void ReadNextScanline(std::span<uint8_t> buffer) override;
};

// Index bytes to the base colour space's components through the lookup table.
class TdxPDFIndexedColorSpaceImageScanlineSource : public TdxPDFImageScanlineSourceDecorator {
 public:
  TdxPDFIndexedColorSpaceImageScanlineSource(TdxPDFImageScanlineSourcePtr source, int width,
                                             int bitsPerComponent, TBytes lookupTable,
                                             int baseComponentCount);
  int GetComponentCount() const override {
    return FSource->GetComponentCount() + FBaseColorSpaceComponentCount - 1;
  }
  void ReadNextScanline(std::span<uint8_t> buffer) override;

 private:
  TBytes FLookupTable;
  int FBaseColorSpaceComponentCount;
  int FShift;
};
