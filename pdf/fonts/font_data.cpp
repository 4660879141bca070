/*
 * Gives page text the width and the Unicode text of each code a font shows. CreateFontData picks
 * the widths and the fallback width by the kind of font; GetText then tries its sources from the
 * most to the least telling and stops at the first that answers. For simple fonts two facts are
 * worked out on first use and kept: the glyph names of the embedded program, and whether the
 * Differences merely number the codes. Both sit behind once flags, so later changes to the font's
 * encoding do not reach them.
 */
#include "pdf/fonts/font_data.h"

#include <algorithm>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/resources/character_mapping.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/fonts/font_descriptors.h"
#include "pdf/fonts/font_facade.h"
#include "pdf/fonts/simple_font.h"
#include "pdf/fonts/simple_font_encoding.h"
#include "pdf/fonts/type0_font.h"
#include "pdf/fonts/type3_font.h"
#include "platform/ft_face.h"

namespace {

// Whether the descriptor keeps a program the font's facade could read: one
// without any is drawn with a substitute, found among the system's fonts.
bool KeepsProgram(const TdxPDFCustomFontDescriptor* descriptor) {
  if (auto* trueType = dynamic_cast<const TdxPDFTrueTypeFontDescriptor*>(descriptor))
    return !trueType->FontFileData().empty() || !trueType->OpenTypeFontFileData().empty() ||
           !trueType->CompactFontFileData().empty() ||
           !trueType->Type1FontFileData().Data().empty();
  // The casts cover the two descriptor kinds whose data can be checked here. Any other kind, and
  // null, counts as keeping a program; ProgramGlyphName tests for null itself and still turns down
  // a substitute facade.
  if (auto* type1 = dynamic_cast<const TdxPDFCIDType0FontDescriptor*>(descriptor))
    return !type1->FontFileData().Data().empty() || !type1->OpenTypeFontFileData().empty() ||
           !type1->CompactFontFileData().empty();
  return true;
}

// The number of a name that is one or two letters and a decimal code
// ("a65", "g7", "cc255"); -1 for any other name.
int NumberedNameCode(std::string_view name) {
  // Counting stops at a third letter, which is enough to refuse the name. "a65" has one letter and
  // two digits and gives 65; "abc1" is refused for its letters, "a300" for exceeding 255.
  size_t letters = 0;
  while (letters < name.size() && letters < 3 &&
         ((name[letters] >= 'a' && name[letters] <= 'z') ||
          (name[letters] >= 'A' && name[letters] <= 'Z')))
    ++letters;
  size_t digits = name.size() - letters;
  // At most three digits remain, so the number stays below 1000 and cannot overflow.
  if (letters == 0 || letters > 2 || digits == 0 || digits > 3) return -1;
  int number = 0;
  for (char c : name.substr(letters)) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number <= 255 ? number : -1;
}

}  // namespace

std::unique_ptr<TdxPDFFontData> TdxPDFFontData::CreateFontData(TdxPDFBase* font) {
  if (auto* simple = dynamic_cast<TdxPDFSimpleFont*>(font)) {
    // A missing width of 0 counts as not given, and the average width stands in. Where both are 0,
    // the constructor raises the result to 1.
    double missing = 0;
    if (TdxPDFCustomFontDescriptor* descriptor = simple->FontDescriptor())
      missing =
          descriptor->MissingWidth() != 0 ? descriptor->MissingWidth() : descriptor->AvgWidth();
    return std::make_unique<TdxPDFFontData>(simple, simple->WidthsFirstChar(), simple->Widths(),
                                            static_cast<float>(missing));
  }
  if (auto* composite = dynamic_cast<TdxPDFType0Font*>(font)) {
    // Composite widths are indexed from code 0. The average replaces a zero default only when the
    // descriptor has data.
    double missing = composite->DefaultWidth();
    TdxPDFCustomFontDescriptor* descriptor = composite->FontDescriptor();
    if (missing == 0 && descriptor && descriptor->HasData()) missing = descriptor->AvgWidth();
    return std::make_unique<TdxPDFFontData>(composite, 0, composite->CopyWidths(),
                                            static_cast<float>(missing));
  }
  // A null font ends here too, as both casts give null for it.
  TdxPDFUtils::Abort();
}

// A null font is accepted: it gets default metrics and no CMap, and GetText can then use only a
// mapping passed in or the bytes of the code.
TdxPDFFontData::TdxPDFFontData(TdxPDFCustomFont* font, int64_t firstChar,
                               std::vector<double> widths, float missingWidth)
    : FMetrics(font ? font->Metrics() : TdxPDFFontMetricsMetadata::Create()),
      FFirstChar(firstChar),
      FFont(font),
      FMissingWidth(std::max(missingWidth, 1.0f)),
      FWidths(std::move(widths)) {}

std::shared_ptr<const TdxPDFCharacterMapping> TdxPDFFontData::CMap() const {
  return FFont ? FFont->CMap() : nullptr;
}

double TdxPDFFontData::GetWidth(int32_t code) const {
  // The subtraction is made in 64 bits and may be negative. With a first code of 32 and three
  // widths, codes 32 to 34 read the array, while 31 and 35 get the missing width.
  int64_t index = static_cast<int64_t>(code) - FFirstChar;
  if (index >= 0 && index < static_cast<int64_t>(FWidths.size()))
    return FWidths[static_cast<size_t>(index)];
  return FMissingWidth;
}

