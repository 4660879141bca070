/*
 * Turns decoded rows into the byte layouts the renderer draws: blue first, unchanged, or with a
 * fourth alpha byte from a colour key or a mask chain. FillBuffer pulls one row of the chain for
 * each output row, finds its place with RowAt and arranges the bytes. The chains are read forward
 * only, so colour and mask must advance together. The plain and the matte transparent source share
 * FillBuffer and differ in ComposeRow, while ReadSection stores delivered bands so that they can
 * be asked for again.
 */
#include "imaging/image_data_sources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// A negative width becomes 0, so the size_t products below cannot wrap to a huge length.
TdxPDFImageDataSource::TdxPDFImageDataSource(TdxPDFImageScanlineSourcePtr source, int width)
    : FSource(std::move(source)), FWidth(std::max(width, 0)) {}

const TBytes& TdxPDFImageDataSource::ReadSourceScanline() {
  // 100 pixels of 3 components need 300 bytes. The buffer is reused while the length stays the
  // same, so the returned row holds only until the next call.
  size_t length = size_t(FWidth) * size_t(std::max(FSource->GetComponentCount(), 0));
  if (FSourceScanline.size() != length) FSourceScanline.assign(length, 0);
  FSource->ReadNextScanline(FSourceScanline);
  return FSourceScanline;
}

void TdxPDFImageDataSource::SkipScanlines(int64_t count, size_t) {
  // The caller's row size is ignored because the chain's rows have their own length: 4 output
  // bytes a pixel may come from 3 source components.
  FSource->SkipScanlines(count, size_t(FWidth) * size_t(std::max(FSource->GetComponentCount(), 0)));
}

uint8_t* TdxPDFImageDataSource::RowAt(std::span<uint8_t> buffer, int64_t stride, int row,
                                      int64_t rowBytes) {
  // Computed in 64 bits so that row × stride cannot overflow an int. The last row may lack its
  // padding: at stride 12 with 10 pixel bytes, row 2 covers 24 to 34 and fits a buffer of 34.
  int64_t start = int64_t(row) * stride;
  if (start < 0 || start + rowBytes > int64_t(buffer.size())) return nullptr;
  return buffer.data() + start;
}

// Blue-green-red and red-green-blue rows

TdxPDFBGRImageDataSource::TdxPDFBGRImageDataSource(TdxPDFImageScanlineSourcePtr source, int width,
                                                   int64_t stride, int componentCount)
    : TdxPDFImageDataSource(std::move(source), width),
      FComponentCount(componentCount),
      FStride(stride) {}

void TdxPDFBGRImageDataSource::FillBuffer(std::span<uint8_t> buffer, int rowCount) {
  const size_t components = size_t(FComponentCount);
  const int64_t rowBytes = int64_t(FWidth) * FComponentCount;
  for (int r = 0; r < rowCount; ++r) {
    // Read before the checks, so a row that is not written is still consumed and the next one
    // lands in its own place.
    const TBytes& source = ReadSourceScanline();
    uint8_t* row = RowAt(buffer, FStride, r, rowBytes);
    if (!row || source.size() < size_t(rowBytes)) continue;
    if (components == 3) {
      for (size_t i = 0; i < size_t(rowBytes); i += 3) {
        row[i] = source[i + 2];
        row[i + 1] = source[i + 1];
        row[i + 2] = source[i];
      }
    } else {
      // With one component the reversal is a plain copy of the gray byte.
      for (size_t i = 0; i < size_t(rowBytes); i += components)
        std::reverse_copy(&source[i], &source[i] + components, row + i);
    }
  }
}

TdxPDFRGBImageDataSource::TdxPDFRGBImageDataSource(TdxPDFImageScanlineSourcePtr source, int width,
                                                   int64_t stride, int componentCount)
    : TdxPDFImageDataSource(std::move(source), width),
      FComponentCount(componentCount),
      FStride(stride) {}

void TdxPDFRGBImageDataSource::FillBuffer(std::span<uint8_t> buffer, int rowCount) {
  const int64_t rowBytes = int64_t(FWidth) * FComponentCount;
  for (int r = 0; r < rowCount; ++r) {
    const TBytes& source = ReadSourceScanline();
    uint8_t* row = RowAt(buffer, FStride, r, rowBytes);
    // Only pixel bytes are copied; the padding up to the stride keeps what the buffer held.
    if (row && source.size() >= size_t(rowBytes)) std::memcpy(row, source.data(), size_t(rowBytes));
  }
}

// Colour key

void TdxPDFColorKeyMaskedImageDataSource::FillBuffer(std::span<uint8_t> buffer, int rowCount) {
  const int64_t rowBytes = int64_t(FWidth) * 4;
  for (int r = 0; r < rowCount; ++r) {
    const TBytes& source = ReadSourceScanline();
    // These rows have no padding, so the row length is also the stride.
    uint8_t* row = RowAt(buffer, rowBytes, r, rowBytes);
    if (!row || source.size() < size_t(rowBytes)) continue;
    for (size_t i = 0; i < size_t(rowBytes); i += 4) {
      row[i] = source[i + 2];
      row[i + 1] = source[i + 1];
      row[i + 2] = source[i];
      row[i + 3] = source[i + 3];
    }
  }
}

// Transparent

TdxPDFTransparentImageDataSource::TdxPDFTransparentImageDataSource(
    TdxPDFImageScanlineSourcePtr source, TdxPDFImageScanlineSourcePtr maskSource, int width)
    : TdxPDFImageDataSource(std::move(source), width), FMaskSource(std::move(maskSource)) {}

