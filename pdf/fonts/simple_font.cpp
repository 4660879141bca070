/*
 * Reads and writes the widths, encoding and descriptor of simple fonts. A width is found by its
 * code's distance from FWidthsFirstChar, which can differ from the FirstChar that was read,
 * because widths made here start at a code of their own. When the dictionary lists no widths they
 * come from fixed Courier values, the standard tables, the font's program or a similar standard
 * font, in that order. FUseDefaultWidths marks the widths taken from a table or a program, which
 * are neither reported as listed nor written back.
 */
#include "pdf/fonts/simple_font.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/fonts/font_descriptors.h"
#include "pdf/fonts/font_facade.h"
#include "pdf/fonts/font_limits.h"
#include "pdf/fonts/simple_font_encoding.h"
#include "pdf/fonts/standard_fonts.h"
#include "platform/ft_face.h"

namespace {

// The simple-font encoding registered under the name; StandardEncoding for any other name.
RefPtr<TdxPDFSimpleFontEncoding> CreateNamedEncoding(std::string_view name, TdxPDFObject* parent) {
  if (name == TdxPDFMacRomanEncoding::ClassTypeName)
    return TdxPDFObject::Create<TdxPDFMacRomanEncoding>(parent);
  if (name == TdxPDFWinAnsiEncoding::ClassTypeName)
    return TdxPDFObject::Create<TdxPDFWinAnsiEncoding>(parent);
  if (name == TdxPDFSymbolEncoding::ClassTypeName)
    return TdxPDFObject::Create<TdxPDFSymbolEncoding>(parent);
  if (name == TdxPDFZapfDingbatsEncoding::ClassTypeName)
    return TdxPDFObject::Create<TdxPDFZapfDingbatsEncoding>(parent);
  if (name == TdxPDFDocEncoding::ClassTypeName)
    return TdxPDFObject::Create<TdxPDFDocEncoding>(parent);
  return TdxPDFObject::Create<TdxPDFStandardEncoding>(parent);
}

bool IsNameOrString(const TdxPDFBase* value) {
  return value && (value->ObjectType() == otName || value->ObjectType() == otString);
}

}  // namespace

// Null when the font has no encoding or one of another kind, so callers test it.
TdxPDFSimpleFontEncoding* TdxPDFSimpleFont::SimpleEncoding() const {
  return dynamic_cast<TdxPDFSimpleFontEncoding*>(Encoding());
}

double TdxPDFSimpleFont::MissingWidth() const {
  return FontDescriptor() ? FontDescriptor()->MissingWidth() : 0.0;
}

// The subtraction is done in 64 bits, so an extreme FirstChar cannot overflow it. With widths
// starting at 32, code 65 reads entry 33.
double TdxPDFSimpleFont::GetCharacterWidth(int32_t code) const {
  int64_t index = static_cast<int64_t>(code) - FWidthsFirstChar;
  if (index >= 0 && index < static_cast<int64_t>(FWidths.size()))
    return FWidths[static_cast<size_t>(index)];
  return MissingWidth();
}

// Stricter than GetCharacterWidth: an entry that was no number has a width to draw with but does
// not count as listed.
bool TdxPDFSimpleFont::ListsWidth(int32_t code) const {
  int64_t index = static_cast<int64_t>(code) - FWidthsFirstChar;
  return !FUseDefaultWidths && index >= 0 && index < static_cast<int64_t>(FWidths.size()) &&
         std::find(FMissingEntries.begin(), FMissingEntries.end(), size_t(index)) ==
             FMissingEntries.end();
}

