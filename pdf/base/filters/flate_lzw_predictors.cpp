/*
 * Restores the bytes that stood before row prediction, working on data already decompressed. Apply
 * picks a decoder by predictor number and runs it once; the shared constructor settles the row
 * geometry first, so both decoders can count on a row of at least one byte. The PNG decoder drops
 * a tag byte per row and fills a new buffer, while the TIFF one adds in place on a copy of equal
 * size. Both go left to right because predictions draw on bytes already restored, and both accept
 * a last row cut short.
 */
#include "pdf/base/filters/flate_lzw_predictors.h"

#include <algorithm>
#include <cstdlib>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/utils/pdf_utils.h"

TdxPDFFlateLZWDecodeFilterPredictor::TdxPDFFlateLZWDecodeFilterPredictor(int32_t colors,
                                                                         int32_t bitsPerComponent,
                                                                         int32_t columns)
    : FBitsPerComponent(bitsPerComponent), FComponentCount(colors) {
  bool depthKnown = bitsPerComponent == 1 || bitsPerComponent == 2 || bitsPerComponent == 4 ||
                    bitsPerComponent == 8 || bitsPerComponent == 16;
  if (!depthKnown || colors < 1 || columns < 1) TdxPDFUtils::Abort();
  // For 3 colors of 4 bits and 5 columns: 12 bits and so 2 bytes a pixel, 60 bits and so 8 bytes a
  // row.
  int64_t bitsPerPixel = TdxPDFFilterLimits::CheckedProduct(colors, bitsPerComponent);
  // Whole bytes per pixel, at least one; a 12-bit pixel takes two.
  FBytesPerPixel = std::max<int64_t>((bitsPerPixel + 7) / 8, 1);
  int64_t bitsPerRow = TdxPDFFilterLimits::CheckedProduct(bitsPerPixel, columns);
  FRowLength = (bitsPerRow + 7) / 8;
  // The extra byte is the tag of a PNG row; TIFF rows are held to the same limit.
  TdxPDFFilterLimits::CheckSize(FRowLength + 1);
}

TBytes TdxPDFFlateLZWDecodeFilterPredictor::Apply(const TBytes& data, int32_t predictor,
                                                  int32_t colors, int32_t bitsPerComponent,
                                                  int32_t columns) {
  // Geometry is checked only when a decoder is built, so other predictor numbers return the data
  // even with unusable colors or columns.
  if (predictor == 2) return TdxPDFTIFFPredictor(colors, bitsPerComponent, columns).Decode(data);
  if (predictor >= 10 && predictor <= 15)
    return TdxPDFPNGPredictor(colors, bitsPerComponent, columns).Decode(data);
  return data;
}

TBytes TdxPDFPNGPredictor::Decode(const TBytes& data) const {
  int64_t inputRowSize = InputRowSize();
  int64_t length = static_cast<int64_t>(data.size());
  // A partial last row counts as a row: with 8-byte rows, 20 input bytes are two rows of 9 and a
  // rest of 2, giving 3 rows and 24 output bytes.
  int64_t rows = length / inputRowSize + (length % inputRowSize ? 1 : 0);
  TBytes output(static_cast<size_t>(TdxPDFFilterLimits::CheckedProduct(rows, FRowLength)));
  const uint8_t* in = data.data();
  const uint8_t* end = in + length;
  size_t rowLength = static_cast<size_t>(FRowLength);
  size_t bpp = static_cast<size_t>(std::min<int64_t>(FBytesPerPixel, FRowLength));
  for (int64_t row = 0; row < rows && in < end; ++row) {
    uint8_t tag = *in++;
    size_t count = std::min<size_t>(rowLength, static_cast<size_t>(end - in));
    uint8_t* out = output.data() + static_cast<size_t>(row) * rowLength;
    // The row above is read from the output, already restored; the first row has none and predicts
    // from zeros.
    const uint8_t* up = row > 0 ? out - rowLength : nullptr;
    switch (tag) {
      case 0:
        std::copy(in, in + count, out);
        break;
      case 1:
        // Sums wrap at 256, as the differences did: 200 + 100 gives 44.
        for (size_t i = 0; i < count; ++i)
          out[i] = static_cast<uint8_t>(in[i] + (i >= bpp ? out[i - bpp] : 0));
        break;
      case 2:
        for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(in[i] + (up ? up[i] : 0));
        break;
      case 3:
        for (size_t i = 0; i < count; ++i) {
          int left = i >= bpp ? out[i - bpp] : 0;
          int above = up ? up[i] : 0;
          // The sum is taken as int, so 200 and 100 average to 150 instead of overflowing a byte
          // first.
          out[i] = static_cast<uint8_t>(in[i] + (left + above) / 2);
        }
        break;
      case 4:
        for (size_t i = 0; i < count; ++i) {
          int a = i >= bpp ? out[i - bpp] : 0;
          int b = up ? up[i] : 0;
          int c = up && i >= bpp ? up[i - bpp] : 0;
          int p = a + b - c;
          int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          // Takes the neighbour nearest to a + b - c, with ties going to a, then b. For a = 10, b
          // = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and b is chosen.
          int predicted = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
          out[i] = static_cast<uint8_t>(in[i] + predicted);
        }
        break;
      default:
        TdxPDFUtils::Abort();
    }
    in += count;
  }
  return output;
}

