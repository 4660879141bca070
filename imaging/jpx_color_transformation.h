#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/jpx_tile.h"
#include "imaging/jpx_wavelet.h"

// The reconstructed samples of one tile component.
struct TdxJPXTileComponentData {
  int FBitsPerComponent = 8;
  int64_t X0 = 0, Y0 = 0;
  int Width = 0, Height = 0;
  int FHorizontalSeparation = 1, FVerticalSeparation = 1;
  TdxJPXSamples FData;  // row by row
};

// Rebuilds every component of a tile (in parallel).
class TdxJPXTileComponentDataConstructor {
 public:
  static std::vector<TdxJPXTileComponentData> BuildData(TdxJPXTile& tile);
};

// A tile's pixels: the inverse component transform, the level shift and the
// conversion to 8-bit samples.
class TdxJPXColorTransformation {
 public:
  enum TKind { ckGray, ckPlain, ckReversible, ckIrreversible };

  // Reconstructs the tile and chooses the transform; 0 or 2 components are
  // refused.
  static std::unique_ptr<TdxJPXColorTransformation> Parse(TdxJPXTile& tile);
  TdxJPXColorTransformation(TKind kind, const TdxJPXArea& tile,
                            std::vector<TdxJPXTileComponentData> data);

  TKind Kind() const { return FKind; }
  // Writes tile row `row` (0 at the tile's top): every pixel's first
  // `components` samples, in order, from `output`. Components the image
  // lacks are written as 0.
  void TransformLine(uint8_t* output, int64_t row, int components) const;

 private:
  TKind FKind;
  int64_t FX0, FY0;
  int FWidth, FHeight;
  // How each component's samples become bytes.
  struct TOutput {
    float Shift = 0;  // the level shift
    int Bits = 8;
    float Scale = 1;           // to 8 bits, for deeper components
    std::vector<int> Columns;  // the sample of each pixel, when subsampled
    uint8_t ToByte(float value) const;
  };

  std::vector<TdxJPXTileComponentData> FComponentsData;
  std::vector<TOutput> FOutputs;
};
