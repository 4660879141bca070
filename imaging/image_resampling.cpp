#include "imaging/image_resampling.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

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

// The middle cells of a window share one weight: their samples are summed
// first and weighted once. Weights and sums wrap modulo 2^32, where a
// product distributes over a sum, so the result is the one of weighting each
// cell on its own.
uint32_t SumWindowSamples(const uint8_t* samples, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += samples[i];
  return sum;
}

template <size_t Components>
void SumWindowPixels(const uint8_t* pixels, size_t count, uint32_t* sums) {
  for (size_t i = 0; i < count; ++i, pixels += Components)
    for (size_t c = 0; c < Components; ++c) sums[c] += pixels[c];
}

void SumWindowPixels(const uint8_t* pixels, size_t count, size_t components, uint32_t* sums) {
  switch (components) {
    case 1:
      sums[0] += SumWindowSamples(pixels, count);
      return;
    case 2:
      return SumWindowPixels<2>(pixels, count, sums);
    case 3:
      return SumWindowPixels<3>(pixels, count, sums);
    case 4:
      return SumWindowPixels<4>(pixels, count, sums);
    default:
      for (size_t i = 0; i < count; ++i, pixels += components)
        for (size_t c = 0; c < components; ++c) sums[c] += pixels[c];
  }
}

// Set bits of each byte value.
constexpr std::array<uint8_t, 256> kByteBits = [] {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[size_t(i)] = uint8_t(std::popcount(unsigned(i)));
  return table;
}();

// Set bits of a row before each byte: counts over any span of pixels then
// take two look-ups, whatever the processor's instructions.
void CountRowBitsBefore(const uint8_t* bits, size_t bytes, std::vector<uint32_t>& before) {
  before.resize(bytes + 1);
  uint32_t count = 0;
  for (size_t i = 0; i < bytes; ++i) {
    before[i] = count;
    count += kByteBits[bits[i]];
  }
  before[bytes] = count;
}

// Set bits among pixels [0, index) of the row.
uint32_t RowBitsBefore(const uint8_t* bits, const std::vector<uint32_t>& before, int index) {
  const size_t byte = size_t(index) >> 3;
  const int within = index & 7;
  return before[byte] + (within ? kByteBits[bits[byte] & uint8_t(0xFF00 >> within)] : 0);
}

int RowBit(const uint8_t* bits, int index) {
  return (bits[index >> 3] >> (7 - (index & 7))) & 1;
}

uint64_t BigEndian(uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
  return word;
}

// Set bits of a word, without the processor's own count (not in the base instruction set).
int PopCount(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return int((x * 0x0101010101010101u) >> 56);
}

// 0 when pixels [0, width) are all clear, 1 when all set, else -1.
int UniformBitRow(const uint8_t* bits, int width) {
  const size_t whole = size_t(width) >> 3;
  const int rest = width & 7;
  const uint8_t value = bits[0] & 0x80 ? 0xFF : 0;
  // Each byte equal to the next: the library's compare, many bytes a step.
  if (whole && (bits[0] != value || std::memcmp(bits, bits + 1, whole - 1) != 0)) return -1;
  if (rest && ((bits[whole] ^ value) & uint8_t(0xFF00 >> rest))) return -1;
  return value ? 1 : 0;
}

