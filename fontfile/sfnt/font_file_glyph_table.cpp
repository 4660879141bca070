/*
 * Cuts the glyf bytes into records at the loca offsets, keeps the usable ones by glyph index, and
 * lays them out again when the offsets were damaged or a subset is wanted. ReadGlyphs must run
 * before CreateSubset, which picks from FGlyphs and takes the glyph count from FGlyphOffsets. Both
 * fill FSubsetGlyphs, the sorted list from which the offsets are calculated and the table is
 * written.
 */
#include "fontfile/sfnt/font_file_glyph_table.h"

#include <algorithm>
#include <unordered_set>

#include "fontfile/sfnt/font_file.h"

namespace {

// Shorter records cannot hold numberOfContours and a box.
constexpr int64_t MinGlyphRecordSize = 10;

}  // namespace

TdxFontFileGlyphTable::TdxFontFileGlyphTable(const TBytes& data)
    : TdxFontFileBinaryTable(data, Tag()) {}

void TdxFontFileGlyphTable::ReadGlyphs(TdxFontFile& fontFile) {
  FGlyphs.clear();
  FSubsetGlyphs.clear();
  auto* loca = fontFile.LocaTable();
  if (!loca) return;
  const TBytes data = Data();
  const int64_t size = static_cast<int64_t>(data.size());
  const std::vector<int64_t>& locaOffsets = loca->GlyphOffsets();
  FGlyphOffsets = locaOffsets;
  // A loca of fewer than two entries describes no glyph.
  if (locaOffsets.size() < 2) return;
  const int64_t count = static_cast<int64_t>(locaOffsets.size()) - 1;

  // Sorting lets a record end at the next larger offset even when loca is out of order.
  std::vector<int64_t> sorted = locaOffsets;
  std::sort(sorted.begin(), sorted.end());
  bool relay = sorted[0] != locaOffsets[0];
  std::map<int64_t, TdxFontFileGlyphDescriptionPtr> records;
  int64_t prev = sorted[0];
  for (int64_t k = 1; k <= count; ++k) {
    int64_t b = std::min(sorted[k], size);
    // The clipped, sorted offset differs from loca when loca is unordered or points past the data.
    if (b != locaOffsets[k]) relay = true;
    int64_t length = b - prev;
    if (length >= MinGlyphRecordSize) {
      auto glyph = std::make_shared<TdxFontFileGlyphDescription>(data.data() + prev,
                                                                 static_cast<size_t>(length));
      if (glyph->IsEmpty())
        relay = true;
      else
        records[prev] = std::move(glyph);
      prev = b;
    } else if (length == 0) {
      prev = b;
    } else {
      // prev stays, so a range that is too short joins the next one: offsets 0, 4, 40 give one
      // record of 40 bytes at 0, and glyph 1, starting at 4, gets none.
      relay = true;
    }
  }
  for (int64_t i = 0; i < count; ++i) {
    // Equal neighbours mean a glyph without an outline. Its offset can also be the start of the
    // next glyph's record, which it must not pick up.
    if (locaOffsets[i] == locaOffsets[i + 1]) continue;
    auto it = records.find(locaOffsets[i]);
    if (it != records.end()) FGlyphs[static_cast<int32_t>(i)] = it->second;
  }
  for (const auto& [index, glyph] : FGlyphs) FSubsetGlyphs.push_back({index, glyph});
  SortSubsetGlyphs();
  FGlyphOffsets = CalculateOffsets(count);
  if (!relay) return;
  SetNeedWrite(true);
  loca->SetGlyphOffsets(FGlyphOffsets, fontFile);
  if (auto* maxp = fontFile.MaxpTable()) maxp->SetNumGlyphs(static_cast<uint16_t>(count));
}

void TdxFontFileGlyphTable::CreateSubset(TdxFontFile& fontFile,
                                         const TdxPDFIntegerStringDictionary& mapping) {
  FSubsetGlyphs.clear();
  // Components are followed to any depth; the visited set ends cycles.
  std::unordered_set<int32_t> visited;
  std::vector<int32_t> pending;
  for (const auto& entry : mapping) pending.push_back(entry.first);
  while (!pending.empty()) {
    int32_t index = pending.back();
    pending.pop_back();
    auto it = FGlyphs.find(index);
    // Indices without a record are passed over, be they mapping keys or components.
    if (it == FGlyphs.end() || !visited.insert(index).second) continue;
    FSubsetGlyphs.push_back({index, it->second});
    for (int32_t component : it->second->GlyphIndexList()) pending.push_back(component);
  }
  SortSubsetGlyphs();
  FGlyphOffsets =
      CalculateOffsets(std::max<int64_t>(static_cast<int64_t>(FGlyphOffsets.size()) - 1, 0));
  if (auto* loca = fontFile.LocaTable()) loca->SetGlyphOffsets(FGlyphOffsets, fontFile);
  SetNeedWrite(true);
}

// Unlisted glyphs get zero length, so indices do not shift. With 4 glyphs, of which 1 has 10 bytes
// and 3 has 14, the result is 0, 0, 12, 12, 28.
std::vector<int64_t> TdxFontFileGlyphTable::CalculateOffsets(int64_t glyphCount) const {
  std::vector<int64_t> result(static_cast<size_t>(glyphCount + 1), 0);
  int64_t sum = 0;
  int64_t i = 0;
  for (const auto& glyph : FSubsetGlyphs) {
    for (; i <= glyph.Index && i <= glyphCount; ++i) result[i] = sum;
    i = glyph.Index + 1;
    sum += (glyph.Description->Size() + 3) / 4 * 4;
  }
  for (; i <= glyphCount; ++i) result[i] = sum;
  return result;
}

void TdxFontFileGlyphTable::SortSubsetGlyphs() {
  std::sort(FSubsetGlyphs.begin(), FSubsetGlyphs.end(),
            [](const auto& a, const auto& b) { return a.Index < b.Index; });
}

void TdxFontFileGlyphTable::DoApplyChanges() {
  auto& s = DataStream();
  for (const auto& glyph : FSubsetGlyphs) {
    if (glyph.Index < static_cast<int64_t>(FGlyphOffsets.size()))
      s.SetPosition(FGlyphOffsets[glyph.Index]);
    glyph.Description->Write(s);
    // The padding matches the rounding to 4 in CalculateOffsets, so each record ends where the
    // next offset begins.
    int64_t pad = (4 - s.Position() % 4) % 4;
    s.WriteEmptyArray(pad);
  }
}
