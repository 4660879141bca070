#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/base/containers/collections.h"

// Turns the codes of a shown string into what is drawn: glyph indices of a
// font program, or Unicode values when no usable program is there.
class IdxPDFCodePointMapping {
 public:
  virtual ~IdxPDFCodePointMapping() = default;
  // Rewrites the values in place; true when they became glyph indices.
  virtual bool UpdateCodePoints(std::vector<int16_t>& codePoints,
                                bool useEmbeddedFontEncoding) const = 0;
};

class TdxPDFCodePointMapping : public IdxPDFCodePointMapping {};

// Codes 0..255 to glyph indices of the embedded program, or to Unicode.
// Values outside a table stay as they are.
class TdxPDFSimpleFontCodePointMapping : public TdxPDFCodePointMapping {
 public:
  TdxPDFSimpleFontCodePointMapping(std::vector<int16_t> glyphIndicesMapping,
                                   std::vector<int16_t> unicodeMapping)
      : FGlyphIndicesMapping(std::move(glyphIndicesMapping)),
        FUnicodeMapping(std::move(unicodeMapping)) {}
  bool UpdateCodePoints(std::vector<int16_t>& codePoints,
                        bool useEmbeddedFontEncoding) const override;

 private:
  std::vector<int16_t> FGlyphIndicesMapping;
  std::vector<int16_t> FUnicodeMapping;
};

// CIDs to glyph indices by position, then through a second table (a CFF CID
// program's charset); CIDs outside a table become glyph 0.
class TdxPDFCompositeFontCodePointMapping : public TdxPDFCodePointMapping {
 public:
  TdxPDFCompositeFontCodePointMapping(std::vector<int16_t> cidToGidMap,
                                      std::unique_ptr<TdxPDFSmallIntegerDictionary> mapping)
      : FCidToGidMap(std::move(cidToGidMap)), FMapping(std::move(mapping)) {}
  bool UpdateCodePoints(std::vector<int16_t>& codePoints, bool) const override;

 private:
  std::vector<int16_t> FCidToGidMap;
  std::unique_ptr<TdxPDFSmallIntegerDictionary> FMapping;
};
