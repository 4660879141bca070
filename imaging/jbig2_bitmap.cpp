/*
 * Keeps 1-bit bitmaps whose memory and processing are paid for from one budget per decode. A
 * bitmap is charged before its bytes are allocated and gives the memory back when it is destroyed
 * or overwritten by a move, while work once spent is never returned. Composing works on whole
 * target bytes, with a mask that protects the pixels outside the overlap.
 */
#include "imaging/jbig2_bitmap.h"

#include <algorithm>
#include <utility>

#include "imaging/imaging_limits.h"
#include "pdf/base/utils/pdf_utils.h"

// At the default rate of 2^18, 1000 bytes in 2 segments give (1000 + 3 * 64) * 2^18 units. The
// extra segment leaves some work even for empty data.
TdxJBIG2Budget::TdxJBIG2Budget(int64_t dataBytes, int64_t segmentCount)
    : FWork((std::max<int64_t>(dataBytes, 0) +
             (std::max<int64_t>(segmentCount, 0) + 1) * TdxImagingLimits::JBIG2SegmentSlackBytes) *
            TdxImagingLimits::JBIG2WorkPerDataByte),
      FMemory(TdxImagingLimits::MaxJBIG2BitmapBytes) {}

void TdxJBIG2Budget::Charge(int64_t units) {
  FWork -= units;
  if (FWork < 0) TdxPDFUtils::Abort();
}

void TdxJBIG2Budget::ChargeBitmap(int64_t width, int64_t height) {
  // Each side is bounded first, so the product is at most 2^56 and cannot overflow.
  if (width < 0 || height < 0 || width > TdxImagingLimits::MaxImagePixels ||
      height > TdxImagingLimits::MaxImagePixels ||
      width * height > TdxImagingLimits::MaxImagePixels)
    TdxPDFUtils::Abort();
  // Rows are rounded up to whole bytes: 10 × 3 pixels take 2 * 3 = 6 bytes.
  int64_t bytes = (width + 7) / 8 * height;
  // Making a bitmap is work too: a stream of empty symbols cannot allocate forever.
  Charge(bytes + 1);
  FMemory -= bytes;
  if (FMemory < 0) TdxPDFUtils::Abort();
}

// Must get the same size that was charged, or the memory count drifts.
void TdxJBIG2Budget::ReleaseBitmap(int64_t width, int64_t height) {
  FMemory += (width + 7) / 8 * height;
}

TdxJBIG2Bitmap::TdxJBIG2Bitmap(int64_t width, int64_t height, TdxJBIG2Budget* budget) {
  budget->ChargeBitmap(width, height);
  FBudget = budget;
  // The charge has bounded both sides by 2^28, so the narrowing loses nothing.
  FWidth = int(width);
  FHeight = int(height);
  FStride = (width + 7) / 8;
  FData.assign(size_t(FStride * height), 0);
}

TdxJBIG2Bitmap::~TdxJBIG2Bitmap() {
  if (FBudget) FBudget->ReleaseBitmap(FWidth, FHeight);
}

// The source loses its budget pointer, so its destructor releases nothing and the bytes are given
// back once, by the new owner.
TdxJBIG2Bitmap::TdxJBIG2Bitmap(TdxJBIG2Bitmap&& other) noexcept
    : FBudget(std::exchange(other.FBudget, nullptr)),
      FWidth(std::exchange(other.FWidth, 0)),
      FHeight(std::exchange(other.FHeight, 0)),
      FStride(std::exchange(other.FStride, 0)),
      FData(std::move(other.FData)) {}

TdxJBIG2Bitmap& TdxJBIG2Bitmap::operator=(TdxJBIG2Bitmap&& other) noexcept {
  if (this != &other) {
    if (FBudget) FBudget->ReleaseBitmap(FWidth, FHeight);
    FBudget = std::exchange(other.FBudget, nullptr);
    FWidth = std::exchange(other.FWidth, 0);
    FHeight = std::exchange(other.FHeight, 0);
    FStride = std::exchange(other.FStride, 0);
    FData = std::move(other.FData);
  }
  return *this;
}

