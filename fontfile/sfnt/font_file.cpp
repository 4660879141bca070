/*
 * Reads an sfnt directory into tables keyed by tag and writes directory and data anew, whole or as
 * a subset. Reading copies out the usable tables, takes the width factor from head, and only then
 * lets loca and glyf read what depends on the rest of the font. Both kinds of output go through
 * WriteTables, where a table flagged as changed rebuilds its bytes before its record is written.
 * Subsetting alters the tables held here, so it shows in later output too.
 */
#include "fontfile/sfnt/font_file.h"

#include <algorithm>
#include <cstring>

#include "fontfile/sfnt/font_file_table_registry.h"
#include "pdf/base/utils/pdf_exceptions.h"

TdxFontFile::TdxFontFile(const TBytes& data, bool isOpenType) {
  // The version to write follows the flag alone; ReadTables steps over the first four bytes of the
  // data.
  static const uint8_t openType[4] = {'O', 'T', 'T', 'O'}, trueType[4] = {0, 1, 0, 0};
  std::memcpy(FVersion, isOpenType ? openType : trueType, 4);
  if (!data.empty()) ReadTables(data);
}

TdxFontFile::~TdxFontFile() = default;

void TdxFontFile::ThrowInvalidCast() {
  throw EdxPDFException("Invalid class typecast");
}

TBytes TdxFontFile::GetCFFData(const TBytes& fontFileData) {
  if (fontFileData.size() < 4 || std::memcmp(fontFileData.data(), "OTTO", 4) != 0) return {};
  TdxFontFile fontFile(fontFileData, true);
  auto* cff = fontFile.CFFTable();
  return cff ? cff->Data() : TBytes{};
}

bool TdxFontFile::IsEqual(const TdxFontFile* fontFile1, const TdxFontFile* fontFile2) {
  return fontFile1 && fontFile2 && fontFile1->FInitialFontSize == fontFile2->FInitialFontSize;
}

void TdxFontFile::ReadTables(const TBytes& data) {
  FInitialFontSize = static_cast<int64_t>(data.size());
  const int64_t size = FInitialFontSize;
  TdxFontFileStream stream(data);
  stream.SetPosition(4);
  const int numTables = stream.ReadUShort();
  // Skips the three search fields, which WriteTables works out afresh; the 16-byte records start
  // at 12.
  stream.SetPosition(12);
  const auto& registry = TdxFontFileTableRegistry::Instance();
  for (int i = 0; i < numTables; ++i) {
    std::string tag;
    for (int k = 0; k < 4; ++k) tag += static_cast<char>(stream.ReadByte());
    stream.ReadInt();
    // 64-bit arithmetic: offset + length must not wrap past the data's end.
    int64_t offset = stream.ReadInt();
    int64_t length = stream.ReadInt();
    // A glyf record of length 0 is taken to run to the end of the data: offset 600 in 1000 bytes
    // gives 400.
    if (tag == "glyf" && length == 0) length = size - offset;
    if (offset <= 0 || length <= 0 || offset + length > size || tag == "EBLC") continue;
    TBytes bytes(data.begin() + offset, data.begin() + offset + length);
    int64_t next = stream.Position();
    AddTable(registry.CreateTableByTag(tag, bytes));
    stream.SetPosition(next);
  }
  // A unitsPerEm of 0 (or negative) gives no factor, as if head were missing.
  if (auto* head = HeadTable(); head && head->FUnitsPerEm > 0)
    FTTFToFontFileFactor = 1000.0f / head->FUnitsPerEm;
  // Both get the whole font file, so they wait until the loop has added the tables, whatever the
  // directory order. The offsets of loca are read before the glyphs.
  if (auto* loca = LocaTable()) loca->ReadOffsets(*this);
  if (auto* glyf = GlyphTable()) glyf->ReadGlyphs(*this);
}

void TdxFontFile::AddTable(std::unique_ptr<TdxFontFileBinaryTable> table) {
  std::string name = table->Name();
  if (FTableDictionary.count(name)) throw EdxPDFException("Duplicates not allowed");
  FTableDictionary.emplace(std::move(name), std::move(table));
}

