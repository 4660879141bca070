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
  FWindows.resize(size_t(target));
  for (int t = 0; t < target; ++t) {
    TdxPDFSuperSamplingWindow& window = FWindows[size_t(t)];
    const float start = float(t) * scale, end = float(t + 1) * scale;
    const int i = int(std::ceil(start)), b = int(std::floor(end));
    const float span = std::min(end, float(size)) - start;
    // A partial source cell before the whole ones, the whole ones, a partial one after.
    const bool lead = i - start != 0;
    const int whole = std::max(std::min(b, size) - i, 0);
    const bool tail = end - float(b) != 0 && b < size;
    window.FMiddleWeight = TdxPDFFixedPointNumber::Create(1 / span);
    if (!lead && whole == 0 && !tail) {
      window.FStart = window.FEnd = std::min(i, size - 1);
      window.FFirstWeight = window.FLastWeight = TdxPDFFixedPointNumber::Create(1);
      continue;
    }
    window.FStart = std::clamp(lead ? i - 1 : i, 0, size - 1);
    window.FEnd = std::clamp(tail ? b : i + whole - 1, 0, size - 1);
    window.FFirstWeight =
        lead ? TdxPDFFixedPointNumber::Create((float(i) - start) / span) : window.FMiddleWeight;
    window.FLastWeight =
        tail ? TdxPDFFixedPointNumber::Create((end - float(b)) / span) : window.FMiddleWeight;
    // One cell alone: the weight of whichever part it is.
    if (window.FStart == window.FEnd) {
      if (!lead && whole == 0) window.FFirstWeight = window.FLastWeight;
      window.FLastWeight = window.FFirstWeight;
    }
  }
}

std::vector<TdxPDFSourceImageScanlineInfo> TdxPDFSuperSamplingInterpolator::PixelInfo() const {
  std::vector<TdxPDFSourceImageScanlineInfo> infos;
  for (const TdxPDFSuperSamplingWindow& window : FWindows) {
    TdxPDFSourceImageScanlineInfo& info = infos.emplace_back();
    for (int k = window.FStart; k <= window.FEnd; ++k)
      info.FPixelInfo.push_back({k, k == window.FStart ? window.FFirstWeight
                                    : k == window.FEnd ? window.FLastWeight
                                                       : window.FMiddleWeight});
    info.FStartIndex = window.FStart;
    info.FEndIndex = window.FEnd;
  }
  return infos;
}

TdxPDFSuperSamplingHorizontalInterpolator::TdxPDFSuperSamplingHorizontalInterpolator(
    TdxPDFImageScanlineSourcePtr source, int targetWidth, int sourceWidth)
    : TdxPDFSuperSamplingInterpolator(std::move(source), targetWidth, sourceWidth),
      FSourceWidth(std::max(sourceWidth, 1)) {
  FSourceScanline.assign(RowBytes(FSourceWidth, *FDataSource), 0);
}

template <size_t Components>
void TdxPDFSuperSamplingHorizontalInterpolator::Resample(uint8_t* buffer) const {
  const uint8_t* source = FSourceScanline.data();
  for (const TdxPDFSuperSamplingWindow& window : FWindows) {
    TdxPDFFixedPointNumber sums[Components];
    // The same sums in the same order as pixel by pixel over the window.
    auto add = [&](int k, TdxPDFFixedPointNumber weight) {
      const uint8_t* pixel = source + size_t(k) * Components;
#pragma GCC unroll 4
      for (size_t c = 0; c < Components; ++c) sums[c] += weight * pixel[c];
    };
    add(window.FStart, window.FFirstWeight);
    for (int k = window.FStart + 1; k < window.FEnd; ++k) add(k, window.FMiddleWeight);
    if (window.FEnd > window.FStart) add(window.FEnd, window.FLastWeight);
#pragma GCC unroll 4
    for (size_t c = 0; c < Components; ++c) *buffer++ = sums[c].RoundToByte();
  }
}

