#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/color.h"
#include "platform/geometry.h"

typedef struct _cairo_surface cairo_surface_t;

// The pixel layouts a bitmap is made from.
enum TdxGPPixelFormat {
  gpf1bppIndexed,  // 1 bit per pixel, most significant bit first, palette of 2
  gpf8bppIndexed,  // 1 byte per pixel, palette of up to 256
  gpf24bppRGB,     // bytes blue, green, red
  gpf32bppARGB,    // bytes blue, green, red, alpha; not premultiplied
};

// A 32-bit ARGB bitmap over a Cairo image surface. Whatever format it is
// made from, it holds premultiplied ARGB; pixel access gives and takes the
// non-premultiplied values. Sides are at most MaxSide pixels (Cairo's
// limit); anything beyond raises EdxGdipException.
class TdxGPBitmap {
 public:
  static constexpr int MaxSide = 32767;

  // Transparent black pixels.
  TdxGPBitmap(int width, int height);
  // Every pixel the colour, written once (no clearing pass before).
  TdxGPBitmap(int width, int height, TdxAlphaColor fill);
  ~TdxGPBitmap();
  TdxGPBitmap(const TdxGPBitmap&) = delete;
  TdxGPBitmap& operator=(const TdxGPBitmap&) = delete;

  // Rows of the format with the stride given; indexed formats take a palette
  // of ARGB colours (a missing entry is opaque black).
  static std::unique_ptr<TdxGPBitmap> CreateFromData(
      int width, int height, TdxGPPixelFormat format, const uint8_t* data, int stride,
      const std::vector<TdxAlphaColor>& palette = {});
  std::unique_ptr<TdxGPBitmap> Clone() const;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TdxAlphaColor GetPixel(int x, int y) const;
  void SetPixel(int x, int y, TdxAlphaColor color);
  // All pixels as non-premultiplied bytes blue, green, red, alpha, row by
  // row without padding; SetBits takes the same layout back.
  TBytes GetBits() const;
  // The alpha of every pixel, one byte each, rows of Width() bytes without padding.
  TBytes GetAlpha() const;
  // The smallest rectangle that holds every pixel not wholly transparent
  // (all four bytes zero); empty (Right == Left) when there is none.
  TdxRect PaintedBounds() const;
  // One byte per pixel, rows of Width() bytes without padding: the value of
  // the pixel's non-premultiplied bytes blue, green, red, alpha, asked once
  // for each run of equal pixels (a mask's group is mostly a few colours).
  template <typename TValue>
  TBytes MapPixels(const TValue& value) const;
  void SetBits(const TBytes& bits);
  // Scales each pixel's opacity by its byte of the mask (255 keeps it, 0
  // clears it): one byte per pixel, rows of Width() bytes without padding.
  void ScaleAlpha(const TBytes& mask);
  // Scales every pixel's opacity by the value (from 0 to 1).
  void ScaleOpacity(double opacity);
  // The average of red, green and blue weighted 0.299, 0.587, 0.114 over
  // white, one byte per pixel.
  TBytes ToGray() const;

  // Writers; false when the file cannot be written.
  bool SaveToPNG(const std::string& fileName) const;
  // Binary PPM (P6) over white.
  bool SaveToPPM(const std::string& fileName) const;
  // The same, and the bitmap goes. Where its memory is kept for the next
  // bitmap (PixelMemory's spare), each row is cleared to the colour once
  // written, while it is in cache: the next bitmap made of that colour takes
  // the memory without a fill.
  static bool SaveToPPMAndRelease(std::unique_ptr<TdxGPBitmap> bitmap, const std::string& fileName,
                                  TdxAlphaColor clear);
  // A multi-page TIFF of the bitmaps in order (RGB over white, deflate).
  static bool SaveToTIFF(const std::string& fileName, const std::vector<const TdxGPBitmap*>& pages);

  cairo_surface_t* Surface() const { return FSurface; }
  // The first row of premultiplied pixels and the bytes from one row to the
  // next, after a Flush.
  const uint32_t* Pixels(int& stride) const;
  // The same to write into; MarkDirty after writing.
  uint32_t* MutablePixels(int& stride);
  // A premultiplied pixel as non-premultiplied bytes blue, green, red, alpha.
  static void Unpremultiplied(uint32_t pixel, uint8_t bgra[4]);
  // After drawing into the surface with Cairo, before reading its data.
  void Flush() const;
  void MarkDirty() const;

 private:
  int FWidth;
  int FHeight;
  cairo_surface_t* FSurface;
};

template <typename TValue>
TBytes TdxGPBitmap::MapPixels(const TValue& value) const {
  Flush();
  TBytes values(static_cast<size_t>(FWidth) * FHeight);
  int stride = 0;
  const uint32_t* pixels = Pixels(stride);
  uint8_t* out = values.data();
  uint32_t last = 0;
  uint8_t lastValue = 0;
  bool known = false;
  for (int y = 0; y < FHeight; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(
        reinterpret_cast<const uint8_t*>(pixels) + static_cast<int64_t>(y) * stride);
    for (int x = 0; x < FWidth; ++x) {
      if (!known || row[x] != last) {
        uint8_t bgra[4];
        Unpremultiplied(row[x], bgra);
        last = row[x];
        lastValue = value(static_cast<const uint8_t*>(bgra));
        known = true;
      }
      *out++ = lastValue;
    }
  }
  return values;
}
