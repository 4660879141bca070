#pragma once
// The bounds of the bottom layer against hostile files: the parser, the
// object repository and the stream filters. Each layer above keeps its own
// bounds in its own limits header, beside the code they bound (the list is
// in CONTRIBUTING). A limit is named after what it bounds and says why it
// has its value; beyond it the work stops with the silent abort (or a clear
// error where the user must be told), never with gigabytes or hours.
#include <cstddef>
#include <cstdint>

struct TdxPDFBaseLimits {
  // --- Objects and file structure --------------------------------------------

  // Arrays and dictionaries nested deeper than this abort the read: the
  // parser recurses per level, and no real object nests past a few dozen. A
  // save writes values as deep as this, so that it keeps what was read.
  static constexpr int MaxObjectNesting = 512;
  // Objects whose parse needs another object's parse (a /Length that is a
  // reference) nest no deeper: each level is native recursion.
  static constexpr int MaxNestedParses = 32;
  // Objects naming /Catalog parsed to find the catalog of a file whose
  // trailer is lost, the last first: a file full of the word costs a few reads.
  static constexpr int MaxCatalogCandidates = 16;
  // Trailers read to find the one that names /Encrypt when the newest does
  // not (a linearized file cut short): files have a few, one per update.
  static constexpr int MaxTrailerCandidates = 16;

  // --- Stream filters --------------------------------------------------------

  // The most bytes one filter may produce in one decode (1 GiB): beyond it
  // the decode is a silent abort. A variable so that tests and the objects
  // command can lower it.
  static inline int64_t MaxDecodedSize = int64_t(1) << 30;
  // Flate and LZW outputs past this size (32 MiB) are counted to their end
  // before they are held: a bomb past the budget fails having held no more
  // than this, and a large output is reserved once, not doubled. A variable so
  // that tests can lower it.
  static inline int64_t DecodeCountAheadSize = int64_t(32) << 20;
  // Filters one stream may name: real files use one or two, and a few dozen
  // is beyond any of them; a longer chain decodes to nothing, as the peers
  // refuse it, rather than holding a decoder and its buffers per filter.
  static constexpr int MaxFilterChainLength = 32;

  // --- Images and image decoders ---------------------------------------------

  // Decoded samples an image keeps for decoding again at another size: a
  // larger stream is decoded again when needed, which costs less than holding
  // every large image of a document twice (samples and cached raster).
  // Flate samples above it are inflated row by row as they are read. A
  // variable so that tests can lower it.
  static inline int64_t MaxStoredImageSamples = int64_t(4) * 1024 * 1024;
  // Flate samples of 8 or 16 bits above that but at most this are inflated
  // whole while the image is drawn, at once (several times faster than row
  // by row), and dropped after it; larger ones and those of fewer bits row by
  // row. A variable so that tests can lower it.
  static inline int64_t MaxWholeInflatedSamples = int64_t(32) * 1024 * 1024;
};
