/*
 * Turns one tile's compressed code-blocks into rows of interleaved 8-bit pixels. Parse picks the
 * inverse colour transform and has TComponentBuilder rebuild the samples: code-blocks are decoded
 * and dequantized into one float buffer per component, then the wavelet levels are undone in that
 * buffer, coarsest first. The buffers then move into TdxJPXColorTransformation, whose constructor
 * precomputes each component's shift, scale and column map. TransformLine makes one row per call
 * without changing the object, and its scratch buffers are per thread. Building consumes the
 * tile's compressed bytes, so it is a one-time step for a tile.
 */
#include "imaging/jpx_color_transformation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

#include "imaging/jpx_code_block_decoder.h"
#include "imaging/jpx_exception.h"
#include "imaging/jpx_wavelet.h"
#include "pdf/base/utils/pdf_task.h"

namespace {

// Below these sizes a tile's components, or a component's code-blocks, are
// decoded on the calling thread: starting threads would cost more.
constexpr int64_t kParallelTileSamples = 128 * 128;
constexpr int64_t kParallelCodedBytes = 16 * 1024;

// Rounds towards minus infinity, where plain division rounds towards zero: FloorDiv(-3, 2) is -((3
// + 1) / 2) = -2, not -1. b must be positive.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The step-size index of a sub-band: 0 for LL, else 3 (N - nb) + orientation.
int StepIndex(const TdxJPXSubBand& band, int levels) {
  if (band.FKind == sbLL) return 0;
  // With 5 levels, a band of resolution level 4 gets 3 * (5 - 4) = 3 plus its kind.
  return 3 * (levels - band.FResolutionLevelIndex) + int(band.FKind);
}

// Where a sub-band's coefficients lie in its component's samples.
struct TBandArea {
  float* Data = nullptr;  // the band's first coefficient
  size_t Stride = 0;
  // x and y are in the band's own coordinates, which need not start at 0, so the band's origin is
  // taken off first. Nothing is range-checked here; AreaOf checks the band's size beforehand.
  float* At(const TdxJPXSubBand& band, int64_t x, int64_t y) const {
    return Data + size_t(y - band.Y0) * Stride + size_t(x - band.X0);
  }
};

// Dequantizes one code-block's coefficients into the sub-band; false when a
// lossless block gave fractions (more bit-planes than its band has).
bool StoreCodeBlock(const TdxJPXTileComponent& component, const TdxJPXSubBand& band,
                    const TdxJPXCodeBlock& block, const TdxJPXCodeBlockCoefficients& decoded,
                    const TBandArea& target) {
  const TdxJPXQuantizationComponentParameters& q = component.FQuantizationParameters;
  const int levels = component.FCodingStyle.FDecompositionLevelCount;
  const auto step = q.StepOf(StepIndex(band, levels), band.FResolutionLevelIndex, levels);
  const int guard = q.FGuardBits;
  // The value of one quantization step. A mantissa of 1024 gives 1.5, which is then doubled for
  // each bit by which the component's depth plus the band's gain exceeds the exponent.
  const double delta =
      q.FStyle == qsNone
          ? 1.0
          : (1.0 + step.Mantissa / 2048.0) *
                std::ldexp(1.0, component.FBitsPerComponent + band.GainBits() - step.Exponent);
  bool whole = true;
  // The shift and scale of a coefficient with the block's base bit-planes and
  // with one more.
  int shifts[2];
  double scales[2];
  for (int extra = 0; extra < 2; ++extra) {
    // The shift is the number of low bit-planes that were not decoded. With exponent 8, 2 guard
    // bits and 7 base planes it is 8 + 2 - 7 - 1 = 2, so a decoded unit is worth 4 steps; one more
    // plane makes it 1.
    shifts[extra] = step.Exponent + guard - (decoded.BasePlanes + extra) - 1;
    scales[extra] = delta * std::ldexp(1.0, shifts[extra]);
  }
  const bool lossless = q.FStyle == qsNone;
  // A whole lossless block: the values themselves, in a loop the compiler vectorises.
  if (lossless && shifts[0] == 0 && decoded.AllBasePlanes) {
    for (int y = 0; y < decoded.Height; ++y) {
      float* row = target.At(band, block.X0, block.Y0 + y);
      const int32_t* values = &decoded.Values[size_t(y) * decoded.Width];
      for (int x = 0; x < decoded.Width; ++x) row[x] = float(values[x]);
    }
    return true;
  }
  for (int y = 0; y < decoded.Height; ++y) {
    float* row = target.At(band, block.X0, block.Y0 + y);
    const int32_t* values = &decoded.Values[size_t(y) * decoded.Width];
    const uint8_t* planes =
        decoded.AllBasePlanes ? nullptr : &decoded.BitPlanes[size_t(y) * decoded.Width];
    for (int x = 0; x < decoded.Width; ++x) {
      const int32_t v = values[x];
      // Zero stays exactly zero. The half step added below would otherwise turn every empty
      // coefficient into noise.
      if (v == 0) {
        row[x] = 0;
        continue;
      }
      // Indexes the two-entry tables, so a coefficient may have the base number of planes or one
      // more, nothing else.
      const int extra = planes ? planes[x] - decoded.BasePlanes : 0;
      const int shift = shifts[extra];
      if (lossless && shift == 0) {
        row[x] = float(v);
        continue;
      }
      // More planes than the step allows is an error for quantized data. In a lossless block it is
      // accepted, but the result is no longer whole and the caller is told so.
      if (!lossless && shift < 0) JPXRaiseInvalidFormat();
      if (shift < 0) whole = false;
      // Places the value in the middle of its uncertainty interval, away from zero: a lossless 3
      // with shift 2 stands for 12 to 16 and becomes 3.5 * 4 = 14.
      const double half = v < 0 ? -0.5 : 0.5;
      row[x] = float((double(v) + half) * scales[extra]);
    }
  }
  return whole;
}

// Every component of a tile, the components side by side: first every
// code-block of the tile, then the wavelet levels, each level's rows and then
// its columns in chunks.
class TComponentBuilder {
 public:
  explicit TComponentBuilder(TdxJPXTile& tile)
      : FComponents(tile.Components()),
        FReduction(tile.Reduction()),
        FParallel(tile.Width() * tile.Height() >= kParallelTileSamples),
        FStates(FComponents.size()) {}

