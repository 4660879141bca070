/*
 * Turns packed image samples of 1, 2, 4, 8 or 16 bits into rows of 8-bit components, with a mask
 * byte after each pixel when the image has a colour key. A factory picks the decoder by bit depth,
 * and the source at the end drives it. The decoders keep no position: the source holds the byte
 * offset of the current row and passes it with the whole data on each call. Rows therefore come in
 * order, and each read or skip moves the offset by whole strides. Samples beyond the data decode
 * as all bits set, so truncated images still give full rows.
 */
#include "pdf/base/filters/image_scanline_decoder.h"

#include <algorithm>

// The image must not be null here. Negative sizes become 0, so strides and the casts to size_t
// never see a negative value. FIsColorKeyPresent reads the member FColorKey, which works because
// FColorKey is declared before it.
TdxPDFImageScanlineDecoder::TdxPDFImageScanlineDecoder(IdxPDFDocumentImage* image,
                                                       int componentCount)
    : FComponentCount(std::max(componentCount, 0)),
      FWidth(std::max(image->GetWidth(), 0)),
      FColorKey(image->GetColorKeyMask()),
      FIsColorKeyPresent(!FColorKey.empty()) {}

TdxPDFImageScanlineDecoderPtr TdxPDFImageScanlineDecoder::CreateImageScanlineDecoder(
    IdxPDFDocumentImage* image, int componentCount) {
  switch (image->GetBitsPerComponent()) {
    case 1:
    case 2:
    case 4:
      return std::make_shared<TdxPDFNonByteAlignedImageScanlineDecoder>(
          image, componentCount, image->GetBitsPerComponent());
    case 16:
      return std::make_shared<TdxPDFByteAlignedImageScanlineDecoder>(image, componentCount, 2);
    // Any depth other than 1, 2, 4 or 16 is read as one byte per sample, so an odd value still
    // yields a decoder.
    default:
      return std::make_shared<TdxPDFByteAlignedImageScanlineDecoder>(image, componentCount, 1);
  }
}

// Both ends of the range count as inside. The sample is the raw one, before scaling to 8 bits: a
// 4-bit image is compared with values from 0 to 15, not 0 to 255.
bool TdxPDFImageScanlineDecoder::InsideColorKey(int component, uint32_t sample) const {
  // A key shorter than the components (a hand-made image) masks nothing out.
  if (component >= static_cast<int>(FColorKey.size())) return false;
  const TdxDoubleRange& range = FColorKey[static_cast<size_t>(component)];
  return sample >= range.Min && sample <= range.Max;
}

// The factor stretches the largest sample to exactly 255: 4 bits give mask 15 and factor 17, 2
// bits give 3 and 85, 1 bit gives 1 and 255. The stride rounds the row up to whole bytes: 3
// components, width 5 and 2 bits make 30 bits, hence 4 bytes.
TdxPDFNonByteAlignedImageScanlineDecoder::TdxPDFNonByteAlignedImageScanlineDecoder(
    IdxPDFDocumentImage* image, int componentCount, int bitsPerComponent)
    : TdxPDFImageScanlineDecoder(image, componentCount),
      FBitsPerComponent(bitsPerComponent),
      FMask((1u << bitsPerComponent) - 1),
      FFactor(255 / FMask),
      FAlignedStride((int64_t(FComponentCount) * FWidth * bitsPerComponent + 7) / 8) {}

