/*
 * Keeps the horizontal metrics as raw bytes, decodes advance widths on request and pads a short
 * table with zeros. Validate takes its counts from hhea and maxp and sets the size that
 * ApplyChanges extends to, so it has to run first.
 */
#include "fontfile/sfnt/font_file_hmtx_table.h"

#include <algorithm>

#include "fontfile/sfnt/font_file.h"

TdxFontFileHmtxTable::TdxFontFileHmtxTable(const TBytes& data)
    : TdxFontFileBinaryTable(data, Tag()) {}

std::unique_ptr<TdxFontFileHmtxTable> TdxFontFileHmtxTable::CreateForGlyphCount(int glyphCount) {
  return std::make_unique<TdxFontFileHmtxTable>(
      TBytes(static_cast<size_t>(std::max(glyphCount, 0)) * 4, 0));
}

const std::vector<int16_t>& TdxFontFileHmtxTable::FillAdvanceWidths(int hMetricCount,
                                                                    int glyphCount) {
  hMetricCount = std::clamp(hMetricCount, 0, 0xFFFF);
  glyphCount = std::clamp(glyphCount, 0, 0xFFFF);
  auto& s = DataStream();
  s.SetPosition(0);
  FAdvanceWidths.assign(static_cast<size_t>(std::max(hMetricCount, glyphCount)), 0);
  // A metric is 4 bytes, an advance and a side bearing. If the data cannot hold the stated count,
  // all widths stay 0.
  if (hMetricCount > 0 && DataSize() >= 4 * int64_t(hMetricCount)) {
    for (int i = 0; i < hMetricCount; ++i) {
      FAdvanceWidths[i] = s.ReadShort();
      s.ReadShort();
    }
    // Glyphs past the last metric repeat its advance: metrics 500, 600 and 4 glyphs give 500, 600,
    // 600, 600.
    for (int i = hMetricCount; i < glyphCount; ++i)
      FAdvanceWidths[i] = FAdvanceWidths[hMetricCount - 1];
  }
  return FAdvanceWidths;
}

void TdxFontFileHmtxTable::Validate(TdxFontFile& fontFile) {
  int metrics = fontFile.HheaTable() ? fontFile.HheaTable()->FNumberOfHMetrics : 0;
  int glyphs = fontFile.MaxpTable() ? fontFile.MaxpTable()->NumGlyphs() : 0;
  FExpectedDataSize = 4 * int64_t(std::max(metrics, glyphs));
  if (DataSize() < FExpectedDataSize) SetNeedWrite(true);
}

void TdxFontFileHmtxTable::ApplyChanges() {
  if (!NeedWrite()) return;
  // The copy is taken before the stream is cleared, or the old metrics would be lost.
  TBytes bytes = Data();
  ClearDataStream();
  DataStream().WriteArray(bytes);
  if (FExpectedDataSize > static_cast<int64_t>(bytes.size()))
    DataStream().WriteEmptyArray(FExpectedDataSize - static_cast<int64_t>(bytes.size()));
}