void TdxPDFSuperSamplingHorizontalInterpolator::ReadNextScanline(std::span<uint8_t> buffer) {
  FDataSource->ReadNextScanline(FSourceScanline);
  const size_t components = size_t(GetComponentCount());
  // Whole rows of the usual component counts: each pixel's components together.
  if (buffer.size() >= FWindows.size() * components &&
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
  for (const TdxPDFSuperSamplingWindow& window : FWindows)
    for (size_t c = 0; c < components && out < buffer.size(); ++c) {
      TdxPDFFixedPointNumber sum;
      for (int k = window.FStart; k <= window.FEnd; ++k) {
        const size_t at = size_t(k) * components + c;
        if (at >= FSourceScanline.size()) break;
        sum += (k == window.FStart ? window.FFirstWeight
                : k == window.FEnd ? window.FLastWeight
                                   : window.FMiddleWeight) *
               FSourceScanline[at];
      }
      buffer[out++] = sum.RoundToByte();
    }
}

TdxPDFSuperSamplingVerticalInterpolator::TdxPDFSuperSamplingVerticalInterpolator(
    TdxPDFImageScanlineSourcePtr source, int rowWidth, int targetHeight, int sourceHeight)
    : TdxPDFSuperSamplingInterpolator(std::move(source), targetHeight, sourceHeight),
      FSourceHeight(std::max(sourceHeight, 1)) {
  FRow.assign(RowBytes(std::max(rowWidth, 0), *FDataSource), 0);
}

void TdxPDFSuperSamplingVerticalInterpolator::ReadSourceRow(int index) {
  if (index == FRowIndex) return;
  // Windows are contiguous; a gap (never expected) is read past, not guessed.
  // Past the source's last row the row read last stays.
  while (FRowsRead <= index && FRowsRead < FSourceHeight) {
    FDataSource->ReadNextScanline(FRow);
    ++FRowsRead;
  }
  FRowIndex = index;
}

void TdxPDFSuperSamplingVerticalInterpolator::ReadNextScanline(std::span<uint8_t> buffer) {
  const size_t length = std::min(buffer.size(), FRow.size());
  // Reads past the last target row repeat it.
  if (FCurrentY >= int(FWindows.size())) {
    std::copy_n(FLastOutput.begin(), std::min(length, FLastOutput.size()), buffer.begin());
    return;
  }
  const TdxPDFSuperSamplingWindow& window = FWindows[size_t(FCurrentY)];
  // Row by row into running sums: the same sums as pixel by pixel, in the
  // same order, over contiguous rows.
  FSums.assign(length, TdxPDFFixedPointNumber());
  TdxPDFFixedPointNumber* sums = FSums.data();
  for (int index = window.FStart; index <= window.FEnd; ++index) {
    ReadSourceRow(index);
    const TdxPDFFixedPointNumber weight = index == window.FStart ? window.FFirstWeight
                                          : index == window.FEnd ? window.FLastWeight
                                                                 : window.FMiddleWeight;
    const uint8_t* row = FRow.data();
    for (size_t i = 0; i < length; ++i) sums[i] += weight * row[i];
  }
  for (size_t i = 0; i < length; ++i) buffer[i] = sums[i].RoundToByte();
  FLastOutput.assign(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(length));
  ++FCurrentY;
}

// Linear interpolation

TdxPDFBilinearUpsamplingInterpolator::TdxPDFBilinearUpsamplingInterpolator(
    TdxPDFImageScanlineSourcePtr source, int rowWidth, int targetDimension, int sourceDimension,
    bool nearest)
    : TdxPDFImageScanlineSourceDecorator(std::move(source), rowWidth) {
  const int target = std::max(targetDimension, 1), size = std::max(sourceDimension, 1);
  const float scale = float(size) / float(target);
  FConvolutionWindowInfo.resize(size_t(target));
  for (int t = 0; t < target; ++t) {
    if (nearest) {
      // The source pixel under the target pixel's centre, whole.
      TConvolutionWindowInfo& info = FConvolutionWindowInfo[size_t(t)];
      info.FStartPosition = std::min(int(std::floor((double(t) + 0.5) * size / target)), size - 1);
      info.FWeights.push_back(TdxPDFFixedPointNumber::Create(1.0f));
      continue;
    }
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
    TdxPDFImageScanlineSourcePtr source, int targetWidth, int sourceWidth, bool nearest)
    : TdxPDFBilinearUpsamplingInterpolator(std::move(source), sourceWidth, targetWidth, sourceWidth,
                                           nearest),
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
    TdxPDFImageScanlineSourcePtr source, int rowWidth, int targetHeight, int sourceHeight,
    bool nearest)
    : TdxPDFBilinearUpsamplingInterpolator(std::move(source), rowWidth, targetHeight, sourceHeight,
                                           nearest),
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
