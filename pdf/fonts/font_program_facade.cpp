/*
 * Turns the program embedded in a font into what the glyph layer draws from, together with the
 * table that maps shown codes to it. Create picks the facade by the descriptor's type and by which
 * of its data is filled. CFF data then goes to a static factory that may return null, sfnt and
 * Type 1 data to constructors that repair or rebuild the bytes. The mapping comes from the program
 * where there is one, and otherwise from Unicode values or the CIDToGIDMap. Facades with a program
 * keep the embedded bytes beside those handed on.
 */
#include "pdf/fonts/font_program_facade.h"

#include <algorithm>
#include <cmath>

#include "fontfile/cff_font_program.h"
#include "fontfile/cff_writer.h"
#include "fontfile/sfnt/font_file.h"
#include "fontfile/type1_font_program.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/fonts/font_descriptors.h"
#include "pdf/fonts/font_file_helper.h"
#include "pdf/fonts/font_limits.h"
#include "pdf/fonts/font_program_encoding.h"
#include "pdf/fonts/simple_font.h"
#include "pdf/fonts/simple_font_encoding.h"
#include "pdf/fonts/type0_font.h"
#include "pdf/fonts/type3_font.h"

namespace {

// A box within 0.001 of the default on all four sides counts as not stated, so the CFF facade
// leaves its FFontBBox null for it.
bool IsDefaultBox(const TdxRectF& box) {
  TdxRectF d = TdxType1CustomFontProgram::DefaultFontBBox();
  return std::fabs(box.Left - d.Left) <= 0.001 && std::fabs(box.Top - d.Top) <= 0.001 &&
         std::fabs(box.Right - d.Right) <= 0.001 && std::fabs(box.Bottom - d.Bottom) <= 0.001;
}

std::unique_ptr<TdxPDFFontProgramFacade> NonEmbedded(const TdxPDFCustomFont& font) {
  return std::make_unique<TdxPDFNonEmbeddedFontProgramFacade>(font);
}

// Null both for a font that is not simple and for a simple one without an encoding;
// GetUnicodeMapping then lets the codes stand for themselves.
const TdxPDFSimpleFontEncoding* EncodingOf(const TdxPDFCustomFont& font) {
  auto* simple = dynamic_cast<const TdxPDFSimpleFont*>(&font);
  return simple ? simple->SimpleEncoding() : nullptr;
}

// Keeps the 16 bits and changes only how they are read: 65535 becomes -1, and a cast back to
// uint16_t gives 65535 again.
std::vector<int16_t> ToSigned(const std::vector<uint16_t>& values) {
  return std::vector<int16_t>(values.begin(), values.end());
}

// A composite font's CIDToGIDMap, then the program's CID-to-glyph table.
std::unique_ptr<TdxPDFCodePointMapping> CreateCompositeMapping(
    const TdxPDFType0Font& font, std::optional<TdxPDFSmallIntegerDictionary> mapping) {
  // Without a program table the second argument is a null pointer, not an empty dictionary;
  // TrueType and non-embedded fonts take this way.
  return std::make_unique<TdxPDFCompositeFontCodePointMapping>(
      ToSigned(font.CIDToGIDMap()),
      mapping ? std::make_unique<TdxPDFSmallIntegerDictionary>(std::move(*mapping)) : nullptr);
}

// A Type 1 program's mapping counts its glyphs in CharStrings order around
// ".notdef" (glyph 0); the glyph layer numbers them in that order with
// ".notdef" swapped into place 0 (or, without one, the first glyph moved
// behind the last). The mapping's glyphs are given in the layer's numbers.
TdxFontProgramGlyphMapping ToRegisteredNumbering(const TdxPDFType1FontClassicFontProgram& program,
                                                 const TdxFontProgramGlyphMapping& glyphs) {
  // For the names A, B, .notdef, C the table becomes {0, 2, 1, 3}: A, the mapping's glyph 1, sits
  // in place 2 after the swap, while B stays in 1 and C in 3. For A, B without ".notdef" it is {0,
  // 2, 1}, as A moves behind B. With ".notdef" already first, the numbers don't change.
  const std::vector<std::string>& names = program.FCharStringNames;
  auto notdef = std::find(names.begin(), names.end(), ".notdef");
  size_t notdefIndex = static_cast<size_t>(notdef - names.begin());
  std::vector<uint16_t> numbers{0};
  for (size_t j = 0; j < names.size(); ++j) {
    if (j == notdefIndex) continue;
    size_t number = j;
    if (j == 0) number = notdef != names.end() ? notdefIndex : names.size();
    numbers.push_back(static_cast<uint16_t>(std::min<size_t>(number, 0xFFFF)));
  }
  TdxFontProgramGlyphMapping result{};
  // A glyph beyond the table falls back to 0, which is ".notdef".
  for (size_t code = 0; code < glyphs.size(); ++code)
    result[code] = glyphs[code] < numbers.size() ? numbers[glyphs[code]] : 0;
  return result;
}

// The mapping factory of CFF and Type 1 programs: the font's kind decides
// between the program's simple and composite mapping.
std::unique_ptr<TdxPDFCodePointMapping> CreateProgramMapping(
    const TdxPDFCustomFont* font, const TdxType1CustomFontProgram& program) {
  // The CFF factory may be called without a font; its facade then has no mapping, and
  // UpdateCodePoints returns false.
  if (!font) return nullptr;
  if (auto* composite = dynamic_cast<const TdxPDFType0Font*>(font))
    return CreateCompositeMapping(*composite, program.GetCompositeMapping());
  const TdxPDFSimpleFontEncoding* encoding = EncodingOf(*font);
  TdxFontProgramGlyphMapping glyphs = program.GetSimpleMapping(TdxPDFFontProgramEncoding(encoding));
  // Only the classic Type 1 program needs renumbering; glyph numbers from a CFF program are used
  // as they come.
  if (auto* type1 = dynamic_cast<const TdxPDFType1FontClassicFontProgram*>(&program))
    glyphs = ToRegisteredNumbering(*type1, glyphs);
  std::vector<int16_t> indices(glyphs.size());
  for (size_t i = 0; i < glyphs.size(); ++i) indices[i] = static_cast<int16_t>(glyphs[i]);
  // The mapping gets two tables indexed by code: the program's glyph numbers, and the Unicode
  // values behind the encoding's glyph names.
  return std::make_unique<TdxPDFSimpleFontCodePointMapping>(
      std::move(indices), TdxPDFFontProgramFacade::GetUnicodeMapping(encoding));
}

std::unique_ptr<TdxPDFCodePointMapping> CreateTrueTypeMapping(const TdxPDFCustomFont& font,
                                                              TdxFontFile& file) {
  if (auto* composite = dynamic_cast<const TdxPDFType0Font*>(&font))
    return CreateCompositeMapping(*composite, std::nullopt);
  return TdxFontFileHelper::GetSimpleMapping(file, EncodingOf(font), font.Symbolic());
}

// Null data means that nothing was embedded, so the codes are mapped without a program.
std::unique_ptr<TdxPDFFontProgramFacade> Type1OrNone(const TdxPDFCustomFont& font,
                                                     const TdxPDFType1FontFileData& data) {
  if (data.IsNull()) return NonEmbedded(font);
  return std::make_unique<TdxPDFType1FontProgramFacade>(font, data);
}

}  // namespace

