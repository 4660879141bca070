/*
 * Holds code segments as four parallel arrays plus a shared glyph array, read from a font or built
 * from other encodings. The factories add segments and end with a closing one for 0xFFFF, except
 * the plain copy, which takes the source's segments as they are. A segment finds glyphs by adding
 * its delta to the code or, with a nonzero range offset, through the glyph array. That offset
 * depends on the segment's slot and on the segment count, so a change to the number or order of
 * segments has to adjust it, as Validate does.
 */
#include "fontfile/sfnt/cmap/cmap_segment_mapping_record.h"

#include <algorithm>
#include <numeric>

#include "fontfile/encoding/font_file_encodings.h"
#include "fontfile/encoding/font_file_unicode_converter.h"
#include "fontfile/sfnt/cmap/cmap_byte_encoding_record.h"
#include "fontfile/sfnt/cmap/cmap_trimmed_mapping_record.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

constexpr uint32_t SymbolBase = 0xF000;

}  // namespace

TdxFontFileCMapSegmentMappingRecord::TdxFontFileCMapSegmentMappingRecord(
    TdxFontFilePlatformID platformId, uint8_t encodingId, TdxPDFCustomStream& stream)
    : TdxFontFileCMapShortFormatRecord(platformId, encodingId) {
  const int64_t length = stream.ReadUShort();
  FLanguage = stream.ReadShort();
  const int segCount = stream.ReadShort() / 2;
  if (segCount < 0) TdxPDFUtils::Abort();
  // The three search fields are skipped because Write derives them again from the segment count.
  for (int i = 0; i < 3; ++i) stream.ReadUShort();
  FEndCode.resize(segCount);
  for (auto& v : FEndCode) v = stream.ReadUShort();
  stream.ReadUShort();
  FStartCode.resize(segCount);
  for (auto& v : FStartCode) v = stream.ReadUShort();
  FIdDelta.resize(segCount);
  for (auto& v : FIdDelta) v = stream.ReadShort();
  FIdRangeOffset.resize(segCount);
  for (auto& v : FIdRangeOffset) v = stream.ReadUShort();
  // What the length leaves after 16 fixed bytes and 8 per segment is glyph entries: 40 bytes with
  // 2 segments leave 4. A length too small for its segments gives none.
  FGlyphIdArray.resize(
      static_cast<size_t>(std::max<int64_t>((length - 16 - 8 * int64_t(segCount)) / 2, 0)));
  for (auto& v : FGlyphIdArray) v = stream.ReadUShort();
}

TdxFontFileCMapSegmentMappingRecord::TdxFontFileCMapSegmentMappingRecord(uint8_t encodingId)
    : TdxFontFileCMapShortFormatRecord(TdxFontFilePlatformID::Microsoft, encodingId) {}

void TdxFontFileCMapSegmentMappingRecord::AddSegment(uint16_t start, uint16_t end, int delta,
                                                     uint16_t rangeOffset) {
  FStartCode.push_back(start);
  FEndCode.push_back(end);
  // The delta wraps to 16 bits: glyph 3 at code 0xF041 needs -61502, stored as 4034, and 0xF041 +
  // 4034 wraps back to 3.
  FIdDelta.push_back(static_cast<int16_t>(delta));
  FIdRangeOffset.push_back(rangeOffset);
}

void TdxFontFileCMapSegmentMappingRecord::AddSingleCodeSegments(
    std::vector<std::pair<uint16_t, uint16_t>> codeGlyphs) {
  // For a repeated code the stable sort keeps the first pair in front, and MapCode takes that one.
  std::stable_sort(codeGlyphs.begin(), codeGlyphs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto [code, glyph] : codeGlyphs) AddSegment(code, code, glyph - code, 0);
  // 0xFFFF plus delta 1 wraps to glyph 0.
  AddSegment(0xFFFF, 0xFFFF, 1, 0);
}

std::unique_ptr<TdxFontFileCMapSegmentMappingRecord>
TdxFontFileCMapSegmentMappingRecord::CreateDefault(uint8_t encodingId) {
  auto record = std::make_unique<TdxFontFileCMapSegmentMappingRecord>(encodingId);
  // Offset 4 skips two range offset slots, this one and that of the closing segment, and so lands
  // on the first glyph entry.
  record->AddSegment(0, 0, 0, 4);
  record->FGlyphIdArray = {0};
  record->AddSegment(0xFFFF, 0xFFFF, 1, 0);
  return record;
}