  // The order is fixed: the wavelet needs every band in place, and the samples are moved out at
  // the end, so a builder can be used once.
  std::vector<TdxJPXTileComponentData> Build() {
    DecodeCodeBlocks();
    Transform();
    std::vector<TdxJPXTileComponentData> result(FComponents.size());
    for (size_t c = 0; c < FComponents.size(); ++c) {
      const TdxJPXTileComponent& component = FComponents[c];
      const TdxJPXResolutionLevel& top = Top(component);
      TdxJPXTileComponentData& data = result[c];
      data.FBitsPerComponent = component.FBitsPerComponent;
      data.X0 = top.X0;
      data.Y0 = top.Y0;
      data.Width = int(std::max<int64_t>(top.Width(), 0));
      data.Height = int(std::max<int64_t>(top.Height(), 0));
      data.FHorizontalSeparation = component.FHorizontalSeparation;
      data.FVerticalSeparation = component.FVerticalSeparation;
      data.FData = std::move(FStates[c].Samples);
    }
    return result;
  }

 private:
  struct TState {
    // The component's samples: its sub-bands, level by level, then the
    // inverse transform in place.
    TdxJPXSamples Samples;
    // Whether the samples are still whole numbers. Each wavelet level takes it as input and its
    // result replaces it.
    bool Integer = false;
    // Atomic because code-blocks of the same component may be decoded on different threads and set
    // it together.
    std::atomic<bool> Fractional{false};
  };
  // Points into the component's band and block vectors, which must not be resized while jobs
  // exist.
  struct TJob {
    size_t Component;
    TdxJPXSubBand* Band;
    TdxJPXCodeBlock* Block;
    TBandArea Target;
  };

  // The finest level rebuilt: the component itself unless the tile is reduced.
  int TopLevel(const TdxJPXTileComponent& component) const {
    // The reduction must not exceed the component's level count, since the result is used as an
    // index after a cast to size_t.
    return component.FCodingStyle.FDecompositionLevelCount - FReduction;
  }
  const TdxJPXResolutionLevel& Top(const TdxJPXTileComponent& component) const {
    return component.FResolutionLevels[size_t(TopLevel(component))];
  }

  // The actions capture local variables by reference and may run in any order, so they must be
  // independent of each other and finished before this returns.
  static void Run(bool parallel, int count, const std::function<void(int)>& action) {
    if (parallel && count > 1)
      TdxPDFTask::ForEach(0, count, action);
    else
      for (int i = 0; i < count; ++i) action(i);
  }

