#pragma once
// The document fonts' bounds: codes, widths and glyph procedures a font
// dictionary may state, and the system fonts taken in their place.
#include <cstddef>
#include <cstdint>

struct TdxPDFFontLimits {
  // CIDs are 16-bit; /W entries above stand for nothing and would make
  // the dense width array of a composite font unbounded.
  static constexpr int64_t MaxCID = 65535;
  // Vertical metrics (/W2) a CID font may set, ranges counted per CID: four
  // times a whole two-byte font, so repeated full ranges cannot spin.
  static constexpr int64_t MaxVerticalMetricEntries = int64_t(1) << 18;
  // Simple fonts have single-byte codes: generated widths cover 0..255 at most.
  static constexpr int MaxSimpleFontCode = 255;
  // Glyph procedures of one Type 3 font: one per glyph name of its codes,
  // with room for fonts that list unused ones.
  static constexpr int MaxType3CharProcs = 4096;
  // The units per em a wrapped CFF program may state (the OpenType range);
  // other matrices keep the default 1000.
  static constexpr double MinUnitsPerEm = 16;
  static constexpr double MaxUnitsPerEm = 16384;
  // Registrations a document keeps while no run draws with them: beyond
  // this the least recently used unused one goes (a page rarely uses more;
  // each holds its program and faces in memory).
  static constexpr size_t MaxIdleFontRegistrations = 32;
  // A family name asked of the system for generated text: real names are a
  // few dozen characters; a name from a file is only data and must stay small.
  static constexpr size_t MaxSystemFontFamilyNameLength = 256;
  // An installed font file read whole for embedding: the largest CJK faces
  // are some 20 MiB; anything far larger is not read.
  static constexpr int64_t MaxSystemFontFileSize = int64_t(64) * 1024 * 1024;
};