std::unique_ptr<TdxFontFileCMapSegmentMappingRecord>
TdxFontFileCMapSegmentMappingRecord::CreateFromSegmentMapping(
    uint8_t encodingId, const TdxFontFileCMapSegmentMappingRecord& source) {
  auto record = std::make_unique<TdxFontFileCMapSegmentMappingRecord>(encodingId);
  // The range offsets stay valid because the segment count and order are copied with them.
  record->FEndCode = source.FEndCode;
  record->FStartCode = source.FStartCode;
  record->FIdDelta = source.FIdDelta;
  record->FIdRangeOffset = source.FIdRangeOffset;
  record->FGlyphIdArray = source.FGlyphIdArray;
  return record;
}

std::unique_ptr<TdxFontFileCMapSegmentMappingRecord>
TdxFontFileCMapSegmentMappingRecord::CreateFromTrimmedMapping(
    uint8_t encodingId, const TdxFontFileCMapTrimmedMappingRecord& source) {
  auto record = std::make_unique<TdxFontFileCMapSegmentMappingRecord>(encodingId);
  uint32_t start = source.FirstCode();
  const uint32_t count = static_cast<uint32_t>(source.GlyphIdArray().size());
  // Encoding 0 moves low codes to the symbol range, where they still fit in 16 bits: codes 32 to
  // 255 become 0xF020 to 0xF0FF.
  if (encodingId == 0 && ((start + count) & 0xFFFF) < 0x1000) start += SymbolBase;
  record->AddSegment(static_cast<uint16_t>(start), static_cast<uint16_t>(start + count - 1), 0, 4);
  record->FGlyphIdArray = source.GlyphIdArray();
  record->AddSegment(0xFFFF, 0xFFFF, 1, 0);
  return record;
}

std::unique_ptr<TdxFontFileCMapSegmentMappingRecord>
TdxFontFileCMapSegmentMappingRecord::CreateFromByteEncoding(
    uint8_t encodingId, const TdxFontFileCMapByteEncodingRecord& source) {
  auto record = std::make_unique<TdxFontFileCMapSegmentMappingRecord>(encodingId);
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
  const TBytes& glyphs = source.GlyphIdArray();
  const auto& macRoman = TdxFontFileMacRomanEncoding::Instance();
  const auto& converter = TdxFontFileUnicodeConverter::Instance();
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i] == 0) continue;
    uint16_t code = static_cast<uint16_t>(i);
    if (encodingId == 0) {
      code = static_cast<uint16_t>(SymbolBase + i);
    } else if (source.PlatformId() == TdxFontFilePlatformID::Macintosh) {
      // A Macintosh byte becomes Unicode through its glyph name; a byte without a name or a known
      // value is left out.
      const std::string* name = i < 256 ? macRoman.FindName(static_cast<uint8_t>(i)) : nullptr;
      if (!name || !converter.FindCode(*name, code)) continue;
    }
    pairs.emplace_back(code, glyphs[i]);
  }
  record->AddSingleCodeSegments(std::move(pairs));
  return record;
}

std::unique_ptr<TdxFontFileCMapSegmentMappingRecord>
TdxFontFileCMapSegmentMappingRecord::CreateFromCharset(
    const TdxPDFSmallIntegerDictionary& charset) {
  auto record = std::make_unique<TdxFontFileCMapSegmentMappingRecord>(1);
  std::vector<std::pair<uint16_t, uint16_t>> maps;
  // The map's iteration order is unspecified, which does no harm as AddSingleCodeSegments sorts
  // the pairs.
  for (const auto& [character, sid] : UnicodeToSIDMap()) {
    auto it = charset.find(sid);
    if (it != charset.end()) maps.emplace_back(character, static_cast<uint16_t>(it->second));
  }
  // Without a match, code 0 to glyph 0 keeps one segment ahead of the closing one.
  if (maps.empty()) maps.emplace_back(0, 0);
  record->AddSingleCodeSegments(std::move(maps));
  return record;
}

