/*
 * Lays out one tile as components, resolution levels, sub-bands, precincts and code-blocks, then
 * fills the code-blocks from the packets of its tile-parts. The constructor works in a fixed
 * order: BuildComponent makes the geometry, BuildPacketPositions the sequence in which packets
 * come, and ReadPackets hands each packet to ReadPacket. State carries over between packets in the
 * code-blocks, the precincts' tag trees and one cursor into the sequence, so packets must be read
 * in order. The samples themselves are made later, when ColorTransformation is first called.
 */
#include "imaging/jpx_tile.h"

#include <algorithm>

#include "imaging/imaging_limits.h"
#include "imaging/jpx_color_transformation.h"
#include "imaging/jpx_exception.h"

namespace {

// These two divisions take a positive b and round the right way for a negative a too, which
// sub-band bounds need: TileCeilDiv(-1, 2) is 0 and TileFloorDiv(-1, 2) is -1.
int64_t TileCeilDiv(int64_t a, int64_t b) {
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}
int64_t TileFloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int64_t CeilShift(int64_t a, int shift) {
  return TileCeilDiv(a, int64_t(1) << shift);
}

// Packet header bits, most significant first; after 0xFF a byte gives 7 bits.
class TdxJPXHeaderBitReader {
 public:
  explicit TdxJPXHeaderBitReader(TByteSpan data) : FData(data) {}
  int ReadBit() {
    if (FBitsLeft == 0) {
      if (FPosition >= FData.size()) JPXRaiseInvalidFormat();
      FByte = FData[FPosition++];
      // The flag still describes the previous byte here, so it must be updated after this line.
      // With 7 bits left the first shift is by 6, which skips the stuffed top bit.
      FBitsLeft = FLastWasFF ? 7 : 8;
      FLastWasFF = FByte == 0xFF;
    }
    return (FByte >> --FBitsLeft) & 1;
  }
  int64_t ReadBits(int count) {
    int64_t value = 0;
    while (count-- > 0) value = (value << 1) | ReadBit();
    return value;
  }
  // The header's length, the stuffed zero after a final 0xFF included.
  size_t End() const { return FPosition + (FLastWasFF ? 1 : 0); }

 private:
  TByteSpan FData;
  size_t FPosition = 0;
  uint8_t FByte = 0;
  int FBitsLeft = 0;
  bool FLastWasFF = false;
};

// A prefix code, short for small counts: 0 is 1, 10 is 2, 11 and two bits give 3 to 5, then five
// more bits 6 to 36, then seven more 37 to 164. So 1101 is 4, and 1111 00010 is 8.
int ReadPassCount(TdxJPXHeaderBitReader& bits) {
  if (!bits.ReadBit()) return 1;
  if (!bits.ReadBit()) return 2;
  int value = int(bits.ReadBits(2));
  if (value < 3) return 3 + value;
  value = int(bits.ReadBits(5));
  if (value < 31) return 6 + value;
  return 37 + int(bits.ReadBits(7));
}

int FloorLog2(int value) {
  int result = 0;
  while (value > 1) {
    value >>= 1;
    ++result;
  }
  return result;
}

}  // namespace

