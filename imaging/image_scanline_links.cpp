/*
 * Converts image rows one at a time through a chain of links, each pulling a row from the link
 * below when its own is asked for. Decoding and inversion keep the pixel size and work in place in
 * the caller's buffer. The colour conversions and a narrowing window read into the row held by the
 * base class, then write a row of another length. Rows only move forward, so skips and reads must
 * reach the link below in order.
 */
#include "imaging/image_scanline_links.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pdf/base/utils/pdf_utils.h"

namespace {

// Rounds half to even in the default rounding mode: 2.5 gives 2, 3.5 gives 4. Both ends are
// handled before the cast, as converting an out-of-range double to a byte is undefined.
uint8_t ClampToByte(double value) {
  if (!(value > 0)) return 0;  // NaN too
  if (value >= 255) return 255;
  return static_cast<uint8_t>(std::nearbyint(value));
}

}  // namespace

// A negative width becomes 0, since the row length is worked out in size_t, where it would turn
// into a huge allocation.
TdxPDFImageScanlineSourceDecorator::TdxPDFImageScanlineSourceDecorator(
    TdxPDFImageScanlineSourcePtr source, int sourceWidth)
    : FSource(std::move(source)), FSourceWidth(std::max(sourceWidth, 0)) {}

void TdxPDFImageScanlineSourceDecorator::ReadSourceScanline() {
  size_t length = size_t(FSourceWidth) * size_t(FSource->GetComponentCount());
  if (FSourceScanline.size() != length) FSourceScanline.assign(length, 0);
  FSource->ReadNextScanline(FSourceScanline);
}

// The caller's row size is ignored: rows below may differ in length from this link's, so the size
// is worked out again from the source width and component count.
void TdxPDFImageScanlineSourceDecorator::SkipScanlines(int64_t count, size_t) {
  FSource->SkipScanlines(count, size_t(FSourceWidth) * size_t(FSource->GetComponentCount()));
}

// Window

TdxPDFImageWindowScanlineSource::TdxPDFImageWindowScanlineSource(
    TdxPDFImageScanlineSourcePtr source, int sourceWidth, int firstRow, int firstColumn, int width)
    : TdxPDFImageScanlineSourceDecorator(std::move(source), sourceWidth),
      FFirstRow(std::max(firstRow, 0)),
      FFirstColumn(std::clamp(firstColumn, 0, FSourceWidth)),
      FWidth(std::clamp(width, 0, FSourceWidth - FFirstColumn)) {}

void TdxPDFImageWindowScanlineSource::SkipRowsAbove() {
  if (FFirstRow == 0) return;
  // Called by its qualified name: the override in this class calls SkipRowsAbove first and, with
  // FFirstRow not yet 0, would recurse without end.
  TdxPDFImageScanlineSourceDecorator::SkipScanlines(FFirstRow, 0);
  FFirstRow = 0;
}

void TdxPDFImageWindowScanlineSource::ReadNextScanline(std::span<uint8_t> buffer) {
  SkipRowsAbove();
  if (FFirstColumn == 0 && FWidth == FSourceWidth) return FSource->ReadNextScanline(buffer);
  ReadSourceScanline();
  const size_t components = size_t(GetComponentCount());
  // With first column 10, width 5 and 3 components, bytes 30 to 44 of the source row are copied.
  const size_t start = size_t(FFirstColumn) * components;
  const size_t length = std::min(buffer.size(), size_t(FWidth) * components);
  if (start + length <= FSourceScanline.size())
    std::copy_n(FSourceScanline.begin() + ptrdiff_t(start), length, buffer.begin());
}

void TdxPDFImageWindowScanlineSource::SkipScanlines(int64_t count, size_t rowBytes) {
  // Without this, the count would be spent on rows above the window instead of rows in it.
  SkipRowsAbove();
  TdxPDFImageScanlineSourceDecorator::SkipScanlines(count, rowBytes);
}

// Decode

TdxPDFDecodeImageScanlineSource::TdxPDFDecodeImageScanlineSource(
    const std::vector<TdxDoubleRange>& decode, int width, TdxPDFImageScanlineSourcePtr source)
    : TdxPDFImageScanlineSourceDecorator(std::move(source), width) {
  // Components left without a range get no table and pass unchanged, as a trailing alpha byte does
  // when the ranges cover the colours only.
  size_t count = std::min(decode.size(), size_t(std::max(FSource->GetComponentCount(), 0)));
  FTables.resize(count);
  for (size_t c = 0; c < count; ++c)
    for (int s = 0; s < 256; ++s) FTables[c][size_t(s)] = DecodeSample(decode[c], uint8_t(s));
}