void TdxPDFNonByteAlignedImageScanlineDecoder::DecodeScanline(std::span<uint8_t> output,
                                                              TByteSpan data, int64_t offset) {
  const int64_t dataBits = int64_t(data.size()) * 8;
  // Counted in bits from here on, since samples start inside bytes.
  int64_t position = offset * 8;
  size_t out = 0;
  const size_t pixelBytes = size_t(FComponentCount) + (FIsColorKeyPresent ? 1 : 0);
  int x = 0;
  // The quick path takes the smallest of the full bytes in the row, the output's room and the data
  // left. A width of 20 gives 2 whole bytes, or 16 pixels; the general loop below does the last 4,
  // and also any pixels the data lacks.
  if (FBitsPerComponent == 1 && FComponentCount == 1 && !FIsColorKeyPresent && offset >= 0) {
    // One bit a pixel (fax pages, masks): whole bytes at a time.
    size_t whole = std::min({static_cast<size_t>(FWidth) / 8, output.size() / 8,
                             data.size() - std::min(data.size(), static_cast<size_t>(offset))});
    // Past the data (or without any) no byte is read and no pointer is formed.
    const uint8_t* in = whole ? data.data() + offset : nullptr;
    for (size_t i = 0; i < whole; ++i, out += 8) {
      uint8_t byte = in[i];
      // The most significant bit is the leftmost pixel.
      for (int bit = 0; bit < 8; ++bit) output[out + bit] = (byte >> (7 - bit)) & 1 ? 255 : 0;
    }
    x = static_cast<int>(whole * 8);
    position += static_cast<int64_t>(whole) * 8;
  }
  // A pixel is written only if all its bytes fit, the mask byte included; the rest of the output
  // stays untouched.
  for (; x < FWidth && out + pixelBytes <= output.size(); ++x) {
    bool masked = true;
    for (int c = 0; c < FComponentCount; ++c) {
      uint32_t sample = FMask;  // missing data reads as all bits set
      if (position >= 0 && position + FBitsPerComponent <= dataBits) {
        uint8_t byte = data[static_cast<size_t>(position >> 3)];
        // A sample never straddles two bytes, as 1, 2 and 4 divide 8 and rows start on a byte.
        // With 2 bits at position 10, the byte is number 1 and the shift is 8 - 2 - 2 = 4.
        sample = (byte >> (8 - FBitsPerComponent - (position & 7))) & FMask;
      }
      output[out++] = static_cast<uint8_t>(sample * FFactor);
      // One component outside its range is enough to keep the whole pixel.
      if (FIsColorKeyPresent) masked = masked && InsideColorKey(c, sample);
      position += FBitsPerComponent;
    }
    if (FIsColorKeyPresent) output[out++] = masked ? 0 : 255;
  }
}

TdxPDFByteAlignedImageScanlineDecoder::TdxPDFByteAlignedImageScanlineDecoder(
    IdxPDFDocumentImage* image, int componentCount, int step)
    : TdxPDFImageScanlineDecoder(image, componentCount), FStep(step) {}

// Samples fill whole bytes, so rows need no padding: 3 components, width 10 and step 2 make 60
// bytes.
int64_t TdxPDFByteAlignedImageScanlineDecoder::GetStride() const {
  return int64_t(FComponentCount) * FWidth * FStep;
}

void TdxPDFByteAlignedImageScanlineDecoder::DecodeScanline(std::span<uint8_t> output,
                                                           TByteSpan data, int64_t offset) {
  const int64_t size = static_cast<int64_t>(data.size());
  int64_t position = offset;
  size_t out = 0;
  const size_t pixelBytes = size_t(FComponentCount) + (FIsColorKeyPresent ? 1 : 0);
  const uint32_t largest = FStep == 2 ? 0xFFFF : 0xFF;
  const size_t rowSamples = static_cast<size_t>(FComponentCount) * static_cast<size_t>(FWidth);
  const size_t samples = std::min(rowSamples, output.size());
  // Comparing with what is left after the offset lets the copy below run without a check per
  // sample; a row that is cut short goes through the slow loop instead.
  if (!FIsColorKeyPresent && offset >= 0 &&
      static_cast<int64_t>(samples) * FStep <= size - offset) {
    // The row (or the part of it asked for) inside the data, no key to test:
    // the samples as they are (their high bytes for 16 bits).
    const uint8_t* in = data.data() + offset;
    if (FStep == 1) {
      std::copy_n(in, samples, output.data());
    } else {
      for (size_t i = 0; i < samples; ++i) output[i] = in[i * 2];
    }
    return;
  }
  for (int x = 0; x < FWidth && out + pixelBytes <= output.size(); ++x) {
    bool masked = true;
    for (int c = 0; c < FComponentCount; ++c) {
      uint32_t sample = largest;  // missing data reads as all bits set
      // A 16-bit sample needs both its bytes: a lone last byte counts as missing and gives 255.
      if (position >= 0 && position + FStep <= size) {
        sample = data[static_cast<size_t>(position)];
        if (FStep == 2) sample = (sample << 8) | data[static_cast<size_t>(position + 1)];
      }
      // The output drops the low byte (0x1234 becomes 0x12), but the colour key is tested on all
      // 16 bits.
      output[out++] = static_cast<uint8_t>(FStep == 2 ? sample >> 8 : sample);
      if (FIsColorKeyPresent) masked = masked && InsideColorKey(c, sample);
      position += FStep;
    }
    if (FIsColorKeyPresent) output[out++] = masked ? 0 : 255;
  }
}

