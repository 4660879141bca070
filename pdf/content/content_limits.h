#pragma once
// The interpreter's and the renderer's bounds against hostile pages: the
// commands of a stream and of an export, native recursion, bitmaps, and
// the appearances and text recognition built on the interpreter.
#include <cstddef>
#include <cstdint>

struct TdxPDFContentLimits {
  // --- Content streams and the interpreter -----------------------------------

  // Page content decoded past this (32 MiB) is parsed through a window of
  // this size, refilled as the parse goes, instead of being held whole: a
  // stream near the decode budget costs a page a few windows. An operand,
  // comment or inline image longer than half the window may be cut at a
  // refill. A variable so that tests can lower it.
  static inline int64_t ContentWindowSize = int64_t(32) << 20;
  // Commands one content stream may make (2^22, some 4 million): real pages,
  // dense maps included, stay well below; a stream of nothing but "q" would
  // otherwise hold gigabytes of commands. Beyond it the rest of the stream is
  // dropped, as after a syntax error. A variable so that tests can lower it.
  static inline int64_t MaxCommandsPerStream = int64_t(1) << 22;
  // Operators no class reads, outside compatibility sections, one content
  // stream may hold: a real page has none or a misspelt few, while junk read
  // as content (a damaged or wrongly decoded stream) makes one per token,
  // hundreds of megabytes of commands before the limit above. Beyond it the
  // rest of the stream is dropped, as after a syntax error (other readers give
  // up such a page after about a hundred). A variable so that tests can lower it.
  static inline int64_t MaxUnknownOperators = 1000;
  // Operands waiting for their operator: no operator takes more than a few
  // dozen (a colour of 32 components and its pattern name), so older ones
  // beyond this are dropped instead of piling up over a stream of numbers.
  static constexpr int MaxOperandsPerOperator = 128;
  // Saved graphics states ("q") open at once: each is a copy of the state, so
  // a stream of "q" would copy it millions of times. Deeper "q" are counted
  // and their "Q" matched, without saving.
  static constexpr int MaxGraphicsStateDepth = 1024;
  // Segments of the paths under construction before they are painted: a
  // path of a million segments is already far beyond any drawing; more are
  // dropped. A variable so that tests can lower it.
  static inline int64_t MaxPathSegments = int64_t(1) << 20;
  // Command lists run inside lists (groups and forms together): each level
  // is native recursion.
  static constexpr int MaxExecutionDepth = 512;
  // Objects drawn inside each other in one export, across the off-screen
  // devices it makes (forms, soft-mask groups, pattern cells): each level is
  // native recursion and may hold a page-sized bitmap.
  static constexpr int MaxDrawingDepth = 32;
  // Commands one export (one page drawn, forms and patterns included) may
  // execute (2^24, some 16 million): fifty times the densest page of the test
  // corpus, so only fan-outs reach it (a form that draws the next ten times,
  // ten levels deep, asks for ten billion). Beyond it the export ends silently.
  static constexpr int64_t MaxExecutedCommands = int64_t(1) << 24;
  // Forms one export may draw (2^18): a map that places a symbol form per
  // point stays below; a fan-out of forms reaches it long before the command
  // budget, as each form draw saves and clips a graphics state. A variable so
  // that tests can lower it.
  static inline int64_t MaxFormDraws = int64_t(1) << 18;
  // Commands of one export that may fail before the page is given up (as
  // other readers give up after about a hundred syntax errors): a broken
  // page must not spin through millions of failing commands.
  static constexpr int MaxCommandErrors = 100;
  // Operators after "EI" that confirm the end of inline image data.
  static constexpr int MaxInlineImageEndOperands = 32;
  // Arrays and dictionaries nested in those operands: no operator's operands
  // nest deeper than a marked-content property list's few levels, and
  // reading deeper ones after every "EI" of filtered image data ("EI [" over
  // and over) would read each to the object nesting limit, about 2 ms apiece.
  static constexpr int MaxInlineImageEndNesting = 8;
  // The largest magnitude a number written into new content may have: the
  // range of the single-precision reals readers parse (beyond it they read
  // an infinity or refuse the operator).
  static constexpr double MaxContentNumber = 3.402823e38;

  // --- Rendering -------------------------------------------------------------

  // Pixels of one page bitmap or off-screen layer: 2^27 ARGB pixels are
  // 512 MiB, a page of 11,585 pixels square; a larger export fails with a
  // message instead of asking for gigabytes.
  static constexpr int64_t MaxBitmapPixels = int64_t(1) << 27;
  // Off-screen bitmaps (forms drawn as groups, soft masks, pattern cells)
  // one export may make, and their pixels in all: a page of a few hundred
  // masked or grouped objects stays far below, while a fan-out of forms
  // would make millions. Beyond either, forms are drawn as vectors and
  // nothing else is drawn off screen.
  static constexpr int64_t MaxOffscreenBitmaps = int64_t(1) << 14;
  static constexpr int64_t MaxOffscreenPixels = int64_t(1) << 28;
  // Pixels of one shading's bitmap (64 MiB): the area is already cut to the
  // page and the clip; beyond this (a huge zoom) it is painted at a lower
  // resolution and scaled up.
  static constexpr int64_t MaxShadingPixels = int64_t(1) << 24;
  // Entries of a shading's colour table: the functions run once per entry,
  // not once per pixel; more are not told apart on screen.
  static constexpr int MaxShadingColorSamples = 1024;
  // Pixels of one tiling pattern's tile (16 MiB): a tile larger than this on
  // the device (a step or a shown part of a huge zoom) is rendered smaller
  // and scaled up.
  static constexpr int64_t MaxPatternCellPixels = int64_t(1) << 22;
  // Copies of a cell drawn into one tile where neighbouring cells overlap
  // (a step far smaller than the cell): farther copies are not drawn.
  static constexpr int MaxPatternCellCopies = 256;

  // --- Annotations -----------------------------------------------------------

  // Arcs of one side of a cloudy border: a tiny intensity or a huge side
  // would otherwise make them unbounded.
  static constexpr int64_t MaxCloudArcsPerSide = 1000;
  // Cells of a comb field: /MaxLen may say 2^31 - 1, and each cell is a
  // separator and a place for one character; no real comb has more.
  static constexpr int32_t MaxCombCells = 10000;
  // A comb cell narrower than this (points) gets no separators: they would
  // only blacken the field.
  static constexpr double MinCombCellWidth = 0.5;
  // Lines one field's text is laid out in: a rectangle of a huge height and
  // a tiny font must not count billions.
  static constexpr int32_t MaxFieldTextLines = 100000;

  // --- Text recognition ------------------------------------------------------

  // Characters collected from one page: a hostile page repeating a long
  // string could otherwise fill memory with character boxes.
  static constexpr int64_t RecognizedCharactersPerPage = 4 * 1000 * 1000;
  // Words on one line: the duplicate ("fake bold") test compares each new word
  // with the line's words, so a line is bounded to keep that quadratic.
  static constexpr int64_t RecognizedWordsPerLine = 20000;
};
