#pragma once
// The "hmtx" table: held as bytes; advance widths are read on demand.
#include <vector>

#include "fontfile/sfnt/font_file_binary_table.h"

class TdxFontFile;

class TdxFontFileHmtxTable : public TdxFontFileBinaryTable {
 public:
  static constexpr const char* Tag() { return "hmtx"; }
  explicit TdxFontFileHmtxTable(const TBytes& data = {});
  // A table of 4 x glyphCount zero bytes.
  static std::unique_ptr<TdxFontFileHmtxTable> CreateForGlyphCount(int glyphCount);

  const std::vector<int16_t>& AdvanceWidths() const { return FAdvanceWidths; }
  void SetAdvanceWidths(std::vector<int16_t> widths) { FAdvanceWidths = std::move(widths); }
  const std::vector<int16_t>& FillAdvanceWidths(int hMetricCount, int glyphCount);
  // Marks a table shorter than 4 bytes a glyph for extension with zeros.
  void Validate(TdxFontFile& fontFile);
  void ApplyChanges() override;

 private:
  std::vector<int16_t> FAdvanceWidths;
  int64_t FExpectedDataSize = 0;
};
