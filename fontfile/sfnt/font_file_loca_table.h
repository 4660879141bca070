#pragma once
// The "loca" table: the offset of every glyph record, plus one.
#include <vector>

#include "fontfile/sfnt/font_file_binary_table.h"

class TdxFontFile;

class TdxFontFileLocaTable : public TdxFontFileBinaryTable {
 public:
  static constexpr const char* Tag() { return "loca"; }
  explicit TdxFontFileLocaTable(const TBytes& data = {});
  // Reads the offsets in head's format, reconciled with maxp's glyph count.
  void ReadOffsets(TdxFontFile& fontFile);

  bool IsShortFormat() const { return FIsShortFormat; }
  const std::vector<int64_t>& GlyphOffsets() const { return FGlyphOffsets; }
  // Also switches this table and head to the long format when an offset no
  // longer fits the short one.
  void SetGlyphOffsets(std::vector<int64_t> offsets, TdxFontFile& fontFile);

 protected:
  void DoApplyChanges() override;

 private:
  bool FIsShortFormat = false;
  std::vector<int64_t> FGlyphOffsets;
};
