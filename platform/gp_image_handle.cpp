/*
 * Holds decoded pictures in their own pixel formats and turns them into 24-bit or 32-bit pixels,
 * canvas bitmaps or JPEG bytes. The constructor checks sizes, and the other methods index rows
 * without checks of their own, so x and y must lie inside the picture. Convert reads through
 * GetPixel, the one place that knows how each format is packed; CreateBitmap and SaveToJPEG build
 * on Convert. Errors inside libjpeg come back by a long jump and leave as an EdxGdipException.
 */
#include "platform/gp_image_handle.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "platform/gdip_exception.h"
#include "platform/gp_bitmap.h"

TdxGPImageHandle::TdxGPImageHandle(int width, int height, TdxGPImagePixelFormat format, TBytes bits,
                                   std::vector<TdxAlphaColor> palette)
    : FWidth(width),
      FHeight(height),
      FPixelFormat(format),
      FBits(std::move(bits)),
      FPalette(std::move(palette)) {
  // The product is taken in 64 bits, as two sides of 32767 already come close to the limit of an
  // int.
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide ||
      int64_t(width) * height > MaxPixels)
    throw EdxGdipException("The picture's size is out of range");
  // Longer data is accepted; only a shortage, which would let Row point past the end, is refused.
  if (static_cast<int64_t>(FBits.size()) < RowBytes(width, format) * height)
    throw EdxGdipException("The picture's pixel data is short");
  // A shorter palette passes, since GetPixel has a colour for indices beyond it.
  if (IsIndexed(format) && FPalette.size() > (size_t(1) << BitsPerPixel(format)))
    throw EdxGdipException("The picture's palette is longer than its pixels can index");
}

int TdxGPImageHandle::BitsPerPixel(TdxGPImagePixelFormat format) {
  switch (format) {
    case gipf1bppIndexed:
      return 1;
    case gipf4bppIndexed:
      return 4;
    case gipf8bppIndexed:
      return 8;
    case gipf24bppRGB:
      return 24;
    default:
      return 32;
  }
}

// Rounds up to whole bytes: 10 pixels at 1 bit give (10 + 7) / 8 = 2 bytes.
int64_t TdxGPImageHandle::RowBytes(int64_t width, TdxGPImagePixelFormat format) {
  return (width * BitsPerPixel(format) + 7) / 8;
}

std::unique_ptr<TdxGPImageHandle> TdxGPImageHandle::FromBitmap(const TdxGPBitmap& bitmap) {
  return std::make_unique<TdxGPImageHandle>(bitmap.Width(), bitmap.Height(), gipf32bppARGB,
                                            bitmap.GetBits());
}

bool TdxGPImageHandle::IsGrayScalePalette() const {
  if (FPalette.empty()) return false;
  for (TdxAlphaColor c : FPalette)
    if (dxGetRed(c) != dxGetGreen(c) || dxGetGreen(c) != dxGetBlue(c)) return false;
  return true;
}

bool TdxGPImageHandle::HasAlpha() const {
  if (FPixelFormat == gipf32bppARGB) return true;
  if (!IsIndexed(FPixelFormat)) return false;
  for (TdxAlphaColor c : FPalette)
    if (dxGetAlpha(c) != 255) return true;
  return false;
}

