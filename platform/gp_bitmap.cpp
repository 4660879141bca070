#include "platform/gp_bitmap.h"

#include <cairo.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gdip_exception.h"
#include "platform/gp_premultiplied.h"
#include "platform/pixel_memory.h"

#if defined(__x86_64__)
#include <immintrin.h>
#if defined(__clang__)
// clang's C++ does not take the C library's header (its _Bool): the
// compiler's own reading (the fuzz build only).
#define QV_CPU_HAS(feature, name) __builtin_cpu_supports(name)
#else
// The C library's own reading of the processor: __builtin_cpu_supports would
// link the compiler runtime's, which asks the processor again at every start.
#include <sys/platform/x86.h>
#define QV_CPU_HAS(feature, name) CPU_FEATURE_ACTIVE(feature)
#endif
#endif

namespace {

TdxAlphaColor Unpremultiply(uint32_t pixel) {
  uint32_t a = pixel >> 24;
  if (a == 0) return 0;
  auto channel = [a](uint32_t c) {
    uint32_t v = (c * 255 + a / 2) / a;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
  };
  return dxMakeAlphaColor(static_cast<uint8_t>(a), channel(pixel >> 16 & 0xFF),
                          channel(pixel >> 8 & 0xFF), channel(pixel & 0xFF));
}

// One pixel over white, as red, green, blue.
void OverWhite(uint32_t pixel, uint8_t* rgb) {
  uint32_t a = pixel >> 24;
  rgb[0] = static_cast<uint8_t>((pixel >> 16 & 0xFF) + 255 - a);
  rgb[1] = static_cast<uint8_t>((pixel >> 8 & 0xFF) + 255 - a);
  rgb[2] = static_cast<uint8_t>((pixel & 0xFF) + 255 - a);
}

#if defined(__x86_64__)
// Four pixels at a time: a byte-wise add (wrapping as the byte casts above
// do) and one shuffle from B G R A words to R G B triplets. Writes 16 bytes
// for the last 12 of a row's full quads: the line carries kLineSlack spare bytes.
// `all` takes the AND of the pixels.
__attribute__((target("ssse3"))) int QuadsOverWhite(const uint32_t* row, int width, uint8_t* rgb,
                                                    uint32_t& all) {
  const __m128i shuffle = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m128i full = _mm_set1_epi32(0xFF);
  __m128i every = _mm_set1_epi32(-1);
  int x = 0;
  for (; x + 4 <= width; x += 4, rgb += 12) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    every = _mm_and_si128(every, p);
    __m128i a = _mm_sub_epi32(full, _mm_srli_epi32(p, 24));
    __m128i add = _mm_or_si128(_mm_or_si128(a, _mm_slli_epi32(a, 8)), _mm_slli_epi32(a, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb),
                     _mm_shuffle_epi8(_mm_add_epi8(p, add), shuffle));
  }
  every = _mm_and_si128(every, _mm_shuffle_epi32(every, 0x4E));
  every = _mm_and_si128(every, _mm_shuffle_epi32(every, 0xB1));
  all &= static_cast<uint32_t>(_mm_cvtsi128_si32(every));
  return x;
}