int64_t TdxFontFileCMapSegmentMappingRecord::Size() const {
  // Computed from the arrays, since the constructors here do not set FBodyLength.
  return 16 + 8 * static_cast<int64_t>(SegCount()) + 2 * static_cast<int64_t>(FGlyphIdArray.size());
}

void TdxFontFileCMapSegmentMappingRecord::Write(TdxPDFCustomStream& stream) const {
  const int segCount = SegCount();
  // log2 ends as the largest power with 2^log2 <= segCount: 5 segments give 2, a search range of 8
  // and a range shift of 10 - 8 = 2.
  int log2 = 0;
  while ((2 << log2) <= segCount) ++log2;
  // No segment: the search fields are 0 rather than a logarithm of 0.
  const int searchRange = segCount > 0 ? 2 << log2 : 0;
  if (segCount == 0) log2 = 0;
  WriteHeader(stream);
  stream.WriteShort(2 * segCount);
  stream.WriteShort(searchRange);
  stream.WriteShort(log2);
  stream.WriteShort(2 * segCount - searchRange);
  stream.WriteShortArrayEx(FEndCode);
  stream.WriteShort(0);
  stream.WriteShortArrayEx(FStartCode);
  stream.WriteShortArray(FIdDelta);
  stream.WriteShortArrayEx(FIdRangeOffset);
  stream.WriteShortArrayEx(FGlyphIdArray);
}

uint32_t TdxFontFileCMapSegmentMappingRecord::MapCode(uint32_t code) const {
  if (code > 0xFFFF) return 0;
  const int segCount = SegCount();
  const bool symbol = IsSymbolEncoding();
  // The first segment holding the code decides, even when it yields 0.
  for (int i = 0; i < segCount; ++i) {
    uint32_t start = FStartCode[i], end = FEndCode[i];
    int64_t delta = FIdDelta[i];
    // In a symbol table byte codes also reach segments at 0xF000 and up: 0x41 matches a segment
    // 0xF020 to 0xF0FF as if it were 0x20 to 0xFF.
    const bool shifted =
        symbol && start >= SymbolBase && (code < SymbolBase || code > SymbolBase + 0xFF);
    if (shifted) {
      start -= SymbolBase;
      end -= SymbolBase;
    }
    if (code > end || code < start) continue;
    if (FIdRangeOffset[i] == 0) {
      // The delta was made for the unshifted code, so the removed base goes back in.
      if (shifted) delta += SymbolBase;
      return code == 0 ? 0 : static_cast<uint32_t>((code + delta) & 0xFFFF);
    }
    // The offset counts bytes from the segment's own slot, and segCount - i slots lie between that
    // and the glyph array: slot 1 of 3 with offset 4 starts at entry 0.
    const int64_t j = int64_t(code - start) + FIdRangeOffset[i] / 2 + i - segCount;
    if (j < 0 || j >= static_cast<int64_t>(FGlyphIdArray.size())) return 0;
    const uint32_t g = FGlyphIdArray[j];
    return g == 0 ? 0 : static_cast<uint32_t>((g + delta) & 0xFFFF);
  }
  return 0;
}

void TdxFontFileCMapSegmentMappingRecord::FillByteGlyphMap(
    TdxFontFileByteGlyphMap& encoding) const {
  const int segCount = SegCount();
  for (int i = 0; i < segCount; ++i) {
    int64_t start = FStartCode[i], end = FEndCode[i], delta = FIdDelta[i];
    if (IsSymbolEncoding() && start >= SymbolBase) {
      start -= SymbolBase;
      end -= SymbolBase;
      delta += SymbolBase;
    }
    // Leaving the whole loop here relies on segments in ascending order.
    if (start > 256) return;
    end = std::min<int64_t>(end, 255);
    if (FIdRangeOffset[i] == 0) {
      for (int64_t code = start; code <= end; ++code)
        Offer(encoding, code, static_cast<uint32_t>((code + delta) & 0xFFFF));
    } else {
      int64_t j = FIdRangeOffset[i] / 2 - segCount + i;
      for (int64_t code = start; code <= end; ++code, ++j)
        if (j >= 0 && j < static_cast<int64_t>(FGlyphIdArray.size()))
          Offer(encoding, code, FGlyphIdArray[j]);
    }
  }
}

