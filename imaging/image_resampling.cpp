#include "imaging/image_resampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

size_t RowBytes(int width, const IdxPDFImageScanlineSource& source) {
  return size_t(std::max(width, 0)) * size_t(std::max(source.GetComponentCount(), 0));
}

// The target indices [first, first + count) of a dimension, clamped to it;
// a negative count takes the rest.
std::pair<int, int> Span(int target, int first, int count) {
  first = std::clamp(first, 0, target);
  count = count < 0 ? target - first : std::min(count, target - first);
  return {first, count};
}

}  // namespace

// Area averaging

TdxPDFSuperSamplingInterpolator::TdxPDFSuperSamplingInterpolator(
    TdxPDFImageScanlineSourcePtr source, int targetDimension, int sourceDimension)
    : FDataSource(std::move(source)),
      FTarget(std::max(targetDimension, 1)),
      FSize(std::max(sourceDimension, 1)) {}

TdxPDFSuperSamplingWindow TdxPDFSuperSamplingInterpolator::Window(int t) const {
  const int target = FTarget, size = FSize;
  const float scale = float(size) / float(target);
  TdxPDFSuperSamplingWindow window;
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
    return window;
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
  return window;
}

std::vector<TdxPDFSourceImageScanlineInfo> TdxPDFSuperSamplingInterpolator::PixelInfo() const {
  std::vector<TdxPDFSourceImageScanlineInfo> infos;
  for (int t = 0; t < FTarget; ++t) {
    const TdxPDFSuperSamplingWindow window = Window(t);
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
    TdxPDFImageScanlineSourcePtr source, int targetWidth, int sourceWidth, int firstColumn,
    int columns)
    : TdxPDFSuperSamplingInterpolator(std::move(source), targetWidth, sourceWidth),
      FSourceWidth(std::max(sourceWidth, 1)) {
  const auto [first, count] = Span(FTarget, firstColumn, columns);
  FWindows.reserve(size_t(count));
  for (int t = first; t < first + count; ++t) FWindows.push_back(Window(t));
}

template <size_t Components>
// GCC 12's loop vectorizer miscompiles the window loop below at -O3 (three
// components summed from all-255 pixels gave 20).
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-vectorize")))
#endif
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

void TdxPDFSuperSamplingHorizontalInterpolator::ResampleInPieces(std::span<uint8_t> buffer) {
  const size_t components = size_t(GetComponentCount());
  // The piece holds source pixels [pieceStart, pieceEnd); the last pixel of a
  // piece is kept at the front of the next, as two windows may share it.
  FPiece.resize((size_t(kPiecePixels) + 1) * components);
  int pieceStart = 0, pieceEnd = 0, read = 0;
  auto readPiece = [&] {
    const size_t keep = pieceEnd > pieceStart ? 1 : 0;
    if (keep)
      std::memmove(FPiece.data(), FPiece.data() + (pieceEnd - 1 - pieceStart) * components,
                   components);
    const int count = std::min(kPiecePixels, FSourceWidth - read);
    FDataSource->ReadNextPixels(
        std::span<uint8_t>(FPiece.data() + keep * components, size_t(count) * components),
        read + count >= FSourceWidth);
    pieceStart = pieceEnd - int(keep);
    read += count;
    pieceEnd = read;
  };
  auto pixel = [&](int k) {
    while (k >= pieceEnd && read < FSourceWidth) readPiece();
    return FPiece.data() +
           size_t(std::clamp(k - pieceStart, 0, pieceEnd - pieceStart - 1)) * components;
  };
  std::vector<TdxPDFFixedPointNumber> sums(components);
  size_t out = 0;
  for (const TdxPDFSuperSamplingWindow& window : FWindows) {
    std::fill(sums.begin(), sums.end(), TdxPDFFixedPointNumber());
    for (int k = window.FStart; k <= window.FEnd; ++k) {
      const TdxPDFFixedPointNumber weight = k == window.FStart ? window.FFirstWeight
                                            : k == window.FEnd ? window.FLastWeight
                                                               : window.FMiddleWeight;
      const uint8_t* p = pixel(k);
      for (size_t c = 0; c < components; ++c) sums[c] += weight * p[c];
    }
    for (size_t c = 0; c < components && out < buffer.size(); ++c)
      buffer[out++] = sums[c].RoundToByte();
  }
  // The rest of the row is read past, so that the next row starts in place.
  while (read < FSourceWidth) readPiece();
}

void TdxPDFSuperSamplingHorizontalInterpolator::ReadNextScanline(std::span<uint8_t> buffer) {
  const size_t components = size_t(GetComponentCount());
  if (FDataSource->ReadsPixelParts() && components > 0) return ResampleInPieces(buffer);
  if (FSourceScanline.empty()) FSourceScanline.assign(RowBytes(FSourceWidth, *FDataSource), 0);
  FDataSource->ReadNextScanline(FSourceScanline);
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

void TdxPDFSuperSamplingHorizontalInterpolator::SkipScanlines(int64_t count, size_t) {
  FDataSource->SkipScanlines(count, RowBytes(FSourceWidth, *FDataSource));
}

TdxPDFSuperSamplingVerticalInterpolator::TdxPDFSuperSamplingVerticalInterpolator(
    TdxPDFImageScanlineSourcePtr source, int rowWidth, int targetHeight, int sourceHeight)
    : TdxPDFSuperSamplingInterpolator(std::move(source), targetHeight, sourceHeight) {
  FRow.assign(RowBytes(std::max(rowWidth, 0), *FDataSource), 0);
}

void TdxPDFSuperSamplingVerticalInterpolator::ReadSourceRow(int index) {
  if (index == FRowIndex) return;
  // Windows are contiguous; rows before the one wanted (a gap, or rows
  // skipped) are read past below, not built. Past the source's last row the
  // row read last stays.
  const int wanted = std::min(index, FSize - 1);
  if (FRowsRead <= wanted) {
    FDataSource->SkipScanlines(wanted - FRowsRead, FRow.size());
    FDataSource->ReadNextScanline(FRow);
    FRowsRead = wanted + 1;
  }
  FRowIndex = index;
}

void TdxPDFSuperSamplingVerticalInterpolator::ReadNextScanline(std::span<uint8_t> buffer) {
  const size_t length = std::min(buffer.size(), FRow.size());
  // Reads past the last target row repeat it.
  if (FCurrentY >= FTarget) {
    std::copy_n(FLastOutput.begin(), std::min(length, FLastOutput.size()), buffer.begin());
    return;
  }
  const TdxPDFSuperSamplingWindow window = Window(FCurrentY);
  // Row by row into running sums: the same sums as pixel by pixel, in the
  // same order, over contiguous rows.
  FSums.assign(length, TdxPDFFixedPointNumber());
  TdxPDFFixedPointNumber* sums = FSums.data();
  auto add = [&](const uint8_t* row, TdxPDFFixedPointNumber weight) {
    for (size_t i = 0; i < length; ++i) sums[i] += weight * row[i];
  };
  ReadSourceRow(window.FStart);
  add(FRow.data(), window.FFirstWeight);
  // The rows between, none of them read yet, many at a time when narrow.
  const size_t rowBytes = std::max<size_t>(FRow.size(), 1);
  const int batch = int(std::clamp<size_t>(kBatchBytes / rowBytes, 1, size_t(1) << 16));
  for (int index = window.FStart + 1; index < window.FEnd;) {
    const int count = std::min(batch, window.FEnd - index);
    FBatch.resize(size_t(count) * FRow.size());
    FDataSource->ReadNextScanlines(FBatch, count);
    for (int k = 0; k < count; ++k)
      add(FBatch.data() + size_t(k) * FRow.size(), window.FMiddleWeight);
    index += count;
    FRowsRead = index;
    FRowIndex = -1;
  }
  if (window.FEnd > window.FStart) {
    ReadSourceRow(window.FEnd);
    add(FRow.data(), window.FLastWeight);
  }
  for (size_t i = 0; i < length; ++i) buffer[i] = sums[i].RoundToByte();
  FLastOutput.assign(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(length));
  ++FCurrentY;
}

void TdxPDFSuperSamplingVerticalInterpolator::SkipScanlines(int64_t count, size_t) {
  // Nothing is read now: the next row's window reads past what it skips.
  FCurrentY = int(std::min<int64_t>(int64_t(FCurrentY) + std::max<int64_t>(count, 0), FTarget));
}

// Linear interpolation

TdxPDFBilinearUpsamplingInterpolator::TdxPDFBilinearUpsamplingInterpolator(
    TdxPDFImageScanlineSourcePtr source, int rowWidth, int targetDimension, int sourceDimension,
    bool nearest, int first, int count)
    : TdxPDFImageScanlineSourceDecorator(std::move(source), rowWidth),
      FTarget(std::max(targetDimension, 1)),
      FSize(std::max(sourceDimension, 1)),
      FNearest(nearest) {
  const auto [from, length] = Span(FTarget, first, count);
  FConvolutionWindowInfo.reserve(size_t(length));
  for (int t = from; t < from + length; ++t) FConvolutionWindowInfo.push_back(Window(t));
}

TdxPDFBilinearUpsamplingInterpolator::TConvolutionWindowInfo
TdxPDFBilinearUpsamplingInterpolator::Window(int t) const {
  const int target = FTarget, size = FSize;
  TConvolutionWindowInfo info;
  if (FNearest) {
    // The source pixel under the target pixel's centre, whole.
    info.FStartPosition = std::min(int(std::floor((double(t) + 0.5) * size / target)), size - 1);
    info.FWeights.push_back(TdxPDFFixedPointNumber::Create(1.0f));
    return info;
  }
  const float scale = float(size) / float(target);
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
  info.FStartPosition = b;
  for (int n = 0; n < count; ++n)
    info.FWeights.push_back(TdxPDFFixedPointNumber::Create(sum > 0 ? weights[n] / sum : 1.0f));
  return info;
}

float TdxPDFBilinearUpsamplingInterpolator::CalculateLinearInterpolationWeight(float distance) {
  float d = std::fabs(distance);
  return d < 1 ? 1 - d : 0;
}

TdxPDFBilinearUpsamplingHorizontalInterpolator::TdxPDFBilinearUpsamplingHorizontalInterpolator(
    TdxPDFImageScanlineSourcePtr source, int targetWidth, int sourceWidth, bool nearest,
    int firstColumn, int columns)
    : TdxPDFBilinearUpsamplingInterpolator(std::move(source), sourceWidth, targetWidth, sourceWidth,
                                           nearest, firstColumn, columns) {}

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
                                           nearest, 0, 0) {
  for (TBytes& row : FSourceBuffers)
    row.assign(size_t(FSourceWidth) * size_t(GetComponentCount()), 0);
  FSource->ReadNextScanline(FSourceBuffers[1]);
}

void TdxPDFBilinearUpsamplingVerticalInterpolator::ReadNextScanline(std::span<uint8_t> buffer) {
  const int y = std::min(FCurrentY, FTarget - 1);
  const TConvolutionWindowInfo info = Window(y);
  // The buffers hold source rows FCurrentSourceY and the one after; a jump
  // past rows (after a skip) reads past those between.
  const int wanted = std::min(info.FStartPosition, FSize - 2);
  if (wanted > FCurrentSourceY) {
    if (wanted == FCurrentSourceY + 1) {
      std::swap(FSourceBuffers[0], FSourceBuffers[1]);
    } else {
      FSource->SkipScanlines(wanted - FCurrentSourceY - 2, FSourceBuffers[0].size());
      FSource->ReadNextScanline(FSourceBuffers[0]);
    }
    FSource->ReadNextScanline(FSourceBuffers[1]);
    FCurrentSourceY = wanted;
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

void TdxPDFBilinearUpsamplingVerticalInterpolator::SkipScanlines(int64_t count, size_t) {
  FCurrentY = int(std::min<int64_t>(int64_t(FCurrentY) + std::max<int64_t>(count, 0), FTarget));
}
