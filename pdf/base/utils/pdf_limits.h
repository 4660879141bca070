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
  // Pixels of one page bitmap or off-screen layer: 2^27 ARGB pixels are
  // 512 MiB, a page of 11,585 pixels square; a larger export fails with a
  // message instead of asking for gigabytes.
  static constexpr int64_t MaxBitmapPixels = int64_t(1) << 27;
  // Pixels per side of a bitmap: the graphics library holds no more.
  static constexpr int64_t MaxBitmapSide = 32767;

  // --- PostScript and functions ---------------------------------------------

  // --- Colour spaces --------------------------------------------------------

  // --- Fonts and font programs ----------------------------------------------

  // --- Images and image decoders --------------------------------------------

  // --- Text recognition -----------------------------------------------------
};