// Eight pixels at a time: each lane's 12 bytes of R G B triplets moved next
// to each other. Writes 32 bytes for the last 24: within kLineSlack.
__attribute__((target("avx2"))) int OctetsOverWhite(const uint32_t* row, int width, uint8_t* rgb,
                                                    uint32_t& all) {
  const __m256i shuffle = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i pack = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  const __m256i full = _mm256_set1_epi32(0xFF);
  __m256i every = _mm256_set1_epi32(-1);
  int x = 0;
  for (; x + 8 <= width; x += 8, rgb += 24) {
    __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
    every = _mm256_and_si256(every, p);
    __m256i a = _mm256_sub_epi32(full, _mm256_srli_epi32(p, 24));
    __m256i add =
        _mm256_or_si256(_mm256_or_si256(a, _mm256_slli_epi32(a, 8)), _mm256_slli_epi32(a, 16));
    __m256i triplets = _mm256_shuffle_epi8(_mm256_add_epi8(p, add), shuffle);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgb),
                        _mm256_permutevar8x32_epi32(triplets, pack));
  }
  __m128i half = _mm_and_si128(_mm256_castsi256_si128(every), _mm256_extracti128_si256(every, 1));
  half = _mm_and_si128(half, _mm_shuffle_epi32(half, 0x4E));
  half = _mm_and_si128(half, _mm_shuffle_epi32(half, 0xB1));
  all &= static_cast<uint32_t>(_mm_cvtsi128_si32(half));
  return x;
}
#endif

constexpr size_t kLineSlack = 16;

// A row over white into rgb (width * 3 + kLineSlack bytes); whether every
// pixel of it is opaque white.
bool RowOverWhite(const uint32_t* row, int width, uint8_t* rgb) {
  int x = 0;
  uint32_t all = 0xFFFFFFFFu;
#if defined(__x86_64__)
  static const bool avx2 = QV_CPU_HAS(AVX2, "avx2");
  static const bool ssse3 = QV_CPU_HAS(SSSE3, "ssse3");
  if (avx2) {
    x = OctetsOverWhite(row, width, rgb, all);
    rgb += static_cast<size_t>(x) * 3;
    row += x;
    width -= x;
    x = 0;
  }
  if (ssse3) x = QuadsOverWhite(row, width, rgb, all);
#endif
  for (; x < width; ++x) {
    OverWhite(row[x], &rgb[static_cast<size_t>(x) * 3]);
    all &= row[x];
  }
  return all == 0xFFFFFFFFu;
}

// Whether every pixel of the surface is opaque (one AND over each row).
bool EveryPixelOpaque(const unsigned char* data, int stride, int width, int height) {
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<int64_t>(y) * stride);
    uint32_t all = 0xFFFFFFFFu;
    for (int x = 0; x < width; ++x) all &= row[x];
    if (all >> 24 != 0xFF) return false;
  }
  return true;
}

// The surface user data of a bitmap whose pixels are PixelMemory's: the buffer.
cairo_user_data_key_t pixelMemoryKey;

// The surface's pixels over white as a binary PPM (P6), after a Flush; with
// `clear`, each row is set to it once converted.
bool WritePPM(cairo_surface_t* surface, const std::string& fileName, const uint32_t* clear) {
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  FILE* file = std::fopen(fileName.c_str(), "wb");
  // Cleared even when nothing is written: the note on the buffer says so.
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  if (!file) {
    if (clear)
      std::fill_n(reinterpret_cast<uint32_t*>(data),
                  size_t(stride) * size_t(height) / sizeof(uint32_t), *clear);
    return false;
  }
  // Rows go out in blocks of about 256 KiB, each one system call: stdio's
  // own buffer is a page, whatever size setvbuf is asked for without a buffer.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  const size_t lineSize = static_cast<size_t>(width) * 3;
  const int blockLines = std::max(1, static_cast<int>((size_t(1) << 18) / lineSize));
  // Every byte written is converted first: no clearing pass.
  const size_t blockSize =
      lineSize * static_cast<size_t>(std::min(blockLines, height)) + kLineSlack;
  auto block = std::make_unique_for_overwrite<uint8_t[]>(blockSize);
  bool ok = true;
  for (int y = 0; y < height;) {
    uint8_t* out = block.get();
    int lines = std::min(blockLines, height - y);
    for (int end = y + lines; y < end; ++y, out += lineSize) {
      auto* row = reinterpret_cast<uint32_t*>(data + static_cast<int64_t>(y) * stride);
      const bool white = RowOverWhite(row, width, out);
      // While the row is in cache, and not a white row to white (most rows
      // of most pages): lines not written cost no write-back.
      if (clear && !(white && *clear == 0xFFFFFFFFu && size_t(stride) == size_t(width) * 4))
        std::fill_n(row, size_t(stride) / sizeof(uint32_t), *clear);
    }
    size_t size = static_cast<size_t>(out - block.get());
    if (ok) ok = std::fwrite(block.get(), 1, size, file) == size;
  }
  return std::fclose(file) == 0 && ok;
}

}  // namespace

