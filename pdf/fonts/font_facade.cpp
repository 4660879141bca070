#include "pdf/fonts/font_facade.h"

#include <cctype>

#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/fonts/font_data.h"
#include "pdf/fonts/font_descriptors.h"
#include "pdf/fonts/font_program_facade.h"
#include "pdf/fonts/simple_font.h"
#include "pdf/fonts/simple_font_encoding.h"
#include "pdf/fonts/standard_fonts.h"
#include "pdf/fonts/system_font_names.h"
#include "pdf/fonts/type0_font.h"

namespace {

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() > tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The program as the document embeds it, whole (an OpenType file rather
// than its "CFF " table): glyphs are looked up in it.
TBytes ReadProgram(const TdxPDFCustomFont* font) {
  TdxPDFCustomFontDescriptor* descriptor = font->FontDescriptor();
  std::vector<const TBytes*> candidates;
  if (auto* trueType = dynamic_cast<TdxPDFTrueTypeFontDescriptor*>(descriptor))
    candidates = {&trueType->FontFileData(), &trueType->OpenTypeFontFileData(),
                  &trueType->CompactFontFileData(), &trueType->Type1FontFileData().Data()};
  else if (auto* cidType2 = dynamic_cast<TdxPDFCIDType2FontDescriptor*>(descriptor))
    candidates = {&cidType2->FontFileData(), &cidType2->OpenTypeFontFileData(),
                  &cidType2->CompactFontFileData()};
  else if (auto* type0 = dynamic_cast<TdxPDFCIDType0FontDescriptor*>(descriptor))
    candidates = {&type0->FontFileData().Data(), &type0->OpenTypeFontFileData(),
                  &type0->CompactFontFileData()};
  for (const TBytes* data : candidates)
    if (!data->empty()) return *data;
  return {};
}

// The language whose script a character collection's ordering covers.
std::string LanguageOf(const TdxPDFType0Font* font) {
  TdxPDFCIDSystemInfo* info = font ? font->SystemInfo() : nullptr;
  if (!info) return {};
  const std::string& ordering = info->Ordering();
  if (ordering == "Japan1") return "ja";
  if (ordering == "GB1") return "zh-cn";
  if (ordering == "CNS1") return "zh-tw";
  if (ordering == "Korea1" || ordering == "KR") return "ko";
  // Identity collections: the script the font's name tells of.
  const std::string& name = font->BaseFont();
  for (auto [hint, language] : {std::pair{"TC", "zh-tw"},
                                {"HK", "zh-tw"},
                                {"SC", "zh-cn"},
                                {"JP", "ja"},
                                {"KR", "ko"},
                                {"Ming", "zh-tw"},
                                {"Song", "zh-cn"},
                                {"Mincho", "ja"},
                                {"Gothic", "ja"},
                                {"Batang", "ko"}})
    if (name.find(hint) != std::string::npos) return language;
  return {};
}

}  // namespace

TdxPDFFontFacade::TdxPDFFontFacade() = default;
TdxPDFFontFacade::~TdxPDFFontFacade() = default;

TdxPDFFontFacade::TNameStyle TdxPDFFontFacade::ParseFontName(const std::string& baseFont) {
  TNameStyle result;
  std::string name = baseFont;
  if (name.size() > 7 && name[6] == '+') name = name.substr(7);
  std::string family = name, style;
  if (size_t split = name.find_first_of(",-"); split != std::string::npos) {
    family = name.substr(0, split);
    style = name.substr(split + 1);
  }
  for (const char* tail : {"PSMT", "MT", "PS"})
    if (EndsWith(family, tail)) {
      family.resize(family.size() - std::string(tail).size());
      break;
    }
  result.Families.push_back(family);
  // "TimesNewRoman" is known to fontconfig as "Times New Roman".
  std::string spaced;
  for (size_t i = 0; i < family.size(); ++i) {
    if (i > 0 && std::isupper(static_cast<unsigned char>(family[i])) &&
        std::islower(static_cast<unsigned char>(family[i - 1])))
      spaced += ' ';
    spaced += family[i];
  }
  if (spaced != family) result.Families.push_back(spaced);
  std::string all = style.empty() ? name : style;
  result.Bold = Contains(all, "Bold") || Contains(all, "Black") || Contains(all, "Heavy") ||
                Contains(all, "Semibold") || Contains(all, "Demi");
  result.Italic = Contains(all, "Italic") || Contains(all, "Oblique");
  return result;
}

std::shared_ptr<const TdxPDFFontFacade> TdxPDFFontFacade::Get(const TdxPDFCustomFont* font) {
  if (!font) return nullptr;
  // A facade that fails to build is remembered as the substitute's, not
  // tried again for every text command.
  return font->GetFacade([font]() -> std::shared_ptr<const TdxPDFFontFacade> {
    std::shared_ptr<const TdxPDFFontFacade> facade;
    for (bool useProgram : {true, false})
      if (TdxPDFUtils::RunOptional([&] { facade = Create(font, useProgram); })) break;
    return facade;
  });
}

std::shared_ptr<const TdxPDFFontFacade> TdxPDFFontFacade::Create(const TdxPDFCustomFont* font,
                                                                 bool useProgram) {
  auto facade = std::make_shared<TdxPDFFontFacade>();
  const auto* composite = dynamic_cast<const TdxPDFType0Font*>(font);
  facade->FComposite = composite != nullptr;
  // A program the facade cannot prepare is not registered; FreeType may
  // still read it as embedded.
  if (useProgram &&
      !TdxPDFUtils::RunOptional([&] { facade->FProgram = TdxPDFFontProgramFacade::Create(*font); }))
    facade->FProgram = nullptr;
  // A program that cannot be read is drawn with the substitute. A Type 1
  // program is read with its clear text rebuilt, as it is registered.
  auto* type1 = dynamic_cast<const TdxPDFType1FontProgramFacade*>(facade->FProgram.get());
  if (useProgram && !TdxPDFUtils::RunOptional([&] {
        if (type1 && type1->IsRebuilt())
          facade->FFace = TdxFTFace::CreateFromMemory(type1->FontFile().Data());
        if (!facade->FFace) facade->FFace = TdxFTFace::CreateFromMemory(ReadProgram(font));
      }))
    facade->FFace = nullptr;
  if (!facade->FFace) {
    facade->FSubstitute = true;
    TNameStyle style = ParseFontName(font->BaseFont());
    // A PostScript name or a face name without its spaces of an installed family.
    std::string actual = TdxPdfSystemFontNamesHolder::GetActualFontName(font->Name());
    if (actual != font->Name()) style.Families.insert(style.Families.begin(), actual);
    int32_t flags = font->FontDescriptor() ? font->FontDescriptor()->Flags() : 0;
    bool bold = style.Bold || font->Weight() >= 600;
    bool italic = style.Italic || font->Italic();
    for (const std::string& family : style.Families) {
      facade->FFace = TdxFTFaceRegistry::Instance().FindSubstitute(
          family, bold, italic, (flags & 1) != 0, (flags & 2) != 0, LanguageOf(composite));
      if (facade->FFace) break;
    }
    if (!facade->FFace) return nullptr;
  }
  if (composite && facade->FSubstitute)
    facade->FTextData = TdxPDFFontData::CreateFontData(const_cast<TdxPDFType0Font*>(composite));
  else if (composite && !composite->CIDToGIDMap().empty())
    facade->FCIDToGID = composite->CIDToGIDMap();
  else if (composite)
    facade->FCIDToGID = facade->FFace->GetWrappedCIDToGlyphMap();
  else
    facade->MapSimpleFont(font);
  facade->ApplyProgramMapping(font);
  facade->FitSubstituteWidths(font);
  return facade;
}

// The peers condense a substitute whose "m" is far wider than the font's
// width of it, by the ratio of the two; the standard fonts' substitutes are
// drawn as they are (one peer condenses them, the other does not).
void TdxPDFFontFacade::FitSubstituteWidths(const TdxPDFCustomFont* font) {
  const auto* simple = dynamic_cast<const TdxPDFSimpleFont*>(font);
  if (!FSubstitute || !simple || font->Symbolic() ||
      TdxPDFSimpleFontDefaultWidths::Instance().GetDefaultWidthsDictionary(font->Name()))
    return;
  TdxPDFSimpleFontEncoding* encoding = simple->SimpleEncoding();
  if (!encoding) return;
  for (int32_t code = 0; code < 256; ++code) {
    if (encoding->GetGlyphName(code) != "m") continue;
    // Only a width the font lists: a missing width says nothing of its glyphs.
    if (!simple->ListsWidth(code)) return;
    double own = simple->GetCharacterWidth(code), drawn = 0;
    if (FFace->TryGetGlyphAdvance(FCodeGlyphs[static_cast<size_t>(code)], drawn) && own > 10 &&
        own < 0.9 * drawn)
      FGlyphWidthScale = own / drawn;
    return;
  }
}

// The program's code point mapping decides the glyph of a simple font's
// code where it gives one that the face has; the lookup above stays for
// codes it leaves at the missing glyph.
void TdxPDFFontFacade::ApplyProgramMapping(const TdxPDFCustomFont* font) {
  if (FComposite || !FProgram || !FProgram->Mapping()) return;
  std::vector<int16_t> codePoints(256);
  for (int code = 0; code < 256; ++code) codePoints[code] = static_cast<int16_t>(code);
  const TdxFTFace& face = *FFace;
  if (!FSubstitute) {
    if (!FProgram->UpdateCodePoints(codePoints, true)) return;
    // A TrueType cmap's choice of subtables draws other glyphs than the
    // peers do for some codes: there the mapping only fills what the
    // lookup left at the missing glyph.
    bool fillOnly = dynamic_cast<const TdxPDFTrueTypeFontProgramFacade*>(FProgram.get());
    for (size_t code = 0; code < FCodeGlyphs.size(); ++code) {
      auto glyph = static_cast<uint16_t>(codePoints[code]);
      if (glyph != 0 && glyph < face.GlyphCount() && !(fillOnly && FCodeGlyphs[code] != 0))
        FCodeGlyphs[code] = glyph;
    }
    return;
  }
  // A substitute draws the codes' Unicode values where their names have one.
  if (FProgram->UpdateCodePoints(codePoints, false)) return;
  const auto* simple = dynamic_cast<const TdxPDFSimpleFont*>(font);
  TdxPDFSimpleFontEncoding* encoding = simple ? simple->SimpleEncoding() : nullptr;
  for (size_t code = 0; code < FCodeGlyphs.size(); ++code) {
    uint16_t unicode = 0;
    if (encoding && !TdxPDFUnicodeConverter::TryGetGlyphCode(
                        encoding->GetGlyphName(static_cast<int32_t>(code)), unicode))
      continue;
    uint32_t glyph = face.GetGlyphIndexByCode(fcmUnicode, static_cast<uint16_t>(codePoints[code]));
    if (glyph != 0) FCodeGlyphs[code] = glyph;
  }
}

void TdxPDFFontFacade::GetGlyphIndices(const TdxPDFBytesDynArray& codes,
                                       const std::vector<uint16_t>& values,
                                       std::vector<uint32_t>& glyphs) const {
  glyphs.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i)
    glyphs[i] = GetGlyphIndex(i < codes.size() ? codes[i] : TdxPDFCharCode(), values[i]);
  // A bare CID-keyed program numbers its glyphs by CID, which the mapping
  // does not give.
  auto* cff = dynamic_cast<const TdxPDFCFFFontProgramFacade*>(FProgram.get());
  if (!FComposite || FSubstitute || (cff && cff->IsCIDKeyed()) || !FProgram || !FProgram->Mapping())
    return;
  std::vector<int16_t> codePoints(values.begin(), values.end());
  if (!FProgram->UpdateCodePoints(codePoints, true)) return;
  for (size_t i = 0; i < glyphs.size(); ++i)
    if (codePoints[i] != 0) glyphs[i] = static_cast<uint16_t>(codePoints[i]);
}