TdxJPXTile::TdxJPXTile(const TdxJPXCodestreamHeader& header, int64_t index,
                       std::vector<TdxJPXTilePart> parts, int reduction)
    : FHeader(&header), FReduction(reduction) {
  if (index < 0 || index >= header.TileCount()) JPXRaiseInvalidFormat();
  if (reduction < 0 || reduction > header.MaxReduction()) JPXRaiseInvalidFormat();
  const TdxJPXSize& size = header.FSize;
  // Tiles are numbered row by row: with 4 columns, index 6 is column 2 of row 1.
  const int64_t p = index % header.FNumXTiles, q = index / header.FNumXTiles;
  X0 = std::max(size.FTileHorizontalOffset + p * size.FTileWidth, size.FGridHorizontalOffset);
  Y0 = std::max(size.FTileVerticalOffset + q * size.FTileHeight, size.FGridVerticalOffset);
  X1 = std::min(size.FTileHorizontalOffset + (p + 1) * size.FTileWidth, size.FGridWidth);
  Y1 = std::min(size.FTileVerticalOffset + (q + 1) * size.FTileHeight, size.FGridHeight);
  FComponents.resize(size.FComponents.size());
  for (size_t c = 0; c < FComponents.size(); ++c) BuildComponent(FComponents[c], int(c));
  // Needs the precinct counts of every component, and must come before any packet is read.
  BuildPacketPositions();
  // A part with a component index brings only quantization for that component; the others bring
  // packets. The packet cursor runs on from one part to the next, but a packet cannot span two
  // parts. Each stream is freed as soon as it is used.
  for (TdxJPXTilePart& part : parts) {
    if (part.FComponentIndex >= 0) {
      if (part.FQuantization)
        FComponents[size_t(part.FComponentIndex)].FQuantizationParameters = *part.FQuantization;
    } else {
      ReadPackets(part.FStream);
    }
    TBytes().swap(part.FStream);
  }
  // The packets' order is needed only while they are read: a row of tiles
  // of many layers each held up to the limit's list per tile at once.
  std::vector<TdxJPXPacketPosition>().swap(FPacketPositionList);
}

// Defined here, where TdxJPXColorTransformation is a complete type, as the unique_ptr needs to
// delete it.
TdxJPXTile::~TdxJPXTile() = default;

TdxJPXArea TdxJPXTile::ReducedArea() const {
  return {CeilShift(X0, FReduction), CeilShift(Y0, FReduction), CeilShift(X1, FReduction),
          CeilShift(Y1, FReduction)};
}

