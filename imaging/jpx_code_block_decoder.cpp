#include "imaging/jpx_code_block_decoder.h"

#include <algorithm>
#include <array>

#include "imaging/jpx_exception.h"
#include "imaging/mq_decoder.h"
#include "pdf/base/utils/pdf_limits.h"

namespace {

enum : uint8_t { kSignificant = 1, kNegative = 2, kRefined = 4, kVisited = 8 };

constexpr int kRunLengthContext = 17;
constexpr int kUniformContext = 18;
constexpr int kCodeBlockResetContexts = 0x02;
constexpr int kCodeBlockVerticallyCausal = 0x08;
constexpr int kCodeBlockSegmentationSymbols = 0x20;

// Zero-coding context labels, by orientation and neighbour counts.
std::array<uint8_t, 3 * 5 * 9> BuildZeroContexts() {
  std::array<uint8_t, 3 * 5 * 9> table{};
  for (int h = 0; h <= 2; ++h)
    for (int v = 0; v <= 2; ++v)
      for (int d = 0; d <= 4; ++d)
        for (int kind = 0; kind < 3; ++kind) {
          int result;
          if (kind == 2) {  // HH
            const int hv = h + v;
            if (d >= 3)
              result = 8;
            else if (d == 2)
              result = hv >= 1 ? 7 : 6;
            else if (d == 1)
              result = hv >= 2 ? 5 : hv == 1 ? 4 : 3;
            else
              result = hv >= 2 ? 2 : hv;
          } else {
            // LL and LH by the horizontal count first; HL by the vertical.
            const int a = kind == 1 ? v : h, b = kind == 1 ? h : v;
            if (a == 2)
              result = 8;
            else if (a == 1)
              result = b >= 1 ? 7 : d >= 1 ? 6 : 5;
            else if (b == 2)
              result = 4;
            else if (b == 1)
              result = 3;
            else
              result = d >= 2 ? 2 : d;
          }
          table[size_t(kind * 45 + (h * 3 + v) * 5 + d)] = uint8_t(result);
        }
  return table;
}

const std::array<uint8_t, 3 * 5 * 9>& ZeroContexts() {
  static const std::array<uint8_t, 3 * 5 * 9> table = BuildZeroContexts();
  return table;
}

class TDecoder {
 public:
  TDecoder(const TdxJPXCodeBlock& block, TdxJPXSubBandKind kind, int style,
           TdxJPXCodeBlockCoefficients& result)
      : FBlock(block),
        FStyle(style),
        FWidth(int(block.Width())),
        FHeight(int(block.Height())),
        FStride(FWidth + 2),
        FFlags(size_t(FStride) * (FHeight + 2), 0),
        FResult(result),
        FState(TByteSpan(block.FEncodedData.data(), block.FEncodedData.size())) {
    FKindOffset = (kind == sbHH ? 2 : kind == sbHL ? 1 : 0) * 45;
    FResult.Width = FWidth;
    FResult.Height = FHeight;
    FResult.Values.assign(size_t(FWidth) * FHeight, 0);
    FResult.BitPlanes.assign(size_t(FWidth) * FHeight, uint8_t(block.FZeroBitPlanes));
    ResetContexts();
  }

  void Run() {
    const int passes = FBlock.FCodingPassCount;
    if (FBlock.FZeroBitPlanes + (passes + 2) / 3 > TdxPDFLimits::JPXMaxBitPlanes)
      JPXRaiseInvalidFormat();
    for (int pass = 0; pass < passes; ++pass) {
      const int type = pass == 0 ? 2 : (pass - 1) % 3;
      if (type == 0)
        SignificancePass();
      else if (type == 1)
        RefinementPass();
      else
        CleanupPass();
      if (FStyle & kCodeBlockResetContexts) ResetContexts();
    }
  }

 private:
  void ResetContexts() {
    FContexts.fill(0);
    FContexts[0] = 4 << 1;
    FContexts[kRunLengthContext] = 3 << 1;
    FContexts[kUniformContext] = 46 << 1;
  }
  uint8_t* FlagAt(int x, int y) { return &FFlags[size_t(y + 1) * FStride + size_t(x + 1)]; }
  // Whether the row below belongs to the next stripe and is not looked at.
  bool CausalBelow(int y) const { return (FStyle & kCodeBlockVerticallyCausal) && (y & 3) == 3; }

