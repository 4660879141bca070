#include "imaging/image_resampling.h"

#include <algorithm>
#include <cmath>

namespace {

size_t RowBytes(int width, const IdxPDFImageScanlineSource& source) {
  return size_t(std::max(width, 0)) * size_t(std::max(source.GetComponentCount(), 0));
}

}  // namespace

// Area averaging

TdxPDFSuperSamplingInterpolator::TdxPDFSuperSamplingInterpolator(
    TdxPDFImageScanlineSourcePtr source, int targetDimension, int sourceDimension)
    : FDataSource(std::move(source)) {
  const int target = std::max(targetDimension, 1), size = std::max(sourceDimension, 1);
  const float scale = float(size) / float(target);
  FPixelInfo.resize(size_t(target));
  for (int t = 0; t < target; ++t) {
    TdxPDFSourceImageScanlineInfo& info = FPixelInfo[size_t(t)];
    const float start = float(t) * scale, end = float(t + 1) * scale;
    const int i = int(std::ceil(start)), b = int(std::floor(end));
    const float span = std::min(end, float(size)) - start;
    std::vector<std::pair<int, float>> weights;
    if (i - start != 0) weights.push_back({i - 1, (float(i) - start) / span});
    for (int k = i; k < std::min(b, size); ++k) weights.push_back({k, 1 / span});
    if (end - float(b) != 0 && b < size) weights.push_back({b, (end - float(b)) / span});
    for (auto& [index, weight] : weights) {
      index = std::clamp(index, 0, size - 1);
      info.FPixelInfo.push_back({index, TdxPDFFixedPointNumber::Create(weight)});
    }
    if (info.FPixelInfo.empty())
      info.FPixelInfo.push_back({std::min(i, size - 1), TdxPDFFixedPointNumber::Create(1)});
    info.FStartIndex = info.FPixelInfo.front().FIndex;
    info.FEndIndex = info.FPixelInfo.back().FIndex;
    FWindowSize = std::max(FWindowSize, info.FEndIndex - info.FStartIndex + 1);
  }
}

TdxPDFSuperSamplingHorizontalInterpolator::TdxPDFSuperSamplingHorizontalInterpolator(
    TdxPDFImageScanlineSourcePtr source, int targetWidth, int sourceWidth)
    : TdxPDFSuperSamplingInterpolator(std::move(source), targetWidth, sourceWidth),
      FWidth(std::max(targetWidth, 1)),
      FSourceWidth(std::max(sourceWidth, 1)) {
  FSourceScanline.assign(RowBytes(FSourceWidth, *FDataSource), 0);
  const size_t components = size_t(std::max(GetComponentCount(), 0));
  for (const TdxPDFSourceImageScanlineInfo& info : FPixelInfo) {
    for (const TdxPDFSourceImagePixelInfo& pixel : info.FPixelInfo) {
      FFlatOffsets.push_back(size_t(pixel.FIndex) * components);
      FFlatWeights.push_back(pixel.FWeight);
    }
    FFlatEnds.push_back(FFlatOffsets.size());
  }
}

template <size_t Components>
void TdxPDFSuperSamplingHorizontalInterpolator::Resample(uint8_t* buffer) const {
  const uint8_t* source = FSourceScanline.data();
  size_t k = 0;
  for (size_t end : FFlatEnds) {
    TdxPDFFixedPointNumber sums[Components];
    for (; k < end; ++k) {
      const uint8_t* pixel = source + FFlatOffsets[k];
      // Unrolled, so that the sums stay in registers.
#pragma GCC unroll 4
      for (size_t c = 0; c < Components; ++c) sums[c] += FFlatWeights[k] * pixel[c];
    }
#pragma GCC unroll 4
    for (size_t c = 0; c < Components; ++c) *buffer++ = sums[c].RoundToByte();
  }
}