void TdxJBIG2Bitmap::Fill(int value) {
  if (FBudget) FBudget->Charge(int64_t(FData.size()));
  std::fill(FData.begin(), FData.end(), value ? 0xFF : 0);
}

void TdxJBIG2Bitmap::SetHeight(int64_t height, int value) {
  if (height == FHeight) return;
  if (FBudget) {
    // The new height is checked before anything is resized. Old and new size count together for a
    // moment, so both must fit in the remaining memory.
    FBudget->ChargeBitmap(FWidth, height);
    FBudget->ReleaseBitmap(FWidth, FHeight);
  }
  // The stride does not depend on the height, so the existing rows keep their place.
  FData.resize(size_t(FStride * height), value ? 0xFF : 0);
  FHeight = int(height);
}

namespace {

uint8_t Combine(uint8_t target, uint8_t source, TdxJBIG2ComposeOperator op) {
  switch (op) {
    case jcoOr:
      return target | source;
    case jcoAnd:
      return target & source;
    case jcoXor:
      return target ^ source;
    case jcoXnor:
      return uint8_t(~(target ^ source));
    default:
      return source;
  }
}

}  // namespace

void TdxJBIG2Bitmap::Compose(const TdxJBIG2Bitmap& source, int64_t x, int64_t y,
                             TdxJBIG2ComposeOperator op) {
  // Beyond skipping bitmaps that miss each other, this bounds x and y, so the sums below cannot
  // overflow.
  if (x >= FWidth || y >= FHeight || x <= -int64_t(source.FWidth) || y <= -int64_t(source.FHeight))
    return;
  int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(x + source.FWidth, FWidth);
  int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(y + source.FHeight, FHeight);
  if (left >= right || top >= bottom) return;
  if (FBudget) FBudget->Charge((bottom - top) * ((right - left) / 8 + 2));
  // The source's bits of each target byte are gathered 8 at a time: a 16-bit
  // window over the source row, shifted to the target's bit position.
  for (int64_t ty = top; ty < bottom; ++ty) {
    const uint8_t* from = source.Row(int(ty - y));
    uint8_t* to = Row(int(ty));
    for (int64_t byteIndex = left >> 3; byteIndex <= (right - 1) >> 3; ++byteIndex) {
      // Source column of the target byte's bit 7 (its leftmost pixel).
      int64_t sx = byteIndex * 8 - x;
      uint16_t window = 0;
      // Plain division rounds towards zero, which is wrong left of the source: at x = 3 the first
      // target byte has sx = -3, and (-3 - 7) / 8 gives -1. The offset is then 5, and the window
      // shifted by 3 puts source pixel 0 at target column 3.
      int64_t sourceByte = (sx >= 0 ? sx : sx - 7) / 8;  // floor
      for (int k = 0; k < 2; ++k) {
        int64_t index = sourceByte + k;
        // Bytes outside the source row count as 0, so the window never reads beyond it.
        uint8_t value = index >= 0 && index < source.FStride ? from[index] : 0;
        window = uint16_t((window << 8) | value);
      }
      int64_t offset = sx - sourceByte * 8;  // 0..7
      uint8_t bits = uint8_t(window >> (8 - offset));
      // Only the pixels inside both bitmaps change.
      int64_t firstX = std::max(left, byteIndex * 8), lastX = std::min(right, byteIndex * 8 + 8);
      // For columns 3 to 12 the first byte gets 0x1F and the second 0xF8.
      uint8_t mask =
          uint8_t((0xFF >> (firstX - byteIndex * 8)) & (0xFF << (byteIndex * 8 + 8 - lastX)));
      // Source padding bits past its width are not pixels: the mask already
      // stops at x + width.
      uint8_t combined = Combine(to[byteIndex], bits, op);
      to[byteIndex] = uint8_t((to[byteIndex] & ~mask) | (combined & mask));
    }
  }
}
