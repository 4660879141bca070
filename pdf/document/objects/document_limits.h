#pragma once
// The document model's bounds against hostile files: trees and chains of
// the file's structure, navigation, parsed content, functions, colour
// spaces, font dictionaries, images and annotations as the model reads them.
#include <cstddef>
#include <cstdint>

struct TdxPDFDocumentLimits {
  // --- Objects and file structure --------------------------------------------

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

  // --- Content streams -------------------------------------------------------

  // Groups (BX/EX, marked content) nested in one content stream: the parser
  // and the list recurse per level. Deeper groups are not opened: their
  // commands stay in the group that holds them.
  static constexpr int MaxContentGroupNesting = 256;
  // Decoded content one document may hold parsed at once (forms and tiling
  // patterns keep their parsed content): 1 GiB, whatever the number of
  // streams. A form beyond it is not drawn.
  static inline int64_t MaxDocumentContentSize = int64_t(1) << 30;

  // --- Functions -------------------------------------------------------------

  // Inputs of a sampled function: its evaluation visits 2^m corners.
  static constexpr int SampledFunctionMaxInputs = 16;
  // Samples of one sampled function (kept packed as stored).
  static constexpr int64_t SampledFunctionMaxSamples = int64_t{1} << 24;
  // Sub-functions nested in stitching functions (each level recurses).
  static constexpr int FunctionMaxNestingLevel = 16;

  // --- Colour spaces ---------------------------------------------------------

  // Colour spaces that name other colour spaces (a pattern's base, a resource
  // name) nest no deeper: a file can make that a circle.
  static constexpr int MaxColorSpaceNesting = 16;
  // Components of an ICCBased, DeviceN or NChannel space: the format allows 32
  // colorants; more only makes every colour conversion allocate more.
  static constexpr int ColorSpaceMaxComponents = 32;

  // --- Fonts -----------------------------------------------------------------

  // CMap codes are one to four bytes; a longer code is no code of any CMap.
  static constexpr int MaxCMapCodeLength = 4;
  // Entries one CMap range expands to: a full two-byte code space; real
  // ranges span one row of a code page, hostile ones all of 2^32.
  static constexpr int64_t MaxCMapRangeRecords = 65536;
  // Entries of one CMap in all: the largest CJK CMaps hold some 20,000, a
  // ToUnicode map of a whole two-byte font 65,536.
  static constexpr int64_t MaxCMapRecords = 1 << 18;
  // Fonts read while another is read (a Type 3 font's glyph procedures name
  // fonts, which are read at once): each level is native recursion.
  static constexpr int MaxFontReadNesting = 8;
  // More widths than codes exist only in hostile files.
  static constexpr int64_t MaxFontWidths = 65536;

  // --- Images ----------------------------------------------------------------

  // Images up to this many pixels are always decoded at their own size.
  static constexpr int64_t ScalableImagePixels = 90000;

  // --- Annotations -----------------------------------------------------------

  // Paths of one annotation (ink strokes) and points of all its paths
  // (vertices, ink points): each becomes an operator of a generated appearance.
  static constexpr size_t MaxAnnotationPaths = 10000;
  static constexpr size_t MaxAnnotationPoints = 100000;
  // Quadrilaterals of a text markup annotation.
  static constexpr size_t MaxAnnotationQuadrilaterals = 10000;
  // Coordinates of generated appearances stay within what readers accept.
  static constexpr double MaxAnnotationCoordinate = 1e7;
};
