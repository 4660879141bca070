#include "pdf/fonts/editable_font_object.h"

#include <algorithm>
#include <map>

#include "pdf/document/resources/character_mapping.h"
#include "pdf/document/resources/cmap_stream_parser.h"
#include "pdf/fonts/font_data_facade.h"
#include "pdf/fonts/font_descriptors.h"
#include "pdf/fonts/type0_font.h"
#include "platform/text_encoding.h"

namespace {

// The name of the ToUnicode CMap, and the subset tag of the font.
constexpr const char* kSubsetTag = "VEDIZA";

}  // namespace

void TdxPDFCharacterSet::Add(const TdxPDFIntegerStringDictionary& subset) {
  for (const auto& [glyph, text] : subset)
    if (FCurrentSet.emplace(glyph, text).second) FHasNewCharacters = true;
}

void TdxPDFEditableFontObject::UpdateFont() {
  if (!FCharSet.HasNewCharacters()) return;
  std::map<int64_t, std::u16string> charMap;
  for (const auto& [glyph, text] : FCharSet.CurrentSet())
    charMap[glyph] = TextEncoding::Utf8ToUtf16(text);
  TBytes data = TdxPDFCharacterMapping::CreateCharacterMappingData(charMap, kSubsetTag);
  // The font belongs to no repository: the CMap is read without one.
  RefPtr<TdxPDFCMapStreamParser> parser(new TdxPDFCMapStreamParser(nullptr));
  GetFont()->SetCMap(parser->Read(data));
  UpdateFontProgram(FCharSet);
  FCharSet.SetHasNewCharacters(false);
}

TdxPDFEmbeddedEditableFontObject::TdxPDFEmbeddedEditableFontObject(TdxPDFFontDataFacade& facade)
    : FFontDataFacade(facade) {
  auto descriptor = TdxPDFObject::Create<TdxPDFCIDType2FontDescriptor>(nullptr);
  descriptor->Assign(facade.CreateFontDescriptorData());
  SetFont(TdxPDFDeferredCIDType2Font::Create(std::string(kSubsetTag) + "+" + facade.FontName(),
                                             descriptor.get())
              .get());
}

TdxPDFEmbeddedEditableFontObject::~TdxPDFEmbeddedEditableFontObject() = default;

TdxPDFCustomFont* TdxPDFEmbeddedEditableFontObject::GetFont() const {
  return FFont.get();
}

void TdxPDFEmbeddedEditableFontObject::SetFont(TdxPDFDeferredCIDType2Font* font) {
  FFont = font;
}

void TdxPDFEmbeddedEditableFontObject::UpdateFontProgram(const TdxPDFCharacterSet& charSet) {
  TdxFontFileSubset subset = FFontDataFacade.CreateFontFileSubset(charSet.CurrentSet());
  auto* descriptor = static_cast<TdxPDFCIDType2FontDescriptor*>(FFont->FontDescriptor());
  std::unordered_map<int32_t, double> widths;
  for (const auto& entry : charSet.CurrentSet())
    widths[entry.first] = FFontDataFacade.GetGlyphWidth(entry.first);
  // Drawing follows the new program: a facade made from the old subset
  // would draw what was typed since as missing glyphs.
  FFont->UpdateProgram([&] {
    switch (subset.DataType) {
      case TdxFontFileSubsetType::stTrueType:
        descriptor->SetFontFileData(std::move(subset.Data));
        break;
      case TdxFontFileSubsetType::stCFF:
        // The file was read as a plain sfnt, which writes a TrueType version;
        // readers take CFF outlines only from an OpenType file.
        if (subset.Data.size() >= 4) std::copy_n("OTTO", 4, subset.Data.begin());
        descriptor->SetFontFileData({});
        descriptor->SetCompactFontFileData(TdxFontFile::GetCFFData(subset.Data));
        descriptor->SetOpenTypeFontFileData(std::move(subset.Data));
        break;
      case TdxFontFileSubsetType::stEmpty:
        break;
    }
    FFont->ReplaceWidths(widths);
  });
}