const TBytes& TdxPDFTransparentImageDataSource::ReadMaskScanline() {
  size_t length = size_t(FWidth) * size_t(std::max(FMaskSource->GetComponentCount(), 1));
  // A new mask buffer starts opaque, so bytes the mask chain does not fill leave their pixels
  // visible.
  if (FMaskScanline.size() != length) FMaskScanline.assign(length, 255);
  FMaskSource->ReadNextScanline(FMaskScanline);
  return FMaskScanline;
}

void TdxPDFTransparentImageDataSource::FillBuffer(std::span<uint8_t> buffer, int rowCount) {
  const int64_t rowBytes = int64_t(FWidth) * 4;
  const size_t colorBytes = size_t(FSource->GetComponentCount());
  const size_t maskBytes = size_t(std::max(FMaskSource->GetComponentCount(), 1));
  for (int r = 0; r < rowCount; ++r) {
    // Both chains advance on every pass, even when the row is not written; otherwise alpha would
    // slip against the colours.
    const TBytes& source = ReadSourceScanline();
    const TBytes& mask = ReadMaskScanline();
    uint8_t* row = RowAt(buffer, rowBytes, r, rowBytes);
    // ComposeRow reads three colour bytes a pixel, so narrower rows must not reach it.
    if (row && colorBytes >= 3) ComposeRow(source.data(), colorBytes, mask.data(), maskBytes, row);
  }
}

void TdxPDFTransparentImageDataSource::ComposeRow(const uint8_t* source, size_t colorBytes,
                                                  const uint8_t* mask, size_t maskBytes,
                                                  uint8_t* row) const {
  for (size_t x = 0; x < size_t(FWidth); ++x) {
    const uint8_t* pixel = &source[x * colorBytes];
    uint8_t* out = row + x * 4;
    out[0] = pixel[2];
    out[1] = pixel[1];
    out[2] = pixel[0];
    // Only the first component of a mask pixel counts as alpha.
    out[3] = mask[x * maskBytes];
  }
}

void TdxPDFTransparentImageDataSource::SkipScanlines(int64_t count, size_t rowBytes) {
  TdxPDFImageDataSource::SkipScanlines(count, rowBytes);
  // The mask skips the same number of rows, but at its own row length.
  FMaskSource->SkipScanlines(
      count, size_t(FWidth) * size_t(std::max(FMaskSource->GetComponentCount(), 1)));
}

void TdxPDFTransparentImageDataSource::ReadSection(std::span<uint8_t> buffer, int rowCount,
                                                   int sectionIndex) {
  if (buffer.empty() || sectionIndex < 0) return;
  // Held for the whole call, because the stored bands, the row buffers and the position in both
  // chains change together.
  std::lock_guard lock(FSectionsLock);
  if (size_t(sectionIndex) < FSections.size()) {
    const TBytes& stored = FSections[size_t(sectionIndex)];
    // A stored band is reused only when it has exactly the requested size.
    if (stored.size() == buffer.size()) {
      std::memcpy(buffer.data(), stored.data(), buffer.size());
      return;
    }
  }
  // The rows are read forward only: bands not read yet before this one are
  // read (and kept) first, so that band i always holds rows of band i.
  while (FSections.size() < size_t(sectionIndex)) {
    // If band 2 is asked for first, bands 0 and 1 are read and stored here, at this call's size
    // and row count.
    TBytes band(buffer.size());
    FillBuffer(band, rowCount);
    FSections.push_back(std::move(band));
  }
  FillBuffer(buffer, rowCount);
  TBytes copy(buffer.begin(), buffer.end());
  if (size_t(sectionIndex) < FSections.size())
    FSections[size_t(sectionIndex)] = std::move(copy);
  else
    FSections.push_back(std::move(copy));
}

// Matte

TdxPDFTransparentMatteImageDataSource::TdxPDFTransparentMatteImageDataSource(
    TdxPDFImageScanlineSourcePtr source, TdxPDFImageScanlineSourcePtr maskSource, int width,
    std::vector<double> matte)
    : TdxPDFTransparentImageDataSource(std::move(source), std::move(maskSource), width),
      FMatte(std::move(matte)) {
  // ComposeRow indexes three matte values: missing ones become 0, extra ones are dropped.
  FMatte.resize(3, 0.0);
}

void TdxPDFTransparentMatteImageDataSource::ComposeRow(const uint8_t* source, size_t colorBytes,
                                                       const uint8_t* mask, size_t maskBytes,
                                                       uint8_t* row) const {
  for (size_t x = 0; x < size_t(FWidth); ++x) {
    const uint8_t* pixel = &source[x * colorBytes];
    const uint8_t alphaByte = mask[x * maskBytes];
    const float alpha = alphaByte / 255.0f;
    uint8_t* out = row + x * 4;
    for (size_t k = 0; k < 3; ++k) {
      double value = 1;
      // Undoes the blend with the matte. For matte 0, pixel 64 and alpha 128 the result is about
      // 0.5, stored as 127. Alpha 0 would divide by zero, so such a pixel becomes white, which its
      // alpha hides.
      if (alpha != 0) value = FMatte[k] + (pixel[k] / 255.0 - FMatte[k]) / alpha;
      // NaN would pass through clamp, and its conversion to a byte is undefined, so it is replaced
      // first.
      value = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
      out[2 - k] = static_cast<uint8_t>(std::trunc(value * 255));
    }
    out[3] = alphaByte;
  }
}
