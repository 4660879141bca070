#include "imaging/jpx_color_transformation.h"

#include <algorithm>
#include <cmath>

#include "imaging/jpx_code_block_decoder.h"
#include "imaging/jpx_exception.h"
#include "imaging/jpx_wavelet.h"
#include "pdf/base/utils/pdf_task.h"

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The step-size index of a sub-band: 0 for LL, else 3 (N - nb) + orientation.
int StepIndex(const TdxJPXSubBand& band, int levels) {
  if (band.FKind == sbLL) return 0;
  return 3 * (levels - band.FResolutionLevelIndex) + int(band.FKind);
}

// Dequantizes one code-block's coefficients into the sub-band array.
void StoreCodeBlock(const TdxJPXTileComponent& component, const TdxJPXSubBand& band,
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
  for (int y = 0; y < decoded.Height; ++y) {
    float* row = &target.Data[size_t(block.Y0 - band.Y0 + y) * target.Width + (block.X0 - band.X0)];
    for (int x = 0; x < decoded.Width; ++x) {
      const size_t i = size_t(y) * decoded.Width + x;
      const int32_t v = decoded.Values[i];
      if (v == 0) continue;
      const int shift = step.Exponent + guard - decoded.BitPlanes[i] - 1;
      if (q.FStyle != qsNone && shift < 0) JPXRaiseInvalidFormat();
      if (q.FStyle == qsNone && shift == 0) {
        row[x] = float(v);
        continue;
      }
      const double half = v < 0 ? -0.5 : 0.5;
      row[x] = float((double(v) + half) * delta * std::ldexp(1.0, shift));
    }
  }
}

}  // namespace

TdxJPXTileComponentData TdxJPXTileComponentDataConstructor::CreateData(
    TdxJPXTileComponent& component) {
  const int levels = component.FCodingStyle.FDecompositionLevelCount;
  const int style = component.FCodingStyle.FCodeBlockCodingStyle;
  // Every code-block of the component, decoded in parallel into its band.
  std::vector<std::vector<TdxJPXSubBandCoefficients>> bands(size_t(levels) + 1);
  struct TJob {
    TdxJPXSubBand* Band;
    TdxJPXCodeBlock* Block;
    TdxJPXSubBandCoefficients* Target;
  };
  std::vector<TJob> jobs;
  for (int r = 0; r <= levels; ++r) {
    TdxJPXResolutionLevel& level = component.FResolutionLevels[size_t(r)];
    bands[size_t(r)].resize(level.FSubBands.size());
    for (size_t b = 0; b < level.FSubBands.size(); ++b) {
      TdxJPXSubBand& band = level.FSubBands[b];
      TdxJPXSubBandCoefficients& target = bands[size_t(r)][b];
      target.X0 = band.X0;
      target.Y0 = band.Y0;
      target.Width = int(std::max<int64_t>(band.Width(), 0));
      target.Height = int(std::max<int64_t>(band.Height(), 0));
      target.Data.assign(size_t(target.Width) * target.Height, 0.0f);
      for (TdxJPXCodeBlock& block : band.FCodeBlocks)
        if (block.FCodingPassCount > 0) jobs.push_back({&band, &block, &target});
    }
  }
  TdxPDFTask::ForEach(0, int(jobs.size()), [&](int i) {
    const TJob& job = jobs[size_t(i)];
    TdxJPXCodeBlockCoefficients decoded;
    TdxJPXCoefficientBitModel::Decode(*job.Block, job.Band->FKind, style, decoded);
    StoreCodeBlock(component, *job.Band, *job.Block, decoded, *job.Target);
    TBytes().swap(job.Block->FEncodedData);
  });
  // The inverse transform, level by level.
  std::unique_ptr<TdxJPXDiscreteWaveletTransformation> wavelet;
  if (component.FCodingStyle.FUseWaveletTransformation)
    wavelet = std::make_unique<TdxJPXReversibleDiscreteWaveletTransformation>();
  else
    wavelet = std::make_unique<TdxJPXIrreversibleDiscreteWaveletTransformation>();
  TdxJPXSubBandCoefficients current = std::move(bands[0][0]);
  for (int r = 1; r <= levels; ++r) {
    const TdxJPXResolutionLevel& level = component.FResolutionLevels[size_t(r)];
    auto& band = bands[size_t(r)];
    current =
        TdxJPXSubBandCoefficients::Interleave(current, band[0], band[1], band[2], level.X0,
                                              level.Y0, int(level.Width()), int(level.Height()));
    band.clear();
    wavelet->Transform(current);
  }
  TdxJPXTileComponentData result;
  result.FBitsPerComponent = component.FBitsPerComponent;
  result.X0 = component.X0;
  result.Y0 = component.Y0;
  result.Width = current.Width;
  result.Height = current.Height;
  result.FHorizontalSeparation = component.FHorizontalSeparation;
  result.FVerticalSeparation = component.FVerticalSeparation;
  result.FData = std::move(current.Data);
  return result;
}

