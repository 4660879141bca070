/*
 * Reads image rows straight from compressed data, without ever holding the whole inflated image.
 * Bytes go from the inflater through Take into FRow, and from there the scanline decoder turns
 * them into pixels. The inflater runs forward only, so rows are served in order and skipped ones
 * must still be inflated. FRow is scratch space that the reading and skipping calls overwrite.
 */
#include <algorithm>
#include <limits>

#include "pdf/base/filters/image_decoder_services.h"
#include "pdf/base/filters/image_scanline_decoder.h"
#include "pdf/base/filters/inflater.h"

// Neither pointer may be null. FData keeps the compressed bytes alive for the inflater, which
// holds just a span over them.
TdxPDFInflatingImageScanlineSource::TdxPDFInflatingImageScanlineSource(
    std::shared_ptr<const TBytes> compressed, TdxPDFImageScanlineDecoderPtr decoder)
    : FData(std::move(compressed)),
      FInflater(std::make_unique<TdxPDFInflater>(*FData)),
      FScanlineDecoder(std::move(decoder)),
      FPart(*FScanlineDecoder) {}

TdxPDFInflatingImageScanlineSource::~TdxPDFInflatingImageScanlineSource() = default;

// Gives the next inflated bytes, fewer than asked only when the stream ends. Small requests are
// served from a 64 KiB piece inflated ahead: with rows of 100 bytes, one piece covers 655 rows and
// leaves 36 bytes for the next.
size_t TdxPDFInflatingImageScanlineSource::Take(std::span<uint8_t> room) {
  constexpr size_t kAhead = size_t(1) << 16;
  size_t given = 0;
  while (given < room.size()) {
    // The direct route is open only once FAhead is used up; otherwise its bytes would be passed
    // over and the order lost.
    if (FAheadAt == FAhead.size()) {
      // A request at least a piece long is inflated straight into its room.
      if (room.size() - given >= kAhead) return given + FInflater->Fill(room.subspan(given));
      FAhead.resize(kAhead);
      // Fill sees the full piece first, then the vector shrinks to what really came; empty means
      // the end.
      FAhead.resize(FInflater->Fill(FAhead));
      FAheadAt = 0;
      if (FAhead.empty()) break;
    }
    const size_t count = std::min(room.size() - given, FAhead.size() - FAheadAt);
    std::copy_n(FAhead.begin() + ptrdiff_t(FAheadAt), count, room.begin() + ptrdiff_t(given));
    FAheadAt += count;
    given += count;
  }
  return given;
}

TdxPDFImageScanlineSourcePtr TdxPDFInflatingImageScanlineSource::Create(TBytes compressed,
                                                                        IdxPDFDocumentImage* image,
                                                                        int componentCount) {
  if (!image) return nullptr;
  return std::make_shared<TdxPDFInflatingImageScanlineSource>(
      std::make_shared<const TBytes>(std::move(compressed)),
      TdxPDFImageScanlineDecoder::CreateImageScanlineDecoder(image, componentCount));
}

int TdxPDFInflatingImageScanlineSource::GetComponentCount() const {
  return FScanlineDecoder->GetComponentCount() + (FScanlineDecoder->IsColorKeyPresent() ? 1 : 0);
}

bool TdxPDFInflatingImageScanlineSource::HasAlpha() const {
  return FScanlineDecoder->IsColorKeyPresent();
}

void TdxPDFInflatingImageScanlineSource::ReadNextScanline(std::span<uint8_t> buffer) {
  const int64_t stride = std::max<int64_t>(FScanlineDecoder->GetStride(), 0);
  FRow.resize(static_cast<size_t>(stride));
  // Shrinking to the bytes received stops the decoder from reading leftovers as samples; it treats
  // the rest of the row as missing.
  FRow.resize(Take(FRow));
  FScanlineDecoder->DecodeScanline(buffer, FRow, 0);
}

void TdxPDFInflatingImageScanlineSource::SkipScanlines(int64_t count, size_t) {
  const int64_t stride = std::max<int64_t>(FScanlineDecoder->GetStride(), 0);
  if (count <= 0 || stride == 0) return;
  // In bounded pieces, however many rows are passed.
  constexpr int64_t kPiece = int64_t(1) << 16;
  // Saturates instead of overflowing; the loop stops at the end of the stream anyway.
  int64_t left = count > INT64_MAX / stride ? INT64_MAX : count * stride;
  FRow.resize(size_t(std::min(left, kPiece)));
  while (left > 0) {
    const size_t piece = size_t(std::min<int64_t>(left, int64_t(FRow.size())));
    if (Take(std::span<uint8_t>(FRow.data(), piece)) < piece) break;
    left -= int64_t(piece);
  }
}

void TdxPDFInflatingImageScanlineSource::ReadNextPixels(std::span<uint8_t> buffer, bool rowEnd) {
  const int64_t pixelBytes = GetComponentCount();
  if (pixelBytes <= 0) return;
  FRow.resize(size_t(FPart.Advance(int64_t(buffer.size()) / pixelBytes, rowEnd)));
  // Tested before Take, so an empty part leaves the buffer alone, while a part the stream can no
  // longer supply is still decoded as missing samples.
  if (FRow.empty()) return;
  FRow.resize(Take(FRow));
  FScanlineDecoder->DecodeScanline(buffer, FRow, 0);
}

void TdxPDFInflatingImageScanlineSource::ReadNextScanlines(std::span<uint8_t> buffer, int count) {
  const int64_t stride = std::max<int64_t>(FScanlineDecoder->GetStride(), 0);
  if (count <= 0) return;
  // The buffer is split evenly among the rows. With 4 rows of stride 100 and 250 bytes inflated,
  // row 2 gets 50 bytes and row 3 none.
  const size_t rowBytes = buffer.size() / size_t(count);
  // The rows' samples in one piece; a stream that ends early leaves the rows
  // after it missing, as row by row.
  FRow.resize(size_t(stride) * size_t(count));
  FRow.resize(Take(FRow));
  for (int i = 0; i < count; ++i)
    FScanlineDecoder->DecodeScanline(buffer.subspan(size_t(i) * rowBytes, rowBytes), FRow,
                                     int64_t(i) * stride);
}

void TdxPDFInflatingImageScanlineSource::ReadNextBitRow(std::span<uint8_t> bits) {
  const int64_t stride = std::max<int64_t>(FScanlineDecoder->GetStride(), 0);
  FRow.resize(static_cast<size_t>(stride));
  FRow.resize(Take(FRow));
  // Hands over the packed bits as they are, with no scaling or colour key, and with the length
  // actually inflated.
  IdxPDFImageScanlineDecoder::CopyBitRow(bits, FRow.data(), FRow.size());
}
