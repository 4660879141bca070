/*
 * Builds the table from 256 character codes to glyph indexes for a CFF font. A predefined encoding
 * goes from code to string id (SID) and through the charset to a glyph. A custom encoding is read
 * from the stream and numbers its glyphs in sequence from 1, after which supplements add further
 * codes through the charset. Glyph 0 means unmapped throughout. Custom encodings can also be
 * written back, and GetDataLength must agree with what Write emits.
 */
#include "fontfile/cff_encoding.h"

#include <algorithm>

#include "fontfile/cff_charset.h"
#include "fontfile/cff_index.h"
#include "fontfile/cff_standard_data.h"
#include "fontfile/cff_stream.h"
#include "fontfile/encoding/font_file_encodings.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {
// A SID missing from the charset gives 0, which callers treat as no glyph.
int16_t FindGlyph(const TdxType1FontCustomCharset& charset, uint16_t sid) {
  const auto& mapping = charset.SIDToGIDMapping();
  auto it = mapping.find(static_cast<int16_t>(sid));
  return it == mapping.end() ? 0 : it->second;
}

// A count byte read past the end is the invalid-format error.
int ReadCount(TdxCompactFontFormatStream& stream) {
  int count = stream.ReadByte();
  if (count < 0) TdxPDFUtils::RaiseException();
  return count;
}
}  // namespace

// Codes without a name or entry keep SID 0, which GetCodeToGIDMapping skips.
std::array<uint16_t, 256> TdxType1FontPredefinedEncoding::CodeSIDs() const {
  std::array<uint16_t, 256> result{};
  if (FID == peExpertEncoding) {
    for (const auto& entry : TdxCompactFontFormatStandardData::ExpertEncoding)
      result[entry.Code] = entry.SID;
  } else {
    const auto& standard = TdxFontFileStandardEncoding::Instance();
    // The counter is an int because a uint8_t could never reach 256 and the loop would not end.
    for (int code = 0; code < 256; ++code)
      if (const std::string* name = standard.FindName(static_cast<uint8_t>(code)))
        result[static_cast<size_t>(code)] =
            static_cast<uint16_t>(std::max(TdxCompactFontFormatStandardStrings::FindSID(*name), 0));
  }
  return result;
}

TdxType1FontCodeToGIDMapping TdxType1FontPredefinedEncoding::GetCodeToGIDMapping(
    const TdxType1FontCustomCharset& charset) const {
  TdxType1FontCodeToGIDMapping result{};
  auto sids = CodeSIDs();
  for (size_t code = 0; code < 256; ++code)
    if (sids[code] != 0) result[code] = FindGlyph(charset, sids[code]);
  return result;
}

// Returns null when the data has ended or the format is neither 0 nor 1.
std::unique_ptr<TdxType1FontCustomEncoding> TdxType1FontCustomEncoding::Parse(
    TdxCompactFontFormatStream& stream) {
  int format = stream.ReadByte();
  if (format < 0) return nullptr;
  std::unique_ptr<TdxType1FontCustomEncoding> result;
  // The low seven bits select the format and the top bit announces supplements: 0x81 is a range
  // encoding with supplements.
  switch (format & 0x7F) {
    case 0:
      result = std::make_unique<TdxType1FontArrayEncoding>(stream);
      break;
    case 1:
      result = std::make_unique<TdxType1FontRangeEncoding>(stream);
      break;
    default:
      return nullptr;
  }
  // Has to follow construction, since the constructor consumes the format data that precedes the
  // supplements.
  if (format & 0x80) result->ReadSupplements(stream);
  return result;
}

void TdxType1FontCustomEncoding::ReadSupplements(TdxCompactFontFormatStream& stream) {
  int count = stream.ReadByte();
  if (count < 0) count = 255;
  for (int i = 0; i < count; ++i) {
    TdxType1SupplementDataEntry entry;
    entry.Code = static_cast<uint8_t>(stream.ReadByte());
    entry.GID = stream.ReadUShort();
    FSupplementData.push_back(entry);
  }
}