// TdxPDFCommonImageScanlineSource (declared with the filters, which make it)

TdxPDFImageScanlineSourcePtr TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(
    TBytes data, IdxPDFDocumentImage* image, int componentCount) {
  auto bytes = std::make_shared<const TBytes>(std::move(data));
  // The span is taken before the pointer is moved on; it stays valid because moving a shared_ptr
  // leaves the vector where it is.
  TByteSpan span = *bytes;
  return CreateImageScanlineSource(std::move(bytes), span, image, componentCount);
}

TdxPDFImageScanlineSourcePtr TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(
    std::shared_ptr<const void> owner, TByteSpan data, IdxPDFDocumentImage* image,
    int componentCount) {
  if (!image) return nullptr;
  return std::make_shared<TdxPDFCommonImageScanlineSource>(
      std::move(owner), data,
      TdxPDFImageScanlineDecoder::CreateImageScanlineDecoder(image, componentCount));
}

// Must agree with the bytes per pixel that DecodeScanline writes, mask byte included.
int TdxPDFCommonImageScanlineSource::GetComponentCount() const {
  return FScanlineDecoder->GetComponentCount() + (FScanlineDecoder->IsColorKeyPresent() ? 1 : 0);
}

bool TdxPDFCommonImageScanlineSource::HasAlpha() const {
  return FScanlineDecoder->IsColorKeyPresent();
}

// The offset moves a full stride even if the buffer held less than a row, so the next read starts
// at a row boundary.
void TdxPDFCommonImageScanlineSource::ReadNextScanline(std::span<uint8_t> buffer) {
  FScanlineDecoder->DecodeScanline(buffer, FSourceData, FSourceOffset);
  FSourceOffset += FScanlineDecoder->GetStride();
}

void TdxPDFCommonImageScanlineSource::SkipScanlines(int64_t count, size_t) {
  const int64_t stride = FScanlineDecoder->GetStride();
  // Dividing first caps the count, so neither the product nor the sum can overflow.
  if (count > 0 && stride > 0)
    FSourceOffset += std::min(count, (INT64_MAX - FSourceOffset) / stride) * stride;
}

bool TdxPDFCommonImageScanlineSource::ReadsPixelParts() const {
  return FPart.CanPart();
}

void TdxPDFCommonImageScanlineSource::ReadNextPixels(std::span<uint8_t> buffer, bool rowEnd) {
  const int64_t pixelBytes = GetComponentCount();
  if (pixelBytes <= 0) return;
  // Taken before Advance, so it is where this part begins. FSourceOffset stays at the start of the
  // row until rowEnd.
  const int64_t at = FPart.ByteInRow();
  // A part past the decoder's row (a row asked wider than the image's) is
  // left as it is, as a whole row's read leaves the buffer's rest.
  if (FPart.Advance(int64_t(buffer.size()) / pixelBytes, rowEnd) > 0 || at == 0)
    FScanlineDecoder->DecodeScanline(buffer, FSourceData, FSourceOffset + at);
  if (rowEnd) FSourceOffset += FScanlineDecoder->GetStride();
}

void TdxPDFCommonImageScanlineSource::ReadNextBitRow(std::span<uint8_t> bits) {
  const int64_t stride = FScanlineDecoder->GetStride();
  const size_t size = FSourceData.size();
  // Clamped to the data's size so that size - at cannot wrap. With 10 bytes, offset 8 and stride
  // 4, the row gets 2 bytes and the next one none.
  const size_t at =
      FSourceOffset >= 0 ? size_t(std::min<int64_t>(FSourceOffset, int64_t(size))) : size;
  IdxPDFImageScanlineDecoder::CopyBitRow(
      bits, FSourceData.data() + at,
      std::min<size_t>(size - at, size_t(std::max<int64_t>(stride, 0))));
  FSourceOffset += stride;
}