bool TdxPDFFontProgramFacade::UpdateCodePoints(std::vector<int16_t>& codePoints,
                                               bool useEmbeddedFontEncoding) const {
  return FMapping && FMapping->UpdateCodePoints(codePoints, useEmbeddedFontEncoding);
}

std::vector<int16_t> TdxPDFFontProgramFacade::GetUnicodeMapping(
    const TdxPDFSimpleFontEncoding* encoding) {
  std::vector<int16_t> result(256);
  for (int code = 0; code < 256; ++code) {
    if (!encoding) {
      result[code] = static_cast<int16_t>(code);
      continue;
    }
    uint16_t value = 0;
    if (!TdxPDFUnicodeConverter::TryGetGlyphCode(encoding->GetGlyphName(code), value)) value = 32;
    // Values from 0x8000 up are stored as negative numbers: U+F041 becomes -4031, with the same 16
    // bits.
    result[code] = static_cast<int16_t>(value);
  }
  return result;
}

std::unique_ptr<TdxPDFFontProgramFacade> TdxPDFFontProgramFacade::Create(
    const TdxPDFCustomFont& font) {
  // May be null. The casts below then fail one after the other, and the font ends at the last two
  // returns.
  TdxPDFCustomFontDescriptor* descriptor = font.FontDescriptor();
  // A Type 3 font draws its glyphs with content streams, so there is no font program to wrap.
  if (dynamic_cast<const TdxPDFType3Font*>(&font)) return nullptr;
  if (auto* trueType = dynamic_cast<TdxPDFTrueTypeFontDescriptor*>(descriptor)) {
    // CFF data goes first whenever it is filled; the Type 1 and sfnt data are looked at only
    // without it.
    if (!trueType->CompactFontFileData().empty())
      return TdxPDFCFFFontProgramFacade::Create(trueType->CompactFontFileData(), &font);
    const TdxPDFType1FontFileData& type1 = trueType->Type1FontFileData();
    if (type1.IsNull()) {
      if (trueType->FontFileData().empty()) return NonEmbedded(font);
      return std::make_unique<TdxPDFTrueTypeFontProgramFacade>(font, trueType->FontFileData());
    }
    // Data stored as a Type 1 program can in fact be a TrueType file, so its content is asked
    // before the Type 1 parser gets it.
    if (TdxFontFileHelper::IsTrueType(type1.Data())) {
      std::unique_ptr<TdxPDFFontProgramFacade> trueTypeFacade;
      // This reading is only an attempt: if it leaves the pointer null, the same bytes are taken
      // as Type 1 data after all. The direct construction above has no such second choice.
      TdxPDFUtils::RunOptional([&] {
        trueTypeFacade = std::make_unique<TdxPDFTrueTypeFontProgramFacade>(font, type1.Data());
      });
      if (trueTypeFacade) return trueTypeFacade;
    }
    return Type1OrNone(font, type1);
  }
  if (auto* cidType2 = dynamic_cast<TdxPDFCIDType2FontDescriptor*>(descriptor)) {
    if (!cidType2->CompactFontFileData().empty())
      return TdxPDFCFFFontProgramFacade::Create(cidType2->CompactFontFileData(), &font);
    // The TrueType data goes before the OpenType data when both are filled; the same facade reads
    // either.
    const TBytes& data = !cidType2->FontFileData().empty() ? cidType2->FontFileData()
                                                           : cidType2->OpenTypeFontFileData();
    if (data.empty()) return NonEmbedded(font);
    return std::make_unique<TdxPDFTrueTypeFontProgramFacade>(font, data);
  }
  // Type 1 kinds and CID Type 0 fonts.
  if (auto* type0 = dynamic_cast<TdxPDFCIDType0FontDescriptor*>(descriptor)) {
    if (!type0->CompactFontFileData().empty())
      return TdxPDFCFFFontProgramFacade::Create(type0->CompactFontFileData(), &font);
    return Type1OrNone(font, type0->FontFileData());
  }
  // A composite font that is neither of the two CID kinds gets no facade at all, whereas the CID
  // kinds without a program go on to the non-embedded one.
  if (dynamic_cast<const TdxPDFType0Font*>(&font) &&
      !dynamic_cast<const TdxPDFCIDType0Font*>(&font) &&
      !dynamic_cast<const TdxPDFCIDType2Font*>(&font))
    return nullptr;
  return NonEmbedded(font);
}