void TdxPDFSuperSamplingHorizontalInterpolator::ReadNextScanline(std::span<uint8_t> buffer) {
  FDataSource->ReadNextScanline(FSourceScanline);
  const size_t components = size_t(GetComponentCount());
  // Whole rows of the usual component counts: the flat windows, each pixel's
  // components together (the same sums, in the same order).
  if (buffer.size() >= FFlatEnds.size() * components &&
      FSourceScanline.size() >= size_t(FSourceWidth) * components) {
    switch (components) {
      case 1:
        return Resample<1>(buffer.data());
      case 2:
        return Resample<2>(buffer.data());
      case 3:
        return Resample<3>(buffer.data());
      case 4:
        return Resample<4>(buffer.data());
      default:
        break;
    }
  }
  size_t out = 0;
  for (const TdxPDFSourceImageScanlineInfo& info : FPixelInfo)
    for (size_t c = 0; c < components && out < buffer.size(); ++c) {
      TdxPDFFixedPointNumber sum;
      for (const TdxPDFSourceImagePixelInfo& pixel : info.FPixelInfo)
        sum += pixel.FWeight * FSourceScanline[size_t(pixel.FIndex) * components + c];
      buffer[out++] = sum.RoundToByte();
    }
}

TdxPDFSuperSamplingVerticalInterpolator::TdxPDFSuperSamplingVerticalInterpolator(
    TdxPDFImageScanlineSourcePtr source, int rowWidth, int targetHeight, int sourceHeight)
    : TdxPDFSuperSamplingInterpolator(std::move(source), targetHeight, sourceHeight),
      FSourceWidth(std::max(rowWidth, 0)),
      FSourceHeight(std::max(sourceHeight, 1)) {
  FSourceScanlines.resize(size_t(FWindowSize));
  for (TBytes& row : FSourceScanlines) row.assign(RowBytes(FSourceWidth, *FDataSource), 0);
}

void TdxPDFSuperSamplingVerticalInterpolator::ReadSourceRow(int index, TBytes& slot) {
  // Windows are contiguous; a gap (never expected) is read past, not guessed.
  while (FRowsRead < index && FRowsRead < FSourceHeight) {
    FDataSource->ReadNextScanline(slot);
    ++FRowsRead;
  }
  if (FRowsRead < FSourceHeight) {
    FDataSource->ReadNextScanline(slot);
    ++FRowsRead;
  }
}

void TdxPDFSuperSamplingVerticalInterpolator::ReadNextScanline(std::span<uint8_t> buffer) {
  const int y = std::min(FCurrentY, int(FPixelInfo.size()) - 1);
  const TdxPDFSourceImageScanlineInfo& info = FPixelInfo[size_t(y)];
  if (FCurrentY < int(FPixelInfo.size())) {
    int first = info.FStartIndex;
    if (first == FPreviousLastIndex) {
      std::swap(FSourceScanlines[0], FSourceScanlines[size_t(FLastRowIndex)]);
      ++first;
    }
    for (int index = first; index <= info.FEndIndex; ++index)
      ReadSourceRow(index, FSourceScanlines[size_t(index - info.FStartIndex)]);
    FPreviousLastIndex = info.FEndIndex;
    FLastRowIndex = info.FEndIndex - info.FStartIndex;
  }
  const size_t length = std::min(buffer.size(), FSourceScanlines[0].size());
  // Row by row into running sums: the same sums as pixel by pixel, in the
  // same order, over contiguous rows.
  FSums.assign(length, TdxPDFFixedPointNumber());
  TdxPDFFixedPointNumber* sums = FSums.data();
  for (const TdxPDFSourceImagePixelInfo& pixel : info.FPixelInfo) {
    const uint8_t* row = FSourceScanlines[size_t(pixel.FIndex - info.FStartIndex)].data();
    const TdxPDFFixedPointNumber weight = pixel.FWeight;
    for (size_t i = 0; i < length; ++i) sums[i] += weight * row[i];
  }
  for (size_t i = 0; i < length; ++i) buffer[i] = sums[i].RoundToByte();
  ++FCurrentY;
}

// Linear interpolation