TdxAlphaColor TdxGPImageHandle::GetPixel(int x, int y) const {
  const uint8_t* row = Row(y);
  // An index past the end of the palette reads as opaque black.
  auto entry = [&](size_t index) {
    return index < FPalette.size() ? FPalette[index] : dxMakeAlphaColor(255, 0, 0, 0);
  };
  switch (FPixelFormat) {
    case gipf1bppIndexed:
      // The shift binds before the mask: pixel 10 is in byte 1, shifted right by 7 - 2 = 5.
      return entry(row[x / 8] >> (7 - x % 8) & 1);
    case gipf4bppIndexed:
      return entry(x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4);
    case gipf8bppIndexed:
      return entry(row[x]);
    case gipf24bppRGB:
      return dxMakeAlphaColor(255, row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    case gipf32bppARGB:
      return dxMakeAlphaColor(row[x * 4 + 3], row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
    case gipf32bppCMYK: {
      const uint8_t* p = row + x * 4;
      // Stored inverted, as Adobe's CMYK JPEG files are (and PDF's Decode [1 0] reads them).
      auto channel = [&](uint8_t c) { return uint8_t(c * p[3] / 255); };
      // With inverted storage 255 means no ink, so multiplying by the black byte darkens: a
      // channel of 200 with black 128 gives 200 * 128 / 255 = 100.
      return dxMakeAlphaColor(255, channel(p[0]), channel(p[1]), channel(p[2]));
    }
  }
  return 0;
}

std::unique_ptr<TdxGPImageHandle> TdxGPImageHandle::Convert(TdxGPImagePixelFormat format) const {
  if (format != gipf24bppRGB && format != gipf32bppARGB)
    throw EdxGdipException("A picture converts only to 24 or 32 bits per pixel");
  const int bytes = format == gipf24bppRGB ? 3 : 4;
  TBytes bits(static_cast<size_t>(RowBytes(FWidth, format) * FHeight));
  uint8_t* out = bits.data();
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x, out += bytes) {
      TdxAlphaColor c = GetPixel(x, y);
      out[0] = dxGetBlue(c);
      out[1] = dxGetGreen(c);
      out[2] = dxGetRed(c);
      if (bytes == 4) out[3] = dxGetAlpha(c);
    }
  // The result has no palette or source bytes and keeps the default colour space; only the data
  // format is carried over.
  auto result = std::make_unique<TdxGPImageHandle>(FWidth, FHeight, format, std::move(bits));
  result->FDataFormat = FDataFormat;
  return result;
}

std::unique_ptr<TdxGPBitmap> TdxGPImageHandle::CreateBitmap() const {
  // Owns the converted pixels, so it has to live until CreateFromData has read them through
  // source.
  std::unique_ptr<TdxGPImageHandle> argb;
  const TdxGPImageHandle* source = this;
  if (FPixelFormat != gipf32bppARGB) {
    argb = Convert(gipf32bppARGB);
    source = argb.get();
  }
  return TdxGPBitmap::CreateFromData(FWidth, FHeight, gpf32bppARGB, source->FBits.data(),
                                     static_cast<int>(source->Stride()));
}

namespace {

// Base has to stay the first member: libjpeg knows only a pointer to it, which
// RaiseJPEGHandleError casts back to the whole structure.
struct TJPEGHandleErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
};

// libjpeg requires that its error handler not return, so this jumps back to the setjmp in
// SaveToJPEG.
void RaiseJPEGHandleError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<TJPEGHandleErrorManager*>(info->err)->Jump, 1);
}

}  // namespace

TBytes TdxGPImageHandle::SaveToJPEG(int quality) const {
  std::unique_ptr<TdxGPImageHandle> rgb = Convert(gipf24bppRGB);
  // The row buffer and the output live outside the jump's reach.
  TBytes row(static_cast<size_t>(FWidth) * 3);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_compress_struct info;
  TJPEGHandleErrorManager error;
  info.err = jpeg_std_error(&error.Base);
  // Replaces the library's default handler, which would end the process.
  error.Base.error_exit = RaiseJPEGHandleError;
  // Zero on the first pass; a jump from the error handler arrives here again with 1. The jump runs
  // no destructors, so objects that own memory are not to be created between here and the end of
  // the compression calls.
  if (setjmp(error.Jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw EdxGdipException("The picture cannot be encoded as JPEG");
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(FWidth);
  info.image_height = static_cast<JDIMENSION>(FHeight);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // A negative quality selects 75 and anything over 100 counts as 100. TRUE keeps the quantisation
  // tables within baseline limits.
  jpeg_set_quality(&info, quality < 0 ? 75 : std::min(quality, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < FHeight; ++y) {
    const uint8_t* source = rgb->Row(y);
    // Rows are stored blue first, while JCS_RGB expects red first.
    for (int x = 0; x < FWidth; ++x) {
      row[x * 3] = source[x * 3 + 2];
      row[x * 3 + 1] = source[x * 3 + 1];
      row[x * 3 + 2] = source[x * 3];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // The buffer and its size are final only after jpeg_finish_compress. The library allocated the
  // buffer with malloc, hence the copy and the free.
  TBytes result(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return result;
}