void TdxPDFSimpleFont::DoRead(TdxPDFDictionary* dictionary) {
  // Clamps before converting, since a double outside the integer's range has no defined
  // conversion. A missing, non-numeric or non-finite value gives the default.
  auto integer = [&](std::string_view key, int64_t defaultValue) {
    auto* number = PDFCast<TdxPDFNumericObject>(dictionary->GetObject(key));
    if (!number || !std::isfinite(number->AsDouble())) return defaultValue;
    return static_cast<int64_t>(std::clamp(number->AsDouble(), -2147483648.0, 2147483647.0));
  };
  // Both limits are set before the base class reads the rest, because ReadWidths and
  // AssignStandardWidths start from them.
  FFirstChar = integer("FirstChar", 0);
  FLastChar = integer("LastChar", 255);
  TdxPDFCustomFont::DoRead(dictionary);
  // A width that was no number takes the descriptor's missing width, known only now.
  double missing = MissingWidth();
  for (size_t index : FMissingEntries) FWidths[index] = missing;
  // Without widths every glyph would be set at one place; other readers
  // advance by the font's own program, else by the font that stands in for
  // it. Needs the descriptor.
  if (FWidths.empty() && TakesProgramWidths()) AssignProgramWidths();
  if (FWidths.empty() && TakesSubstituteWidths())
    if (const TdxPDFStandardFontWidthTable* table =
            TdxPDFSimpleFontDefaultWidths::Instance().GetDefaultWidthsDictionary(
                SubstituteWidthsFontName()))
      AssignStandardWidths(*table);
}

// A name with a standard table of its own is kept. Otherwise name parts, descriptor flags, weight
// and italic angle choose one of twelve standard faces: "Sample-BlackItalic" without a descriptor
// becomes "Helvetica-BoldOblique".
std::string TdxPDFSimpleFont::SubstituteWidthsFontName() const {
  const std::string& name = Name();
  if (TdxPDFSimpleFontDefaultWidths::Instance().GetDefaultWidthsDictionary(name)) return name;
  auto has = [&](std::initializer_list<const char*> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const char* part) { return name.find(part) != std::string::npos; });
  };
  TdxPDFCustomFontDescriptor* descriptor = FontDescriptor();
  int32_t flags = descriptor ? descriptor->Flags() : 0;
  // The parts are matched with their case, so "Semibold" needs its own entry beside "Bold".
  bool bold = has({"Bold", "Black", "Heavy", "Semibold", "Demi"}) || (flags & (1 << 18)) != 0 ||
              (descriptor && descriptor->FontWeight() >= 600);
  bool italic = has({"Italic", "Oblique"}) || (flags & (1 << 6)) != 0 ||
                (descriptor && descriptor->ItalicAngle() != 0);
  // Fixed pitch is tested before serif, so a monospaced font with serifs gets the even widths of
  // Courier.
  if ((flags & 1) != 0 || has({"Courier", "Mono"}))
    return bold ? (italic ? "Courier-BoldOblique" : "Courier-Bold")
                : (italic ? "Courier-Oblique" : "Courier");
  if ((flags & 2) != 0 || has({"Times", "Serif", "Roman"}))
    return bold ? (italic ? "Times-BoldItalic" : "Times-Bold")
                : (italic ? "Times-Italic" : "Times-Roman");
  return bold ? (italic ? "Helvetica-BoldOblique" : "Helvetica-Bold")
              : (italic ? "Helvetica-Oblique" : "Helvetica");
}

// Leaves FWidths empty when there is no descriptor, no facade or no face, or when the face is a
// substitute, whose advances are not the font's own. DoRead then goes on to its next source.
void TdxPDFSimpleFont::AssignProgramWidths() {
  if (!FontDescriptor()) return;
  std::shared_ptr<const TdxPDFFontFacade> facade;
  TdxPDFUtils::RunOptional([&] { facade = TdxPDFFontFacade::Get(this); });
  if (!facade || facade->IsSubstitute() || !facade->Face()) return;
  const TdxFTFace& face = *facade->Face();
  // The widths list no codes: every code of the font gets its glyph's.
  std::vector<double> widths;
  widths.reserve(TdxPDFFontLimits::MaxSimpleFontCode + 1);
  for (uint32_t code = 0; code <= TdxPDFFontLimits::MaxSimpleFontCode; ++code) {
    // Starts at 0 for each code, so a failed lookup cannot carry over the width of the code
    // before.
    double width = 0;
    face.TryGetGlyphAdvance(facade->GetGlyphIndex({}, code), width);
    widths.push_back(width);
  }
  // Entry 0 now stands for code 0, whatever FirstChar says. FFirstChar itself stays as read, for
  // Write.
  FWidthsFirstChar = 0;
  FUseDefaultWidths = true;
  FWidths = std::move(widths);
}

