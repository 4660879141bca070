#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/jpx_codestream.h"
#include "imaging/jpx_tag_tree.h"

// A rectangle on the reference grid or in a component, sub-band or
// resolution domain; the end is exclusive.
struct TdxJPXArea {
  int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  int64_t Width() const { return X1 - X0; }
  int64_t Height() const { return Y1 - Y0; }
};

struct TdxJPXCodeBlock : TdxJPXArea {
  int FLBlock = 3;
  bool FIsFirstInclusion = true;
  int FZeroBitPlanes = 0;
  int FCodingPassCount = 0;
  TBytes FEncodedData;
};

enum TdxJPXSubBandKind { sbLL, sbHL, sbLH, sbHH };

struct TdxJPXSubBand : TdxJPXArea {
  TdxJPXSubBandKind FKind = sbLL;
  int FResolutionLevelIndex = 0;  // the decomposition level n_b
  std::vector<TdxJPXCodeBlock> FCodeBlocks;
  int64_t FCodeBlocksWide = 0, FCodeBlocksHigh = 0;
  // Bits the sub-band's analysis gain adds: LL 0, HL and LH 1, HH 2.
  int GainBits() const { return FKind == sbLL ? 0 : FKind == sbHH ? 2 : 1; }
};

struct TdxJPXPrecinct : TdxJPXArea {
  int64_t FIndex = 0;
  std::vector<TdxJPXCodeBlock*> FCodeBlocks;
  int FCodeBlockHorizontalCount = 0, FCodeBlockVerticalCount = 0;
  std::unique_ptr<TdxJPXTagTree> FInclusionTree, FZeroBitPlaneTree;
};

struct TdxJPXResolutionLevel : TdxJPXArea {
  int FLevelIndex = 0;
  int FPrecinctWidthExponent = 15, FPrecinctHeightExponent = 15;
  int64_t FPrecinctWideCount = 0, FPrecinctHighCount = 0, FPrecinctCount = 0;
  int FCodeBlockWidthExponent = 6, FCodeBlockHeightExponent = 6;
  // LL for level 0; HL, LH and HH above.
  std::vector<TdxJPXSubBand> FSubBands;
  // The precincts of every sub-band: band b's precinct i at b × FPrecinctCount + i.
  std::vector<TdxJPXPrecinct> FPrecincts;
};

struct TdxJPXTileComponent : TdxJPXArea {
  int FBitsPerComponent = 8;
  bool FIsSigned = false;
  int FHorizontalSeparation = 1, FVerticalSeparation = 1;
  TdxJPXCodingStyleComponent FCodingStyle;
  TdxJPXQuantizationComponentParameters FQuantizationParameters;
  std::vector<TdxJPXResolutionLevel> FResolutionLevels;
};

class TdxJPXColorTransformation;

// One tile: its components down to code-blocks, filled from its packets.
class TdxJPXTile : public TdxJPXArea {
 public:
  // Builds tile `index` of the image and reads its tile-parts (which it
  // consumes). `reduction`: the finest resolution levels left out, each
  // halving the tile (no more than every component's decomposition levels);
  // their code-blocks are neither kept nor decoded.
  TdxJPXTile(const TdxJPXCodestreamHeader& header, int64_t index, std::vector<TdxJPXTilePart> parts,
             int reduction = 0);
  ~TdxJPXTile();

  const TdxJPXCodestreamHeader& Header() const { return *FHeader; }
  int Reduction() const { return FReduction; }
  // The packets the tile's layers, levels, components and precincts make.
  int64_t PacketCount() const { return FPacketCount; }
  // The tile on the reference grid reduced by 2^Reduction().
  TdxJPXArea ReducedArea() const;
  std::vector<TdxJPXTileComponent>& Components() { return FComponents; }
  // The reconstructed samples, made on first use.
  TdxJPXColorTransformation& ColorTransformation();

 private:
  struct TdxJPXPacketPosition {
    int FComponent, FLayer, FResolutionLevel;
    int64_t FPrecinct;
  };
  void BuildComponent(TdxJPXTileComponent& component, int index);
  void BuildPacketPositions();
  void ReadPackets(TByteSpan data);
  size_t ReadPacket(TByteSpan data, const TdxJPXPacketPosition& position);

  const TdxJPXCodestreamHeader* FHeader;
  int FReduction = 0;
  std::vector<TdxJPXTileComponent> FComponents;
  std::vector<TdxJPXPacketPosition> FPacketPositionList;
  size_t FCurrentPacketPositionIndex = 0;
  int64_t FPacketCount = 0;
  std::once_flag FColorTransformationOnce;
  std::unique_ptr<TdxJPXColorTransformation> FColorTransformation;
};