void TdxJPXTile::BuildComponent(TdxJPXTileComponent& component, int index) {
  const TdxJPXComponent& source = FHeader->FSize.FComponents[size_t(index)];
  component.FBitsPerComponent = source.FBitsPerComponent;
  component.FIsSigned = source.FIsSigned;
  component.FHorizontalSeparation = source.FHorizontalSeparation;
  component.FVerticalSeparation = source.FVerticalSeparation;
  component.X0 = TileCeilDiv(X0, source.FHorizontalSeparation);
  component.X1 = TileCeilDiv(X1, source.FHorizontalSeparation);
  component.Y0 = TileCeilDiv(Y0, source.FVerticalSeparation);
  component.Y1 = TileCeilDiv(Y1, source.FVerticalSeparation);
  component.FCodingStyle = FHeader->FCodingStyleComponents[size_t(index)];
  // A copy, because a tile-part may replace it for this tile alone.
  component.FQuantizationParameters = *FHeader->FQuantizationParameters[size_t(index)];
  const TdxJPXCodingStyleComponent& style = component.FCodingStyle;
  const int levels = style.FDecompositionLevelCount;
  int64_t codeBlocks = 0;
  component.FResolutionLevels.resize(size_t(levels) + 1);
  for (int r = 0; r <= levels; ++r) {
    TdxJPXResolutionLevel& level = component.FResolutionLevels[size_t(r)];
    level.FLevelIndex = r;
    // Each step down from the finest level halves the size, rounding up: 0 to 17 with 2 levels
    // ends at 5, 9 and 17 for r = 0, 1 and 2.
    level.X0 = CeilShift(component.X0, levels - r);
    level.X1 = CeilShift(component.X1, levels - r);
    level.Y0 = CeilShift(component.Y0, levels - r);
    level.Y1 = CeilShift(component.Y1, levels - r);
    const TdxJPXPrecinctSize& precinct = style.FPrecinctSizes[size_t(r)];
    level.FPrecinctWidthExponent = precinct.FWidthExponent;
    level.FPrecinctHeightExponent = precinct.FHeightExponent;
    const int shrink = r > 0 ? 1 : 0;
    // A code-block may not cross a precinct border, so its size is capped by the precinct's. Above
    // level 0 the sub-bands have half the level's scale, hence one less in the exponent: precinct
    // 2^6 and style 2^6 give blocks of 2^5.
    level.FCodeBlockWidthExponent =
        std::min(style.FCodeBlockWidthExponent, precinct.FWidthExponent - shrink);
    level.FCodeBlockHeightExponent =
        std::min(style.FCodeBlockHeightExponent, precinct.FHeightExponent - shrink);
    if (level.Width() > 0 && level.Height() > 0) {
      // Counts the cells of a grid anchored at 0, not at the level's corner: 100 to 300 with
      // precincts of 128 touches cells 0, 1 and 2. An empty level keeps a count of 0 and so has no
      // packets.
      level.FPrecinctWideCount = CeilShift(level.X1, precinct.FWidthExponent) -
                                 TileFloorDiv(level.X0, int64_t(1) << precinct.FWidthExponent);
      level.FPrecinctHighCount = CeilShift(level.Y1, precinct.FHeightExponent) -
                                 TileFloorDiv(level.Y0, int64_t(1) << precinct.FHeightExponent);
    }
    level.FPrecinctCount = level.FPrecinctWideCount * level.FPrecinctHighCount;
    // Stops a huge level before its precincts are allocated; BuildPacketPositions checks the sum
    // over the levels and components.
    if (level.FPrecinctCount * FHeader->FDefaultCodingStyle.FLayerCount >
        TdxImagingLimits::JPXMaxPacketsPerTile)
      JPXRaiseInvalidFormat();
    // Sub-bands (B-15).
    const int nb = r == 0 ? levels : levels - r + 1;
    const TdxJPXSubBandKind kinds[3] = {sbHL, sbLH, sbHH};
    const int bandCount = r == 0 ? 1 : 3;
    level.FSubBands.resize(size_t(bandCount));
    for (int b = 0; b < bandCount; ++b) {
      TdxJPXSubBand& band = level.FSubBands[size_t(b)];
      band.FKind = r == 0 ? sbLL : kinds[b];
      band.FResolutionLevelIndex = nb;
      const int64_t xo = (band.FKind == sbHL || band.FKind == sbHH) ? 1 : 0;
      const int64_t yo = (band.FKind == sbLH || band.FKind == sbHH) ? 1 : 0;
      // High-pass samples sit half a step further on, so the offset is taken off before scaling.
      // For 0 to 17 at nb = 1, the low band gets ceil(17 / 2) = 9 columns and the high band
      // ceil(16 / 2) = 8, together 17. With nb = 0 there is only LL, which has no offset.
      const int64_t half = nb > 0 ? int64_t(1) << (nb - 1) : 0;
      band.X0 = CeilShift(component.X0 - half * xo, nb);
      band.X1 = CeilShift(component.X1 - half * xo, nb);
      band.Y0 = CeilShift(component.Y0 - half * yo, nb);
      band.Y1 = CeilShift(component.Y1 - half * yo, nb);
      if (band.Width() <= 0 || band.Height() <= 0) continue;
      const int64_t cbw = int64_t(1) << level.FCodeBlockWidthExponent;
      const int64_t cbh = int64_t(1) << level.FCodeBlockHeightExponent;
      // Blocks also lie on a grid anchored at 0 and are cut to the band: 70 to 200 with blocks of
      // 64 gives 70 to 128, 128 to 192 and 192 to 200.
      const int64_t firstColumn = TileFloorDiv(band.X0, cbw), firstRow = TileFloorDiv(band.Y0, cbh);
      band.FCodeBlocksWide = TileCeilDiv(band.X1, cbw) - firstColumn;
      band.FCodeBlocksHigh = TileCeilDiv(band.Y1, cbh) - firstRow;
      codeBlocks += band.FCodeBlocksWide * band.FCodeBlocksHigh;
      if (codeBlocks > TdxImagingLimits::JPXMaxCodeBlocksPerTile) JPXRaiseInvalidFormat();
      band.FCodeBlocks.resize(size_t(band.FCodeBlocksWide * band.FCodeBlocksHigh));
      for (int64_t j = 0; j < band.FCodeBlocksHigh; ++j)
        for (int64_t i = 0; i < band.FCodeBlocksWide; ++i) {
          TdxJPXCodeBlock& block = band.FCodeBlocks[size_t(j * band.FCodeBlocksWide + i)];
          block.X0 = std::max((firstColumn + i) * cbw, band.X0);
          block.X1 = std::min((firstColumn + i + 1) * cbw, band.X1);
          block.Y0 = std::max((firstRow + j) * cbh, band.Y0);
          block.Y1 = std::min((firstRow + j + 1) * cbh, band.Y1);
        }
    }
    // Precincts of each sub-band, on the level's grid carried into the band.
    level.FPrecincts.resize(size_t(bandCount * level.FPrecinctCount));
    // The precinct's size in band coordinates: with exponent 8, level column 3 covers 768 to 1024,
    // and 384 to 512 in each of the three bands.
    const int pxe = precinct.FWidthExponent - shrink, pye = precinct.FHeightExponent - shrink;
    const int64_t firstPrecinctColumn =
        level.FPrecinctCount ? TileFloorDiv(level.X0, int64_t(1) << precinct.FWidthExponent) : 0;
    const int64_t firstPrecinctRow =
        level.FPrecinctCount ? TileFloorDiv(level.Y0, int64_t(1) << precinct.FHeightExponent) : 0;
    for (int b = 0; b < bandCount; ++b) {
      TdxJPXSubBand& band = level.FSubBands[size_t(b)];
      const int64_t cbw = int64_t(1) << level.FCodeBlockWidthExponent;
      const int64_t cbh = int64_t(1) << level.FCodeBlockHeightExponent;
      for (int64_t k = 0; k < level.FPrecinctCount; ++k) {
        TdxJPXPrecinct& area = level.FPrecincts[size_t(b * level.FPrecinctCount + k)];
        area.FIndex = k;
        const int64_t column = firstPrecinctColumn + k % level.FPrecinctWideCount;
        const int64_t row = firstPrecinctRow + k / level.FPrecinctWideCount;
        area.X0 = std::max(column << pxe, band.X0);
        area.X1 = std::min((column + 1) << pxe, band.X1);
        area.Y0 = std::max(row << pye, band.Y0);
        area.Y1 = std::min((row + 1) << pye, band.Y1);
        // A precinct can miss a band altogether. It then has no blocks and no tag trees, but its
        // packet still exists and ReadPacket simply finds nothing to loop over for that band.
        if (area.Width() <= 0 || area.Height() <= 0 || band.FCodeBlocks.empty()) continue;
        const int64_t c0 = TileFloorDiv(area.X0, cbw), c1 = TileCeilDiv(area.X1, cbw);
        const int64_t r0 = TileFloorDiv(area.Y0, cbh), r1 = TileCeilDiv(area.Y1, cbh);
        area.FCodeBlockHorizontalCount = int(c1 - c0);
        area.FCodeBlockVerticalCount = int(r1 - r0);
        const int64_t bandColumn = TileFloorDiv(band.X0, cbw), bandRow = TileFloorDiv(band.Y0, cbh);
        // These pointers aim into the band's own vector, which must therefore not be resized from
        // here on. Row order matters: ReadPacket derives the tag tree leaf from the position in
        // this list.
        for (int64_t y = r0; y < r1; ++y)
          for (int64_t x = c0; x < c1; ++x)
            area.FCodeBlocks.push_back(
                &band.FCodeBlocks[size_t((y - bandRow) * band.FCodeBlocksWide + (x - bandColumn))]);
        area.FInclusionTree = std::make_unique<TdxJPXTagTree>(area.FCodeBlockHorizontalCount,
                                                              area.FCodeBlockVerticalCount);
        area.FZeroBitPlaneTree = std::make_unique<TdxJPXTagTree>(area.FCodeBlockHorizontalCount,
                                                                 area.FCodeBlockVerticalCount);
      }
    }
  }
}