// Not embedded

TdxPDFNonEmbeddedFontProgramFacade::TdxPDFNonEmbeddedFontProgramFacade(
    const TdxPDFCustomFont& font) {
  if (auto* composite = dynamic_cast<const TdxPDFType0Font*>(&font)) {
    FMapping = CreateCompositeMapping(*composite, std::nullopt);
    return;
  }
  const TdxPDFSimpleFontEncoding* encoding = EncodingOf(font);
  // A TrueType font with nothing but a base encoding draws its codes as they are.
  if (encoding && encoding->IsEmpty() && dynamic_cast<const TdxPDFTrueTypeFont*>(&font))
    encoding = nullptr;
  // The glyph table stays empty because there is no program whose glyphs could be numbered; only
  // the Unicode values remain.
  FMapping = std::make_unique<TdxPDFSimpleFontCodePointMapping>(std::vector<int16_t>(),
                                                                GetUnicodeMapping(encoding));
}

// CFF

std::unique_ptr<TdxPDFCFFFontProgramFacade> TdxPDFCFFFontProgramFacade::Create(
    const TBytes& data, const TdxPDFCustomFont* font) {
  // Both empty data and a program that the parser does not return give null, so callers must test
  // the result.
  if (data.empty()) return nullptr;
  RefPtr<TdxType1FontCompactFontProgram> program = TdxType1FontCompactFontProgram::Parse(data);
  if (!program) return nullptr;
  auto facade = std::make_unique<TdxPDFCFFFontProgramFacade>();
  facade->FOriginalFontData = data;
  // The repair sets every Font DICT's matrix to the default without scaling
  // the outlines: a CID-keyed program in 2048 units would draw twice its
  // size. The glyph layer applies the matrices as written, as other readers
  // do, so the program goes on as found; the repaired copy is still written,
  // and a program the writer cannot take fails here as before.
  if (program->Validate()) TdxCompactFontFormatTopDictIndexWriter::Write(*program);
  facade->FFontFileData = data;
  if (!IsDefaultBox(program->FFontBBox)) {
    const TdxRectF& box = program->FFontBBox;
    facade->FFontBBox = TdxPDFRectangle::Create(box.Left, box.Bottom, box.Right, box.Top);
  }
  facade->FMapping = CreateProgramMapping(font, *program);
  // Without a charset FCharset stays empty, and GlyphCount then reports 1, for glyph 0 alone.
  if (TdxType1FontCustomCharset* charset = program->Charset())
    facade->FCharset = charset->SIDToGIDMapping();
  facade->FCIDKeyed = dynamic_cast<TdxType1FontCompactCIDFontProgram*>(program.get()) != nullptr;
  // A plain scale such as 1/2048; skewed or odd matrices keep 1000 units.
  const TdxFontProgramMatrix& m = program->FFontMatrix;
  // Requires no skew and the same scale both ways, within a millionth of its size; a matrix that
  // fails leaves FUnitsPerEm at 1000.
  if (program->FHasFontMatrix && m[1] == 0 && m[2] == 0 && m[0] > 0 &&
      std::fabs(m[0] - m[3]) <= 1e-6 * m[0]) {
    // Rounding takes up the shortened decimals of a written matrix: 0.000488281 gives about
    // 2048.001 and so 2048. The range is tested before the cast, as a tiny scale would give a
    // number too large for int.
    double units = std::round(1 / m[0]);
    if (units >= TdxPDFFontLimits::MinUnitsPerEm && units <= TdxPDFFontLimits::MaxUnitsPerEm)
      facade->FUnitsPerEm = static_cast<int>(units);
  }
  return facade;
}

