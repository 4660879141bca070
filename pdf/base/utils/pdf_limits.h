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

  // CMap codes are one to four bytes; a longer code is no code of any CMap.
  static constexpr int MaxCMapCodeLength = 4;
  // Entries one CMap range expands to: a full two-byte code space; real
  // ranges span one row of a code page, hostile ones all of 2^32.
  static constexpr int64_t MaxCMapRangeRecords = 65536;
  // Entries of one CMap in all: the largest CJK CMaps hold some 20,000.
  static constexpr int64_t MaxCMapRecords = 1 << 20;
  // CIDs are 16-bit; /W entries above stand for nothing and would make
  // the dense width array of a composite font unbounded.
  static constexpr int64_t MaxCID = 65535;
  // Simple fonts have single-byte codes: generated widths cover 0..255 at most.
  static constexpr int MaxSimpleFontCode = 255;
  // Glyph procedures of one Type 3 font: one per glyph name of its codes,
  // with room for fonts that list unused ones.
  static constexpr int MaxType3CharProcs = 4096;

  // --- Images and image decoders --------------------------------------------

  // --- Text recognition -----------------------------------------------------
};
