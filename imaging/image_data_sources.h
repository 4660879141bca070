#pragma once

#include <mutex>
#include <vector>

#include "pdf/base/filters/image_decoder_services.h"

// The top of a row chain: writes whole raster rows in the renderer's layout.
class TdxPDFImageDataSource : public IdxPDFImageScanlineSource {
 public:
  TdxPDFImageDataSource(TdxPDFImageScanlineSourcePtr source, int width);
  virtual int GetBytesPerPixel() const { return 0; }
  int GetComponentCount() const override { return GetBytesPerPixel(); }
  bool HasAlpha() const override { return false; }
  // One row through FillBuffer.
  void ReadNextScanline(std::span<uint8_t> buffer) override { FillBuffer(buffer, 1); }
  // Rows of the chain read past, not written.
  void SkipScanlines(int64_t count, size_t rowBytes) override;

 protected:
  // Reads the chain's next row into FSourceScanline.
  const TBytes& ReadSourceScanline();
  // Where row r of a buffer of rows at the stride starts; null when it does not fit.
  static uint8_t* RowAt(std::span<uint8_t> buffer, int64_t stride, int row, int64_t rowBytes);

  TdxPDFImageScanlineSourcePtr FSource;
  int FWidth;
  TBytes FSourceScanline;
};

// Gray or RGB rows written blue-green-red at a stride.
class TdxPDFBGRImageDataSource : public TdxPDFImageDataSource {
 public:
  TdxPDFBGRImageDataSource(TdxPDFImageScanlineSourcePtr source, int width, int64_t stride,
                           int componentCount);
  int GetBytesPerPixel() const override { return FComponentCount; }
  void FillBuffer(std::span<uint8_t> buffer, int rowCount) override;

 private:
  int FComponentCount;
  int64_t FStride;
};

// Gray or RGB rows copied unchanged at a stride.
class TdxPDFRGBImageDataSource : public TdxPDFImageDataSource {
 public:
  TdxPDFRGBImageDataSource(TdxPDFImageScanlineSourcePtr source, int width, int64_t stride,
                           int componentCount);
  int GetBytesPerPixel() const override { return FComponentCount; }
  void FillBuffer(std::span<uint8_t> buffer, int rowCount) override;

 private:
  int FComponentCount;
  int64_t FStride;
};

// RGB rows with a colour-key byte written blue, green, red, alpha.
class TdxPDFColorKeyMaskedImageDataSource : public TdxPDFImageDataSource {
 public:
  using TdxPDFImageDataSource::TdxPDFImageDataSource;
  int GetBytesPerPixel() const override { return 4; }
  bool HasAlpha() const override { return true; }
  void FillBuffer(std::span<uint8_t> buffer, int rowCount) override;
};

// RGB rows with a mask chain's bytes as alpha; keeps the bands it delivered.
class TdxPDFTransparentImageDataSource : public TdxPDFImageDataSource,
                                         public IdxPDFImageSectionScanlineSource {
 public:
  TdxPDFTransparentImageDataSource(TdxPDFImageScanlineSourcePtr source,
                                   TdxPDFImageScanlineSourcePtr maskSource, int width);
  int GetBytesPerPixel() const override { return 4; }
  bool HasAlpha() const override { return true; }
  void FillBuffer(std::span<uint8_t> buffer, int rowCount) override;
  void SkipScanlines(int64_t count, size_t rowBytes) override;
  // Band sectionIndex of rowCount rows: from the stored bands when there,
  // else read (bands before it first, so that a band always holds its own rows).
  void ReadSection(std::span<uint8_t> buffer, int rowCount, int sectionIndex) override;

 protected:
  // One blue-green-red-alpha row of FWidth pixels from the colour row
  // (colorBytes a pixel, at least three) and the mask row (maskBytes a pixel).
  virtual void ComposeRow(const uint8_t* source, size_t colorBytes, const uint8_t* mask,
                          size_t maskBytes, uint8_t* row) const;
  // The mask row for the next colour row.
  const TBytes& ReadMaskScanline();

  TdxPDFImageScanlineSourcePtr FMaskSource;
  TBytes FMaskScanline;

 private:
  std::mutex FSectionsLock;
  std::vector<TBytes> FSections;
};

// As the transparent source, removing a soft mask's /Matte pre-blending.
class TdxPDFTransparentMatteImageDataSource : public TdxPDFTransparentImageDataSource {
 public:
  TdxPDFTransparentMatteImageDataSource(TdxPDFImageScanlineSourcePtr source,
                                        TdxPDFImageScanlineSourcePtr maskSource, int width,
                                        std::vector<double> matte);

 protected:
  void ComposeRow(const uint8_t* source, size_t colorBytes, const uint8_t* mask, size_t maskBytes,
                  uint8_t* row) const override;

 private:
  std::vector<double> FMatte;
};
