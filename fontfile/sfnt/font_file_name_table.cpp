/*
 * Parses a font's naming records, looks names up in them, and can replace them with a generated
 * set. The constructor fills FNamingTable, giving each record both its stored bytes and their
 * decoded text, and lookups read only those records. AddName swaps the records and marks the table
 * for writing; DoApplyChanges then lays out header, records and string area from FNamingTable
 * alone.
 */
#include "fontfile/sfnt/font_file_name_table.h"

#include "fontfile/fontfile_limits.h"
#include "fontfile/sfnt/font_file_cmap_table.h"
#include "pdf/base/utils/pdf_utils.h"
#include "platform/text_encoding.h"

TdxFontFileNameTable::TdxFontFileNameTable(const TBytes& data)
    : TdxFontFileBinaryTable(data, Tag()) {
  // The header takes 6 bytes, so a table this short has no records.
  if (DataSize() <= 6) return;
  auto& s = DataStream();
  s.ReadUShort();
  const int count = s.ReadUShort();
  const int64_t stringOffset = s.ReadUShort();
  // Records may share their strings, up to a multiple of the table's size.
  int64_t budget = TdxFontFileLimits::FontFileTableReadFactor * DataSize();
  // Each record takes 12 bytes; a count larger than the table can hold ends at the last complete
  // record.
  for (int i = 0; i < count && s.Position() + 12 <= DataSize(); ++i) {
    TdxFontFileNameRecord record;
    int platform = s.ReadUShort();
    record.FPlatformID = static_cast<uint8_t>(platform);
    record.FEncodingID = static_cast<uint8_t>(s.ReadUShort());
    record.FLanguageID = s.ReadUShort();
    record.FNameID = static_cast<uint8_t>(s.ReadUShort());
    const int64_t length = s.ReadUShort();
    const int64_t offset = s.ReadUShort();
    // A string that runs outside the table or exceeds the budget leaves its record in the list
    // with empty bytes and name. Only strings inside the table are charged to the budget.
    if (stringOffset + offset + length <= DataSize() && (budget -= length) >= 0) {
      // Strings lie apart from the records, so the position must return here before the next
      // record is read.
      int64_t next = s.Position();
      s.SetPosition(stringOffset + offset);
      record.FNameBytes = s.ReadArray(static_cast<int>(length));
      s.SetPosition(next);
      record.FName = DecodeName(record.FPlatformID, record.FNameBytes);
    }
    FNamingTable.push_back(std::move(record));
  }
}

TdxFontFileNameTable::TdxFontFileNameTable(const TdxFontFileCMapTable& cmap,
                                           const std::string& fontName)
    : TdxFontFileNameTable(TBytes{}) {
  AddName(cmap, fontName);
}

std::string TdxFontFileNameTable::DecodeName(int platform, const TBytes& bytes) {
  return platform == 3 ? TdxPDFUtils::ConvertToBigEndianUnicode(bytes)
                       : TdxPDFUtils::ConvertToASCIIString(bytes);
}

// The first record matching all four keys wins. An empty result can also mean a matching record
// whose string was not read.
std::string TdxFontFileNameTable::FindName(int platform, int encoding, int language,
                                           int nameID) const {
  for (const auto& record : FNamingTable)
    if (record.FPlatformID == platform && record.FEncodingID == encoding &&
        record.FLanguageID == language && record.FNameID == nameID)
      return record.FName;
  return {};
}

// A found name is cached; an empty result is looked up again on the next call.
std::string TdxFontFileNameTable::FamilyName() {
  if (FFamilyName.empty()) FFamilyName = FindName(3, 1, 0x409, 1);
  return FFamilyName;
}

std::string TdxFontFileNameTable::MacFamilyName() {
  if (FMacFamilyName.empty()) FMacFamilyName = FindName(1, 0, 0, 1);
  return FMacFamilyName;
}

std::string TdxFontFileNameTable::PostScriptName() {
  if (FPostScriptName.empty()) FPostScriptName = FindName(1, 0, 0, 6);
  return FPostScriptName;
}

void TdxFontFileNameTable::AddName(const TdxFontFileCMapTable& cmap, const std::string& fontName) {
  std::u16string name = TextEncoding::Utf8ToUtf16(fontName);
  if (name.size() > 31) name.resize(31);
  // Stores each UTF-16 unit high byte first, so "A" becomes 00 41.
  auto encode = [](std::u16string_view text) {
    TBytes bytes;
    for (char16_t c : text) {
      bytes.push_back(static_cast<uint8_t>(c >> 8));
      bytes.push_back(static_cast<uint8_t>(c));
    }
    return bytes;
  };
  const TBytes nameBytes = encode(name), regular = encode(u"Regular"), version = encode(u"0.0");
  FNamingTable.clear();
  for (const auto& subtable : cmap.CMapTables()) {
    const int platform = static_cast<int>(subtable->PlatformId());
    for (int nameID = 1; nameID <= 6; ++nameID) {
      TdxFontFileNameRecord record;
      record.FPlatformID = static_cast<uint8_t>(platform);
      record.FEncodingID = subtable->EncodingId();
      record.FLanguageID = platform == 3 ? 0x409 : 0;
      record.FNameID = static_cast<uint8_t>(nameID);
      // Name 2 is the style and name 5 the version; the other four repeat the font name.
      record.FNameBytes = nameID == 2 ? regular : nameID == 5 ? version : nameBytes;
      record.FName = DecodeName(platform, record.FNameBytes);
      FNamingTable.push_back(std::move(record));
    }
  }
  SetNeedWrite(true);
}

void TdxFontFileNameTable::DoApplyChanges() {
  auto& s = DataStream();
  const int count = static_cast<int>(FNamingTable.size());
  s.WriteShort(0);
  s.WriteShort(count);
  // Strings start after the header and records: six records give 6 + 12 * 6 = 78.
  s.WriteShort(6 + 12 * count);
  int offset = 0;
  for (const auto& record : FNamingTable) {
    s.WriteShort(record.FPlatformID);
    s.WriteShort(record.FEncodingID);
    s.WriteShort(record.FLanguageID);
    s.WriteShort(record.FNameID);
    s.WriteShort(static_cast<int>(record.FNameBytes.size()));
    // Offsets count from the string area: lengths 10 and 14 get offsets 0 and 10. The last loop
    // must therefore keep the same record order.
    s.WriteShort(offset);
    offset += static_cast<int>(record.FNameBytes.size());
  }
  for (const auto& record : FNamingTable) s.WriteArray(record.FNameBytes);
}
