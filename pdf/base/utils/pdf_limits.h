#pragma once
// The engine's limits against hostile files, in one place. Every layer takes
// its bounds from here; a limit is named after what it bounds and says why it
// has its value. Beyond a limit the work stops with the silent abort (or a
// clear error where the user must be told), never with gigabytes or hours.
#include <cstddef>
#include <cstdint>

struct TdxPDFLimits {
  // --- Objects and file structure -------------------------------------------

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
  // Page-tree levels read, without native recursion: real trees are a handful
  // deep, and other readers open chains of a few hundred single-kid nodes.
  static constexpr int MaxPageTreeDepth = 1024;
  // Resource dictionaries inherited through /Parent links.
  static constexpr int MaxResourceParentLevels = 64;
  // Interactive-form fields nested through /Kids.
  static constexpr int MaxFieldDepth = 32;
  // Navigation (read without native recursion; visited sets stop loops).
  // Outline levels: real outlines nest a dozen deep; deeper items are left out.
  static constexpr int MaxOutlineDepth = 256;
  // Outline items in all: a chain of a million items is no real outline.
  static constexpr int64_t MaxOutlineItems = 1 << 20;
  // Name-tree levels: real trees are a handful deep (a leaf holds ~64 keys).
  static constexpr int MaxNameTreeDepth = 64;
  // Actions reached through /Next from one action.
  static constexpr int MaxActionChain = 256;
  // A named destination's value reached through references and /D entries.
  static constexpr int MaxDestinationIndirections = 8;
  // Bytes of an attachment's file name kept (a base name of any file system).
  static constexpr size_t MaxAttachmentNameLength = 255;
  // An object of an object stream is read up to the next object's offset; one
  // that a wrong offset cut is read again to the data's end, for at most this
  // many times the stream's decoded size in all, so hostile headers stay linear.
  static constexpr int64_t ObjectStreamRereadFactor = 4;

  // --- Stream filters -------------------------------------------------------

  // The most bytes one filter may produce in one decode (1 GiB): beyond it
  // the decode is a silent abort. A variable so that tests and the objects
  // command can lower it.
  static inline int64_t MaxDecodedSize = int64_t(1) << 30;
  // Flate and LZW outputs past this size (32 MiB) are counted to their end
  // before they are held: a bomb past the budget fails having held no more
  // than this, and a large output is reserved once, not doubled. A variable so
  // that tests can lower it.
  static inline int64_t DecodeCountAheadSize = int64_t(32) << 20;
  // Page content decoded past this (32 MiB) is parsed through a window of
  // this size, refilled as the parse goes, instead of being held whole: a
  // stream near the decode budget costs a page a few windows. An operand,
  // comment or inline image longer than half the window may be cut at a
  // refill. A variable so that tests can lower it.
  static inline int64_t ContentWindowSize = int64_t(32) << 20;
  // Filters one stream may name: real files use one or two, and a few dozen
  // is beyond any of them; a longer chain decodes to nothing, as the peers
  // refuse it, rather than holding a decoder and its buffers per filter.
  static constexpr int MaxFilterChainLength = 32;
  // JBIG2 globals that name globals again: a loop of them must end.
  static constexpr int MaxGlobalsDepth = 4;

  // --- Content streams and the interpreter ----------------------------------

  // Groups (BX/EX, marked content) nested in one content stream: the parser
  // and the list recurse per level. Deeper groups are not opened: their
  // commands stay in the group that holds them.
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
  // Decoded content one document may hold parsed at once (forms and tiling
  // patterns keep their parsed content): 1 GiB, whatever the number of
  // streams. A form beyond it is not drawn.
  static inline int64_t MaxDocumentContentSize = int64_t(1) << 30;
  // Operators after "EI" that confirm the end of inline image data.
  static constexpr int MaxInlineImageEndOperands = 32;
  // The largest magnitude a number written into new content may have: the
  // range of the single-precision reals readers parse (beyond it they read
  // an infinity or refuse the operator).
  static constexpr double MaxContentNumber = 3.402823e38;