TdxType1FontCodeToGIDMapping TdxType1FontCustomEncoding::GetCodeToGIDMapping(
    const TdxType1FontCustomCharset& charset) const {
  TdxType1FontCodeToGIDMapping result{};
  // The base mapping must be filled first, because the supplements below only take codes that are
  // still 0.
  FillCodeToGIDMapping(result);
  for (const auto& entry : FSupplementData) {
    // Despite its name, the entry's GID field is used as a SID here and resolved through the
    // charset.
    int16_t gid = FindGlyph(charset, entry.GID);
    // A supplement never replaces a mapped code, and of several for one code the first that
    // resolves wins.
    if (gid != 0 && result[entry.Code] == 0) result[entry.Code] = gid;
  }
  return result;
}

// Counts the format byte, the format data and, if there are supplements, a count byte plus three
// bytes each: two supplements add 7.
int64_t TdxType1FontCustomEncoding::GetDataLength() const {
  int64_t supplements =
      FSupplementData.empty() ? 0 : 1 + 3 * static_cast<int64_t>(FSupplementData.size());
  return 1 + GetFormatDataLength() + supplements;
}

void TdxType1FontCustomEncoding::Write(TdxPDFCustomStream& stream) const {
  // The flag and the supplement block depend on the same test, so Parse looks for a count byte
  // only where one was written.
  stream.WriteByte(GetFormat() | (FSupplementData.empty() ? 0 : 0x80));
  WriteFormatData(stream);
  if (FSupplementData.empty()) return;
  stream.WriteByte(static_cast<int>(FSupplementData.size()));
  for (const auto& entry : FSupplementData) {
    stream.WriteByte(entry.Code);
    stream.WriteShort(entry.GID);
  }
}

TdxType1FontArrayEncoding::TdxType1FontArrayEncoding(TdxCompactFontFormatStream& stream) {
  int count = ReadCount(stream);
  for (int i = 0; i < count; ++i) {
    int code = stream.ReadByte();
    // A code lost to the end of the data is stored as 0, so the array keeps its declared length.
    FArray.push_back(static_cast<uint8_t>(code < 0 ? 0 : code));
  }
}

void TdxType1FontArrayEncoding::FillCodeToGIDMapping(TdxType1FontCodeToGIDMapping& mapping) const {
  // Glyph 0 has no entry, hence the + 1: codes 65, 66 map to glyphs 1 and 2. A repeated code takes
  // the later glyph.
  for (size_t i = 0; i < FArray.size(); ++i) mapping[FArray[i]] = static_cast<int16_t>(i + 1);
}

void TdxType1FontArrayEncoding::WriteFormatData(TdxPDFCustomStream& stream) const {
  stream.WriteByte(static_cast<int>(FArray.size()));
  for (uint8_t code : FArray) stream.WriteByte(code);
}

TdxType1FontRangeEncoding::TdxType1FontRangeEncoding(TdxCompactFontFormatStream& stream) {
  int count = ReadCount(stream);
  for (int i = 0; i < count; ++i) {
    TRange range;
    range.Start = static_cast<uint8_t>(stream.ReadByte());
    // Remain counts the codes after Start, so a range always covers at least one code.
    range.Remain = static_cast<uint8_t>(stream.ReadByte());
    FRanges.push_back(range);
  }
}

// The glyph number runs on across ranges: (65, 2) then (97, 0) maps 65, 66, 67 to 1, 2, 3 and 97
// to 4.
void TdxType1FontRangeEncoding::FillCodeToGIDMapping(TdxType1FontCodeToGIDMapping& mapping) const {
  int gid = 1;
  for (const auto& range : FRanges)
    for (int i = 0; i <= range.Remain; ++i, ++gid) {
      // The cast wraps codes past 255 and keeps the index inside the table: Start 250 with i = 10
      // lands on code 4.
      mapping[static_cast<uint8_t>(range.Start + i)] = static_cast<int16_t>(gid);
    }
}

// Writes the count and the pairs in the order the constructor reads them.
void TdxType1FontRangeEncoding::WriteFormatData(TdxPDFCustomStream& stream) const {
  stream.WriteByte(static_cast<int>(FRanges.size()));
  for (const auto& range : FRanges) {
    stream.WriteByte(range.Start);
    stream.WriteByte(range.Remain);
  }
}
