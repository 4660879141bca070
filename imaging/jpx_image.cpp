#include "imaging/jpx_image.h"

#include <algorithm>
#include <cstring>

#include "imaging/imaging_limits.h"
#include "imaging/jpx_color_transformation.h"
#include "imaging/jpx_exception.h"
#include "pdf/base/utils/pdf_task.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

int64_t ImageCeilShift(int64_t value, int shift) {
  const int64_t step = int64_t(1) << shift;
  return value >= 0 ? (value + step - 1) / step : -((-value) / step);
}

// The row of tiles holding `row` of the grid reduced by 2^reduction.
int64_t TileRowOf(const TdxJPXCodestreamHeader& header, int reduction, int64_t row) {
  const TdxJPXSize& size = header.FSize;
  const int64_t last = std::max<int64_t>(header.FNumYTiles - 1, 0);
  auto top = [&](int64_t q) {
    return ImageCeilShift(
        std::max(size.FTileVerticalOffset + q * size.FTileHeight, size.FGridVerticalOffset),
        reduction);
  };
  auto bottom = [&](int64_t q) {
    return ImageCeilShift(
        std::min(size.FTileVerticalOffset + (q + 1) * size.FTileHeight, size.FGridHeight),
        reduction);
  };
  int64_t q = std::clamp<int64_t>(
      ((row << reduction) - size.FTileVerticalOffset) / size.FTileHeight, 0, last);
  while (q > 0 && top(q) > row) --q;
  while (q < last && bottom(q) <= row) ++q;
  return q;
}

}  // namespace

std::unique_ptr<TdxJPXImage> TdxJPXImage::DecodeImage(const TBytes& data) {
  return std::make_unique<TdxJPXCodestreamImage>(TdxJPXCodestreamReader::Read(data));
}

TdxPDFImageScanlineSourcePtr TdxJPXImage::CreateScanlineSource(std::unique_ptr<TdxJPXImage> image,
                                                               bool alpha, int componentCount) {
  auto* codestream = dynamic_cast<TdxJPXCodestreamImage*>(image.get());
  if (!codestream || componentCount <= 0) return nullptr;
  image.release();
  return std::make_shared<TdxPDFJPXImageScanlineSource>(
      std::unique_ptr<TdxJPXCodestreamImage>(codestream), componentCount, alpha);
}

int TdxJPXCodestreamImage::ChooseReduction(TdxSize wanted) const {
  if (wanted.Width <= 0 || wanted.Height <= 0) return 0;
  // A bi-level component's low band rings at its edges (the wavelet's low
  // pass is no box): such images are decoded whole and averaged.
  for (const TdxJPXComponent& component : FHeader.FSize.FComponents)
    if (component.FBitsPerComponent <= 1) return 0;
  // One level finer than the size drawn is kept: the low band of the last
  // level is sharper than the box average the peers draw with, so that
  // last halving is left to the averaging.
  int reduction = 0;
  while (reduction < FHeader.MaxReduction() &&
         FHeader.ReducedWidth(reduction + 1) >= 2 * int64_t(wanted.Width) &&
         FHeader.ReducedHeight(reduction + 1) >= 2 * int64_t(wanted.Height))
    ++reduction;
  return reduction;
}

void TdxJPXCodestreamImage::SetReduction(int reduction) {
  if (reduction < 0 || reduction > FHeader.MaxReduction()) JPXRaiseInvalidFormat();
  FReduction = reduction;
}

std::unique_ptr<TdxJPXTile> TdxJPXCodestreamImage::CreateTile(int64_t index) {
  if (index < 0 || index >= FHeader.TileCount()) JPXRaiseInvalidFormat();
  std::vector<TdxJPXTilePart> parts = std::move(FHeader.FTiles[size_t(index)]);
  FHeader.FTiles[size_t(index)].clear();
  auto tile = std::make_unique<TdxJPXTile>(FHeader, index, std::move(parts), FReduction);
  if ((FPackets += tile->PacketCount()) > TdxImagingLimits::JPXMaxPacketsPerImage)
    JPXRaiseInvalidFormat();
  return tile;
}

TdxPDFJPXImageScanlineSource::TdxPDFJPXImageScanlineSource(
    std::unique_ptr<TdxJPXCodestreamImage> image, int componentCount, bool hasAlpha)
    : FImage(std::move(image)), FHasAlpha(hasAlpha), FComponentCount(componentCount) {}

TdxPDFJPXImageScanlineSource::~TdxPDFJPXImageScanlineSource() = default;