TdxPDFTIFFPredictor::TdxPDFTIFFPredictor(int32_t colors, int32_t bitsPerComponent, int32_t columns)
    : TdxPDFFlateLZWDecodeFilterPredictor(colors, bitsPerComponent, columns), FColumns(columns) {}

TBytes TdxPDFTIFFPredictor::Decode(const TBytes& data) const {
  TBytes output = data;
  size_t length = output.size();
  size_t rowLength = static_cast<size_t>(FRowLength);
  size_t components = static_cast<size_t>(FComponentCount);
  // Prediction restarts with each row: its first pixel is stored as is, so the loops below begin
  // at the second.
  for (size_t start = 0; start < length; start += rowLength) {
    uint8_t* row = output.data() + start;
    size_t count = std::min(rowLength, length - start);
    if (FBitsPerComponent == 16) {
      size_t samples = count / 2;
      for (size_t s = components; s < samples; ++s) {
        // Samples are big-endian and added whole, so that a carry reaches the high byte: 0x01FF +
        // 0x0001 gives 0x0200.
        unsigned left = row[(s - components) * 2] << 8 | row[(s - components) * 2 + 1];
        unsigned value = (row[s * 2] << 8 | row[s * 2 + 1]) + left;
        row[s * 2] = static_cast<uint8_t>(value >> 8);
        row[s * 2 + 1] = static_cast<uint8_t>(value);
      }
    } else if (FBitsPerComponent == 8) {
      for (size_t i = components; i < count; ++i)
        row[i] = static_cast<uint8_t>(row[i] + row[i - components]);
    } else {
      // Samples of 1, 2 or 4 bits are differenced sample by sample, not byte by byte.
      unsigned bits = static_cast<unsigned>(FBitsPerComponent);
      unsigned mask = (1u << bits) - 1;
      // Padding bits at the row's end are not samples: 3 columns of one 2-bit component fill 6
      // bits of a byte that has room for 4 samples, and only 3 are touched. The second bound
      // covers a short last row.
      size_t samples =
          std::min<size_t>(static_cast<size_t>(FColumns) * components, count * 8 / bits);
      // Samples are packed from the high bit down: 2-bit sample 1 starts at bit 2 and is shifted
      // right by 4.
      auto get = [&](size_t s) {
        size_t bit = s * bits;
        return (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
      };
      for (size_t s = components; s < samples; ++s) {
        unsigned value = (get(s) + get(s - components)) & mask;
        size_t bit = s * bits;
        unsigned shift = 8 - bits - bit % 8;
        // Clears the sample's old bits before setting the new ones, leaving its neighbours in the
        // byte alone; the next sample reads this result as its left neighbour.
        row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~(mask << shift)) | value << shift);
      }
    }
  }
  return output;
}
