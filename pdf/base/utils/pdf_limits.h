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

  // --- Text recognition -----------------------------------------------------
};
