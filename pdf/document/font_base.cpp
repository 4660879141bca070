/*
 * Takes from a font dictionary what is needed to split shown bytes into character codes and to
 * measure them. DoRead branches on /Subtype: a Type0 font gets its widths from the descendant
 * font, the others from their own /Widths, and both ways fill one map from code to width. After
 * that read, GetStringData cuts bytes by the composite flag and GetCharacterWidth looks codes up
 * in the map.
 */
#include "pdf/document/font_base.h"

#include <algorithm>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_limits.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/repository_objects.h"

namespace {

// Bounds the map for composite fonts: three numbers in /W, such as 0 65535 500, ask for 65536
// entries.
constexpr size_t kMaxWidths = TdxPDFLimits::MaxFontWidths;

double NumberOf(TdxPDFBase* object, double defaultValue) {
  auto* number = PDFCast<TdxPDFNumericObject>(object);
  return number ? number->AsDouble() : defaultValue;
}

}  // namespace

void TdxPDFCustomFont::DoRead(TdxPDFDictionary* dictionary) {
  FDictionary = dictionary;
  TdxPDFDocumentRepository* repository = GetRepository();
  auto get = [&](TdxPDFDictionary* d, std::string_view key) {
    return d ? TdxPDFRepositoryObjects::Resolve(repository, d->GetValue(key)) : nullptr;
  };
  FSubtype = TdxPDFUtils::ConvertToStr(get(dictionary, "Subtype"));
  // A name set before the read wins over the dictionary's.
  if (FBaseFont.empty()) FBaseFont = TdxPDFUtils::ConvertToStr(get(dictionary, "BaseFont"));
  if (FSubtype == "Type0") {
    FIsComposite = true;
    // Set ahead of the descendant, so a font without one still has a width for its codes.
    FDefaultWidth = 1000;
    TdxPDFDictionary* descendant = nullptr;
    if (auto* fonts = PDFCast<TdxPDFArray>(get(dictionary, "DescendantFonts"));
        fonts && !fonts->IsEmpty())
      descendant = TdxPDFRepositoryObjects::ResolveDictionary(repository, fonts->GetElement(0));
    else
      descendant = TdxPDFRepositoryObjects::ResolveDictionary(repository,
                                                              get(dictionary, "DescendantFonts"));
    if (descendant) ReadCompositeWidths(descendant);
    return;
  }
  if (FSubtype == "Type3") {
    // Type3 glyphs have their own scale: with a /FontMatrix starting with 0.01, a width of 50 is
    // 0.5 in text space.
    if (auto* matrix = PDFCast<TdxPDFArray>(get(dictionary, "FontMatrix"));
        matrix && !matrix->IsEmpty())
      FWidthFactor =
          NumberOf(TdxPDFRepositoryObjects::Resolve(repository, matrix->GetElement(0)), 0.001);
  }
  ReadSimpleWidths(dictionary);
}

void TdxPDFCustomFont::ReadSimpleWidths(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  auto* widths = PDFCast<TdxPDFArray>(
      TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue("Widths")));
  int64_t first = dictionary->GetInteger("FirstChar", 0);
  if (!widths || first < 0 || first > 255) return;
  // Codes stop at 255: with /FirstChar 250 and ten widths, the first six are used.
  for (int i = 0; i < widths->Count() && first + i <= 255; ++i)
    FWidths[static_cast<uint16_t>(first + i)] =
        NumberOf(TdxPDFRepositoryObjects::Resolve(repository, widths->GetElement(i)), 0);
}

void TdxPDFCustomFont::ReadCompositeWidths(TdxPDFDictionary* descendant) {
  TdxPDFDocumentRepository* repository = GetRepository();
  FDefaultWidth =
      NumberOf(TdxPDFRepositoryObjects::Resolve(repository, descendant->GetValue("DW")), 1000);
  // For example, [3 [500 600] 10 12 250] gives code 3 width 500, code 4 width 600 and codes 10 to
  // 12 width 250; i goes from 0 to 2 to 5.
  auto* w =
      PDFCast<TdxPDFArray>(TdxPDFRepositoryObjects::Resolve(repository, descendant->GetValue("W")));
  if (!w) return;
  // [first [w1 w2 ...]] or [first last w].
  for (int i = 0; i + 1 < w->Count() && FWidths.size() < kMaxWidths;) {
    double first = NumberOf(w->GetElement(i), -1);
    TdxPDFBase* next = TdxPDFRepositoryObjects::Resolve(repository, w->GetElement(i + 1));
    // Ends the read at a start that is no number (-1) or does not fit the 16-bit key of the map.
    if (first < 0 || first > 65535) break;
    if (auto* list = PDFCast<TdxPDFArray>(next)) {
      for (int j = 0; j < list->Count() && first + j <= 65535 && FWidths.size() < kMaxWidths; ++j)
        FWidths[static_cast<uint16_t>(first + j)] = NumberOf(list->GetElement(j), FDefaultWidth);
      i += 2;
      continue;
    }
    if (i + 2 >= w->Count()) break;
    double last = NumberOf(next, -1);
    double width = NumberOf(w->GetElement(i + 2), FDefaultWidth);
    for (double code = first; code <= std::min(last, 65535.0) && FWidths.size() < kMaxWidths;
         ++code)
      FWidths[static_cast<uint16_t>(code)] = width;
    i += 3;
  }
}

TdxPDFStringCommandData TdxPDFCustomFont::GetStringData(const TBytes& bytes,
                                                        const std::vector<double>& offsets) const {
  auto offsetAt = [&](size_t index) { return index < offsets.size() ? offsets[index] : 0.0; };
  size_t step = FIsComposite ? 2 : 1;
  TdxPDFBytesDynArray codes;
  std::vector<uint16_t> values;
  std::vector<double> result{offsetAt(0)};
  // A last odd byte of a composite string is dropped. Bytes 01 02 03 give the one code 258, with
  // offsets[0] before it and offsets[2] after it, so the result holds one offset more than codes.
  for (size_t i = 0; i + step <= bytes.size(); i += step) {
    TBytes code(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                bytes.begin() + static_cast<std::ptrdiff_t>(i + step));
    values.push_back(step == 2 ? static_cast<uint16_t>(code[0] << 8 | code[1]) : code[0]);
    codes.push_back(std::move(code));
    result.push_back(offsetAt(i + step));
  }
  return TdxPDFStringCommandData::Create(std::move(codes), std::move(values), std::move(result));
}

double TdxPDFCustomFont::GetCharacterWidth(uint16_t code) const {
  auto it = FWidths.find(code);
  // A code without a width gets 0 in a simple font and /DW, or 1000, in a composite one.
  return it == FWidths.end() ? FDefaultWidth : it->second;
}

RefPtr<TdxPDFBase> TdxPDFCustomFont::CreateWriterObject(TdxPDFWriterHelper&) {
  return FDictionary;
}
