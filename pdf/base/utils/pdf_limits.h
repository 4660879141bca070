#pragma once
// The engine's limits against hostile files, in one place. Every layer takes
// its bounds from here; a limit is named after what it bounds and says why it
// has its value. Beyond a limit the work stops with the silent abort (or a
// clear error where the user must be told), never with gigabytes or hours.
#include <cstdint>

struct TdxPDFLimits {
  // --- Objects and file structure -------------------------------------------

  // An object of an object stream is read up to the next object's offset; one
  // that a wrong offset cut is read again to the data's end, for at most this
  // many times the stream's decoded size in all, so hostile headers stay linear.
  static constexpr int64_t ObjectStreamRereadFactor = 4;

  // --- Stream filters -------------------------------------------------------

  // --- Content streams and the interpreter ----------------------------------

  // --- Rendering ------------------------------------------------------------

  // --- PostScript and functions ---------------------------------------------

  // --- Colour spaces --------------------------------------------------------

  // --- Fonts and font programs ----------------------------------------------

  // --- Images and image decoders --------------------------------------------

  // --- Text recognition -----------------------------------------------------
};