TdxGPBitmap::TdxGPBitmap(int width, int height) : FWidth(width), FHeight(height) {
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide)
    throw EdxGdipException("Invalid bitmap size");
  FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(FSurface);
    throw EdxGdipException("Out of memory");
  }
}

TdxGPBitmap::TdxGPBitmap(int width, int height, TdxAlphaColor fill)
    : FWidth(width), FHeight(height) {
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide)
    throw EdxGdipException("Invalid bitmap size");
  int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  const uint32_t value = TdxGPPremultiplied::FromColor(fill);
  bool filled = false;
  auto* data = static_cast<uint32_t*>(PixelMemory::Allocate(size, value, filled));
  if (!data) throw EdxGdipException("Out of memory");
  // A kept buffer cleared to the colour as its last bitmap was written needs no fill.
  if (!filled) std::fill_n(data, size / sizeof(uint32_t), value);
  FSurface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data),
                                                 CAIRO_FORMAT_ARGB32, width, height, stride);
  if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(FSurface, &pixelMemoryKey, data, PixelMemory::Release) !=
          CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(FSurface);
    PixelMemory::Release(data);
    throw EdxGdipException("Out of memory");
  }
}

TdxGPBitmap::~TdxGPBitmap() {
  cairo_surface_destroy(FSurface);
}

void TdxGPBitmap::Flush() const {
  cairo_surface_flush(FSurface);
}

void TdxGPBitmap::MarkDirty() const {
  cairo_surface_mark_dirty(FSurface);
}

std::unique_ptr<TdxGPBitmap> TdxGPBitmap::CreateFromData(
    int width, int height, TdxGPPixelFormat format, const uint8_t* data, int stride,
    const std::vector<TdxAlphaColor>& palette) {
  auto bitmap = std::make_unique<TdxGPBitmap>(width, height);
  if (!data) return bitmap;
  auto paletteColor = [&](size_t index) -> TdxAlphaColor {
    return index < palette.size() ? palette[index] : 0xFF000000u;
  };
  // Indexed formats: every entry premultiplied once.
  std::array<uint32_t, 256> colors{};
  if (format == gpf1bppIndexed || format == gpf8bppIndexed)
    for (size_t i = 0; i < colors.size(); ++i)
      colors[i] = TdxGPPremultiplied::FromColor(paletteColor(i));
  unsigned char* target = cairo_image_surface_get_data(bitmap->FSurface);
  int targetStride = cairo_image_surface_get_stride(bitmap->FSurface);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = data + static_cast<int64_t>(y) * stride;
    auto* out = reinterpret_cast<uint32_t*>(target + static_cast<int64_t>(y) * targetStride);
    // A loop per format: images are converted here row by row, page-sized ones too.
    switch (format) {
      case gpf1bppIndexed:
        for (int x = 0; x < width; ++x) out[x] = colors[row[x / 8] >> (7 - x % 8) & 1];
        break;
      case gpf8bppIndexed:
        for (int x = 0; x < width; ++x) out[x] = colors[row[x]];
        break;
      case gpf24bppRGB:
        // Opaque: premultiplied already.
        for (int x = 0; x < width; ++x)
          out[x] = dxMakeAlphaColor(255, row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
        break;
      case gpf32bppARGB:
        for (int x = 0; x < width; ++x)
          out[x] = TdxGPPremultiplied::FromColor(
              dxMakeAlphaColor(row[x * 4 + 3], row[x * 4 + 2], row[x * 4 + 1], row[x * 4]));
        break;
    }
  }
  bitmap->MarkDirty();
  return bitmap;
}

