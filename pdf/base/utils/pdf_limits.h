#pragma once
// The engine's limits against hostile files, in one place. Every layer takes
// its bounds from here; a limit is named after what it bounds and says why it
// has its value. Beyond a limit the work stops with the silent abort (or a
// clear error where the user must be told), never with gigabytes or hours.
#include <cstdint>

struct TdxPDFLimits {
  // --- Objects and file structure -------------------------------------------

  // --- Stream filters -------------------------------------------------------

  // --- Content streams and the interpreter ----------------------------------

  // --- Rendering ------------------------------------------------------------

  // --- PostScript and functions ---------------------------------------------

  // --- Colour spaces --------------------------------------------------------

  // --- Fonts and font programs ----------------------------------------------

  // --- Images and image decoders --------------------------------------------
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
  static constexpr int64_t ImageSectionBytes = int64_t(50) * 1024 * 1024;
  // Images up to this many pixels are always decoded at their own size.
  static constexpr int64_t ScalableImagePixels = 90000;

  // --- Text recognition -----------------------------------------------------
};