TdxPDFBilinearUpsamplingInterpolator::TdxPDFBilinearUpsamplingInterpolator(
    TdxPDFImageScanlineSourcePtr source, int rowWidth, int targetDimension, int sourceDimension)
    : TdxPDFImageScanlineSourceDecorator(std::move(source), rowWidth) {
  const int target = std::max(targetDimension, 1), size = std::max(sourceDimension, 1);
  const float scale = float(size) / float(target);
  FConvolutionWindowInfo.resize(size_t(target));
  for (int t = 0; t < target; ++t) {
    const float x = scale * float(t);
    const int b = std::min(int(std::floor(x)), size - 1);
    float weights[2] = {0, 0};
    float sum = 0;
    int count = 0;
    for (int n = 0; n < FConvolutionWindowSize; ++n)
      if (b + n < size) {
        weights[n] = CalculateLinearInterpolationWeight(float(b + n) - x);
        sum += weights[n];
        count = n + 1;
      }
    TConvolutionWindowInfo& info = FConvolutionWindowInfo[size_t(t)];
    info.FStartPosition = b;
    for (int n = 0; n < count; ++n)
      info.FWeights.push_back(TdxPDFFixedPointNumber::Create(sum > 0 ? weights[n] / sum : 1.0f));
  }
}

float TdxPDFBilinearUpsamplingInterpolator::CalculateLinearInterpolationWeight(float distance) {
  float d = std::fabs(distance);
  return d < 1 ? 1 - d : 0;
}

TdxPDFBilinearUpsamplingHorizontalInterpolator::TdxPDFBilinearUpsamplingHorizontalInterpolator(
    TdxPDFImageScanlineSourcePtr source, int targetWidth, int sourceWidth)
    : TdxPDFBilinearUpsamplingInterpolator(std::move(source), sourceWidth, targetWidth,
                                           sourceWidth),
      FWidth(std::max(targetWidth, 1)) {}

void TdxPDFBilinearUpsamplingHorizontalInterpolator::ReadNextScanline(std::span<uint8_t> buffer) {
  ReadSourceScanline();
  const size_t components = size_t(GetComponentCount());
  size_t out = 0;
  for (const TConvolutionWindowInfo& info : FConvolutionWindowInfo)
    for (size_t c = 0; c < components && out < buffer.size(); ++c) {
      TdxPDFFixedPointNumber sum;
      for (size_t j = 0; j < info.FWeights.size(); ++j)
        sum +=
            info.FWeights[j] * FSourceScanline[(size_t(info.FStartPosition) + j) * components + c];
      buffer[out++] = sum.RoundToByte();
    }
}

TdxPDFBilinearUpsamplingVerticalInterpolator::TdxPDFBilinearUpsamplingVerticalInterpolator(
    TdxPDFImageScanlineSourcePtr source, int rowWidth, int targetHeight, int sourceHeight)
    : TdxPDFBilinearUpsamplingInterpolator(std::move(source), rowWidth, targetHeight, sourceHeight),
      FSourceHeight(std::max(sourceHeight, 1)) {
  for (TBytes& row : FSourceBuffers)
    row.assign(size_t(FSourceWidth) * size_t(GetComponentCount()), 0);
  FSource->ReadNextScanline(FSourceBuffers[1]);
}

void TdxPDFBilinearUpsamplingVerticalInterpolator::ReadNextScanline(std::span<uint8_t> buffer) {
  const int y = std::min(FCurrentY, int(FConvolutionWindowInfo.size()) - 1);
  const TConvolutionWindowInfo& info = FConvolutionWindowInfo[size_t(y)];
  if (info.FStartPosition > FCurrentSourceY && info.FStartPosition < FSourceHeight - 1) {
    FCurrentSourceY = info.FStartPosition;
    std::swap(FSourceBuffers[0], FSourceBuffers[1]);
    FSource->ReadNextScanline(FSourceBuffers[1]);
  }
  const size_t length = std::min(buffer.size(), FSourceBuffers[0].size());
  for (size_t i = 0; i < length; ++i) {
    TdxPDFFixedPointNumber sum;
    for (size_t j = 0; j < info.FWeights.size(); ++j) {
      int slot = std::clamp(int(j) + info.FStartPosition - FCurrentSourceY, 0, 1);
      sum += info.FWeights[j] * FSourceBuffers[slot][i];
    }
    buffer[i] = sum.RoundToByte();
  }
  ++FCurrentY;
}