// TrueType

TdxPDFTrueTypeFontProgramFacade::TdxPDFTrueTypeFontProgramFacade(const TdxPDFCustomFont& font,
                                                                 const TBytes& data)
    : FOriginalData(data) {
  TdxFontFile file(data, false);
  // Has to come before the cmap is removed below, so that the mapping is made from the file's own
  // tables.
  FMapping = CreateTrueTypeMapping(font, file);
  bool symbolic = font.Symbolic();
  file.RemoveTable(TdxFontFileCMapTable::Tag());
  auto cmap = std::make_unique<TdxFontFileCMapTable>(
      TdxFontFileCMapSegmentMappingRecord::CreateDefault(symbolic ? 0 : 1));
  // The name table, changed or new, is made with a reference to the new cmap, so this must happen
  // before the cmap is moved into the file.
  if (TdxFontFileNameTable* name = file.NameTable())
    name->AddName(*cmap, font.UniqueName());
  else
    file.AddTable(std::make_unique<TdxFontFileNameTable>(*cmap, font.UniqueName()));
  file.AddTable(std::move(cmap));
  if (TdxFontFileHheaTable* hhea = file.HheaTable()) hhea->Validate();
  if (file.OS2Table()) TdxFontFileHelper::ValidateOS2Table(file, font.FontDescriptor());
  TdxFontFileHeadTable* head = file.HeadTable();
  // The repairs of head, hhea, OS/2 and hmtx each run only if their table exists; head also needs
  // the glyphs. They come before the box is read and before GetData writes the file.
  if (head && file.GlyphTable()) head->Validate(file.GlyphTable()->Glyphs());
  if (TdxFontFileHmtxTable* hmtx = file.HmtxTable()) hmtx->Validate(file);
  // Zero units per em would divide by zero below; the box, top and bottom then stay unset.
  if (head && head->FUnitsPerEm != 0) {
    // Scales font units to 1000 per em: with 2048 units f is about 0.488, and an FYMax of 1854
    // becomes about 905.
    double f = 1000.0 / head->FUnitsPerEm;
    FFontBBox = TdxPDFRectangle::Create(
        static_cast<float>(head->FXMin * f), static_cast<float>(head->FYMin * f),
        static_cast<float>(head->FXMax * f), static_cast<float>(head->FYMax * f));
    TdxFontFileOS2Table* os2 = file.OS2Table();
    // A box taller than two ems says little about the height of a line, so the OS/2 values are
    // used instead. With 2048 units, FYMin -1000 and FYMax 3500, the height is about 2.2 ems; a
    // typographic ascender of 1500 and a line gap of 100 then give a top of 781.25. For lower
    // boxes FTop and FBottom stay Undefined.
    if (os2 && static_cast<double>(head->FYMax - head->FYMin) / head->FUnitsPerEm > 2) {
      FTop = (os2->TypoAscender() + os2->TypoLineGap()) * f;
      FBottom = os2->TypoDescender() * f;
    }
  }
  FFontFileData = file.GetData();
}

