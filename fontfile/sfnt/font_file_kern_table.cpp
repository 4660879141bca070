#include "fontfile/sfnt/font_file_kern_table.h"

#include <algorithm>

#include "fontfile/fontfile_limits.h"

TdxFontFileKernTable::TdxFontFileKernTable(const TBytes& data)
    : TdxFontFileBinaryTable(data, Tag()) {
  if (data.empty()) return;
  auto& s = DataStream();
  s.ReadUShort();
  const int tables = s.ReadUShort();
  int64_t start = 4;
  // Subtables may overlap; their pairs are read up to a multiple of the table.
  int64_t budget = TdxFontFileLimits::FontFileTableReadFactor * DataSize() / 6;
  for (int t = 0; t < tables && start < DataSize() && budget > 0; ++t) {
    s.SetPosition(start);
    s.ReadUShort();
    const int length = s.ReadUShort();
    const int coverage = s.ReadUShort();
    if ((coverage & ~0x08) == 1) {
      // Pairs beyond the data are not there: the count is bounded by the bytes left.
      int64_t pairs = std::min<int64_t>(s.ReadUShort(), (DataSize() - s.Position() - 6) / 6);
      budget -= std::max<int64_t>(pairs, 0);
      s.SetPosition(s.Position() + 6);
      for (int64_t i = 0; i < pairs; ++i) {
        int32_t key = s.ReadInt();
        int16_t value = s.ReadShort();
        FKerning.emplace(key, value);
      }
    }
    start += length;
  }
}

int16_t TdxFontFileKernTable::GetKerning(int glyphIndex1, int glyphIndex2) const {
  auto it =
      FKerning.find(static_cast<int32_t>((uint32_t(glyphIndex1) << 16) + uint32_t(glyphIndex2)));
  return it == FKerning.end() ? 0 : it->second;
}
