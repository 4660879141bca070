/*
 * Decodes the glyph offsets in the width head names and encodes them again after the glyf table is
 * laid out anew. ReadOffsets needs head and maxp, and has to run before the glyf table reads its
 * records through GlyphOffsets.
 */
#include "fontfile/sfnt/font_file_loca_table.h"

#include "fontfile/sfnt/font_file.h"

namespace {

// Short offsets store offset / 2 in 16 bits.
constexpr int64_t MaxShortLocaOffset = 2 * 0xFFFF;

}  // namespace

TdxFontFileLocaTable::TdxFontFileLocaTable(const TBytes& data)
    : TdxFontFileBinaryTable(data, Tag()) {}

void TdxFontFileLocaTable::ReadOffsets(TdxFontFile& fontFile) {
  auto* head = fontFile.HeadTable();
  FIsShortFormat = head && head->FIndexToLocFormat == TdxFontFileIndexToLocFormat::Short;
  int64_t n = DataSize() / (FIsShortFormat ? 2 : 4);
  FGlyphOffsets.clear();
  if (n < 2) return;
  if (auto* maxp = fontFile.MaxpTable()) {
    int64_t glyphs = maxp->NumGlyphs();
    // n offsets describe n - 1 glyphs. Surplus entries are ignored, while a shortage lowers maxp:
    // 8 entries for 10 glyphs set the count to 7.
    if (glyphs + 1 < n)
      n = glyphs + 1;
    else if (glyphs + 1 > n)
      maxp->SetNumGlyphs(static_cast<uint16_t>(n - 1));
    if (n < 2) return;
  }
  auto& s = DataStream();
  s.SetPosition(0);
  FGlyphOffsets.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i)
    FGlyphOffsets.push_back(FIsShortFormat ? int64_t(s.ReadUShort()) * 2
                                           : int64_t(uint32_t(s.ReadInt())));
}

void TdxFontFileLocaTable::SetGlyphOffsets(std::vector<int64_t> offsets, TdxFontFile& fontFile) {
  FGlyphOffsets = std::move(offsets);
  SetNeedWrite(true);
  if (!FIsShortFormat) return;
  for (int64_t offset : FGlyphOffsets) {
    // Halving must lose nothing: 131072 / 2 = 65536 no longer fits 16 bits, and an odd offset
    // would drop its last bit. One such offset switches the whole table.
    if (offset <= MaxShortLocaOffset && offset % 2 == 0) continue;
    FIsShortFormat = false;
    if (auto* head = fontFile.HeadTable()) {
      head->FIndexToLocFormat = TdxFontFileIndexToLocFormat::Long;
      head->SetNeedWrite(true);
    }
    break;
  }
}

void TdxFontFileLocaTable::DoApplyChanges() {
  auto& s = DataStream();
  for (int64_t offset : FGlyphOffsets) {
    if (FIsShortFormat)
      s.WriteShort(static_cast<int>(offset / 2));
    else
      s.WriteInt(static_cast<int32_t>(offset));
  }
}