// Puts the segments in ascending order of end code; returns true if it had to move any, false if
// they were in order already. The last segment takes no part and keeps its slot. GlyphRanges
// caches the order it first sees, so this has to run before it.
bool TdxFontFileCMapSegmentMappingRecord::Validate() {
  const int count = SegCount() - 1;
  bool ordered = true;
  for (int i = 1; i < count && ordered; ++i) ordered = FEndCode[i] >= FEndCode[i - 1];
  if (ordered) return false;
  std::vector<int> order(std::max(count, 0));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (FEndCode[a] != FEndCode[b]) return FEndCode[a] < FEndCode[b];
    if (FStartCode[a] != FStartCode[b]) return FStartCode[a] < FStartCode[b];
    return uint16_t(FIdDelta[a]) < uint16_t(FIdDelta[b]);
  });
  // The copies are filled while the members are still read through order; writing in place would
  // overwrite segments not yet moved.
  auto endCode = FEndCode, startCode = FStartCode, rangeOffset = FIdRangeOffset;
  auto delta = FIdDelta;
  for (int k = 0; k < count; ++k) {
    const int i = order[k];
    endCode[k] = FEndCode[i];
    startCode[k] = FStartCode[i];
    delta[k] = FIdDelta[i];
    // The offset counts from the segment's own slot: moved by k - i slots it
    // must shrink by 2 (k - i) bytes to address the same glyph entries.
    rangeOffset[k] =
        FIdRangeOffset[i] == 0 ? 0 : static_cast<uint16_t>(FIdRangeOffset[i] - 2 * (k - i));
  }
  FEndCode = std::move(endCode);
  FStartCode = std::move(startCode);
  FIdDelta = std::move(delta);
  FIdRangeOffset = std::move(rangeOffset);
  return true;
}

// Returns the codes by glyph name: an empty dictionary without names, nullptr as soon as a segment
// points to a glyph outside the names. When several codes share a name, the last one visited
// stays.
std::unique_ptr<TdxPDFWordDictionary> TdxFontFileCMapSegmentMappingRecord::CreateGlyphMapping(
    const std::vector<std::string>& glyphNames) const {
  auto result = std::make_unique<TdxPDFWordDictionary>();
  if (glyphNames.empty()) return result;
  const int segCount = SegCount();
  const int64_t names = static_cast<int64_t>(glyphNames.size());
  for (int i = 0; i < segCount; ++i) {
    if (FStartCode[i] == 0xFFFF) continue;
    // Codes run as signed 16-bit values, in a wider counter so the loop ends.
    const int32_t start = static_cast<int16_t>(FStartCode[i]),
                  end = static_cast<int16_t>(FEndCode[i]);
    const int16_t rangeOffset = static_cast<int16_t>(FIdRangeOffset[i]);
    int64_t j = rangeOffset / 2 + i - segCount;
    int32_t glyph = static_cast<int16_t>(static_cast<uint16_t>(start + FIdDelta[i]));
    for (int32_t code = start; code <= end; ++code) {
      int32_t index;
      if (rangeOffset > 0) {
        // Running out of glyph entries ends this segment only.
        if (j < 0 || j >= static_cast<int64_t>(FGlyphIdArray.size())) break;
        index = FGlyphIdArray[j++];
      } else {
        index = glyph++;
      }
      if (index < 0 || index >= names) return nullptr;
      (*result)[glyphNames[index]] = static_cast<uint16_t>(code);
    }
  }
  return result;
}

const std::vector<TdxFontFileCMapGlyphRange>& TdxFontFileCMapSegmentMappingRecord::GlyphRanges()
    const {
  // Built once, even when const callers arrive together from several threads, and not refreshed
  // later. Collecting stops at the first segment that ends at 0xFFFF.
  std::call_once(FGlyphRangesBuilt, [this] {
    for (int i = 0; i < SegCount() && FEndCode[i] != 0xFFFF; ++i)
      FGlyphRanges.push_back({FStartCode[i], FEndCode[i]});
  });
  return FGlyphRanges;
}