void TdxPDFFontFacade::MapSimpleFont(const TdxPDFCustomFont* font) {
  FCodeGlyphs.assign(256, 0);
  const auto* simple = dynamic_cast<const TdxPDFSimpleFont*>(font);
  TdxPDFSimpleFontEncoding* encoding = simple ? simple->SimpleEncoding() : nullptr;
  const TdxFTFace& face = *FFace;
  bool trueType = dynamic_cast<const TdxPDFTrueTypeFont*>(font) != nullptr && !FSubstitute;
  bool symbolic = font->Symbolic();
  bool embeddedEncoding = !encoding || encoding->ShouldUseEmbeddedFontEncoding();
  bool hasSymbolMap = face.HasCharMap(fcmSymbol);
  bool hasUnicodeMap = face.HasCharMap(fcmUnicode);
  bool hasMacMap = face.HasCharMap(fcmMacRoman);
  for (uint32_t code = 0; code < 256; ++code) {
    std::string name = encoding ? encoding->GetGlyphName(static_cast<int32_t>(code)) : "";
    bool named = encoding && name != ".notdef";
    bool differs = encoding && encoding->Differences().count(static_cast<int32_t>(code)) != 0;
    uint16_t unicode = 0;
    bool hasUnicode = named && TdxPDFUnicodeConverter::TryGetGlyphCode(name, unicode);
    uint32_t glyph = 0;
    if (trueType) {
      // Symbolic TrueType fonts map codes through their symbol table, at
      // the code or in the private area the code is placed in.
      if ((symbolic || !hasUnicode) && hasSymbolMap)
        for (uint32_t base : {0u, 0xF000u, 0xF100u, 0xF200u})
          if (!glyph) glyph = face.GetGlyphIndexByCode(fcmSymbol, base + code);
      if (!glyph && hasUnicode && hasUnicodeMap)
        glyph = face.GetGlyphIndexByCode(fcmUnicode, unicode);
      if (!glyph && hasMacMap) glyph = face.GetGlyphIndexByCode(fcmMacRoman, code);
      if (!glyph && named) glyph = face.GetGlyphIndexByName(name);
      if (!glyph && !hasSymbolMap && !hasUnicodeMap && !hasMacMap &&
          code < static_cast<uint32_t>(face.GlyphCount()))
        glyph = code;
    } else {
      if (!FSubstitute && embeddedEncoding && !differs)
        glyph = face.GetGlyphIndexByCode(fcmBuiltin, code);
      if (!glyph && named) glyph = face.GetGlyphIndexByName(name);
      if (!glyph && hasUnicode && hasUnicodeMap)
        glyph = face.GetGlyphIndexByCode(fcmUnicode, unicode);
      if (!glyph && FSubstitute && !named) glyph = face.GetGlyphIndexByCode(fcmBuiltin, code);
      if (!glyph && hasSymbolMap) glyph = face.GetGlyphIndexByCode(fcmSymbol, 0xF000 + code);
    }
    FCodeGlyphs[code] = glyph;
  }
}

uint32_t TdxPDFFontFacade::GetGlyphIndex(const TdxPDFCharCode& code, uint32_t value) const {
  if (FTextData) {
    std::u16string text = FTextData->GetText(code, static_cast<uint16_t>(value));
    if (text.empty()) return 0;
    uint32_t c = text[0];
    if (c >= 0xD800 && c < 0xDC00 && text.size() > 1 && text[1] >= 0xDC00 && text[1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
    return FFace->GetGlyphIndexByCode(fcmUnicode, c);
  }
  if (!FComposite) return value < FCodeGlyphs.size() ? FCodeGlyphs[value] : 0;
  if (!FCIDToGID.empty()) return value < FCIDToGID.size() ? FCIDToGID[value] : 0;
  return value;
}
