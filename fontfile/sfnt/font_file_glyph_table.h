#pragma once
// The "glyf" table: every glyph record parsed once; re-laid when loca is
// damaged, and reduced to a subset at unchanged glyph indices.
#include <vector>

#include "fontfile/sfnt/font_file_binary_table.h"
#include "fontfile/sfnt/font_file_glyph_description.h"
#include "pdf/base/containers/collections.h"

class TdxFontFile;

struct TdxFontFileSubsetGlyph {
  int32_t Index;
  TdxFontFileGlyphDescriptionPtr Description;
};

class TdxFontFileGlyphTable : public TdxFontFileBinaryTable {
 public:
  static constexpr const char* Tag() { return "glyf"; }
  explicit TdxFontFileGlyphTable(const TBytes& data = {});

  const TdxFontFileGlyphDescriptions& Glyphs() const { return FGlyphs; }
  const std::vector<int64_t>& GlyphOffsets() const { return FGlyphOffsets; }
  // Parses the records through loca and repairs the layout (needs head, maxp, loca).
  void ReadGlyphs(TdxFontFile& fontFile);
  // Keeps the glyphs that are keys of the mapping and, transitively, their components.
  void CreateSubset(TdxFontFile& fontFile, const TdxPDFIntegerStringDictionary& mapping);

 protected:
  void DoApplyChanges() override;

 private:
  std::vector<int64_t> CalculateOffsets(int64_t glyphCount) const;
  void SortSubsetGlyphs();

  TdxFontFileGlyphDescriptions FGlyphs;
  std::vector<int64_t> FGlyphOffsets;
  std::vector<TdxFontFileSubsetGlyph> FSubsetGlyphs;
};
