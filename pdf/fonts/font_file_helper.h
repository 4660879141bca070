#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fontfile/sfnt/cmap/cmap_segment_mapping_record.h"
#include "pdf/base/containers/collections.h"
#include "platform/bytes.h"

class TdxFontFile;
class TdxPDFCFFFontProgramFacade;
class TdxPDFCustomFont;
class TdxPDFCustomFontDescriptor;
class TdxPDFSimpleFontCodePointMapping;
class TdxPDFSimpleFontEncoding;

// A TrueType program prepared for registration, with what its cmap tells.
struct TdxFontFileInfo {
  TBytes Data;
  // Code to glyph from the cmap, for a font of the standard encoding alone.
  std::vector<uint16_t> Encoding;
  // Glyph name to code, when the cmap was rewritten over the post names.
  TdxPDFWordDictionary GlyphMapping;
  std::vector<TdxFontFileCMapGlyphRange> GlyphRanges;
};

// Stateless checks and repairs of embedded font files, and the wrapping of
// a bare CFF program into an OpenType file that the glyph layer registers.
class TdxFontFileHelper {
 public:
  // At least four bytes: "OTTO".
  static bool IsOpenType(const TBytes& data);
  // At least four bytes: 00 01 00 00.
  static bool IsTrueType(const TBytes& data);
  // The "CFF " table of an OpenType file; empty for anything else, a
  // damaged file among it.
  static TBytes GetCFFData(const TBytes& data);
  // The data itself when empty or a CFF header of major version 1; else the
  // "CFF " table, or the data itself again when there is none.
  static TBytes GetValidCFFData(const TBytes& data);
  // Raises the Windows ascent and descent of the OS/2 table (which the file
  // must have) to what hhea and the descriptor's box need.
  static void ValidateOS2Table(TdxFontFile& file, const TdxPDFCustomFontDescriptor* descriptor);
  // The glyph of each code 0..255 of a simple TrueType font through the
  // file's cmap subtables and post names, and each code's Unicode value.
  static std::unique_ptr<TdxPDFSimpleFontCodePointMapping> GetSimpleMapping(
      TdxFontFile& file, const TdxPDFSimpleFontEncoding* encoding, bool isSymbolic);
  // The file with a validated cmap, named after the font's unique name,
  // repaired; errors of the sfnt reader pass on.
  static TdxFontFileInfo GetFontFileInfo(const TdxPDFCustomFont& font, const TBytes& fontData);
  // An OpenType file around the facade's program: the nine tables the
  // program lacks, made from the PDF font's descriptor, widths and unique name.
  static std::unique_ptr<TdxFontFile> CreateOpenTypeFile(const TdxPDFCFFFontProgramFacade& program,
                                                         const TdxPDFCustomFont& font);
};
