#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/geometry.h"

class TdxGPImageHandle;

// The decode arrays the converters give.
namespace TdxDecodeColorRanges {
// Four times (1, 0): CMYK (YCCK) JPEG data, stored inverted.
const std::vector<TdxDoubleRange>& CMYK();
// Three times (0, 1): the default of every converter.
const std::vector<TdxDoubleRange>& RGB();
// Once (0, 1): soft masks.
const std::vector<TdxDoubleRange>& Gray();
// Each range's min and max truncated to integers, separated by single spaces.
std::string ConvertToString(const std::vector<TdxDoubleRange>& ranges);
}  // namespace TdxDecodeColorRanges

// Sample rows into image data: each byte stored as it is, or with the PNG Up
// predictor as its difference from the byte above (each row then led by the
// filter type 2); the whole deflated into zlib format when asked.
class TdxBitmapDataEncoder {
 public:
  TdxBitmapDataEncoder(int64_t rowLength, bool usePNGUpPrediction, bool deflate);
  ~TdxBitmapDataEncoder();
  TdxBitmapDataEncoder(const TdxBitmapDataEncoder&) = delete;
  TdxBitmapDataEncoder& operator=(const TdxBitmapDataEncoder&) = delete;

  void Write(uint8_t value) { FRowBuffer[static_cast<size_t>(FOffset++)] = Predict(value); }
  void EndRow();
  // The encoded data; the encoder is finished after it.
  TBytes GetData();

 private:
  uint8_t Predict(uint8_t value) {
    if (!FUsePNGUpPrediction) return value;
    uint8_t& above = FLastBitmapRow[static_cast<size_t>(FOffset)];
    const uint8_t result = static_cast<uint8_t>(value - above);
    above = value;
    return result;
  }
  void Output(const uint8_t* data, size_t count, bool finish);

  struct TDeflater;
  std::unique_ptr<TDeflater> FEncoder;
  TBytes FLastBitmapRow;
  int64_t FOffset = 0;
  TBytes FRowBuffer;
  bool FUsePNGUpPrediction;
  TBytes FOutput;
};

// A picture as the sample data, colour space, decode array and soft mask of
// an image XObject. A converter does its work when made and is then only read.
class TdxImageToBitmapDataConverter {
 public:
  // Colour space codes.
  static constexpr int csCMYK = 1, csGray = 2, csIndexed = 3, csRGB = 4;

  virtual ~TdxImageToBitmapDataConverter() = default;

  // The converter that holds the picture's result; null for a TIFF source.
  // Sizes beyond the image limits raise EdxPDFException.
  static std::unique_ptr<TdxImageToBitmapDataConverter> CreateConverter(
      const TdxGPImageHandle& image, bool deflate, bool convertToJPEG, bool extractSoftMask,
      int quality);
  // Refuses (EdxPDFException) sizes whose samples or rows pass the image limits.
  static void CheckImageSize(int64_t width, int64_t height, int64_t components,
                             int64_t bitsPerComponent);

  static std::string ColorSpaceToString(int code);
  std::string ColorSpaceName() const { return ColorSpaceToString(FColorSpace); }

  // One 8-bit gray sample per pixel, deflated when the converter deflates;
  // empty without a soft mask.
  virtual const TBytes& SoftMaskData() const;

  int BitsPerComponent() const { return FBitsPerComponent; }
  int ColorSpace() const { return FColorSpace; }
  const std::vector<TdxDoubleRange>& DecodeRanges() const { return FDecodeRanges; }
  bool DeflateImageData() const { return FDeflateImageData; }
  const TBytes& ImageData() const { return FImageData; }
  TdxSize Size() const { return FSize; }

 protected:
  TdxImageToBitmapDataConverter(const TdxGPImageHandle& image, bool deflate);
  explicit TdxImageToBitmapDataConverter(TdxSize size);

  int FBitsPerComponent = 8;
  int FColorSpace = csRGB;
  std::vector<TdxDoubleRange> FDecodeRanges;
  bool FDeflateImageData = false;
  TBytes FImageData;
  TdxSize FSize;
};