  // Where sub-band b of level r lies in the component's samples: level 0's
  // LL at the origin; a level's HL right of the level below (the previous
  // resolution), LH below it, HH diagonally. Sizes that do not fit are refused.
  TBandArea AreaOf(TdxJPXTileComponent& component, TState& state, int r, size_t b) const {
    // Every level uses the stride of the finest level rebuilt. The coarser levels thus sit in the
    // top left corner of the same buffer, where the next level expects its low band.
    const size_t stride = size_t(std::max<int64_t>(Top(component).Width(), 0));
    const TdxJPXSubBand& band = component.FResolutionLevels[size_t(r)].FSubBands[b];
    int64_t x = 0, y = 0, width = component.FResolutionLevels[0].Width(),
            height = component.FResolutionLevels[0].Height();
    // If the level below is 5 x 4 and this one 9 x 8, HL starts at (5, 0) and is 4 x 4, LH starts
    // at (0, 4) and is 5 x 4, and HH fills the 4 x 4 corner at (5, 4).
    if (r > 0) {
      const TdxJPXResolutionLevel& below = component.FResolutionLevels[size_t(r) - 1];
      const TdxJPXResolutionLevel& level = component.FResolutionLevels[size_t(r)];
      const bool right = band.FKind == sbHL || band.FKind == sbHH;
      const bool lower = band.FKind == sbLH || band.FKind == sbHH;
      x = right ? below.Width() : 0;
      y = lower ? below.Height() : 0;
      width = right ? level.Width() - below.Width() : below.Width();
      height = lower ? level.Height() - below.Height() : below.Height();
    }
    if (std::max<int64_t>(band.Width(), 0) != std::max<int64_t>(width, 0) ||
        std::max<int64_t>(band.Height(), 0) != std::max<int64_t>(height, 0))
      JPXRaiseInvalidFormat();
    return {state.Samples.data() + size_t(y) * stride + size_t(x), stride};
  }

  void DecodeCodeBlocks() {
    std::vector<TJob> jobs;
    int64_t codedBytes = 0;
    for (size_t c = 0; c < FComponents.size(); ++c) {
      TdxJPXTileComponent& component = FComponents[c];
      TState& state = FStates[c];
      // Levels finer than this are not queued, so a reduced tile also saves the work of decoding
      // their code-blocks.
      const int levels = TopLevel(component);
      // Whole-number arithmetic needs both the reversible wavelet and unquantized coefficients; a
      // fractional code-block can still revoke it in Transform.
      state.Integer = component.FCodingStyle.FUseWaveletTransformation &&
                      component.FQuantizationParameters.FStyle == qsNone;
      // Every sample is written by the code-block that covers it.
      const TdxJPXResolutionLevel& top = Top(component);
      state.Samples.resize(size_t(std::max<int64_t>(top.Width(), 0)) *
                           size_t(std::max<int64_t>(top.Height(), 0)));
      for (int r = 0; r <= levels; ++r) {
        TdxJPXResolutionLevel& level = component.FResolutionLevels[size_t(r)];
        for (size_t b = 0; b < level.FSubBands.size(); ++b) {
          TdxJPXSubBand& band = level.FSubBands[b];
          if (band.FCodeBlocks.empty()) continue;
          const TBandArea target = AreaOf(component, state, r, b);
          for (TdxJPXCodeBlock& block : band.FCodeBlocks) {
            jobs.push_back({c, &band, &block, target});
            codedBytes += int64_t(block.FEncodedData.size());
          }
        }
      }
    }
    // The largest first, so that no thread is left with a large one at the end.
    std::stable_sort(jobs.begin(), jobs.end(), [](const TJob& a, const TJob& b) {
      return a.Block->FEncodedData.size() > b.Block->FEncodedData.size();
    });
    // May run on several threads at once. Jobs write to separate rectangles of the sample buffer
    // and share just the Fractional flag.
    auto decode = [&](int i) {
      const TJob& job = jobs[size_t(i)];
      const TdxJPXTileComponent& component = FComponents[job.Component];
      const TdxJPXCodeBlock& block = *job.Block;
      // A block without coding passes has nothing to decode, but its samples must still be set,
      // because no later step clears them.
      if (block.FCodingPassCount == 0) {
        for (int64_t y = block.Y0; y < block.Y1; ++y)
          std::fill_n(job.Target.At(*job.Band, block.X0, y), block.Width(), 0.0f);
        return;
      }
      // Kept per thread so that its buffers are reused from one block to the next.
      thread_local TdxJPXCodeBlockCoefficients decoded;
      TdxJPXCoefficientBitModel::Decode(block, job.Band->FKind,
                                        component.FCodingStyle.FCodeBlockCodingStyle, decoded);
      if (!StoreCodeBlock(component, *job.Band, block, decoded, job.Target))
        FStates[job.Component].Fractional = true;
      // Swapping with an empty vector releases the memory at once, which clear() would not, and
      // keeps the peak low while the samples fill up.
      TBytes().swap(job.Block->FEncodedData);
    };
    // Threads only pay off for more than a few small code-blocks.
    Run(codedBytes >= kParallelCodedBytes, int(jobs.size()), decode);
  }

