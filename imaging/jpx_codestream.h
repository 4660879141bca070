#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/bytes.h"

// The image and coding parameters of a JPEG 2000 codestream, as its main
// header (and tile-part headers) give them.

struct TdxJPXComponent {
  int FBitsPerComponent = 8;
  int FHorizontalSeparation = 1;
  bool FIsSigned = false;
  int FVerticalSeparation = 1;
};

// The reference grid and the tiling.
struct TdxJPXSize {
  std::vector<TdxJPXComponent> FComponents;
  int64_t FGridHeight = 0;
  int64_t FGridHorizontalOffset = 0;
  int64_t FGridVerticalOffset = 0;
  int64_t FGridWidth = 0;
  int64_t FTileHeight = 0;
  int64_t FTileHorizontalOffset = 0;
  int64_t FTileVerticalOffset = 0;
  int64_t FTileWidth = 0;
};

enum TdxJPXProgressionOrder {
  poLayerResolutionComponentPosition,
  poResolutionLayerComponentPosition,
  poResolutionPositionComponentLayer,
  poPositionComponentResolutionLayer,
  poComponentPositionResolutionLayer
};

struct TdxJPXDefaultCodingStyle {
  int FLayerCount = 0;
  bool FMultipleTransformation = false;
  TdxJPXProgressionOrder FProgressionOrder = poLayerResolutionComponentPosition;
  // Scod: bit 1 SOP segments before packets, bit 2 EPH markers after headers.
  int FStyle = 0;
};

struct TdxJPXPrecinctSize {
  int FHeightExponent = 15;
  int FWidthExponent = 15;
};

struct TdxJPXCodingStyleComponent {
  int FCodeBlockCodingStyle = 0;
  int FCodeBlockHeightExponent = 6;
  int FCodeBlockWidthExponent = 6;
  int FDecompositionLevelCount = 0;
  // One per resolution level 0 .. FDecompositionLevelCount.
  std::vector<TdxJPXPrecinctSize> FPrecinctSizes;
  // The reversible 5-3 filter; else the irreversible 9-7 filter.
  bool FUseWaveletTransformation = true;
};

enum TdxJPXQuantizationStyle { qsNone = 0, qsScalarDerived = 1, qsScalarExpounded = 2 };

// Step sizes of one component: exponent and mantissa per sub-band (one entry
// for the derived style; exponents only without quantization).
struct TdxJPXQuantizationComponentParameters {
  TdxJPXQuantizationStyle FStyle = qsNone;
  int FGuardBits = 0;
  struct TStep {
    int Exponent = 0;
    int Mantissa = 0;
  };
  std::vector<TStep> FSteps;

  // Exponent and mantissa of the sub-band with step index (0 LL, then
  // 3 (level - 1) + orientation); nb is the sub-band's decomposition level,
  // levels the component's level count. Invalid format when there is none.
  TStep StepOf(int index, int nb, int levels) const;
};

// What a tile-part leaves for its tile: a packet body or a QCC override.
struct TdxJPXTilePart {
  int FComponentIndex = -1;  // >= 0: a quantization override
  std::optional<TdxJPXQuantizationComponentParameters> FQuantization;
  TBytes FStream;
};

// What the codestream's headers say, before any tile is built.
struct TdxJPXCodestreamHeader {
  TdxJPXSize FSize;
  TdxJPXDefaultCodingStyle FDefaultCodingStyle;
  std::vector<TdxJPXCodingStyleComponent> FCodingStyleComponents;
  std::vector<std::optional<TdxJPXQuantizationComponentParameters>> FQuantizationParameters;
  int64_t FNumXTiles = 0;
  int64_t FNumYTiles = 0;
  // One list of tile-parts per tile.
  std::vector<std::vector<TdxJPXTilePart>> FTiles;

  int64_t ImageWidth() const { return FSize.FGridWidth - FSize.FGridHorizontalOffset; }
  int64_t ImageHeight() const { return FSize.FGridHeight - FSize.FGridVerticalOffset; }
  int ComponentCount() const { return static_cast<int>(FSize.FComponents.size()); }
  int64_t TileCount() const { return FNumXTiles * FNumYTiles; }
  // The most resolution levels a decode may leave out: every component's
  // decomposition levels.
  int MaxReduction() const;
  // The image's sides with `reduction` levels left out (each halves them, rounding up).
  int64_t ReducedWidth(int reduction) const;
  int64_t ReducedHeight(int reduction) const;
};

// Reads a JP2 file or a bare codestream; raises EdxJPXException when the
// structure is invalid.
class TdxJPXCodestreamReader {
 public:
  static TdxJPXCodestreamHeader Read(TByteSpan data);
};