  // --- Rendering ------------------------------------------------------------
  // Pixels of one page bitmap or off-screen layer: 2^27 ARGB pixels are
  // 512 MiB, a page of 11,585 pixels square; a larger export fails with a
  // message instead of asking for gigabytes.
  static constexpr int64_t MaxBitmapPixels = int64_t(1) << 27;
  // Pixels per side of a bitmap: the graphics library holds no more.
  static constexpr int64_t MaxBitmapSide = 32767;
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
  // Pixels of one tiling pattern's tile (16 MiB): a cell larger than this on
  // the device (a huge step or zoom) is rendered smaller and scaled up.
  static constexpr int64_t MaxPatternCellPixels = int64_t(1) << 22;
  // Copies of a cell drawn into one tile where neighbouring cells overlap
  // (a step far smaller than the cell): farther copies are not drawn.
  static constexpr int MaxPatternCellCopies = 256;

  // --- PostScript and functions ---------------------------------------------

  // Operators one PostScript run may execute: a font's clear text runs a few
  // thousand, a calculator function a few hundred; loops past this are hostile.
  static constexpr int64_t PostScriptOperationBudget = 1'000'000;
  // A file run (a font's eexec portion) may also spend this many per byte of
  // its text: a font with tens of thousands of charstrings runs about ten
  // operations for each, each taking far more than one byte.
  static constexpr int64_t PostScriptOperationsPerByte = 4;
  // Nesting of exec, if, ifelse and for (each runs a procedure on the C++ stack).
  static constexpr int PostScriptMaxExecutionDepth = 100;
  // Procedures and arrays nested in the program text ({ { ... } }).
  static constexpr int PostScriptMaxNestingLevel = 256;
  // Operand stack entries; the language's own limit is 500, fonts need far fewer.
  static constexpr int PostScriptMaxStackDepth = 10'000;
  // Elements given to array, string, dict and copy: a font's largest strings
  // are charstrings of a few kilobytes and its largest arrays Subrs lists.
  static constexpr int64_t PostScriptMaxObjectSize = 1 << 20;
  // Inputs of a sampled function: its evaluation visits 2^m corners.
  static constexpr int SampledFunctionMaxInputs = 16;
  // Samples of one sampled function (kept packed as stored).
  static constexpr int64_t SampledFunctionMaxSamples = int64_t{1} << 24;
  // Sub-functions nested in stitching functions (each level recurses).
  static constexpr int FunctionMaxNestingLevel = 16;

  // --- Colour spaces --------------------------------------------------------

  // Colour spaces that name other colour spaces (a pattern's base, a resource
  // name) nest no deeper: a file can make that a circle.
  static constexpr int MaxColorSpaceNesting = 16;
  // Components of an ICCBased, DeviceN or NChannel space: the format allows 32
  // colorants; more only makes every colour conversion allocate more.
  static constexpr int ColorSpaceMaxComponents = 32;

  // --- Fonts and font programs ----------------------------------------------
  // A CFF program copies at most this many times its own size into its model
  // (plus the slack below): Font DICTs may share one Private DICT and its
  // subroutines, which must not multiply without end.
  static constexpr int64_t MaxCFFCopyFactor = 8;
  static constexpr int64_t MaxCFFCopySlack = 1 << 20;
  // Operands before one DICT operator: the format allows 48 (513 in its
  // successor); a hostile DICT must not turn every byte into a kept value.
  static constexpr int32_t MaxCFFDictOperands = 513;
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
  // Entries of one CMap in all: the largest CJK CMaps hold some 20,000, a
  // ToUnicode map of a whole two-byte font 65,536.
  static constexpr int64_t MaxCMapRecords = 1 << 18;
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
  // Fonts read while another is read (a Type 3 font's glyph procedures name
  // fonts, which are read at once): each level is native recursion.
  static constexpr int MaxFontReadNesting = 8;

