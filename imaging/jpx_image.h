#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/jpx_codestream.h"
#include "imaging/jpx_tile.h"
#include "pdf/base/filters/image_decoder_services.h"

// A JPEG 2000 image read from its data.
class TdxJPXImage {
 public:
  virtual ~TdxJPXImage() = default;
  // Reads the headers and keeps the tiles' data; raises EdxJPXException
  // ("Invalid format") when the data cannot be read.
  static std::unique_ptr<TdxJPXImage> DecodeImage(const TBytes& data);
  virtual int ComponentCount() const = 0;
  virtual int64_t Width() const = 0;
  virtual int64_t Height() const = 0;
  // Rows of the image, which the source takes over: componentCount samples
  // per pixel, the last of them alpha when alpha is set.
  static TdxPDFImageScanlineSourcePtr CreateScanlineSource(std::unique_ptr<TdxJPXImage> image,
                                                           bool alpha, int componentCount);
};

// A JPEG 2000 image read from a JP2 file or a codestream: its headers and the
// compressed data of every tile; tiles are decoded on demand.
class TdxJPXCodestreamImage : public TdxJPXImage {
 public:
  explicit TdxJPXCodestreamImage(TdxJPXCodestreamHeader header) : FHeader(std::move(header)) {}

  int ComponentCount() const override { return FHeader.ComponentCount(); }
  int64_t Width() const override { return FHeader.ImageWidth(); }
  int64_t Height() const override { return FHeader.ImageHeight(); }
  const TdxJPXCodestreamHeader& Header() const { return FHeader; }

  // The most levels that can be left out with both sides still at least
  // twice the wanted ones (0 when nothing is wanted, and for one-bit
  // components): the last halving is left to the chain's averaging.
  int ChooseReduction(TdxSize wanted) const;
  // Rows made with `reduction` resolution levels left out (0 to
  // Header().MaxReduction()): the image at 1 / 2^reduction of its size.
  void SetReduction(int reduction);
  int Reduction() const { return FReduction; }
  int64_t ReducedWidth() const { return FHeader.ReducedWidth(FReduction); }
  int64_t ReducedHeight() const { return FHeader.ReducedHeight(FReduction); }

  // Builds tile `index` with its data, which it consumes: each tile is built once.
  // Several tiles may be built at once.
  std::unique_ptr<TdxJPXTile> CreateTile(int64_t index);

 private:
  TdxJPXCodestreamHeader FHeader;
  int FReduction = 0;
  // Packets of the tiles made so far, against the image's limit.
  std::atomic<int64_t> FPackets{0};
};

// Rows of a JPEG 2000 image at its reduced size, decoded one row of tiles at
// a time, whose pixels are kept until the rows below it are asked for.
class TdxPDFJPXImageScanlineSource : public IdxPDFImageScanlineSource {
 public:
  // componentCount samples per pixel; with alpha the last of them is alpha.
  TdxPDFJPXImageScanlineSource(std::unique_ptr<TdxJPXCodestreamImage> image, int componentCount,
                               bool hasAlpha);
  ~TdxPDFJPXImageScanlineSource() override;

  int GetComponentCount() const override { return FComponentCount; }
  bool HasAlpha() const override { return FHasAlpha; }
  // Decoder errors end in the silent abort; after one, every read aborts.
  void ReadNextScanline(std::span<uint8_t> buffer) override;

 private:
  void DecodeTileRow(int64_t startTileIndex);

  std::unique_ptr<TdxJPXCodestreamImage> FImage;
  bool FHasAlpha;
  int FComponentCount;
  int64_t FStartTileIndex = -1;
  // The pixels of the current row of tiles: grid rows FPixelsY0 to FPixelsY1.
  std::vector<uint8_t> FPixels;
  int64_t FPixelsY0 = 0, FPixelsY1 = 0;
  int64_t FRow = 0;
  bool FFailed = false;
};
