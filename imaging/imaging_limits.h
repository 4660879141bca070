#pragma once
// The image decoders' and rasters' bounds against hostile images: pixels,
// bytes held at once and work per byte of data.
#include <cstddef>
#include <cstdint>

struct TdxImagingLimits {
  // --- Bitmaps and images ----------------------------------------------------

  // Pixels per side of a bitmap: the graphics library holds no more.
  static constexpr int64_t MaxBitmapSide = 32767;

  // Pixels of one image, its masks and any size it is decoded at: 256 Mpixel
  // is beyond any page's device size; a larger image is drawn as nothing.
  static constexpr int64_t MaxImagePixels = int64_t(1) << 28;
  // Bytes of one row in any link of a row chain (16-bit samples, five
  // components): bounds the per-link row buffers of a very wide image.
  static constexpr int64_t MaxImageRowBytes = int64_t(1) << 26;
  // Bytes of a complete raster; a larger one is read in bands from its source.
  static constexpr int64_t MaxImageRasterBytes = int64_t(1) << 30;
  // Bytes of a decoded JPEG held at once: the pixel bound at four components.
  static constexpr int64_t MaxJPEGDecodedBytes = MaxImagePixels * 4;
  // The decoded-image cache of a document: 300 MiB.
  static constexpr int64_t ImageCacheCapacity = int64_t(300) * 1024 * 1024;
  // The renderer's band for rasters too large for one piece: 50 MiB; a
  // non-scalable banded image above it stays cached even beyond the budget.
  // A variable so that tests can draw many bands of a small image.
  static inline int64_t ImageSectionBytes = int64_t(50) * 1024 * 1024;

  // --- JBIG2 -----------------------------------------------------------------

  // JBIG2 globals that name globals again: a loop of them must end.
  static constexpr int MaxGlobalsDepth = 4;
  // Bytes of all JBIG2 bitmaps of one decode held at once (page, regions,
  // symbols): four pages of the largest image, far above any real document.
  static constexpr int64_t MaxJBIG2BitmapBytes = MaxImagePixels / 8 * 4;
  // Work (arithmetic decisions, bitmap bytes filled, copied or composed) per
  // byte of JBIG2 data: the arithmetic coder codes at most 2^15 decisions per
  // code bit, so a real stream needs less and a hostile one stays linear. A
  // variable so that the fuzz target can lower it.
  static inline int64_t JBIG2WorkPerDataByte = int64_t(1) << 18;
  // Bytes of arithmetic fill allowed past each segment's end in that work.
  static constexpr int64_t JBIG2SegmentSlackBytes = 64;

  // --- JPEG 2000 -------------------------------------------------------------

  // Boxes inside boxes: each level is native recursion; a JP2 file nests two.
  static constexpr int JPXMaxBoxNesting = 8;
  // Tiles of one image: a tile-part names its tile in 16 bits, so more
  // cannot be addressed.
  static constexpr int64_t JPXMaxTiles = 65535;
  // Samples of all components of the image, each a float while its tile is
  // reconstructed: the pixel bound, so that one tile stays near a gigabyte.
  static constexpr int64_t JPXMaxSamples = MaxImagePixels;
  // Components of one image (the codestream allows 16384): a PDF image uses
  // at most a handful, and each costs per-tile structures.
  static constexpr int JPXMaxComponents = 256;
  // Decomposition levels, as the codestream bounds them.
  static constexpr int JPXMaxDecompositionLevels = 32;
  // Packets of one tile (layers x resolutions x components x precincts):
  // each is a list entry, so hostile layer and precinct counts stay in memory.
  static constexpr int64_t JPXMaxPacketsPerTile = int64_t(1) << 22;
  // Packets of all the tiles of one image: each costs its list entry and its
  // header's reading, so an image of thousands of tiles of thousands of layers
  // (a few hundred bytes of codestream) is refused rather than read for minutes.
  static constexpr int64_t JPXMaxPacketsPerImage = int64_t(1) << 23;
  // Code-blocks of one tile: real tiles hold thousands; each carries its
  // bookkeeping, so a tile of 4 × 4 blocks over gigapixels stays bounded.
  static constexpr int64_t JPXMaxCodeBlocksPerTile = int64_t(1) << 21;
  // Length-indicator bits of a code-block: a longer contribution than 2^32
  // bytes cannot be in a PDF stream.
  static constexpr int JPXMaxLBlock = 32;
  // Bit-planes of a coefficient: magnitudes are kept in 32 bits.
  static constexpr int JPXMaxBitPlanes = 31;
};