  // Records of an sfnt table may share data (cmap encoding records one
  // subtable, name records one string, kern subtables their pairs); reading
  // more than this many times the table's own size means a file made them
  // repeat it, and the records past that are left out.
  static constexpr int64_t FontFileTableReadFactor = 8;

  // More widths than codes exist only in hostile files.
  static constexpr int64_t MaxFontWidths = 65536;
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

  // --- Images and image decoders --------------------------------------------
  // Pixels of one image, its masks and any size it is decoded at: 256 Mpixel
  // is beyond any page's device size; a larger image is drawn as nothing.
  static constexpr int64_t MaxImagePixels = int64_t(1) << 28;
  // Bytes of one row in any link of a row chain (16-bit samples, five
  // components): bounds the per-link row buffers of a very wide image.
  static constexpr int64_t MaxImageRowBytes = int64_t(1) << 26;
  // Bytes of a complete raster; a larger one is read in bands from its source.
  static constexpr int64_t MaxImageRasterBytes = int64_t(1) << 30;
  // Bytes of a decoded JPEG held at once: the pixel bound at four components.
  static constexpr int64_t MaxJPEGDecodedBytes = MaxImagePixels * 4;
  // The decoded-image cache of a document: 300 MiB.
  static constexpr int64_t ImageCacheCapacity = int64_t(300) * 1024 * 1024;
  // The renderer's band for rasters too large for one piece: 50 MiB; a
  // non-scalable banded image above it stays cached even beyond the budget.
  // A variable so that tests can draw many bands of a small image.
  static inline int64_t ImageSectionBytes = int64_t(50) * 1024 * 1024;
  // Decoded samples an image keeps for decoding again at another size: a
  // larger stream is decoded again when needed, which costs less than holding
  // every large image of a document twice (samples and cached raster).
  // Flate samples above it are inflated row by row as they are read. A
  // variable so that tests can lower it.
  static inline int64_t MaxStoredImageSamples = int64_t(4) * 1024 * 1024;
  // Images up to this many pixels are always decoded at their own size.
  static constexpr int64_t ScalableImagePixels = 90000;
  // Bytes of all JBIG2 bitmaps of one decode held at once (page, regions,
  // symbols): four pages of the largest image, far above any real document.
  static constexpr int64_t MaxJBIG2BitmapBytes = MaxImagePixels / 8 * 4;
  // Work (arithmetic decisions, bitmap bytes filled, copied or composed) per
  // byte of JBIG2 data: the arithmetic coder codes at most 2^15 decisions per
  // code bit, so a real stream needs less and a hostile one stays linear. A
  // variable so that the fuzz target can lower it.
  static inline int64_t JBIG2WorkPerDataByte = int64_t(1) << 18;
  // Bytes of arithmetic fill allowed past each segment's end in that work.
  static constexpr int64_t JBIG2SegmentSlackBytes = 64;

  // --- JPEG 2000 ------------------------------------------------------------
  // Boxes inside boxes: each level is native recursion; a JP2 file nests two.
  static constexpr int JPXMaxBoxNesting = 8;
  // Tiles of one image: a tile-part names its tile in 16 bits, so more
  // cannot be addressed.
  static constexpr int64_t JPXMaxTiles = 65535;
  // Samples of all components of the image, each a float while its tile is
  // reconstructed: the pixel bound, so that one tile stays near a gigabyte.
  static constexpr int64_t JPXMaxSamples = MaxImagePixels;
  // Components of one image (the codestream allows 16384): a PDF image uses
  // at most a handful, and each costs per-tile structures.
  static constexpr int JPXMaxComponents = 256;
  // Decomposition levels, as the codestream bounds them.
  static constexpr int JPXMaxDecompositionLevels = 32;
  // Packets of one tile (layers x resolutions x components x precincts):
  // each is a list entry, so hostile layer and precinct counts stay in memory.
  static constexpr int64_t JPXMaxPacketsPerTile = int64_t(1) << 22;
  // Code-blocks of one tile: real tiles hold thousands; each carries its
  // bookkeeping, so a tile of 4 × 4 blocks over gigapixels stays bounded.
  static constexpr int64_t JPXMaxCodeBlocksPerTile = int64_t(1) << 21;
  // Length-indicator bits of a code-block: a longer contribution than 2^32
  // bytes cannot be in a PDF stream.
  static constexpr int JPXMaxLBlock = 32;
  // Bit-planes of a coefficient: magnitudes are kept in 32 bits.
  static constexpr int JPXMaxBitPlanes = 31;