TdxPDFDecodeImageScanlineSource::TdxPDFDecodeImageScanlineSource(
    std::vector<std::array<uint8_t, 256>> tables, int width, TdxPDFImageScanlineSourcePtr source)
    : TdxPDFImageScanlineSourceDecorator(std::move(source), width), FTables(std::move(tables)) {
  // More tables than components would make the read loop write into the next pixel, and past the
  // row's end at the last one.
  FTables.resize(std::min(FTables.size(), size_t(std::max(FSource->GetComponentCount(), 0))));
}

uint8_t TdxPDFDecodeImageScanlineSource::DecodeSample(const TdxDoubleRange& range, uint8_t sample) {
  constexpr double kFactor = 1.0 / 255;
  // A range of 1 to 0 inverts: sample 51 is 0.2 of the way, giving 255 × 0.8 = 204.
  return ClampToByte(255 * (range.Min + kFactor * sample * (range.Max - range.Min)));
}

void TdxPDFDecodeImageScanlineSource::ReadNextScanline(std::span<uint8_t> buffer) {
  FSource->ReadNextScanline(buffer);
  const size_t pixel = size_t(FSource->GetComponentCount());
  // A step of 0 would keep the loop below from ever ending.
  if (pixel == 0) return;
  for (size_t offset = 0; offset + pixel <= buffer.size(); offset += pixel)
    for (size_t c = 0; c < FTables.size(); ++c) buffer[offset + c] = FTables[c][buffer[offset + c]];
}

// Inversion

void TdxPDFInvertedImageScanlineSource::ReadNextScanline(std::span<uint8_t> buffer) {
  FSource->ReadNextScanline(buffer);
  for (uint8_t& b : buffer) b = static_cast<uint8_t>(255 - b);
}

// CMYK to RGB

namespace {

// The RGB value of each corner of the CMYK cube, as a fraction of 255; the
// index is C × 8 + M × 4 + Y × 2 + K.
constexpr double kCMYKCorners[16][3] = {{1, 1, 1},
                                        {0.1373, 0.1216, 0.1255},
                                        {1, 0.9490, 0},
                                        {0.1098, 0.1020, 0},
                                        {0.9255, 0, 0.5490},
                                        {0.1412, 0, 0},
                                        {0.9294, 0.1098, 0.1412},
                                        {0.1333, 0, 0},
                                        {0, 0.6784, 0.9373},
                                        {0, 0.0588, 0.1412},
                                        {0, 0.6510, 0.3137},
                                        {0, 0.0745, 0},
                                        {0.1804, 0.1922, 0.5725},
                                        {0, 0, 0.0078},
                                        {0.2118, 0.2119, 0.2235},
                                        {0, 0, 0}};

}  // namespace

TdxPDFCMYKToRGBImageScanlineSource::TdxPDFCMYKToRGBImageScanlineSource(
    TdxPDFImageScanlineSourcePtr source, int width)
    : TdxPDFImageScanlineSourceDecorator(std::move(source), width) {}

void TdxPDFCMYKToRGBImageScanlineSource::ConvertCMYKToRGB(uint8_t c, uint8_t m, uint8_t y,
                                                          uint8_t k, uint8_t* destination) {
  // More than a shortcut: the corner for black ink alone is not zero in the table, so c = m = y =
  // 0 would give 35, 31, 32 here.
  if (k == 255) {
    destination[0] = destination[1] = destination[2] = 0;
    return;
  }
  // Row 0 weighs the corners without an ink, row 1 those with it; each bit of the corner index
  // picks the row.
  const double ink[2][3] = {{255.0 - c, 255.0 - m, 255.0 - y}, {double(c), double(m), double(y)}};
  const double black[2] = {255.0 - k, double(k)};
  double sums[3] = {0, 0, 0};
  for (int corner = 0; corner < 16; ++corner) {
    double inks = ink[(corner >> 3) & 1][0] * ink[(corner >> 2) & 1][1] * ink[(corner >> 1) & 1][2];
    double weight = inks * black[corner & 1];
    for (int channel = 0; channel < 3; ++channel)
      sums[channel] += weight * kCMYKCorners[corner][channel];
  }
  for (int channel = 0; channel < 3; ++channel) {
    // The 16 weights add up to 255⁴, so dividing by 255³ = 16581375 leaves a value from 0 to 255.
    // Full cyan alone puts all the weight on corner 8: its green is 255 × 0.6784 = 172.99, cut to
    // 172.
    double value = std::trunc(sums[channel] / 16581375.0);
    destination[channel] = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
  }
}

