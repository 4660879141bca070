#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/color.h"

class TdxGPBitmap;

// How the pixels of a picture are laid out, as its file gave them.
enum TdxGPImagePixelFormat {
  gipf1bppIndexed,  // most significant bit first
  gipf4bppIndexed,  // high nibble first
  gipf8bppIndexed,
  gipf24bppRGB,   // bytes blue, green, red
  gipf32bppARGB,  // bytes blue, green, red, alpha; not premultiplied
  gipf32bppCMYK,  // bytes cyan, magenta, yellow, black, inverted as Adobe's JPEG files store them
};

// What kind of file a picture came from.
enum TdxImageDataFormat { dxImageUnknown, dxImageBitmap, dxImageJpeg, dxImagePng, dxImageTiff };

// The colour space a picture file declares.
enum TdxGPImageColorSpace { gicsRGB, gicsGray, gicsCMYK, gicsYCCK };

// A picture as decoded from its file, before it becomes a canvas bitmap: the
// rows in their own pixel format (top row first), the palette of indexed
// formats, and for a JPEG file its bytes, so that they can be kept as they
// are. Sides are at most MaxSide and the pixels at most MaxPixels; anything
// beyond raises EdxGdipException.
class TdxGPImageHandle {
 public:
  static constexpr int64_t MaxSide = 32767;
  static constexpr int64_t MaxPixels = int64_t(1) << 28;

  // Rows of RowBytes(width, format) bytes each, without padding; bits
  // shorter than that are refused.
  TdxGPImageHandle(int width, int height, TdxGPImagePixelFormat format, TBytes bits,
                   std::vector<TdxAlphaColor> palette = {});
  // The bitmap's pixels as 32-bit ARGB.
  static std::unique_ptr<TdxGPImageHandle> FromBitmap(const TdxGPBitmap& bitmap);
  // A PNG, JPEG or TIFF file (the first page of a TIFF); EdxGdipException
  // when it is none of these or does not decode.
  static std::unique_ptr<TdxGPImageHandle> LoadFromBytes(const TBytes& data);
  static std::unique_ptr<TdxGPImageHandle> LoadFromFile(const std::string& fileName);

  // Bytes per row in 64 bits: callers multiply it by the height.
  static int64_t RowBytes(int64_t width, TdxGPImagePixelFormat format);
  static int BitsPerPixel(TdxGPImagePixelFormat format);
  static bool IsIndexed(TdxGPImagePixelFormat format) { return format <= gipf8bppIndexed; }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TdxGPImagePixelFormat PixelFormat() const { return FPixelFormat; }
  int64_t Stride() const { return RowBytes(FWidth, FPixelFormat); }
  const TBytes& Bits() const { return FBits; }
  const uint8_t* Row(int y) const { return FBits.data() + y * Stride(); }
  // One ARGB entry per index of an indexed format.
  const std::vector<TdxAlphaColor>& Palette() const { return FPalette; }
  // Every palette entry is a gray.
  bool IsGrayScalePalette() const;
  bool HasAlpha() const;

  TdxGPImageColorSpace ColorSpace() const { return FColorSpace; }
  void SetColorSpace(TdxGPImageColorSpace value) { FColorSpace = value; }
  TdxImageDataFormat DataFormat() const { return FDataFormat; }
  // The file's own bytes (kept for JPEG files).
  const TBytes& SourceData() const { return FSourceData; }
  void SetSource(TdxImageDataFormat format, TBytes data) {
    FDataFormat = format;
    FSourceData = std::move(data);
  }

  // A copy in 24-bit RGB (over nothing: alpha is dropped) or 32-bit ARGB.
  std::unique_ptr<TdxGPImageHandle> Convert(TdxGPImagePixelFormat format) const;
  // The colour of a pixel, CMYK made RGB naively.
  TdxAlphaColor GetPixel(int x, int y) const;
  // A canvas bitmap of the picture for drawing.
  std::unique_ptr<TdxGPBitmap> CreateBitmap() const;
  // A baseline JPEG of the picture's colours at the quality (0 to 100),
  // alpha dropped; EdxGdipException when it cannot be encoded.
  TBytes SaveToJPEG(int quality) const;

 private:
  int FWidth;
  int FHeight;
  TdxGPImagePixelFormat FPixelFormat;
  TBytes FBits;
  std::vector<TdxAlphaColor> FPalette;
  TdxGPImageColorSpace FColorSpace = gicsRGB;
  TdxImageDataFormat FDataFormat = dxImageBitmap;
  TBytes FSourceData;
};
