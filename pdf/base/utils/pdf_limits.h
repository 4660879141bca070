#pragma once
// The engine's limits against hostile files, in one place. Every layer takes
// its bounds from here; a limit is named after what it bounds and says why it
// has its value. Beyond a limit the work stops with the silent abort (or a
// clear error where the user must be told), never with gigabytes or hours.
#include <cstdint>

struct TdxPDFLimits {
  // --- Objects and file structure -------------------------------------------

  // Arrays and dictionaries nested deeper than this abort the read: the
  // parser recurses per level, and no real object nests past a few dozen.
  static constexpr int MaxObjectNesting = 512;
  // Objects whose parse needs another object's parse (a /Length that is a
  // reference) nest no deeper: each level is native recursion.
  static constexpr int MaxNestedParses = 32;
  // Page-tree levels read; real trees are a handful deep, a chain is hostile.
  static constexpr int MaxPageTreeDepth = 256;
  // Resource dictionaries inherited through /Parent links.
  static constexpr int MaxResourceParentLevels = 64;
  // Interactive-form fields nested through /Kids.
  static constexpr int MaxFieldDepth = 32;
  // Parsed values nested deeper than this are written as null by a save.
  static constexpr int MaxWrittenNesting = 256;

  // --- Stream filters -------------------------------------------------------

  // The most bytes one filter may produce in one decode (1 GiB): beyond it
  // the decode is a silent abort. A variable so that tests and the objects
  // command can lower it.
  static inline int64_t MaxDecodedSize = int64_t(1) << 30;
  // JBIG2 globals that name globals again: a loop of them must end.
  static constexpr int MaxGlobalsDepth = 4;

  // --- Content streams and the interpreter ----------------------------------

  // Groups (BX/EX, marked content) nested in one content stream: the parser
  // and the list recurse per level.
  static constexpr int MaxContentGroupNesting = 256;
  // Commands one content stream may make (2^22, some 4 million): real pages,
  // dense maps included, stay well below; a stream of nothing but "q" would
  // otherwise hold gigabytes of commands. Beyond it the rest of the stream is
  // dropped, as after a syntax error. A variable so that tests can lower it.
  static inline int64_t MaxCommandsPerStream = int64_t(1) << 22;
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
  // Forms drawn inside forms, and command lists run inside lists (groups and
  // forms together): each level is native recursion.
  static constexpr int MaxFormNesting = 32;
  static constexpr int MaxExecutionDepth = 512;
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
  // Decoded content one document may hold parsed at once (forms and tiling
  // patterns keep their parsed content): 1 GiB, whatever the number of
  // streams. A form beyond it is not drawn.
  static inline int64_t MaxDocumentContentSize = int64_t(1) << 30;
  // Operators after "EI" that confirm the end of inline image data.
  static constexpr int MaxInlineImageEndOperands = 32;

  // --- Rendering ------------------------------------------------------------

  // --- PostScript and functions ---------------------------------------------

  // --- Colour spaces --------------------------------------------------------

  // Colour spaces that name other colour spaces (a pattern's base, a resource
  // name) nest no deeper: a file can make that a circle.
  static constexpr int MaxColorSpaceNesting = 16;

  // --- Fonts and font programs ----------------------------------------------

  // More widths than codes exist only in hostile files.
  static constexpr int64_t MaxFontWidths = 65536;

  // --- Images and image decoders --------------------------------------------

  // --- Text recognition -----------------------------------------------------
};