// The byte of a window whose first and last pixels are set or not and which
// has `middle` set pixels between: each set pixel a sample of 255.
uint8_t WindowOfBits(const TdxPDFSuperSamplingWindow& window, uint32_t first, uint32_t middle,
                     uint32_t last) {
  TdxPDFFixedPointNumber sum = window.FFirstWeight * int32_t(255 * first);
  if (window.FEnd > window.FStart)
    sum += window.FMiddleWeight * int32_t(255u * middle) + window.FLastWeight * int32_t(255 * last);
  return sum.RoundToByte();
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
// GCC 12's loop vectorizer miscompiled the window loop below at -O3 (three
// components summed from all-255 pixels gave 20).
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-vectorize")))
#endif
void TdxPDFSuperSamplingHorizontalInterpolator::Resample(uint8_t* buffer) const {
  const uint8_t* source = FSourceScanline.data();
  for (const TdxPDFSuperSamplingWindow& window : FWindows) {
    TdxPDFFixedPointNumber sums[Components];
    const uint8_t* first = source + size_t(window.FStart) * Components;
    for (size_t c = 0; c < Components; ++c) sums[c] = window.FFirstWeight * first[c];
    if (window.FEnd > window.FStart) {
      uint32_t middle[Components] = {};
      SumWindowPixels(first + Components, size_t(window.FEnd - window.FStart - 1), Components,
                      middle);
      const uint8_t* last = source + size_t(window.FEnd) * Components;
      for (size_t c = 0; c < Components; ++c)
        sums[c] += window.FMiddleWeight * int32_t(middle[c]) + window.FLastWeight * last[c];
    }
    for (size_t c = 0; c < Components; ++c) *buffer++ = sums[c].RoundToByte();
  }
}

namespace {

// Windows from `windows` on while each lies inside the held pixels
// [heldStart, heldEnd), straight from them: the sums of the general loop
// below without its look-ups per pixel. The windows done.
template <size_t Components>
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-vectorize")))
#endif
size_t
ResampleHeldWindows(const TdxPDFSuperSamplingWindow* windows, size_t count, const uint8_t* held,
                    int heldStart, int heldEnd, uint8_t* out) {
  size_t w = 0;
  for (; w < count; ++w) {
    const TdxPDFSuperSamplingWindow& window = windows[w];
    if (window.FStart < heldStart || window.FEnd >= heldEnd) break;
    const uint8_t* first = held + size_t(window.FStart - heldStart) * Components;
    TdxPDFFixedPointNumber sums[Components];
    for (size_t c = 0; c < Components; ++c) sums[c] = window.FFirstWeight * first[c];
    if (window.FEnd > window.FStart) {
      uint32_t middle[Components] = {};
      const size_t inner = size_t(window.FEnd - window.FStart - 1);
      SumWindowPixels<Components>(first + Components, inner, middle);
      const uint8_t* last = first + (inner + 1) * Components;
      for (size_t c = 0; c < Components; ++c)
        sums[c] += window.FMiddleWeight * int32_t(middle[c]) + window.FLastWeight * last[c];
    }
    for (size_t c = 0; c < Components; ++c) *out++ = sums[c].RoundToByte();
  }
  return w;
}

}  // namespace

// Components: the count the loops are made for, 0 for any.
template <size_t Components>
void TdxPDFSuperSamplingHorizontalInterpolator::ResampleInPieces(std::span<uint8_t> buffer) {
  const size_t components = Components ? Components : size_t(GetComponentCount());
  // The piece holds source pixels [pieceStart, pieceEnd); the last pixel of a
  // piece is kept at the front of the next, as two windows may share it.
  FPiece.resize((size_t(kPiecePixels) + 1) * components);
  uint8_t* const piece = FPiece.data();
  int pieceStart = 0, pieceEnd = 0, read = 0;
  auto readPiece = [&] {
    const size_t keep = pieceEnd > pieceStart ? 1 : 0;
    if (keep) std::memmove(piece, piece + (pieceEnd - 1 - pieceStart) * components, components);
    const int count = std::min(kPiecePixels, FSourceWidth - read);
    FDataSource->ReadNextPixels(
        std::span<uint8_t>(piece + keep * components, size_t(count) * components),
        read + count >= FSourceWidth);
    pieceStart = pieceEnd - int(keep);
    read += count;
    pieceEnd = read;
  };
  auto pixel = [&](int k) {
    while (k >= pieceEnd && read < FSourceWidth) readPiece();
    return piece + size_t(std::clamp(k - pieceStart, 0, pieceEnd - pieceStart - 1)) * components;
  };
  std::vector<TdxPDFFixedPointNumber> sumsHeld(Components ? 0 : components);
  std::vector<uint32_t> middleHeld(Components ? 0 : components);
  TdxPDFFixedPointNumber sumsFixed[Components ? Components : 1];
  uint32_t middleFixed[Components ? Components : 1];
  TdxPDFFixedPointNumber* const sums = Components ? sumsFixed : sumsHeld.data();
  uint32_t* const middle = Components ? middleFixed : middleHeld.data();
  const size_t outputs = std::min(buffer.size() / components, FWindows.size());
  uint8_t* out = buffer.data();
  for (size_t w = 0; w < FWindows.size(); ++w) {
    const TdxPDFSuperSamplingWindow& window = FWindows[w];
    const uint8_t* first = pixel(window.FStart);
    if constexpr (Components != 0) {
      // The windows inside the piece now held, as many as the buffer takes.
      if (w < outputs) {
        const size_t done =
            ResampleHeldWindows<Components>(&window, outputs - w, piece, pieceStart, pieceEnd, out);
        if (done > 0) {
          w += done - 1;
          out += done * Components;
          continue;
        }
      }
    }
    for (size_t c = 0; c < components; ++c) sums[c] = window.FFirstWeight * first[c];
    if (window.FEnd > window.FStart) {
      std::fill_n(middle, components, 0u);
      // The middle cells a piece at a time; a cell outside every piece read
      // stands for the nearest one held, one by one.
      for (int k = window.FStart + 1; k < window.FEnd;) {
        const uint8_t* p = pixel(k);
        const int run = k >= pieceStart && k < pieceEnd ? std::min(window.FEnd, pieceEnd) - k : 1;
        SumWindowPixels(p, size_t(run), components, middle);
        k += run;
      }
      const uint8_t* last = pixel(window.FEnd);
      for (size_t c = 0; c < components; ++c)
        sums[c] += window.FMiddleWeight * int32_t(middle[c]) + window.FLastWeight * last[c];
    }
    if (w < outputs) {
      for (size_t c = 0; c < components; ++c) *out++ = sums[c].RoundToByte();
    } else {
      // A buffer shorter than the windows takes the first samples.
      for (size_t c = 0; c < components && size_t(out - buffer.data()) < buffer.size(); ++c)
        *out++ = sums[c].RoundToByte();
    }
  }
  // The rest of the row is read past, so that the next row starts in place.
  while (read < FSourceWidth) readPiece();
}

void TdxPDFSuperSamplingHorizontalInterpolator::ResampleBits(std::span<uint8_t> buffer) {
  const size_t bytes = (size_t(FSourceWidth) + 7) / 8;
  // Eight spare bytes after the row: a window's bits are read as one word.
  FSourceScanline.resize(bytes + 8);
  FDataSource->ReadNextBitRow(std::span<uint8_t>(FSourceScanline.data(), bytes));
  const uint8_t* bits = FSourceScanline.data();
  const size_t count = std::min(buffer.size(), FWindows.size());
  // A row of one value (the margins and line spacing of a scan) gives the
  // windows' values of that row, made once.
  const int uniform = UniformBitRow(bits, FSourceWidth);
  if (uniform == 0) {
    std::fill_n(buffer.begin(), count, uint8_t(0));
    return;
  }
  if (uniform == 1) {
    if (FSetRow.empty()) {
      FSetRow.resize(FWindows.size());
      for (size_t w = 0; w < FWindows.size(); ++w) {
        const TdxPDFSuperSamplingWindow& window = FWindows[w];
        const uint32_t middle = uint32_t(std::max(window.FEnd - window.FStart - 1, 0));
        FSetRow[w] = WindowOfBits(window, 1, middle, 1);
      }
    }
    std::copy_n(FSetRow.begin(), count, buffer.begin());
    return;
  }
  if (FLongestBitWindow < 0) {
    FLongestBitWindow = 0;
    for (const TdxPDFSuperSamplingWindow& window : FWindows)
      FLongestBitWindow =
          std::max(FLongestBitWindow, (window.FStart & 7) + window.FEnd - window.FStart + 1);
  }
  // Windows of at most 8 bits: the byte of each pattern of bits made once
  // per kind of window, each window then a look-up.
  if (FLongestBitWindow <= 15 && !FBitTablesTried) MakeBitTables();
  if (!FBitLookups.empty()) {
    for (size_t w = 0; w < count; ++w) {
      const TBitLookup& lookup = FBitLookups[w];
      const uint32_t pair = uint32_t(bits[lookup.Byte]) << 8 | bits[lookup.Byte + 1];
      buffer[w] = FBitTables[lookup.Table + ((pair >> lookup.Shift) & lookup.Mask)];
    }
    return;
  }
  // Windows within a word: their bits read at once (a set bit is a sample of 255).
  if (FLongestBitWindow <= 64) {
    for (size_t w = 0; w < count; ++w) {
      const TdxPDFSuperSamplingWindow& window = FWindows[w];
      const int length = window.FEnd - window.FStart + 1;
      uint64_t word;
      std::memcpy(&word, bits + (size_t(window.FStart) >> 3), 8);
      const uint64_t x = (BigEndian(word) << (window.FStart & 7)) >> (64 - length);
      if (x == 0) {
        buffer[w] = 0;
        continue;
      }
      const uint32_t first = uint32_t(x >> (length - 1)), last = uint32_t(x & 1);
      buffer[w] = WindowOfBits(window, first, uint32_t(PopCount(x)) - first - last, last);
    }
    return;
  }
  CountRowBitsBefore(bits, bytes, FBitsBefore);
  for (size_t w = 0; w < count; ++w) {
    const TdxPDFSuperSamplingWindow& window = FWindows[w];
    const uint32_t middle = window.FEnd > window.FStart
                                ? RowBitsBefore(bits, FBitsBefore, window.FEnd) -
                                      RowBitsBefore(bits, FBitsBefore, window.FStart + 1)
                                : 0;
    buffer[w] = WindowOfBits(window, uint32_t(RowBit(bits, window.FStart)), middle,
                             uint32_t(RowBit(bits, window.FEnd)));
  }
}

void TdxPDFSuperSamplingHorizontalInterpolator::MakeBitTables() {
  FBitTablesTried = true;
  int longest = 1;
  for (const TdxPDFSuperSamplingWindow& window : FWindows)
    longest = std::max(longest, window.FEnd - window.FStart + 1);
  if (longest > 8) return;
  // Windows of equal weights and length share a table of 2^longest bytes.
  using TKind = std::tuple<int32_t, int32_t, int32_t, int>;
  std::map<TKind, uint32_t> kinds;
  std::vector<TBitLookup> lookups;
  lookups.reserve(FWindows.size());
  const uint32_t tableSize = 1u << longest;
  // The tables cost no more to make than some rows' windows.
  const size_t budget = 16 * FWindows.size() + 16384;
  for (const TdxPDFSuperSamplingWindow& window : FWindows) {
    const int length = window.FEnd - window.FStart + 1;
    const TKind kind{window.FFirstWeight.FValue, window.FMiddleWeight.FValue,
                     window.FLastWeight.FValue, length};
    auto [at, added] = kinds.try_emplace(kind, uint32_t(kinds.size()) * tableSize);
    if (added && kinds.size() * tableSize > budget) return;
    lookups.push_back({uint32_t(window.FStart >> 3), at->second,
                       uint8_t(16 - (window.FStart & 7) - length), uint8_t((1u << length) - 1)});
  }
  FBitTables.assign(kinds.size() * tableSize, 0);
  for (const auto& [kind, offset] : kinds) {
    TdxPDFSuperSamplingWindow window;
    const int length = std::get<3>(kind);
    window.FEnd = length - 1;
    window.FFirstWeight.FValue = std::get<0>(kind);
    window.FMiddleWeight.FValue = std::get<1>(kind);
    window.FLastWeight.FValue = std::get<2>(kind);
    for (uint32_t x = 0; x < (1u << length); ++x) {
      const uint32_t first = x >> (length - 1), last = x & 1;
      const uint32_t middle = length > 1 ? uint32_t(PopCount(x)) - first - last : 0;
      FBitTables[offset + x] = WindowOfBits(window, first, middle, last);
    }
  }
  FBitLookups = std::move(lookups);
}

void TdxPDFSuperSamplingHorizontalInterpolator::ReadNextScanline(std::span<uint8_t> buffer) {
  const size_t components = size_t(GetComponentCount());
  // Rows of bits up to a bound: the counts held per byte stay small.
  if (components == 1 && FSourceWidth <= kBitRowPixels && FDataSource->ReadsBitRows())
    return ResampleBits(buffer);
  if (FDataSource->ReadsPixelParts() && components > 0) {
    switch (components) {
      case 1:
        return ResampleInPieces<1>(buffer);
      case 3:
        return ResampleInPieces<3>(buffer);
      case 4:
        return ResampleInPieces<4>(buffer);
      default:
        return ResampleInPieces<0>(buffer);
    }
  }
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
  FMiddleSums.assign(length, 0);
  uint32_t* middle = FMiddleSums.data();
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
    // Summed unweighted, weighted once below (as across a row).
    for (int k = 0; k < count; ++k) {
      const uint8_t* row = FBatch.data() + size_t(k) * FRow.size();
      for (size_t i = 0; i < length; ++i) middle[i] += row[i];
    }
    index += count;
    FRowsRead = index;
    FRowIndex = -1;
  }
  if (window.FEnd > window.FStart + 1)
    for (size_t i = 0; i < length; ++i) sums[i] += window.FMiddleWeight * int32_t(middle[i]);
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