// Type 1

TdxPDFType1FontProgramFacade::TdxPDFType1FontProgramFacade(const TdxPDFCustomFont& font,
                                                           const TdxPDFType1FontFileData& data)
    : FFontFile(data), FOriginal(data) {
  RefPtr<TdxPDFType1FontClassicFontProgram> program = TdxPDFType1FontClassicFontProgram::Parse(
      font.BaseFont(), data.Data(), data.FPlainTextLength, data.FCipherTextLength);
  // FFontFile already holds the given data here, so a program that cannot be parsed is handed on
  // unchanged, without box or mapping and with IsRebuilt false.
  if (!program) return;
  // Must precede ToPostScript, which writes out the validated state; the box and the mapping below
  // are read from that state too.
  program->Validate(font.FontBBox(), font.UniqueName());
  std::string text = program->ToPostScript();
  const TBytes& old = data.Data();
  // Added in 64 bits, since the sum of two 32-bit lengths could overflow.
  int64_t tail = static_cast<int64_t>(data.FCipherTextLength) + data.FNullSegmentLength;
  TBytes rebuilt(text.begin(), text.end());
  int64_t start = data.FPlainTextLength;
  int64_t available = std::max<int64_t>(0, static_cast<int64_t>(old.size()) - start);
  // Copies the encrypted part and the trailer as they are, as far as the old data reaches. With a
  // clear text of 1000 bytes, lengths of 5000 and 532 and a file of 6300 bytes, the tail is 5532
  // but only 5300 bytes exist; the resize below adds 232 zeros, so the stated lengths still fit
  // the data.
  rebuilt.insert(rebuilt.end(), old.begin() + start,
                 old.begin() + start + std::min(tail, available));
  rebuilt.resize(text.size() + static_cast<size_t>(tail), 0);
  TdxPDFType1FontFileData result;
  result.FIsNull = false;
  // Only the clear text changes its length; the other two lengths are carried over and describe
  // the copied tail.
  result.FPlainTextLength = static_cast<int32_t>(text.size());
  result.FCipherTextLength = data.FCipherTextLength;
  result.FNullSegmentLength = data.FNullSegmentLength;
  result.FData = std::make_shared<const TBytes>(std::move(rebuilt));
  FFontFile = std::move(result);
  const TdxRectF& box = program->FFontBBox;
  FFontBBox = TdxPDFRectangle::Create(box.Left, box.Bottom, box.Right, box.Top);
  FMapping = CreateProgramMapping(&font, *program);
  FRebuilt = true;
}