std::unique_ptr<TdxGPBitmap> TdxGPBitmap::Clone() const {
  auto copy = std::make_unique<TdxGPBitmap>(FWidth, FHeight);
  Flush();
  std::memcpy(cairo_image_surface_get_data(copy->FSurface), cairo_image_surface_get_data(FSurface),
              static_cast<size_t>(cairo_image_surface_get_stride(FSurface)) * FHeight);
  copy->MarkDirty();
  return copy;
}

TdxAlphaColor TdxGPBitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
  Flush();
  const unsigned char* data = cairo_image_surface_get_data(FSurface);
  int stride = cairo_image_surface_get_stride(FSurface);
  return Unpremultiply(
      reinterpret_cast<const uint32_t*>(data + static_cast<int64_t>(y) * stride)[x]);
}

void TdxGPBitmap::SetPixel(int x, int y, TdxAlphaColor color) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
  Flush();
  unsigned char* data = cairo_image_surface_get_data(FSurface);
  int stride = cairo_image_surface_get_stride(FSurface);
  reinterpret_cast<uint32_t*>(data + static_cast<int64_t>(y) * stride)[x] =
      TdxGPPremultiplied::FromColor(color);
  MarkDirty();
}

TBytes TdxGPBitmap::GetAlpha() const {
  Flush();
  TBytes alpha(static_cast<size_t>(FWidth) * FHeight);
  const unsigned char* data = cairo_image_surface_get_data(FSurface);
  int stride = cairo_image_surface_get_stride(FSurface);
  uint8_t* out = alpha.data();
  for (int y = 0; y < FHeight; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<int64_t>(y) * stride);
    for (int x = 0; x < FWidth; ++x) *out++ = static_cast<uint8_t>(row[x] >> 24);
  }
  return alpha;
}

const uint32_t* TdxGPBitmap::Pixels(int& stride) const {
  stride = cairo_image_surface_get_stride(FSurface);
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(FSurface));
}

uint32_t* TdxGPBitmap::MutablePixels(int& stride) {
  Flush();
  stride = cairo_image_surface_get_stride(FSurface);
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(FSurface));
}

void TdxGPBitmap::Unpremultiplied(uint32_t pixel, uint8_t bgra[4]) {
  TdxAlphaColor c = Unpremultiply(pixel);
  bgra[0] = dxGetBlue(c);
  bgra[1] = dxGetGreen(c);
  bgra[2] = dxGetRed(c);
  bgra[3] = dxGetAlpha(c);
}

TdxRect TdxGPBitmap::PaintedBounds() const {
  Flush();
  const unsigned char* data = cairo_image_surface_get_data(FSurface);
  const int stride = cairo_image_surface_get_stride(FSurface);
  const size_t rowBytes = static_cast<size_t>(FWidth) * 4;
  int left = FWidth, right = 0, top = FHeight, bottom = 0;
  for (int y = 0; y < FHeight; ++y) {
    const unsigned char* bytes = data + static_cast<int64_t>(y) * stride;
    // A row of zero bytes: each byte equal to the next, the library's compare.
    if (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, rowBytes - 1) == 0) continue;
    auto* row = reinterpret_cast<const uint32_t*>(bytes);
    top = std::min(top, y);
    bottom = y + 1;
    for (int x = 0; x < left; ++x)
      if (row[x]) {
        left = x;
        break;
      }
    for (int x = FWidth - 1; x >= right; --x)
      if (row[x]) {
        right = x + 1;
        break;
      }
  }
  if (bottom == 0) return {};
  return {left, top, right, bottom};
}