void TdxPDFJPXImageScanlineSource::DecodeTileRow(int64_t startTileIndex) {
  const int columns = int(FImage->Header().FNumXTiles);
  if (columns <= 0) JPXRaiseInvalidFormat();
  std::vector<std::unique_ptr<TdxJPXTile>> tiles(static_cast<size_t>(columns));
  auto build = [&](int i) {
    auto tile = FImage->CreateTile(startTileIndex + i);
    tile->ColorTransformation();
    tiles[size_t(i)] = std::move(tile);
  };
  // Narrow tiles are built on this thread: threads would cost more than they save.
  const TdxJPXSize& size = FImage->Header().FSize;
  const bool parallel =
      std::min(size.FTileWidth, size.FGridWidth) * std::min(size.FTileHeight, size.FGridHeight) >=
      128 * 128;
  if (parallel)
    TdxPDFTask::ForEach(0, columns, build);
  else
    for (int i = 0; i < columns; ++i) build(i);
  // The row of tiles as pixels, in chunks of rows side by side; the tiles'
  // samples go once the pixels are made.
  const int reduction = FImage->Reduction();
  const TdxJPXArea first = tiles.front()->ReducedArea();
  const int64_t y0 = first.Y0, y1 = first.Y1;
  const int64_t left = ImageCeilShift(size.FGridHorizontalOffset, reduction);
  const size_t rowBytes = size_t(FImage->ReducedWidth()) * size_t(FComponentCount);
  std::vector<uint8_t> pixels(rowBytes * size_t(std::max<int64_t>(y1 - y0, 0)));
  constexpr int kRowsPerChunk = 16;
  const int chunks = int((y1 - y0 + kRowsPerChunk - 1) / kRowsPerChunk);
  auto convert = [&](int chunk) {
    std::vector<uint8_t> tileRow;
    const int64_t end = std::min(y1, y0 + int64_t(chunk + 1) * kRowsPerChunk);
    for (int64_t y = y0 + int64_t(chunk) * kRowsPerChunk; y < end; ++y) {
      uint8_t* target = pixels.data() + size_t(y - y0) * rowBytes;
      for (const auto& tile : tiles) {
        // Each tile's part of the row, clipped to the row.
        const TdxJPXArea area = tile->ReducedArea();
        const int64_t offset = int64_t(FComponentCount) * (area.X0 - left);
        const int64_t length = int64_t(FComponentCount) * area.Width();
        if (length <= 0) continue;
        tileRow.resize(size_t(length));
        tile->ColorTransformation().TransformLine(tileRow.data(), y - area.Y0, FComponentCount);
        if (offset < 0 || offset >= int64_t(rowBytes)) continue;
        const int64_t count = std::min<int64_t>(length, int64_t(rowBytes) - offset);
        std::memcpy(target + offset, tileRow.data(), size_t(count));
      }
    }
  };
  if (parallel)
    TdxPDFTask::ForEach(0, chunks, convert);
  else
    for (int i = 0; i < chunks; ++i) convert(i);
  // Only a complete row replaces the previous one.
  FPixels = std::move(pixels);
  FPixelsY0 = y0;
  FPixelsY1 = y1;
  FStartTileIndex = startTileIndex;
}

void TdxPDFJPXImageScanlineSource::ReadNextScanline(std::span<uint8_t> buffer) {
  if (FFailed) TdxPDFUtils::Abort();
  const TdxJPXCodestreamHeader& header = FImage->Header();
  try {
    const TdxJPXSize& size = header.FSize;
    const int reduction = FImage->Reduction();
    const int64_t gridRow = ImageCeilShift(size.FGridVerticalOffset, reduction) + FRow;
    if (FRow < 0 || FRow >= FImage->ReducedHeight()) JPXRaiseInvalidFormat();
    const int64_t tileRow = TileRowOf(header, reduction, gridRow);
    const int64_t start = tileRow * header.FNumXTiles;
    if (start != FStartTileIndex) DecodeTileRow(start);
    if (gridRow >= FPixelsY0 && gridRow < FPixelsY1) {
      const size_t rowBytes = FPixels.size() / size_t(FPixelsY1 - FPixelsY0);
      std::memcpy(buffer.data(), FPixels.data() + size_t(gridRow - FPixelsY0) * rowBytes,
                  std::min(rowBytes, buffer.size()));
    }
    ++FRow;
  } catch (...) {
    // A failed row leaves the chain unusable; out of memory and cancellation pass on.
    FFailed = true;
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    TdxPDFUtils::Abort();
  }
}
