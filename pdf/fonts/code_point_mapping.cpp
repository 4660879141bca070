/*
 * Rewrites the codes of a shown string in place by table lookup and tells the caller whether the
 * results are glyph indices. The simple mapping applies at most one of its two tables, while the
 * composite mapping chains both of its tables when they are present.
 */
#include "pdf/fonts/code_point_mapping.h"

namespace {

void MapThrough(const std::vector<int16_t>& table, std::vector<int16_t>& codePoints) {
  for (int16_t& value : codePoints)
    if (value >= 0 && static_cast<size_t>(value) < table.size())
      value = table[static_cast<size_t>(value)];
}

}  // namespace

bool TdxPDFSimpleFontCodePointMapping::UpdateCodePoints(std::vector<int16_t>& codePoints,
                                                        bool useEmbeddedFontEncoding) const {
  if (!FGlyphIndicesMapping.empty() && useEmbeddedFontEncoding) {
    MapThrough(FGlyphIndicesMapping, codePoints);
    return true;
  }
  if (!FUnicodeMapping.empty()) MapThrough(FUnicodeMapping, codePoints);
  return false;
}

bool TdxPDFCompositeFontCodePointMapping::UpdateCodePoints(std::vector<int16_t>& codePoints,
                                                           bool) const {
  if (!FCidToGidMap.empty())
    for (int16_t& value : codePoints) {
      // The values are stored signed but CIDs are not: a stored -1 is looked up as CID 65535, not
      // as a negative index.
      uint16_t cid = static_cast<uint16_t>(value);
      value = cid < FCidToGidMap.size() ? FCidToGidMap[cid] : 0;
    }
  if (FMapping)
    for (int16_t& value : codePoints) {
      auto it = FMapping->find(value);
      value = it == FMapping->end() ? 0 : it->second;
    }
  return true;
}