void TdxJPXTile::BuildPacketPositions() {
  const int layers = FHeader->FDefaultCodingStyle.FLayerCount;
  int resolutions = 0;
  int64_t total = 0;
  for (const TdxJPXTileComponent& component : FComponents) {
    resolutions = std::max(resolutions, int(component.FResolutionLevels.size()));
    for (const TdxJPXResolutionLevel& level : component.FResolutionLevels)
      total += level.FPrecinctCount * layers;
    // Checked before the list is reserved. FPacketCount keeps the total, since the constructor
    // drops the list after reading.
    if (total > TdxImagingLimits::JPXMaxPacketsPerTile) JPXRaiseInvalidFormat();
  }
  FPacketCount = total;
  FPacketPositionList.reserve(size_t(total));
  const int components = int(FComponents.size());
  // Components may differ in their number of levels; a level that one lacks counts as having no
  // precincts, so it adds no packets.
  auto precincts = [&](int c, int r) -> int64_t {
    const auto& levels = FComponents[size_t(c)].FResolutionLevels;
    return r < int(levels.size()) ? levels[size_t(r)].FPrecinctCount : 0;
  };
  auto add = [&](int c, int l, int r, int64_t p) { FPacketPositionList.push_back({c, l, r, p}); };
  switch (FHeader->FDefaultCodingStyle.FProgressionOrder) {
    case poLayerResolutionComponentPosition:
      for (int l = 0; l < layers; ++l)
        for (int r = 0; r < resolutions; ++r)
          for (int c = 0; c < components; ++c)
            for (int64_t p = 0; p < precincts(c, r); ++p) add(c, l, r, p);
      break;
    case poResolutionLayerComponentPosition:
      for (int r = 0; r < resolutions; ++r)
        for (int l = 0; l < layers; ++l)
          for (int c = 0; c < components; ++c)
            for (int64_t p = 0; p < precincts(c, r); ++p) add(c, l, r, p);
      break;
    case poResolutionPositionComponentLayer:
      for (int r = 0; r < resolutions; ++r) {
        int64_t most = 0;
        for (int c = 0; c < components; ++c) most = std::max(most, precincts(c, r));
        for (int64_t p = 0; p < most; ++p)
          for (int c = 0; c < components; ++c)
            if (p < precincts(c, r))
              for (int l = 0; l < layers; ++l) add(c, l, r, p);
      }
      break;
    default:
      JPXRaiseInvalidFormat();
  }
}

