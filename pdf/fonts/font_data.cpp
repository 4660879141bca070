#include "pdf/fonts/font_data.h"

#include <algorithm>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/font_base.h"
#include "pdf/fonts/character_mapping.h"
#include "pdf/fonts/simple_font.h"
#include "pdf/fonts/simple_font_encoding.h"
#include "pdf/fonts/type0_font.h"

std::unique_ptr<TdxPDFFontData> TdxPDFFontData::CreateFontData(TdxPDFBase* font) {
  if (auto* simple = dynamic_cast<TdxPDFSimpleFont*>(font)) {
    double missing = 0;
    if (TdxPDFCustomFontDescriptor* descriptor = simple->FontDescriptor())
      missing =
          descriptor->MissingWidth() != 0 ? descriptor->MissingWidth() : descriptor->AvgWidth();
    return std::make_unique<TdxPDFFontData>(simple, simple->WidthsFirstChar(), simple->Widths(),
                                            static_cast<float>(missing));
  }
  if (auto* composite = dynamic_cast<TdxPDFType0Font*>(font)) {
    double missing = composite->DefaultWidth();
    TdxPDFCustomFontDescriptor* descriptor = composite->FontDescriptor();
    if (missing == 0 && descriptor && descriptor->HasData()) missing = descriptor->AvgWidth();
    return std::make_unique<TdxPDFFontData>(composite, 0, composite->Widths(),
                                            static_cast<float>(missing));
  }
  TdxPDFUtils::Abort();
}

TdxPDFFontData::TdxPDFFontData(TdxPDFCustomFont* font, int64_t firstChar,
                               std::vector<double> widths, float missingWidth)
    : FMetrics(font ? font->Metrics() : TdxPDFFontMetricsMetadata::Create()),
      FFirstChar(firstChar),
      FFont(font),
      FMissingWidth(std::max(missingWidth, 1.0f)),
      FWidths(std::move(widths)) {}

const TdxPDFCharacterMapping* TdxPDFFontData::CMap() const {
  return FFont ? FFont->CMap() : nullptr;
}

double TdxPDFFontData::GetWidth(int32_t code) const {
  int64_t index = static_cast<int64_t>(code) - FFirstChar;
  if (index >= 0 && index < static_cast<int64_t>(FWidths.size()))
    return FWidths[static_cast<size_t>(index)];
  return FMissingWidth;
}

std::u16string TdxPDFFontData::GetText(const TBytes& code, uint16_t value) const {
  if (const TdxPDFCharacterMapping* mapping = CMap()) {
    TdxPDFCharacterMappingSearchResult found = mapping->FindCode(code, 0);
    if (found.CodeLength > 0 && !found.Value.empty()) return found.Value;
  }
  if (auto* simple = dynamic_cast<TdxPDFSimpleFont*>(FFont)) {
    if (TdxPDFSimpleFontEncoding* encoding = simple->SimpleEncoding()) {
      int32_t byte = code.empty() ? value : code[0];
      return std::u16string(
          1, static_cast<char16_t>(TdxPDFUnicodeConverter::GetGlyphCode(*encoding, byte)));
    }
    return {};
  }
  if (auto* composite = dynamic_cast<TdxPDFType0Font*>(FFont)) {
    std::u16string text = composite->GetEncodingUnicode(code);
    if (!text.empty()) return text;
  }
  std::u16string text;
  if (code.size() >= 2 && code[0] != 0)
    for (size_t i = 0; i + 1 < code.size(); i += 2)
      text.push_back(static_cast<char16_t>(code[i] << 8 | code[i + 1]));
  return text;
}