void TdxFontFile::ReplaceTable(std::unique_ptr<TdxFontFileBinaryTable> table) {
  std::string name = table->Name();
  FTableDictionary[name] = std::move(table);
}

TdxFontFileBinaryTable* TdxFontFile::FindTable(const std::string& tag) const {
  auto it = FTableDictionary.find(tag);
  return it == FTableDictionary.end() ? nullptr : it->second.get();
}

TBytes TdxFontFile::WriteTables(std::vector<std::string> tags) {
  // An sfnt directory is ordered by tag so that it can be searched by halves; a repeated tag would
  // write its table twice.
  std::sort(tags.begin(), tags.end());
  tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
  std::vector<TdxFontFileBinaryTable*> tables;
  for (const auto& tag : tags)
    if (auto* table = FindTable(tag)) tables.push_back(table);
  const int count = static_cast<int>(tables.size());
  // Becomes the exponent of the largest power of two not above the count: 10 tables give 3, a
  // search range of 128 and a last field of 160 - 128 = 32.
  int log2 = 0;
  while ((2 << log2) <= count) ++log2;
  // No table: the search fields are 0 rather than a logarithm of 0.
  const int searchRange = count > 0 ? 16 << log2 : 0;
  if (count == 0) log2 = 0;
  TdxFontFileStream output;
  output.WriteArray(FVersion, 4);
  output.WriteShort(count);
  output.WriteShort(searchRange);
  output.WriteShort(log2);
  output.WriteShort(16 * count - searchRange);
  int64_t offset = 12 + 16 * int64_t(count);
  // All records are written before any data, and WriteTableRecord may rebuild a table's bytes, so
  // the data must be fetched after it. The padded length it returns places the next table, which
  // holds only while both loops keep the same order.
  for (auto* table : tables) offset += table->WriteTableRecord(output, offset);
  for (auto* table : tables) output.WriteArray(table->AlignedTableData());
  return output.Data();
}

TBytes TdxFontFile::GetData() {
  std::vector<std::string> tags;
  for (const auto& entry : FTableDictionary) tags.push_back(entry.first);
  return WriteTables(std::move(tags));
}

TdxFontFileSubset TdxFontFile::CreateSubset(const TdxPDFIntegerStringDictionary& mapping) {
  TdxFontFileSubset subset;
  std::vector<std::string> tags = {"head", "hhea", "maxp", "hmtx"};
  if (auto* glyf = GlyphTable()) {
    glyf->CreateSubset(*this, mapping);
    subset.DataType = TdxFontFileSubsetType::stTrueType;
    tags.insert(tags.end(), {"glyf", "loca"});
  } else if (auto* cff = CFFTable()) {
    cff->CreateSubset(*this, mapping);
    tags.push_back("CFF ");
    subset.DataType = TdxFontFileSubsetType::stCFF;
  }
  // These go along when the font has them, since WriteTables passes over absent tags. A font with
  // neither glyf nor CFF still yields data, with the type left at stEmpty.
  tags.insert(tags.end(), {"cvt ", "fpgm", "prep"});
  subset.Data = WriteTables(std::move(tags));
  return subset;
}

float TdxFontFile::GetCharacterWidth(int glyphIndex) {
  auto* hmtx = HmtxTable();
  if (!hmtx) return 0;
  std::lock_guard<std::mutex> lock(FWidthsLock);
  // Empty widths count as not yet filled. The lock spans test, filling and reading, so two callers
  // cannot fill them at once.
  if (hmtx->AdvanceWidths().empty()) {
    auto* hhea = HheaTable();
    if (!hhea) return 0;
    auto* maxp = MaxpTable();
    hmtx->FillAdvanceWidths(hhea->FNumberOfHMetrics, maxp ? maxp->NumGlyphs() : 0);
  }
  const auto& widths = hmtx->AdvanceWidths();
  if (glyphIndex < 0 || glyphIndex >= static_cast<int>(widths.size())) return 0;
  // Scales font units to 1000 per em: a width of 1024 at 2048 units per em gives 500. Without a
  // usable head the factor is 0, and so is the width.
  return widths[glyphIndex] * FTTFToFontFileFactor;
}