std::vector<TdxJPXTileComponentData> TdxJPXTileComponentDataConstructor::BuildData(
    TdxJPXTile& tile) {
  std::vector<TdxJPXTileComponent>& components = tile.Components();
  std::vector<TdxJPXTileComponentData> data(components.size());
  TdxPDFTask::ForEach(0, int(components.size()),
                      [&](int c) { data[size_t(c)] = CreateData(components[size_t(c)]); });
  return data;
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
  for (const TdxJPXTileComponentData& component : FComponentsData)
    FShift.push_back(std::ldexp(1.0f, component.FBitsPerComponent - 1));
}

namespace {

// A level-shifted sample as a byte: other depths scaled to 8 bits.
inline uint8_t ToByte(float value, int bits) {
  if (bits > 8)
    value = std::ldexp(value, 8 - bits);
  else if (bits < 8)
    value = value * 255.0f / float((1 << bits) - 1);
  value = std::trunc(value + 0.5f);
  return uint8_t(std::clamp(value, 0.0f, 255.0f));
}

}  // namespace

void TdxJPXColorTransformation::TransformLine(uint8_t* output, int64_t row, int components) const {
  if (row < 0 || row >= FHeight) return;
  const int available = int(FComponentsData.size());
  // Each component's row of samples and, for subsampled components, the
  // sample each pixel takes.
  std::vector<const float*> rows(static_cast<size_t>(available), nullptr);
  std::vector<std::vector<int>> columns(static_cast<size_t>(available));
  for (int c = 0; c < available; ++c) {
    const TdxJPXTileComponentData& data = FComponentsData[size_t(c)];
    if (data.Width <= 0 || data.Height <= 0) continue;
    const int64_t y = std::clamp<int64_t>(FloorDiv(FY0 + row, data.FVerticalSeparation) - data.Y0,
                                          0, data.Height - 1);
    rows[size_t(c)] = &data.FData[size_t(y) * data.Width];
    if (data.FHorizontalSeparation != 1 || data.Width != FWidth) {
      columns[size_t(c)].resize(size_t(FWidth));
      for (int x = 0; x < FWidth; ++x)
        columns[size_t(c)][size_t(x)] = int(std::clamp<int64_t>(
            FloorDiv(FX0 + x, data.FHorizontalSeparation) - data.X0, 0, data.Width - 1));
    }
  }
  auto sample = [&](int c, int x) -> float {
    const float* source = rows[size_t(c)];
    if (!source) return 0.0f;
    return columns[size_t(c)].empty() ? source[x] : source[columns[size_t(c)][size_t(x)]];
  };
  const bool transformed = (FKind == ckReversible || FKind == ckIrreversible) && available >= 3;
  for (int x = 0; x < FWidth; ++x) {
    uint8_t* pixel = output + size_t(x) * components;
    float values[3];
    if (transformed) {
      const float y0 = sample(0, x), y1 = sample(1, x), y2 = sample(2, x);
      if (FKind == ckReversible) {
        const float g = y0 - std::floor((y1 + y2) / 4);
        values[0] = y2 + g;
        values[1] = g;
        values[2] = y1 + g;
      } else {
        values[0] = y0 + 1.402f * y2;
        values[1] = y0 - 0.34413f * y1 - 0.71414f * y2;
        values[2] = y0 + 1.772f * y1;
      }
    }
    for (int c = 0; c < components; ++c) {
      if (c >= available) {
        pixel[c] = 0;
        continue;
      }
      const float value = transformed && c < 3 ? values[c] : sample(c, x);
      pixel[c] = ToByte(value + FShift[size_t(c)], FComponentsData[size_t(c)].FBitsPerComponent);
    }
  }
}