void TdxPDFCMYKToRGBImageScanlineSource::ReadNextScanline(std::span<uint8_t> buffer) {
  ReadSourceScanline();
  const bool alpha = HasAlpha();
  const size_t in = alpha ? 5 : 4, out = alpha ? 4 : 3;
  const uint8_t* source = FSourceScanline.data();
  // The remembered colour starts as a pair that agrees: pure black ink.
  uint8_t last[4] = {0, 0, 0, 255};
  uint8_t lastRGB[3] = {0, 0, 0};
  for (size_t x = 0, i = 0, o = 0;
       x < size_t(FSourceWidth) && i + in <= FSourceScanline.size() && o + out <= buffer.size();
       ++x, i += in, o += out) {
    // Runs of one colour are common; the corner sums are not cheap.
    if (std::memcmp(last, source + i, 4) != 0) {
      std::memcpy(last, source + i, 4);
      ConvertCMYKToRGB(last[0], last[1], last[2], last[3], lastRGB);
    }
    std::memcpy(&buffer[o], lastRGB, 3);
    // Taken from each pixel, not remembered: the comparison above covers the four inks only, so
    // alpha may change within a run.
    if (alpha) buffer[o + 3] = source[i + 4];
  }
}

// Gray to RGB

TdxPDFGrayToRGBImageScanlineSource::TdxPDFGrayToRGBImageScanlineSource(
    TdxPDFImageScanlineSourcePtr source, int width)
    : TdxPDFImageScanlineSourceDecorator(std::move(source), width) {}

void TdxPDFGrayToRGBImageScanlineSource::ReadNextScanline(std::span<uint8_t> buffer) {
  // Three bytes come out for each grey one, so the source row needs its own storage; with alpha, 2
  // bytes become 4.
  ReadSourceScanline();
  const bool alpha = HasAlpha();
  const size_t in = alpha ? 2 : 1, out = alpha ? 4 : 3;
  for (size_t i = 0, o = 0; i + in <= FSourceScanline.size() && o + out <= buffer.size();
       i += in, o += out) {
    buffer[o] = buffer[o + 1] = buffer[o + 2] = FSourceScanline[i];
    if (alpha) buffer[o + 3] = FSourceScanline[i + 1];
  }
}

// Indexed

TdxPDFIndexedColorSpaceImageScanlineSource::TdxPDFIndexedColorSpaceImageScanlineSource(
    TdxPDFImageScanlineSourcePtr source, int width, int bitsPerComponent, TBytes lookupTable,
    int baseComponentCount)
    : TdxPDFImageScanlineSourceDecorator(std::move(source), width),
      FLookupTable(std::move(lookupTable)),
      FBaseColorSpaceComponentCount(std::max(baseComponentCount, 0)),
      FShift(bitsPerComponent > 8 || bitsPerComponent < 1 ? 0 : 8 - bitsPerComponent) {}

void TdxPDFIndexedColorSpaceImageScanlineSource::ReadNextScanline(std::span<uint8_t> buffer) {
  ReadSourceScanline();
  const bool alpha = HasAlpha();
  const size_t in = alpha ? 2 : 1;
  const size_t base = size_t(FBaseColorSpaceComponentCount), out = base + (alpha ? 1 : 0);
  for (size_t i = 0, o = 0; i + in <= FSourceScanline.size() && o + out <= buffer.size();
       i += in, o += out) {
    // The index sits in the top bits of the byte: at 4 bits, byte 0x30 gives index 3 and, with 3
    // base components, table offset 9. At 8 bits, or a count outside 1 to 8, the whole byte is the
    // index.
    size_t entry = size_t(FSourceScanline[i] >> FShift) * base;
    // An index beyond the table shows black rather than reading past it.
    if (entry + base <= FLookupTable.size())
      std::memcpy(&buffer[o], &FLookupTable[entry], base);
    else
      std::memset(&buffer[o], 0, base);
    if (alpha) buffer[o + base] = FSourceScanline[i + 1];
  }
}