  void Transform() {
    int most = 0;
    for (size_t c = 0; c < FComponents.size(); ++c) {
      TState& state = FStates[c];
      // One fractional block is enough to move the whole component to fractional arithmetic. The
      // flags are final here, as decoding has ended.
      if (state.Fractional) state.Integer = false;
      most = std::max(most, TopLevel(FComponents[c]));
    }
    // Levels must go upwards, since the output of level r - 1 is the low band of level r.
    // Components with fewer levels drop out once theirs are done.
    for (int r = 1; r <= most; ++r) {
      std::vector<std::pair<size_t, std::unique_ptr<TdxJPXWaveletLevel>>> levels;
      for (size_t c = 0; c < FComponents.size(); ++c) {
        const TdxJPXTileComponent& component = FComponents[c];
        if (r > TopLevel(component)) continue;
        const TdxJPXResolutionLevel& level = component.FResolutionLevels[size_t(r)];
        const TdxJPXResolutionLevel& below = component.FResolutionLevels[size_t(r) - 1];
        TState& state = FStates[c];
        levels.emplace_back(
            c,
            std::make_unique<TdxJPXWaveletLevel>(
                component.FCodingStyle.FUseWaveletTransformation, state.Integer,
                state.Samples.data(), size_t(std::max<int64_t>(Top(component).Width(), 0)),
                level.X0, level.Y0, int(std::max<int64_t>(level.Width(), 0)),
                int(std::max<int64_t>(level.Height(), 0)), int(std::max<int64_t>(below.Width(), 0)),
                int(std::max<int64_t>(below.Height(), 0))));
      }
      // Chunk k of all levels: (level, chunk) pairs numbered one after the other.
      auto runChunks = [&](auto count, auto run) {
        // Two components with 3 and 2 chunks become five jobs: (0,0), (0,1), (0,2), (1,0), (1,1).
        // One loop then balances the threads across components.
        std::vector<std::pair<size_t, int>> chunks;
        for (size_t i = 0; i < levels.size(); ++i)
          for (int k = 0; k < count(*levels[i].second); ++k) chunks.emplace_back(i, k);
        Run(FParallel, int(chunks.size()),
            [&](int j) { run(*levels[chunks[size_t(j)].first].second, chunks[size_t(j)].second); });
      };
      runChunks([](const TdxJPXWaveletLevel& l) { return l.RowChunkCount(); },
                [](TdxJPXWaveletLevel& l, int k) { l.RunRowChunk(k); });
      runChunks([](const TdxJPXWaveletLevel& l) { return l.ColumnChunkCount(); },
                [](TdxJPXWaveletLevel& l, int k) { l.RunColumnChunk(k); });
      for (auto& [c, level] : levels) FStates[c].Integer = level->ResultIsInteger();
    }
  }

  std::vector<TdxJPXTileComponent>& FComponents;
  int FReduction;
  bool FParallel;
  std::vector<TState> FStates;
};

}  // namespace

std::vector<TdxJPXTileComponentData> TdxJPXTileComponentDataConstructor::BuildData(
    TdxJPXTile& tile) {
  return TComponentBuilder(tile).Build();
}

