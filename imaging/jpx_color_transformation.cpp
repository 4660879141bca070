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

int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The step-size index of a sub-band: 0 for LL, else 3 (N - nb) + orientation.
int StepIndex(const TdxJPXSubBand& band, int levels) {
  if (band.FKind == sbLL) return 0;
  return 3 * (levels - band.FResolutionLevelIndex) + int(band.FKind);
}

// Dequantizes one code-block's coefficients into the sub-band array; false
// when a lossless block gave fractions (more bit-planes than its band has).
bool StoreCodeBlock(const TdxJPXTileComponent& component, const TdxJPXSubBand& band,
                    const TdxJPXCodeBlock& block, const TdxJPXCodeBlockCoefficients& decoded,
                    TdxJPXSubBandCoefficients& target) {
  const TdxJPXQuantizationComponentParameters& q = component.FQuantizationParameters;
  const int levels = component.FCodingStyle.FDecompositionLevelCount;
  const auto step = q.StepOf(StepIndex(band, levels), band.FResolutionLevelIndex, levels);
  const int guard = q.FGuardBits;
  const double delta =
      q.FStyle == qsNone
          ? 1.0
          : (1.0 + step.Mantissa / 2048.0) *
                std::ldexp(1.0, component.FBitsPerComponent + band.GainBits() - step.Exponent);
  bool whole = true;
  // The scale by the bit-planes a coefficient has: a block's differ by one at most.
  int scaledPlanes = -1;
  double scale = 0;
  for (int y = 0; y < decoded.Height; ++y) {
    float* row = &target.Data[size_t(block.Y0 - band.Y0 + y) * target.Width + (block.X0 - band.X0)];
    const int32_t* values = &decoded.Values[size_t(y) * decoded.Width];
    const uint8_t* planes = &decoded.BitPlanes[size_t(y) * decoded.Width];
    for (int x = 0; x < decoded.Width; ++x) {
      const int32_t v = values[x];
      if (v == 0) continue;
      const int shift = step.Exponent + guard - planes[x] - 1;
      if (q.FStyle == qsNone && shift == 0) {
        row[x] = float(v);
        continue;
      }
      if (planes[x] != scaledPlanes) {
        if (q.FStyle != qsNone && shift < 0) JPXRaiseInvalidFormat();
        if (shift < 0) whole = false;
        scaledPlanes = planes[x];
        scale = delta * std::ldexp(1.0, shift);
      }
      const double half = v < 0 ? -0.5 : 0.5;
      row[x] = float((double(v) + half) * scale);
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
        FParallel(tile.Width() * tile.Height() >= kParallelTileSamples),
        FStates(FComponents.size()) {}

  std::vector<TdxJPXTileComponentData> Build() {
    DecodeCodeBlocks();
    Transform();
    std::vector<TdxJPXTileComponentData> result(FComponents.size());
    for (size_t c = 0; c < FComponents.size(); ++c) {
      const TdxJPXTileComponent& component = FComponents[c];
      TdxJPXSubBandCoefficients& current = FStates[c].Current;
      TdxJPXTileComponentData& data = result[c];
      data.FBitsPerComponent = component.FBitsPerComponent;
      data.X0 = component.X0;
      data.Y0 = component.Y0;
      data.Width = current.Width;
      data.Height = current.Height;
      data.FHorizontalSeparation = component.FHorizontalSeparation;
      data.FVerticalSeparation = component.FVerticalSeparation;
      data.FData = std::move(current.Data);
    }
    return result;
  }

 private:
  struct TState {
    // Each level's sub-bands; level 0 holds LL.
    std::vector<std::vector<TdxJPXSubBandCoefficients>> Bands;
    TdxJPXSubBandCoefficients Current;
    bool Integer = false;
    std::atomic<bool> Fractional{false};
  };
  struct TJob {
    size_t Component;
    TdxJPXSubBand* Band;
    TdxJPXCodeBlock* Block;
    TdxJPXSubBandCoefficients* Target;
  };

  static void Run(bool parallel, int count, const std::function<void(int)>& action) {
    if (parallel && count > 1)
      TdxPDFTask::ForEach(0, count, action);
    else
      for (int i = 0; i < count; ++i) action(i);
  }

  void DecodeCodeBlocks() {
    std::vector<TJob> jobs;
    int64_t codedBytes = 0;
    for (size_t c = 0; c < FComponents.size(); ++c) {
      TdxJPXTileComponent& component = FComponents[c];
      TState& state = FStates[c];
      const int levels = component.FCodingStyle.FDecompositionLevelCount;
      state.Integer = component.FCodingStyle.FUseWaveletTransformation &&
                      component.FQuantizationParameters.FStyle == qsNone;
      state.Bands.resize(size_t(levels) + 1);
      for (int r = 0; r <= levels; ++r) {
        TdxJPXResolutionLevel& level = component.FResolutionLevels[size_t(r)];
        state.Bands[size_t(r)].resize(level.FSubBands.size());
        for (size_t b = 0; b < level.FSubBands.size(); ++b) {
          TdxJPXSubBand& band = level.FSubBands[b];
          TdxJPXSubBandCoefficients& target = state.Bands[size_t(r)][b];
          target.X0 = band.X0;
          target.Y0 = band.Y0;
          target.Width = int(std::max<int64_t>(band.Width(), 0));
          target.Height = int(std::max<int64_t>(band.Height(), 0));
          target.Data.assign(size_t(target.Width) * target.Height, 0.0f);
          for (TdxJPXCodeBlock& block : band.FCodeBlocks)
            if (block.FCodingPassCount > 0) {
              jobs.push_back({c, &band, &block, &target});
              codedBytes += int64_t(block.FEncodedData.size());
            }
        }
      }
    }
    // The largest first, so that no thread is left with a large one at the end.
    std::stable_sort(jobs.begin(), jobs.end(), [](const TJob& a, const TJob& b) {
      return a.Block->FEncodedData.size() > b.Block->FEncodedData.size();
    });
    auto decode = [&](int i) {
      const TJob& job = jobs[size_t(i)];
      const TdxJPXTileComponent& component = FComponents[job.Component];
      thread_local TdxJPXCodeBlockCoefficients decoded;
      TdxJPXCoefficientBitModel::Decode(*job.Block, job.Band->FKind,
                                        component.FCodingStyle.FCodeBlockCodingStyle, decoded);
      if (!StoreCodeBlock(component, *job.Band, *job.Block, decoded, *job.Target))
        FStates[job.Component].Fractional = true;
      TBytes().swap(job.Block->FEncodedData);
    };
    // Threads only pay off for more than a few small code-blocks.
    Run(codedBytes >= kParallelCodedBytes, int(jobs.size()), decode);
  }

  void Transform() {
    int most = 0;
    for (size_t c = 0; c < FComponents.size(); ++c) {
      TState& state = FStates[c];
      state.Current = std::move(state.Bands[0][0]);
      if (state.Fractional) state.Integer = false;
      most = std::max(most, FComponents[c].FCodingStyle.FDecompositionLevelCount);
    }
    for (int r = 1; r <= most; ++r) {
      std::vector<std::pair<size_t, std::unique_ptr<TdxJPXWaveletLevel>>> levels;
      for (size_t c = 0; c < FComponents.size(); ++c) {
        const TdxJPXTileComponent& component = FComponents[c];
        if (r > component.FCodingStyle.FDecompositionLevelCount) continue;
        const TdxJPXResolutionLevel& level = component.FResolutionLevels[size_t(r)];
        TState& state = FStates[c];
        const auto& bands = state.Bands[size_t(r)];
        levels.emplace_back(c, std::make_unique<TdxJPXWaveletLevel>(
                                   component.FCodingStyle.FUseWaveletTransformation, state.Integer,
                                   state.Current, bands[0], bands[1], bands[2], level.X0, level.Y0,
                                   int(level.Width()), int(level.Height())));
      }
      // Chunk k of all levels: (level, chunk) pairs numbered one after the other.
      auto runChunks = [&](auto count, auto run) {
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
      for (auto& [c, level] : levels) {
        TState& state = FStates[c];
        state.Current = std::move(level->Result());
        state.Integer = level->ResultIsInteger();
        state.Bands[size_t(r)].clear();
      }
    }
  }

  std::vector<TdxJPXTileComponent>& FComponents;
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
  if (count == 0 || count == 2) JPXRaiseInvalidFormat();
  TKind kind = ckGray;
  if (count >= 3) {
    kind = ckPlain;
    if (tile.Header().FDefaultCodingStyle.FMultipleTransformation)
      kind = tile.Components()[0].FCodingStyle.FUseWaveletTransformation ? ckReversible
                                                                         : ckIrreversible;
  }
  return std::make_unique<TdxJPXColorTransformation>(
      kind, tile, TdxJPXTileComponentDataConstructor::BuildData(tile));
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
    output.Shift = std::ldexp(1.0f, component.FBitsPerComponent - 1);
    output.Bits = component.FBitsPerComponent;
    if (output.Bits > 8) output.Scale = std::ldexp(1.0f, 8 - output.Bits);
    // For subsampled components, the sample each pixel of the tile takes.
    if (component.Width > 0 && component.Height > 0 &&
        (component.FHorizontalSeparation != 1 || component.Width != FWidth)) {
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

// std::floor without the library call.
inline float Floor(float value) {
  if (!(std::fabs(value) < 8388608.0f)) return value;  // whole already, or NaN
  const float truncated = float(int32_t(value));
  return truncated > value ? truncated - 1 : truncated;
}

}  // namespace

// A level-shifted sample as a byte: other depths scaled to 8 bits, rounded,
// clamped (NaN gives 0).
inline uint8_t TdxJPXColorTransformation::TOutput::ToByte(float value) const {
  value += Shift;
  if (Bits > 8)
    value *= Scale;
  else if (Bits < 8)
    value = value * 255.0f / float((1 << Bits) - 1);
  value += 0.5f;
  if (!(value >= 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return uint8_t(value);
}

void TdxJPXColorTransformation::TransformLine(uint8_t* output, int64_t row, int components) const {
  if (row < 0 || row >= FHeight) return;
  const int available = int(FComponentsData.size());
  // Each component's row of samples: the pixel's own, or through its column map.
  std::vector<const float*> rows(static_cast<size_t>(available), nullptr);
  for (int c = 0; c < available; ++c) {
    const TdxJPXTileComponentData& data = FComponentsData[size_t(c)];
    if (data.Width <= 0 || data.Height <= 0) continue;
    const int64_t y = std::clamp<int64_t>(FloorDiv(FY0 + row, data.FVerticalSeparation) - data.Y0,
                                          0, data.Height - 1);
    rows[size_t(c)] = &data.FData[size_t(y) * data.Width];
  }
  auto sample = [&](int c, int x) -> float {
    const float* source = rows[size_t(c)];
    if (!source) return 0.0f;
    const std::vector<int>& columns = FOutputs[size_t(c)].Columns;
    return columns.empty() ? source[x] : source[columns[size_t(x)]];
  };
  int first = 0;
  if ((FKind == ckReversible || FKind == ckIrreversible) && available >= 3) {
    const int count = std::min(components, 3);
    for (int x = 0; x < FWidth; ++x) {
      uint8_t* pixel = output + size_t(x) * components;
      const float y0 = sample(0, x), y1 = sample(1, x), y2 = sample(2, x);
      float values[3];
      if (FKind == ckReversible) {
        const float g = y0 - Floor((y1 + y2) / 4);
        values[0] = y2 + g;
        values[1] = g;
        values[2] = y1 + g;
      } else {
        values[0] = y0 + 1.402f * y2;
        values[1] = y0 - 0.34413f * y1 - 0.71414f * y2;
        values[2] = y0 + 1.772f * y1;
      }
      for (int c = 0; c < count; ++c) pixel[c] = FOutputs[size_t(c)].ToByte(values[c]);
    }
    first = count;
  }
  for (int c = first; c < components; ++c) {
    uint8_t* pixel = output + c;
    if (c >= available) {
      for (int x = 0; x < FWidth; ++x) pixel[size_t(x) * components] = 0;
      continue;
    }
    const TOutput& out = FOutputs[size_t(c)];
    const float* source = rows[size_t(c)];
    if (source && out.Columns.empty()) {
      for (int x = 0; x < FWidth; ++x) pixel[size_t(x) * components] = out.ToByte(source[x]);
    } else {
      for (int x = 0; x < FWidth; ++x) pixel[size_t(x) * components] = out.ToByte(sample(c, x));
    }
  }
}