  // --- Annotations -------------------------------------------------------------

  // Paths of one annotation (ink strokes) and points of all its paths
  // (vertices, ink points): each becomes an operator of a generated appearance.
  static constexpr size_t MaxAnnotationPaths = 10000;
  static constexpr size_t MaxAnnotationPoints = 100000;
  // Quadrilaterals of a text markup annotation.
  static constexpr size_t MaxAnnotationQuadrilaterals = 10000;
  // Arcs of one side of a cloudy border: a tiny intensity or a huge side
  // would otherwise make them unbounded.
  static constexpr int64_t MaxCloudArcsPerSide = 1000;
  // Coordinates of generated appearances stay within what readers accept.
  static constexpr double MaxAnnotationCoordinate = 1e7;
  // Cells of a comb field: /MaxLen may say 2^31 - 1, and each cell is a
  // separator and a place for one character; no real comb has more.
  static constexpr int32_t MaxCombCells = 10000;
  // A comb cell narrower than this (points) gets no separators: they would
  // only blacken the field.
  static constexpr double MinCombCellWidth = 0.5;
  // Lines one field's text is laid out in: a rectangle of a huge height and
  // a tiny font must not count billions.
  static constexpr int32_t MaxFieldTextLines = 100000;

  // --- Form data files -------------------------------------------------------

  // Bytes of a form data file (FDF, XFDF, XML, text) that are read (64 MiB):
  // real files hold field values and are a few kilobytes; a larger one is
  // refused before it is held. A variable so that tests can lower it.
  static inline int64_t MaxFormDataSize = int64_t(64) << 20;
  // Nodes a form data file may create (2^18): far above any real form, and
  // each node is a name and a value list in memory.
  static constexpr int64_t MaxFormDataNodes = int64_t(1) << 18;
  // Levels of a form data tree: the fields of a document nest no deeper than
  // MaxFieldDepth; a dotted name or FDF /Kids deeper than this fails the read.
  static constexpr int MaxFormDataDepth = 64;

  // --- Printing -------------------------------------------------------------

  // Page numbers one page-range text may stand for, and sheets one print job
  // may draw (pages times copies): a million sheets is past any real job,
  // while "1-2000000000" or a huge copy count must not allocate gigabytes.
  static constexpr int64_t MaxPrintedSheets = int64_t(1) << 20;

  // --- Text recognition -----------------------------------------------------

  // Characters collected from one page: a hostile page repeating a long
  // string could otherwise fill memory with character boxes.
  static constexpr int64_t RecognizedCharactersPerPage = 4 * 1000 * 1000;
  // Words on one line: the duplicate ("fake bold") test compares each new word
  // with the line's words, so a line is bounded to keep that quadratic.
  static constexpr int64_t RecognizedWordsPerLine = 20000;

  // --- Certificates ---------------------------------------------------------

  // One certificate or PFX file of a store: real ones are a few kilobytes
  // (a long chain tens of them); a larger file is skipped unread.
  static constexpr int64_t MaxCertificateFileSize = 1 << 20;
  // The system's CA bundle: a few hundred certificates, under a megabyte.
  static constexpr int64_t MaxCertificateBundleSize = 64 << 20;
  // Certificates of one store: the system bundle holds a few hundred.
  static constexpr int MaxStoreCertificates = 10000;
};