std::unique_ptr<TdxJPXColorTransformation> TdxJPXColorTransformation::Parse(TdxJPXTile& tile) {
  const size_t count = tile.Components().size();
  // One component is gray and three or more may carry colour; other counts have no mapping here.
  if (count == 0 || count == 2) JPXRaiseInvalidFormat();
  TKind kind = ckGray;
  if (count >= 3) {
    kind = ckPlain;
    // The tile's default style says whether components were mixed; the wavelet of component 0 then
    // decides between the reversible and the irreversible inverse.
    if (tile.Header().FDefaultCodingStyle.FMultipleTransformation)
      kind = tile.Components()[0].FCodingStyle.FUseWaveletTransformation ? ckReversible
                                                                         : ckIrreversible;
  }
  return std::make_unique<TdxJPXColorTransformation>(
      kind, tile.ReducedArea(), TdxJPXTileComponentDataConstructor::BuildData(tile));
}

TdxJPXColorTransformation::TdxJPXColorTransformation(TKind kind, const TdxJPXArea& tile,
                                                     std::vector<TdxJPXTileComponentData> data)
    : FKind(kind),
      FX0(tile.X0),
      FY0(tile.Y0),
      FWidth(int(tile.Width())),
      FHeight(int(tile.Height())),
      FComponentsData(std::move(data)) {
  for (const TdxJPXTileComponentData& component : FComponentsData) {
    TOutput output;
    // Samples are centred on zero, so half the range is added back: 128 for 8 bits. For 12 bits
    // the scale below is 2^-4 = 1/16.
    output.Shift = std::ldexp(1.0f, component.FBitsPerComponent - 1);
    output.Bits = component.FBitsPerComponent;
    if (output.Bits > 8) output.Scale = std::ldexp(1.0f, 8 - output.Bits);
    // For subsampled components, the sample each pixel of the tile takes.
    if (component.Width > 0 && component.Height > 0 &&
        (component.FHorizontalSeparation != 1 || component.Width != FWidth)) {
      // With separation 2, FX0 = 5 and X0 = 3, pixels 0 to 3 give -1, 0, 0 and 1 before clamping.
      // The clamp keeps pixels left of the first sample, or past the last, on an existing one.
      output.Columns.resize(size_t(std::max(FWidth, 0)));
      for (int x = 0; x < FWidth; ++x)
        output.Columns[size_t(x)] = int(
            std::clamp<int64_t>(FloorDiv(FX0 + x, component.FHorizontalSeparation) - component.X0,
                                0, component.Width - 1));
    }
    FOutputs.push_back(std::move(output));
  }
}

namespace {

// std::floor without the library call or a branch, for loops the compiler
// vectorises: whole numbers beyond 2^23 and NaN pass unchanged.
inline float Floor(float value) {
  constexpr float kWhole = 8388608.0f;
  // Keeps the int32_t conversion in range. The argument order matters: with NaN second, std::max
  // returns -kWhole, so NaN never reaches the cast.
  const float bounded = std::min(kWhole, std::max(-kWhole, value));
  float truncated = float(int32_t(bounded));
  // The cast rounds towards zero, so negative fractions need a step down: -2.5 becomes -2, which
  // is greater, and then -3.
  truncated -= truncated > bounded ? 1.0f : 0.0f;
  return std::fabs(value) < kWhole ? truncated : value;
}

// Level-shifted samples as bytes: deeper components scaled to 8 bits (by a
// power of two), rounded, clamped; NaN gives 0.
void ToBytes(const float* values, size_t count, float shift, float scale, uint8_t* output) {
  for (size_t x = 0; x < count; ++x) {
    float value = (values[x] + shift) * scale + 0.5f;
    // std::max returns its first argument when the second is NaN, which is how NaN ends as 0;
    // swapping them would lose that.
    value = std::min(255.0f, std::max(0.0f, value));
    output[x] = uint8_t(int32_t(value));
  }
}

}  // namespace