  int ZeroContext(const uint8_t* f, int y) const {
    const int s = FStride;
    const bool below = !CausalBelow(y);
    const int h = (f[-1] & kSignificant) + (f[1] & kSignificant);
    const int v = (f[-s] & kSignificant) + (below ? (f[s] & kSignificant) : 0);
    const int d = (f[-s - 1] & kSignificant) + (f[-s + 1] & kSignificant) +
                  (below ? (f[s - 1] & kSignificant) + (f[s + 1] & kSignificant) : 0);
    return ZeroContexts()[size_t(FKindOffset + (h * 3 + v) * 5 + d)];
  }
  static int Contribution(uint8_t flag) {
    return (flag & kSignificant) ? ((flag & kNegative) ? -1 : 1) : 0;
  }
  // Decodes the sign of a coefficient that has just become significant.
  void DecodeSign(uint8_t* f, int x, int y) {
    const int s = FStride;
    int h = Contribution(f[-1]) + Contribution(f[1]);
    int v = Contribution(f[-s]) + (CausalBelow(y) ? 0 : Contribution(f[s]));
    h = std::clamp(h, -1, 1);
    v = std::clamp(v, -1, 1);
    static constexpr uint8_t kLabels[3][3] = {{13, 12, 11}, {10, 9, 10}, {11, 12, 13}};
    const int context = kLabels[1 - h][1 - v];
    const int xorBit = (h < 0 || (h == 0 && v < 0)) ? 1 : 0;
    const int negative = FState.Decode(FContexts.data(), context) ^ xorBit;
    *f |= kSignificant | (negative ? kNegative : 0);
    FResult.Values[size_t(y) * FWidth + x] = negative ? -1 : 1;
  }
  bool HasSignificantNeighbour(const uint8_t* f, int y) const {
    const int s = FStride;
    const bool below = !CausalBelow(y);
    return ((f[-1] | f[1] | f[-s] | f[-s - 1] | f[-s + 1]) & kSignificant) ||
           (below && ((f[s] | f[s - 1] | f[s + 1]) & kSignificant));
  }
  void CountPlane(int x, int y) { ++FResult.BitPlanes[size_t(y) * FWidth + x]; }

  void SignificancePass() {
    for (int y0 = 0; y0 < FHeight; y0 += 4)
      for (int x = 0; x < FWidth; ++x)
        for (int y = y0; y < std::min(y0 + 4, FHeight); ++y) {
          uint8_t* f = FlagAt(x, y);
          if (*f & kSignificant) continue;
          const int context = ZeroContext(f, y);
          if (context == 0) continue;
          *f |= kVisited;
          CountPlane(x, y);
          if (FState.Decode(FContexts.data(), context)) DecodeSign(f, x, y);
        }
  }

  void RefinementPass() {
    for (int y0 = 0; y0 < FHeight; y0 += 4)
      for (int x = 0; x < FWidth; ++x)
        for (int y = y0; y < std::min(y0 + 4, FHeight); ++y) {
          uint8_t* f = FlagAt(x, y);
          if ((*f & (kSignificant | kVisited)) != kSignificant) continue;
          const int context = (*f & kRefined) ? 16 : HasSignificantNeighbour(f, y) ? 15 : 14;
          const int bit = FState.Decode(FContexts.data(), context);
          int32_t& value = FResult.Values[size_t(y) * FWidth + x];
          value = value < 0 ? 2 * value - bit : 2 * value + bit;
          *f |= kRefined;
          CountPlane(x, y);
        }
  }

  void CleanupPass() {
    for (int y0 = 0; y0 < FHeight; y0 += 4)
      for (int x = 0; x < FWidth; ++x) {
        int y = y0;
        const int yEnd = std::min(y0 + 4, FHeight);
        if (yEnd - y0 == 4) {
          bool runLength = true;
          for (int k = y0; k < yEnd && runLength; ++k) {
            const uint8_t* f = FlagAt(x, k);
            runLength = !(*f & (kSignificant | kVisited)) && ZeroContext(f, k) == 0;
          }
          if (runLength) {
            if (!FState.Decode(FContexts.data(), kRunLengthContext)) {
              for (int k = y0; k < yEnd; ++k) CountPlane(x, k);
              continue;
            }
            int row = FState.Decode(FContexts.data(), kUniformContext) << 1;
            row |= FState.Decode(FContexts.data(), kUniformContext);
            for (int k = y0; k < y0 + row; ++k) CountPlane(x, k);
            y = y0 + row;
            CountPlane(x, y);
            DecodeSign(FlagAt(x, y), x, y);
            ++y;
          }
        }
        for (; y < yEnd; ++y) {
          uint8_t* f = FlagAt(x, y);
          if (*f & (kSignificant | kVisited)) continue;
          CountPlane(x, y);
          if (FState.Decode(FContexts.data(), ZeroContext(f, y))) DecodeSign(f, x, y);
        }
      }
    if (FStyle & kCodeBlockSegmentationSymbols)
      for (int i = 0; i < 4; ++i) FState.Decode(FContexts.data(), kUniformContext);
    for (uint8_t& flag : FFlags) flag &= uint8_t(~kVisited);
  }

  const TdxJPXCodeBlock& FBlock;
  int FStyle;
  int FWidth, FHeight, FStride;
  int FKindOffset = 0;
  std::vector<uint8_t> FFlags;
  TdxJPXCodeBlockCoefficients& FResult;
  TdxArithmeticState FState;
  std::array<uint8_t, 19> FContexts{};
};

}  // namespace

void TdxJPXCoefficientBitModel::Decode(const TdxJPXCodeBlock& block, TdxJPXSubBandKind kind,
                                       int codeBlockStyle, TdxJPXCodeBlockCoefficients& result) {
  TDecoder decoder(block, kind, codeBlockStyle, result);
  decoder.Run();
}
