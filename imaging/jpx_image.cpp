#include "imaging/jpx_image.h"

#include <algorithm>
#include <cstring>

#include "imaging/jpx_color_transformation.h"
#include "imaging/jpx_exception.h"
#include "pdf/base/utils/pdf_task.h"
#include "pdf/base/utils/pdf_utils.h"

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

std::unique_ptr<TdxJPXTile> TdxJPXCodestreamImage::CreateTile(int64_t index) {
  if (index < 0 || index >= FHeader.TileCount()) JPXRaiseInvalidFormat();
  std::vector<TdxJPXTilePart> parts = std::move(FHeader.FTiles[size_t(index)]);
  FHeader.FTiles[size_t(index)].clear();
  return std::make_unique<TdxJPXTile>(FHeader, index, std::move(parts));
}

TdxPDFJPXImageScanlineSource::TdxPDFJPXImageScanlineSource(
    std::unique_ptr<TdxJPXCodestreamImage> image, int componentCount, bool hasAlpha)
    : FImage(std::move(image)), FHasAlpha(hasAlpha), FComponentCount(componentCount) {
  FTiles.resize(size_t(FImage->Header().FNumXTiles));
}

TdxPDFJPXImageScanlineSource::~TdxPDFJPXImageScanlineSource() = default;

void TdxPDFJPXImageScanlineSource::DecodeTileRow(int64_t startTileIndex) {
  const int columns = int(FImage->Header().FNumXTiles);
  std::vector<std::unique_ptr<TdxJPXTile>> tiles(static_cast<size_t>(columns));
  auto build = [&](int i) {
    auto tile = FImage->CreateTile(startTileIndex + i);
    tile->ColorTransformation();
    tiles[size_t(i)] = std::move(tile);
  };
  // Narrow tiles are built on this thread: threads would cost more than they save.
  const TdxJPXSize& size = FImage->Header().FSize;
  if (std::min(size.FTileWidth, size.FGridWidth) * std::min(size.FTileHeight, size.FGridHeight) <
      128 * 128)
    for (int i = 0; i < columns; ++i) build(i);
  else
    TdxPDFTask::ForEach(0, columns, build);
  // Only a complete row replaces the previous one.
  FTiles = std::move(tiles);
  FStartTileIndex = startTileIndex;
}

void TdxPDFJPXImageScanlineSource::ReadNextScanline(std::span<uint8_t> buffer) {
  if (FFailed) TdxPDFUtils::Abort();
  const TdxJPXCodestreamHeader& header = FImage->Header();
  try {
    const int64_t gridRow = header.FSize.FGridVerticalOffset + FRow;
    if (FRow < 0 || gridRow >= header.FSize.FGridHeight) JPXRaiseInvalidFormat();
    const int64_t tileRow = (gridRow - header.FSize.FTileVerticalOffset) / header.FSize.FTileHeight;
    const int64_t start = tileRow * header.FNumXTiles;
    if (start != FStartTileIndex) DecodeTileRow(start);
    for (const auto& tile : FTiles) {
      // Each tile's part of the row, clipped to the buffer.
      const int64_t offset =
          int64_t(FComponentCount) * (tile->X0 - header.FSize.FGridHorizontalOffset);
      const int64_t length = int64_t(FComponentCount) * tile->Width();
      FTileRow.resize(size_t(length));
      tile->ColorTransformation().TransformLine(FTileRow.data(), gridRow - tile->Y0,
                                                FComponentCount);
      if (offset < 0 || offset >= int64_t(buffer.size())) continue;
      const int64_t count = std::min<int64_t>(length, int64_t(buffer.size()) - offset);
      std::memcpy(buffer.data() + offset, FTileRow.data(), size_t(count));
    }
    ++FRow;
  } catch (...) {
    // A failed row leaves the chain unusable; out of memory and cancellation pass on.
    FFailed = true;
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    TdxPDFUtils::Abort();
  }
}