// The same for shallower components, scaled by 255 / (2^bits - 1).
inline uint8_t TdxJPXColorTransformation::TOutput::ToByte(float value) const {
  value += Shift;
  // Maps the full range onto 0 to 255: for 4 bits, sample 7 becomes 15 * 255 / 15 = 255 and sample
  // 0 becomes 8 * 17 = 136.
  value = value * 255.0f / float((1 << Bits) - 1);
  value += 0.5f;
  // Written as a negated comparison so that NaN is caught along with negative values.
  if (!(value >= 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return uint8_t(value);
}

// The output must have room for the tile's width times `components` bytes. A row outside the tile
// leaves it untouched.
void TdxJPXColorTransformation::TransformLine(uint8_t* output, int64_t row, int components) const {
  if (row < 0 || row >= FHeight || FWidth <= 0) return;
  const int available = int(FComponentsData.size());
  // The inverse transform mixes three components, so all three are loaded even if the caller wants
  // just one.
  const bool transformed = (FKind == ckReversible || FKind == ckIrreversible) && available >= 3;
  // Each component's samples for the row's pixels (0 where it has none).
  const int needed = std::min(available, std::max(components, transformed ? 3 : 0));
  const size_t width = size_t(FWidth);
  // Per thread, so rows can be converted concurrently. Old contents may remain after the resize,
  // but each plane in use is fully overwritten.
  thread_local std::vector<float> samples;
  samples.resize(width * size_t(std::max(needed, 1)));
  for (int c = 0; c < needed; ++c) {
    float* target = samples.data() + size_t(c) * width;
    const TdxJPXTileComponentData& data = FComponentsData[size_t(c)];
    if (data.Width <= 0 || data.Height <= 0) {
      std::fill_n(target, width, 0.0f);
      continue;
    }
    // Rows of subsampled components are repeated in the same way as the columns, by flooring and
    // clamping.
    const int64_t y = std::clamp<int64_t>(FloorDiv(FY0 + row, data.FVerticalSeparation) - data.Y0,
                                          0, data.Height - 1);
    const float* source = &data.FData[size_t(y) * data.Width];
    const std::vector<int>& columns = FOutputs[size_t(c)].Columns;
    // No column map means the component is as wide as the tile, so the row can be copied directly.
    if (columns.empty())
      std::copy_n(source, width, target);
    else
      for (size_t x = 0; x < width; ++x) target[x] = source[columns[x]];
  }
  if (transformed) {
    float* y0 = samples.data();
    float* y1 = y0 + width;
    float* y2 = y1 + width;
    if (FKind == ckReversible) {
      for (size_t x = 0; x < width; ++x) {
        // For R, G, B = 100, 50, 30 the stored values are 57, -20 and 50: g = 57 - floor(30 / 4) =
        // 50, r = 50 + 50 = 100, b = -20 + 50 = 30. Truncating instead of flooring would break
        // this for negative sums.
        const float g = y0[x] - Floor((y1[x] + y2[x]) / 4);
        const float r = y2[x] + g, b = y1[x] + g;
        y0[x] = r;
        y1[x] = g;
        y2[x] = b;
      }
    } else {
      for (size_t x = 0; x < width; ++x) {
        // Works on samples still centred on zero, so no chroma offset is subtracted; the level
        // shift follows in the byte conversion. All three results are computed before the planes
        // are overwritten.
        const float r = y0[x] + 1.402f * y2[x];
        const float g = y0[x] - 0.34413f * y1[x] - 0.71414f * y2[x];
        const float b = y0[x] + 1.772f * y1[x];
        y0[x] = r;
        y1[x] = g;
        y2[x] = b;
      }
    }
  }
  // Each component's bytes, then the pixels' samples in order.
  thread_local std::vector<uint8_t> bytes;
  bytes.resize(width * size_t(std::max(needed, 1)));
  for (int c = 0; c < needed; ++c) {
    const TOutput& out = FOutputs[size_t(c)];
    const float* values = samples.data() + size_t(c) * width;
    uint8_t* target = bytes.data() + size_t(c) * width;
    // Scale is set just for depths above 8 and stays 1 at 8 bits; shallower samples need the 255 /
    // (2^bits - 1) stretch in ToByte.
    if (out.Bits >= 8)
      ToBytes(values, width, out.Shift, out.Scale, target);
    else
      for (size_t x = 0; x < width; ++x) target[x] = out.ToByte(values[x]);
  }
  // The common RGB case in one pass over the pixels; the general loop below would write the same
  // bytes.
  if (components == 3 && needed == 3) {
    const uint8_t *r = bytes.data(), *g = r + width, *b = g + width;
    for (size_t x = 0; x < width; ++x) {
      output[3 * x] = r[x];
      output[3 * x + 1] = g[x];
      output[3 * x + 2] = b[x];
    }
    return;
  }
  // Writes one component at a time at a stride of `components` bytes, so asking for 4 from a
  // three-component tile sets each fourth byte to 0.
  for (int c = 0; c < components; ++c) {
    const uint8_t* source = c < needed ? bytes.data() + size_t(c) * width : nullptr;
    for (size_t x = 0; x < width; ++x)
      output[x * size_t(components) + size_t(c)] = source ? source[x] : 0;
  }
}