TBytes TdxGPBitmap::GetBits() const {
  Flush();
  TBytes bits(static_cast<size_t>(FWidth) * FHeight * 4);
  const unsigned char* data = cairo_image_surface_get_data(FSurface);
  int stride = cairo_image_surface_get_stride(FSurface);
  uint8_t* out = bits.data();
  for (int y = 0; y < FHeight; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<int64_t>(y) * stride);
    for (int x = 0; x < FWidth; ++x, out += 4) {
      TdxAlphaColor c = Unpremultiply(row[x]);
      out[0] = dxGetBlue(c);
      out[1] = dxGetGreen(c);
      out[2] = dxGetRed(c);
      out[3] = dxGetAlpha(c);
    }
  }
  return bits;
}

void TdxGPBitmap::SetBits(const TBytes& bits) {
  if (bits.size() < static_cast<size_t>(FWidth) * FHeight * 4) return;
  Flush();
  unsigned char* data = cairo_image_surface_get_data(FSurface);
  int stride = cairo_image_surface_get_stride(FSurface);
  const uint8_t* in = bits.data();
  for (int y = 0; y < FHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<int64_t>(y) * stride);
    for (int x = 0; x < FWidth; ++x, in += 4)
      row[x] = TdxGPPremultiplied::FromColor(dxMakeAlphaColor(in[3], in[2], in[1], in[0]));
  }
  MarkDirty();
}

void TdxGPBitmap::ScaleAlpha(const TBytes& mask) {
  if (mask.size() < static_cast<size_t>(FWidth) * FHeight) return;
  Flush();
  unsigned char* data = cairo_image_surface_get_data(FSurface);
  int stride = cairo_image_surface_get_stride(FSurface);
  const uint8_t* in = mask.data();
  for (int y = 0; y < FHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<int64_t>(y) * stride);
    // A pixel and a mask value equal to the ones before give the same result.
    uint32_t lastPixel = 0, lastMask = 255, lastOut = 0;
    for (int x = 0; x < FWidth; ++x, ++in) {
      uint32_t m = *in, p = row[x];
      if (m == 255 || p == 0) continue;
      if (p == lastPixel && m == lastMask) {
        row[x] = lastOut;
        continue;
      }
      // Premultiplied: every channel scales with the alpha.
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8)
        out |= (((p >> shift) & 0xFF) * m + 127) / 255 << shift;
      lastPixel = p;
      lastMask = m;
      lastOut = out;
      row[x] = out;
    }
  }
  MarkDirty();
}

void TdxGPBitmap::ScaleOpacity(double opacity) {
  if (!(opacity < 1)) return;
  Flush();
  cairo_t* cairo = cairo_create(FSurface);
  // Premultiplied pixels: every channel scales with the source's alpha.
  cairo_set_operator(cairo, CAIRO_OPERATOR_DEST_IN);
  cairo_set_source_rgba(cairo, 0, 0, 0, std::max(0.0, opacity));
  cairo_paint(cairo);
  cairo_destroy(cairo);
  MarkDirty();
}

TBytes TdxGPBitmap::ToGray() const {
  Flush();
  TBytes gray(static_cast<size_t>(FWidth) * FHeight);
  const unsigned char* data = cairo_image_surface_get_data(FSurface);
  int stride = cairo_image_surface_get_stride(FSurface);
  size_t i = 0;
  for (int y = 0; y < FHeight; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<int64_t>(y) * stride);
    for (int x = 0; x < FWidth; ++x) {
      uint8_t rgb[3];
      OverWhite(row[x], rgb);
      gray[i++] = static_cast<uint8_t>((rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114 + 500) / 1000);
    }
  }
  return gray;
}

bool TdxGPBitmap::SaveToPPM(const std::string& fileName) const {
  Flush();
  return WritePPM(FSurface, fileName, nullptr);
}