const std::string& TdxPDFFontData::ProgramGlyphName(int32_t code) const {
  // Callers get a reference, so the empty answer must outlive the call.
  static const std::string none;
  auto* simple = dynamic_cast<TdxPDFSimpleFont*>(FFont);
  TdxPDFSimpleFontEncoding* encoding = simple ? simple->SimpleEncoding() : nullptr;
  // The program is read only for a code the Differences leave to it.
  if (!simple || (encoding && encoding->Differences().count(code))) return none;
  // An early return also completes the once flag: FProgramNames stays empty and every later code
  // gets the empty name.
  std::call_once(FProgramNamesOnce, [this, simple, encoding] {
    if (dynamic_cast<TdxPDFTrueTypeFont*>(simple) || dynamic_cast<TdxPDFType3Font*>(simple)) return;
    if (encoding && !encoding->ShouldUseEmbeddedFontEncoding()) return;
    // Only an embedded program: a substitute's encoding says nothing of this
    // font (and text need not look the substitute up).
    if (!simple->FontDescriptor() || !KeepsProgram(simple->FontDescriptor())) return;
    std::shared_ptr<const TdxPDFFontFacade> facade = TdxPDFFontFacade::Get(simple);
    if (!facade || facade->IsSubstitute() || !facade->Face()) return;
    const TdxFTFace& face = *facade->Face();
    if (!face.HasGlyphNames() || !face.HasCharMap(fcmBuiltin)) return;
    // Sized only after all checks have passed, and not again, so references handed out stay valid.
    FProgramNames.resize(256);
    for (uint32_t c = 0; c < 256; ++c) {
      if (encoding && encoding->Differences().count(static_cast<int32_t>(c))) continue;
      // Glyph 0 means the program has no glyph for the code; its name stays empty.
      if (uint32_t glyph = face.GetGlyphIndexByCode(fcmBuiltin, c))
        FProgramNames[c] = face.GetGlyphName(glyph);
    }
  });
  return code >= 0 && code < static_cast<int32_t>(FProgramNames.size()) ? FProgramNames[code]
                                                                        : none;
}

bool TdxPDFFontData::NamesNumberCodes() const {
  std::call_once(FNamesNumberCodesOnce, [this] {
    auto* simple = dynamic_cast<TdxPDFSimpleFont*>(FFont);
    TdxPDFSimpleFontEncoding* encoding = simple ? simple->SimpleEncoding() : nullptr;
    // A dingbat font keeps the dingbat names' meaning.
    if (!encoding || simple->BaseFont().find("Dingbat") != std::string::npos) return;
    bool numbered = false;
    for (const auto& [code, name] : encoding->Differences()) {
      int number = NumberedNameCode(name);
      // One contradiction settles it for the whole font: a65 at code 66 leaves the result false,
      // whatever the other names say. Names of another form, such as "space", neither help nor
      // harm.
      if (number >= 0 && number != code) return;
      numbered |= number >= 0;
    }
    FNamesNumberCodes = numbered;
  });
  return FNamesNumberCodes;
}

std::u16string TdxPDFFontData::GetText(const TdxPDFCharCode& code, uint16_t value,
                                       const TdxPDFCharacterMapping* mapping) const {
  if (mapping) {
    TdxPDFCharacterMappingSearchResult found = mapping->FindCode(code.data(), code.size(), 0);
    // A match without text does not end the search; the font's own encoding is tried next.
    if (found.CodeLength > 0 && !found.Value.empty()) return found.Value;
  }
  if (auto* simple = dynamic_cast<TdxPDFSimpleFont*>(FFont)) {
    // A simple font's code is one byte; the value serves only when no bytes came.
    int32_t byte = code.empty() ? value : code[0];
    uint16_t unicode = 0;
    if (TdxPDFUnicodeConverter::TryGetGlyphCode(ProgramGlyphName(byte), unicode))
      return std::u16string(1, static_cast<char16_t>(unicode));
    if (TdxPDFSimpleFontEncoding* encoding = simple->SimpleEncoding()) {
      // Code 65 named a65 gives "A", but in the same font a code named "space" still goes through
      // the converter.
      if (NamesNumberCodes() && NumberedNameCode(encoding->GetGlyphName(byte)) >= 0)
        return std::u16string(1, static_cast<char16_t>(byte));
      return std::u16string(
          1, static_cast<char16_t>(TdxPDFUnicodeConverter::GetGlyphCode(*encoding, byte)));
    }
    // Without an encoding a simple font ends here, so its bytes are not read as UTF-16.
    return {};
  }
  if (auto* composite = dynamic_cast<TdxPDFType0Font*>(FFont)) {
    std::u16string text = composite->GetEncodingUnicode(code.ToBytes());
    if (!text.empty()) return text;
  }
  std::u16string text;
  // Bytes 00 41 give "A", and 00 1F gives nothing. Only the first pair is tested for a control
  // character, and an odd last byte is dropped.
  if (code.size() >= 2 && (code[0] != 0 || code[1] >= 0x20))
    for (size_t i = 0; i + 1 < code.size(); i += 2)
      text.push_back(static_cast<char16_t>(code[i] << 8 | code[i + 1]));
  return text;
}