// A converter whose colour space and decode ranges are given.
class TdxDeviceImageBitmapConverter : public TdxImageToBitmapDataConverter {
 protected:
  using TdxImageToBitmapDataConverter::TdxImageToBitmapDataConverter;
};

// 24 or 32 bits per pixel, row by row, into RGB samples.
class TdxImageBitmapConverter : public TdxDeviceImageBitmapConverter {
 protected:
  TdxImageBitmapConverter(const TdxGPImageHandle& image, bool deflate);
  void ConvertImage(const TdxGPImageHandle& image);
  virtual int GetComponentCount() const = 0;
  virtual void ConvertRow(const uint8_t* row, TdxBitmapDataEncoder& encoder) = 0;
  virtual void EndRow() {}
};

class TdxImage24bppBitmapConverter : public TdxImageBitmapConverter {
 public:
  TdxImage24bppBitmapConverter(const TdxGPImageHandle& image, bool deflate);

 protected:
  int GetComponentCount() const override { return 3; }
  void ConvertRow(const uint8_t* row, TdxBitmapDataEncoder& encoder) override;
};

// Red, green and blue to the samples, alpha to the soft mask (kept only when
// asked for and some pixel is not opaque).
class TdxImage32bppBitmapConverter : public TdxImageBitmapConverter {
 public:
  TdxImage32bppBitmapConverter(const TdxGPImageHandle& image, bool deflate, bool extractSoftMask);
  const TBytes& SoftMaskData() const override { return FSoftMaskData; }

 protected:
  int GetComponentCount() const override { return 4; }
  void ConvertRow(const uint8_t* row, TdxBitmapDataEncoder& encoder) override;
  void EndRow() override;

 private:
  bool FSemitransparent = false;
  std::unique_ptr<TdxBitmapDataEncoder> FSoftMaskEncoder;
  TBytes FSoftMaskData;
};

// JPEG data as it is (DCTDecode).
class TdxImageToDCTImageConverter : public TdxDeviceImageBitmapConverter {
 public:
  TdxImageToDCTImageConverter(TBytes jpegData, TdxSize size, int colorSpace,
                              const std::vector<TdxDoubleRange>& decodeRanges, TBytes softMask,
                              bool useDecodePredictorForSoftMask);
  // The picture re-encoded at the quality, with its alpha as soft mask when asked.
  static std::unique_ptr<TdxImageToDCTImageConverter> ConvertToJPEG(const TdxGPImageHandle& image,
                                                                    bool deflate, int quality,
                                                                    bool extractSoftMask);
  const TBytes& SoftMaskData() const override { return FSoftMaskData; }
  bool UseDecodePredictorForSoftMask() const { return FUseDecodePredictorForSoftMask; }

 private:
  bool FUseDecodePredictorForSoftMask;
  TBytes FSoftMaskData;
};

// 1-, 4- or 8-bit indexes into an Indexed space over gray or RGB; the first
// fully transparent entry becomes the colour-key mask.
class TdxIndexedImageBitmapConverter : public TdxImageToBitmapDataConverter {
 public:
  TdxIndexedImageBitmapConverter(const TdxGPImageHandle& image, bool deflate);
  int BaseColorSpace() const { return FBaseColorSpace; }
  const std::vector<TdxDoubleRange>& ColorKeyMask() const { return FColorKeyMask; }
  const TBytes& LookupTable() const { return FLookupTable; }
  // The number of palette entries.
  int MaxValue() const { return FMaxValue; }

 private:
  int FBaseColorSpace = csRGB;
  std::vector<TdxDoubleRange> FColorKeyMask;
  TBytes FLookupTable;
  int FMaxValue = 0;
};

// The alpha of each pixel's palette entry, one byte per pixel.
class TdxIndexedImageBitmapToSoftMaskConverter : public TdxImageToBitmapDataConverter {
 public:
  TdxIndexedImageBitmapToSoftMaskConverter(const TdxGPImageHandle& image, bool deflate);
};