void TdxJPXTile::ReadPackets(TByteSpan data) {
  size_t position = 0;
  while (position < data.size()) {
    // More data than the packets can account for is an error, whereas a stream that ends early
    // just leaves the remaining packets unread.
    if (FCurrentPacketPositionIndex >= FPacketPositionList.size()) JPXRaiseInvalidFormat();
    position +=
        ReadPacket(data.subspan(position), FPacketPositionList[FCurrentPacketPositionIndex++]);
  }
}

size_t TdxJPXTile::ReadPacket(TByteSpan data, const TdxJPXPacketPosition& position) {
  const int style = FHeader->FDefaultCodingStyle.FStyle;
  size_t start = 0;
  // A start-of-packet segment, when the coding style allows them.
  if ((style & 2) && data.size() >= 6 && data[0] == 0xFF && data[1] == 0x91) start = 6;
  TdxJPXHeaderBitReader bits(data.subspan(start));
  TdxJPXResolutionLevel& level =
      FComponents[size_t(position.FComponent)].FResolutionLevels[size_t(position.FResolutionLevel)];
  struct TdxJPXCodeBlockHeaderData {
    TdxJPXCodeBlock* FCodeBlock;
    int FCodingPasses;
    int64_t FChunkLength;
  };
  // The header gives the lengths of all its blocks before the first body byte, so they are held
  // here until the header's end is known.
  std::vector<TdxJPXCodeBlockHeaderData> included;
  auto readBit = [&bits] { return bits.ReadBit(); };
  // A first bit of 0 marks an empty packet.
  if (bits.ReadBit()) {
    for (size_t b = 0; b < level.FSubBands.size(); ++b) {
      TdxJPXPrecinct& precinct =
          level.FPrecincts[size_t(int64_t(b) * level.FPrecinctCount + position.FPrecinct)];
      for (size_t i = 0; i < precinct.FCodeBlocks.size(); ++i) {
        TdxJPXCodeBlock& block = *precinct.FCodeBlocks[i];
        const int x = int(i % size_t(precinct.FCodeBlockHorizontalCount));
        const int y = int(i / size_t(precinct.FCodeBlockHorizontalCount));
        bool include;
        // Until its first inclusion a block's entry layer comes from the tag tree; afterwards one
        // bit per packet tells. At layer 2 the threshold is 3: a leaf value of 2 is included now,
        // while a value of 4 returns 3, and a later layer goes on from that bound.
        if (block.FIsFirstInclusion) {
          include = precinct.FInclusionTree->Decode(x, y, position.FLayer + 1, readBit) <=
                    position.FLayer;
          if (include) {
            const int limit = TdxImagingLimits::JPXMaxBitPlanes + 1;
            // Unlike the inclusion layer, this value is read in full at once. A result equal to
            // the limit means more zero bit-planes than are allowed.
            int zero = precinct.FZeroBitPlaneTree->Decode(x, y, limit, readBit);
            if (zero >= limit) JPXRaiseInvalidFormat();
            block.FZeroBitPlanes = zero;
            block.FIsFirstInclusion = false;
          }
        } else {
          include = bits.ReadBit() != 0;
        }
        if (!include) continue;
        const int passes = ReadPassCount(bits);
        // Each 1 bit widens the length field, and the block keeps the wider field for its later
        // packets.
        while (bits.ReadBit())
          if (++block.FLBlock > TdxImagingLimits::JPXMaxLBlock) JPXRaiseInvalidFormat();
        // More passes get a wider length: FLBlock 3 and 5 passes make 3 + 2 = 5 bits, so at most
        // 31 bytes.
        const int64_t length = bits.ReadBits(block.FLBlock + FloorLog2(passes));
        included.push_back({&block, passes, length});
      }
    }
  }
  size_t position_ = start + bits.End();
  // An end-of-packet-header marker, when the coding style allows them.
  if ((style & 4) && position_ + 2 <= data.size() && data[position_] == 0xFF &&
      data[position_ + 1] == 0x92)
    position_ += 2;
  // A level left out by the reduction keeps none of its data.
  const int levels = FComponents[size_t(position.FComponent)].FCodingStyle.FDecompositionLevelCount;
  // With 5 decomposition levels and a reduction of 2, levels 0 to 3 are kept. The headers of the
  // others must still be decoded and their bytes stepped over, or the next packet's start would be
  // lost.
  const bool kept = position.FResolutionLevel <= levels - FReduction;
  for (const TdxJPXCodeBlockHeaderData& header : included) {
    // A truncated stream gives what is left.
    const size_t length =
        size_t(std::min<int64_t>(header.FChunkLength, int64_t(data.size() - position_)));
    TdxJPXCodeBlock& block = *header.FCodeBlock;
    if (kept)
      block.FEncodedData.insert(block.FEncodedData.end(), data.begin() + ptrdiff_t(position_),
                                data.begin() + ptrdiff_t(position_ + length));
    block.FCodingPassCount += header.FCodingPasses;
    if (block.FCodingPassCount > 3 * TdxImagingLimits::JPXMaxBitPlanes) JPXRaiseInvalidFormat();
    position_ += length;
  }
  // ReadPackets relies on each packet moving it forward; even an empty one takes its header byte.
  return std::max<size_t>(position_, 1);
}

TdxJPXColorTransformation& TdxJPXTile::ColorTransformation() {
  // Threads that call at the same time wait for a single Parse. If it throws, the flag stays unset
  // and the next call tries again.
  std::call_once(FColorTransformationOnce,
                 [this] { FColorTransformation = TdxJPXColorTransformation::Parse(*this); });
  return *FColorTransformation;
}