// Looks widths up by glyph name, so the encoding must be set before this runs; without one each
// width is 0, as it is for a name the table lacks. A range that is empty after clamping, such as
// 200 to 100, leaves no widths.
void TdxPDFSimpleFont::AssignStandardWidths(const TdxPDFStandardFontWidthTable& table) {
  int64_t first = std::max<int64_t>(FFirstChar, 0);
  int64_t last = std::min<int64_t>(FLastChar, TdxPDFFontLimits::MaxSimpleFontCode);
  FWidthsFirstChar = first;
  FUseDefaultWidths = true;
  FWidths.clear();
  TdxPDFSimpleFontEncoding* encoding = SimpleEncoding();
  for (int64_t code = first; code <= last; ++code) {
    uint16_t width = 0;
    if (encoding) table.TryGetWidth(encoding->GetGlyphName(static_cast<int32_t>(code)), width);
    FWidths.push_back(width);
  }
}

void TdxPDFSimpleFont::ReadWidths(TdxPDFDictionary* dictionary) {
  FWidths.clear();
  FMissingEntries.clear();
  FUseDefaultWidths = false;
  // Entry 0 of a listed array belongs to FirstChar as read, so the start is not clamped here as it
  // is for widths made below.
  FWidthsFirstChar = FFirstChar;
  TdxPDFDocumentRepository* repository = GetRepository();
  auto* widths = PDFCast<TdxPDFArray>(dictionary->GetObject("Widths"));
  if (widths && widths->Count() > 0) {
    FWidths.reserve(static_cast<size_t>(widths->Count()));
    for (int i = 0; i < widths->Count(); ++i) {
      auto* number = PDFCast<TdxPDFNumericObject>(
          TdxPDFRepositoryObjects::Resolve(repository, widths->GetElement(i)));
      if (number && std::isfinite(number->AsDouble())) {
        FWidths.push_back(number->AsDouble());
      } else {
        // The placeholder keeps later entries at their codes. With FirstChar 32, the array 500,
        // null, 600 records entry 1 as missing; DoRead later gives code 33 the descriptor's
        // missing width, and code 34 keeps 600.
        FMissingEntries.push_back(FWidths.size());
        FWidths.push_back(0);
      }
    }
    return;
  }
  // Widths made here cover the codes a simple font has, whatever FirstChar and LastChar claim.
  int64_t first = std::max<int64_t>(FFirstChar, 0);
  int64_t last = std::min<int64_t>(FLastChar, TdxPDFFontLimits::MaxSimpleFontCode);
  FWidthsFirstChar = first;
  // Codes 32 to 126 get 95 entries of 600. FUseDefaultWidths stays false here, so these widths
  // count as listed and are written out.
  if (IsCourierFont()) {
    if (last >= first) FWidths.assign(static_cast<size_t>(last - first + 1), 600.0);
    return;
  }
  const TdxPDFStandardFontWidthTable* table =
      TdxPDFSimpleFontDefaultWidths::Instance().GetDefaultWidthsDictionary(BaseFont());
  // Without a table FWidths stays empty, which is what lets DoRead try the program and the
  // substitute.
  FUseDefaultWidths = table != nullptr;
  if (table) AssignStandardWidths(*table);
}

// A name or string picks the encoding directly. A dictionary picks a base and is then read into
// it, and any other value gives the font's default.
void TdxPDFSimpleFont::ReadEncoding(TdxPDFBase* value) {
  TdxPDFObject* parent = GetRepository() ? GetRepository()->Parent() : nullptr;
  auto createDefault = [&]() -> RefPtr<TdxPDFSimpleFontEncoding> {
    if (BaseFont() == "Symbol") return TdxPDFObject::Create<TdxPDFSymbolEncoding>(parent);
    if (BaseFont() == "ZapfDingbats")
      return TdxPDFObject::Create<TdxPDFZapfDingbatsEncoding>(parent);
    return TdxPDFObject::Create<TdxPDFStandardEncoding>(parent);
  };
  RefPtr<TdxPDFSimpleFontEncoding> encoding;
  TdxPDFDictionary* dictionary = TdxPDFRepositoryObjects::ResolveDictionary(GetRepository(), value);
  if (IsNameOrString(value)) {
    encoding = CreateNamedEncoding(TdxPDFUtils::ConvertToStr(value), parent);
  } else if (dictionary) {
    TdxPDFBase* base = dictionary->GetObject("BaseEncoding");
    // The base may itself be a dictionary, whose own BaseEncoding entry then names the encoding.
    auto* inner = PDFCast<TdxPDFDictionary>(base);
    if (!base) {
      encoding = createDefault();
    } else if (IsNameOrString(base)) {
      encoding = CreateNamedEncoding(TdxPDFUtils::ConvertToStr(base), parent);
    } else if (inner) {
      encoding =
          CreateNamedEncoding(TdxPDFUtils::ConvertToStr(inner->GetObject("BaseEncoding")), parent);
    } else {
      // A base of any other type gives the plain default, and the rest of the dictionary is not
      // read.
      SetEncoding(createDefault().get());
      return;
    }
    // Comes after the choice of base, because the base decides which encoding class reads the
    // dictionary.
    encoding->Read(dictionary);
  } else {
    encoding = createDefault();
  }
  SetEncoding(encoding.get());
}