bool TdxGPBitmap::SaveToPPMAndRelease(std::unique_ptr<TdxGPBitmap> bitmap,
                                      const std::string& fileName, TdxAlphaColor clear) {
  if (!bitmap) return false;
  bitmap->Flush();
  unsigned char* data = cairo_image_surface_get_data(bitmap->FSurface);
  // Worth it only for pixel memory that is kept for the next bitmap, and
  // only the bitmap's own: no one else holds the surface to draw into it later.
  const bool recycle = cairo_surface_get_user_data(bitmap->FSurface, &pixelMemoryKey) == data &&
                       cairo_surface_get_reference_count(bitmap->FSurface) == 1 &&
                       PixelMemory::KeepsReleased(data);
  const uint32_t value = TdxGPPremultiplied::FromColor(clear);
  const bool written = WritePPM(bitmap->FSurface, fileName, recycle ? &value : nullptr);
  if (recycle)
    PixelMemory::NoteFilled(
        data, size_t(cairo_image_surface_get_stride(bitmap->FSurface)) * size_t(bitmap->FHeight),
        value);
  bitmap.reset();
  return written;
}

bool TdxGPBitmap::SaveToPNG(const std::string& fileName) const {
  FILE* file = std::fopen(fileName.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return false;
  }
  Flush();
  const unsigned char* data = cairo_image_surface_get_data(FSurface);
  const int stride = cairo_image_surface_get_stride(FSurface);
  // A page drawn on paper is opaque: written without alpha, a quarter fewer
  // bytes to compress, as other renderers write theirs.
  const bool opaque = EveryPixelOpaque(data, stride, FWidth, FHeight);
  std::vector<uint8_t> line(static_cast<size_t>(FWidth) * 4 + kLineSlack);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(FWidth), static_cast<png_uint_32>(FHeight), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Rows go out unfiltered, as other renderers write theirs: trying every
  // filter on every row took longer than compressing the rows.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  // zlib's fast matching: a third of the time of its default level on a
  // page at 150 dpi, for a file a twentieth larger.
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  // Each row straight from the surface: no copy of the whole bitmap first.
  for (int y = 0; y < FHeight; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<int64_t>(y) * stride);
    if (opaque) {
      // Over white, an opaque pixel is its own colour.
      RowOverWhite(row, FWidth, line.data());
      png_write_row(png, line.data());
      continue;
    }
    uint8_t* out = line.data();
    for (int x = 0; x < FWidth; ++x, out += 4) {
      uint32_t pixel = row[x];
      // Opaque pixels, most of a page, need no division.
      TdxAlphaColor c = pixel >> 24 == 0xFF ? pixel : Unpremultiply(pixel);
      out[0] = dxGetRed(c);
      out[1] = dxGetGreen(c);
      out[2] = dxGetBlue(c);
      out[3] = dxGetAlpha(c);
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool TdxGPBitmap::SaveToTIFF(const std::string& fileName,
                             const std::vector<const TdxGPBitmap*>& pages) {
  if (pages.empty()) return false;
  TIFF* tiff = TIFFOpen(fileName.c_str(), "w");
  if (!tiff) return false;
  bool ok = true;
  for (size_t page = 0; page < pages.size() && ok; ++page) {
    const TdxGPBitmap* bitmap = pages[page];
    if (!bitmap) {
      ok = false;
      break;
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(bitmap->FWidth));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(bitmap->FHeight));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(page),
                 static_cast<uint16_t>(pages.size()));
    bitmap->Flush();
    const unsigned char* data = cairo_image_surface_get_data(bitmap->FSurface);
    int stride = cairo_image_surface_get_stride(bitmap->FSurface);
    std::vector<uint8_t> line(static_cast<size_t>(bitmap->FWidth) * 3 + kLineSlack);
    for (int y = 0; y < bitmap->FHeight && ok; ++y) {
      auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<int64_t>(y) * stride);
      RowOverWhite(row, bitmap->FWidth, line.data());
      ok = TIFFWriteScanline(tiff, line.data(), static_cast<uint32_t>(y), 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(tiff) != 0;
  }
  TIFFClose(tiff);
  return ok;
}
