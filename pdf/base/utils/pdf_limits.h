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
  // A CFF program copies at most this many times its own size into its model
  // (plus the slack below): Font DICTs may share one Private DICT and its
  // subroutines, which must not multiply without end.
  static constexpr int64_t MaxCFFCopyFactor = 8;
  static constexpr int64_t MaxCFFCopySlack = 1 << 20;
  // Font DICT indexes are bytes, so no program uses more Font DICTs.
  static constexpr int32_t MaxCFFFontDicts = 256;
  // Writing lays out offsets until their sizes settle, which takes a handful
  // of passes (an encoding grows at most four times per offset).
  static constexpr int32_t MaxCFFLayoutPasses = 1024;

  // --- Images and image decoders --------------------------------------------

  // --- Text recognition -----------------------------------------------------
};