void TdxPDFSimpleFont::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFCustomFont::Write(helper, dictionary);
  // As read, even where the dictionary's integer writer would take the value for none.
  dictionary.Add("FirstChar", MakeRef<TdxPDFInteger>(FFirstChar));
  dictionary.Add("LastChar", MakeRef<TdxPDFInteger>(FLastChar));
  // Leaving out widths made from a table or a program lets the next read make them again. An entry
  // that was no number is written as the missing width it was given.
  if (!FUseDefaultWidths && !FWidths.empty()) {
    auto widths = MakeRef<TdxPDFArray>();
    for (double width : FWidths) widths->Add(MakeRef<TdxPDFNumericObject>(width));
    dictionary.Add("Widths", widths);
  }
}

// Only these exact names count, and ReadWidths gives them a width of 600 when none are listed. The
// Type 1 list below differs.
bool TdxPDFTrueTypeFont::IsCourierFont() const {
  const std::string& name = BaseFont();
  return name == "CourierNew" || name == "CourierNew,Bold" || name == "CourierNew,Italic" ||
         name == "CourierNew,BoldItalic";
}

RefPtr<TdxPDFCustomFontDescriptor> TdxPDFTrueTypeFont::CreateFontDescriptor() {
  return TdxPDFObject::Create<TdxPDFTrueTypeFontDescriptor>(this);
}

bool TdxPDFType1Font::IsCourierFont() const {
  const std::string& name = BaseFont();
  return name == "Courier" || name == "Courier-Bold" || name == "Courier-Oblique" ||
         name == "Courier-BoldOblique" || name == "CourierNew";
}

RefPtr<TdxPDFCustomFontDescriptor> TdxPDFType1Font::CreateFontDescriptor() {
  return TdxPDFObject::Create<TdxPDFType1FontDescriptor>(this);
}

// A built-in descriptor, made because the font had none, does not count as the font's own data.
bool TdxPDFType1Font::HasFontDescriptorData() const {
  return TdxPDFSimpleFont::HasFontDescriptorData() && !FUseDefaultFontDescriptor;
}

// The flag is set before either path reads, so it tells where the descriptor came from. Without a
// dictionary, one is built from the base font's name.
void TdxPDFType1Font::ReadFontDescriptor(TdxPDFDictionary* dictionary) {
  FUseDefaultFontDescriptor = dictionary == nullptr;
  if (dictionary) {
    TdxPDFSimpleFont::ReadFontDescriptor(dictionary);
    return;
  }
  RefPtr<TdxPDFDictionary> builtIn =
      TdxPDFStandardFontDescriptor::Instance().CreateDictionary(GetRepository(), BaseFont());
  TdxPDFSimpleFont::ReadFontDescriptor(builtIn.get());
}

// A top of 900, a bottom of -200 and a leading of 50 give 1150. A missing descriptor, a null box
// or a height within 0.0001 of zero gives 0, without the leading. The absolute value serves only
// that test, so an upside-down box keeps its negative height.
double TdxPDFType1Font::GetVerticalOffset() const {
  TdxPDFCustomFontDescriptor* descriptor = FontDescriptor();
  if (!descriptor || descriptor->FontBBoxRectangle().IsNull()) return 0;
  const TdxPDFRectangle& box = descriptor->FontBBoxRectangle();
  double height = static_cast<double>(box.FTop) - box.FBottom;
  if (std::fabs(height) <= 0.0001) return 0;
  return descriptor->Leading() + height;
}
