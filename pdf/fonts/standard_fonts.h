#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/base/objects/pdf_base.h"

class TdxPDFDictionary;
class TdxPDFDocumentRepository;

// The name is held in place, not pointed to: the tables (290 KB) then need no
// relocation, and no page of them is written, when a position-independent
// program starts.
struct TdxPDFStandardFontWidth {
  char GlyphName[22];
  uint16_t Width;
};

// The glyph widths of one of the fourteen standard fonts, by glyph name, in
// 1000 units per em. Immutable: shared by every thread.
struct TdxPDFStandardFontWidthTable {
  const char* FontName;
  const TdxPDFStandardFontWidth* Widths;
  size_t Count;

  // False (and 0) for a name the font has no width for.
  bool TryGetWidth(std::string_view glyphName, uint16_t& width) const;
};

// The width tables of the standard fonts under the names documents use for them.
class TdxPDFSimpleFontDefaultWidths {
 public:
  static const TdxPDFSimpleFontDefaultWidths& Instance();
  // Null for a name that is none of the fourteen fonts or their width aliases.
  const TdxPDFStandardFontWidthTable* GetDefaultWidthsDictionary(std::string_view fontName) const;
};

// The built-in font descriptors of the standard fonts.
class TdxPDFStandardFontDescriptor {
 public:
  static const TdxPDFStandardFontDescriptor& Instance();
  // A new descriptor dictionary for the name (a standard font or one of its
  // descriptor aliases), with /FontName as asked; null for any other name.
  RefPtr<TdxPDFDictionary> CreateDictionary(TdxPDFDocumentRepository* repository,
                                            std::string_view fontName) const;
};
