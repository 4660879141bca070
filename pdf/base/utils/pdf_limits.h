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

  // Records of an sfnt table may share data (cmap encoding records one
  // subtable, name records one string, kern subtables their pairs); reading
  // more than this many times the table's own size means a file made them
  // repeat it, and the records past that are left out.
  static constexpr int64_t FontFileTableReadFactor = 8;

  // --- Images and image decoders --------------------------------------------

  // --- Text recognition -----------------------------------------------------
};
