/*
 * Supplies glyph widths and ready-made font descriptors for the standard fonts, under the various
 * names that documents use for them. Both services first translate the requested name through an
 * alias table and then search a constant table for the standard font's own name. They differ on
 * names without an alias: the width lookup gives up, while the descriptor lookup tries the name as
 * it stands. Widths are then found by glyph name in the returned table, whereas a descriptor is
 * built as a dictionary on request.
 */
#include "pdf/fonts/standard_fonts.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/reader_dictionary.h"

namespace {

#include "pdf/fonts/standard_font_width_tables.inc"

// One row maps a name found in documents to a standard font; many names may share one font. The
// views point to string literals, so a Font taken from a row stays valid for the whole run.
struct TAlias {
  std::string_view Name;
  std::string_view Font;
};

// Names documents give the standard fonts, for the width tables.
constexpr TAlias kWidthAliases[] = {
    {"Courier", "Courier"},
    {"CourierPSMT", "Courier"},
    {"CourierNew", "Courier"},
    {"CourierNewPSMT", "Courier"},
    {"Courier,Bold", "Courier-Bold"},
    {"Courier-Bold", "Courier-Bold"},
    {"CourierPS-BoldMT", "Courier-Bold"},
    {"CourierNew,Bold", "Courier-Bold"},
    {"CourierNew-Bold", "Courier-Bold"},
    {"CourierNewPS-BoldMT", "Courier-Bold"},
    {"Courier,Italic", "Courier-Oblique"},
    {"Courier-Italic", "Courier-Oblique"},
    {"CourierPS-ItalicMT", "Courier-Oblique"},
    {"CourierNew,Italic", "Courier-Oblique"},
    {"CourierNew-Italic", "Courier-Oblique"},
    {"CourierNewPS-ItalicMT", "Courier-Oblique"},
    {"Courier-Oblique", "Courier-Oblique"},
    {"Courier,BoldItalic", "Courier-BoldOblique"},
    {"Courier-BoldItalic", "Courier-BoldOblique"},
    {"CourierPS-BoldItalicMT", "Courier-BoldOblique"},
    {"CourierNew,BoldItalic", "Courier-BoldOblique"},
    {"CourierNew-BoldItalic", "Courier-BoldOblique"},
    {"CourierNewPS-BoldItalicMT", "Courier-BoldOblique"},
    {"Courier-BoldOblique", "Courier-BoldOblique"},
    {"Arial", "Helvetica"},
    {"Helvetica-Compressed", "Helvetica"},
    {"ArialMT", "Helvetica"},
    {"Helvetica", "Helvetica"},
    {"Helvetica-Oblique", "Helvetica"},
    {"Arial,Bold", "Helvetica-Bold"},
    {"Arial-Bold", "Helvetica-Bold"},
    {"Arial-BoldMT", "Helvetica-Bold"},
    {"Helvetica,Bold", "Helvetica-Bold"},
    {"Helvetica-Bold", "Helvetica-Bold"},
    {"Helvetica-BoldOblique", "Helvetica-Bold"},
    {"Arial,Italic", "Helvetica-Oblique"},
    {"Arial-Italic", "Helvetica-Oblique"},
    {"Arial-ItalicMT", "Helvetica-Oblique"},
    {"Helvetica,Italic", "Helvetica-Oblique"},
    {"Helvetica-Italic", "Helvetica-Oblique"},
    {"Arial,BoldItalic", "Helvetica-BoldOblique"},
    {"Arial-BoldItalic", "Helvetica-BoldOblique"},
    {"Arial-BoldItalicMT", "Helvetica-BoldOblique"},
    {"Helvetica,BoldItalic", "Helvetica-BoldOblique"},
    {"Helvetica-BoldItalic", "Helvetica-BoldOblique"},
    {"TimesNewRoman", "Times-Roman"},
    {"TimesNewRomanPS", "Times-Roman"},
    {"TimesNewRomanPSMT", "Times-Roman"},
    {"Times-Roman", "Times-Roman"},
    {"TimesNewRoman,Bold", "Times-Bold"},
    {"TimesNewRoman-Bold", "Times-Bold"},
    {"TimesNewRomanPS-Bold", "Times-Bold"},
    {"TimesNewRomanPS-BoldMT", "Times-Bold"},
    {"TimesNewRomanPSMT,Bold", "Times-Bold"},
    {"Times-Bold", "Times-Bold"},
    {"TimesNewRoman,Italic", "Times-Italic"},
    {"TimesNewRoman-Italic", "Times-Italic"},
    {"TimesNewRomanPS-Italic", "Times-Italic"},
    {"TimesNewRomanPS-ItalicMT", "Times-Italic"},
    {"TimesNewRomanPSMT,Italic", "Times-Italic"},
    {"Times-Italic", "Times-Italic"},
    {"TimesNewRoman,BoldItalic", "Times-BoldItalic"},
    {"TimesNewRoman-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldItalicMT", "Times-BoldItalic"},
    {"TimesNewRomanPSMT,BoldItalic", "Times-BoldItalic"},
    {"Times-BoldItalic", "Times-BoldItalic"},
    {"Symbol,Bold", "Symbol"},
    {"Symbol,BoldItalic", "Symbol"},
    {"Symbol,Italic", "Symbol"},
    {"Symbol", "Symbol"},
    {"ZapfDingbats", "ZapfDingbats"},
};

// Names documents give the standard fonts, for the descriptors.
constexpr TAlias kDescriptorAliases[] = {
    {"CourierNew", "Courier"},
    {"CourierNewPSMT", "Courier"},
    {"CourierNew,Bold", "Courier-Bold"},
    {"CourierNew-Bold", "Courier-Bold"},
    {"CourierNewPS-BoldMT", "Courier-Bold"},
    {"CourierNew,Italic", "Courier-Oblique"},
    {"CourierNew-Italic", "Courier-Oblique"},
    {"CourierNewPS-ItalicMT", "Courier-Oblique"},
    {"CourierNew,BoldItalic", "Courier-BoldOblique"},
    {"CourierNew-BoldItalic", "Courier-BoldOblique"},
    {"CourierNewPS-BoldItalicMT", "Courier-BoldOblique"},
    {"Arial", "Helvetica"},
    {"Helvetica-Compressed", "Helvetica"},
    {"ArialMT", "Helvetica"},
    {"Arial,Bold", "Helvetica-Bold"},
    {"Arial-Bold", "Helvetica-Bold"},
    {"Arial-BoldMT", "Helvetica-Bold"},
    {"Helvetica,Bold", "Helvetica-Bold"},
    {"Arial,Italic", "Helvetica-Oblique"},
    {"Arial-Italic", "Helvetica-Oblique"},
    {"Arial-ItalicMT", "Helvetica-Oblique"},
    {"Helvetica,Italic", "Helvetica-Oblique"},
    {"Helvetica-Italic", "Helvetica-Oblique"},
    {"Arial,BoldItalic", "Helvetica-BoldOblique"},
    {"Arial-BoldItalic", "Helvetica-BoldOblique"},
    {"Arial-BoldItalicMT", "Helvetica-BoldOblique"},
    {"Helvetica,BoldItalic", "Helvetica-BoldOblique"},
    {"Helvetica-BoldItalic", "Helvetica-BoldOblique"},
    {"TimesNewRoman", "Times-Roman"},
    {"TimesNewRomanPS", "Times-Roman"},
    {"TimesNewRomanPSMT", "Times-Roman"},
    {"TimesNewRoman,Bold", "Times-Bold"},
    {"TimesNewRoman-Bold", "Times-Bold"},
    {"TimesNewRomanPS-Bold", "Times-Bold"},
    {"TimesNewRomanPS-BoldMT", "Times-Bold"},
    {"TimesNewRomanPSMT,Bold", "Times-Bold"},
    {"TimesNewRoman,Italic", "Times-Italic"},
    {"TimesNewRoman-Italic", "Times-Italic"},
    {"TimesNewRomanPS-Italic", "Times-Italic"},
    {"TimesNewRomanPS-ItalicMT", "Times-Italic"},
    {"TimesNewRomanPSMT,Italic", "Times-Italic"},
    {"TimesNewRoman,BoldItalic", "Times-BoldItalic"},
    {"TimesNewRoman-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldItalicMT", "Times-BoldItalic"},
    {"TimesNewRomanPSMT,BoldItalic", "Times-BoldItalic"},
    {"Symbol,Bold", "Symbol"},
    {"Symbol,BoldItalic", "Symbol"},
    {"Symbol,Italic", "Symbol"},
};

// One built-in descriptor. Rows are filled by position and many neighbouring fields share a type,
// so reordering the fields without reordering the rows would silently swap values. Box and the
// metrics after the angle are in thousandths of an em.
struct TDescriptorValues {
  // The search key: it has to match the Font column of kDescriptorAliases to the letter.
  std::string_view Font;
  std::string_view Family;
  // A set of bits, stored and written as one integer.
  int32_t Flags;
  // Left, bottom, right, top, in the order in which FontBBox is written.
  int32_t Box[4];
  // In degrees, negative for a slant to the right. A double because Times-Italic needs -15.5.
  double ItalicAngle;
  // Descent is negative, as it lies below the baseline. Symbol and ZapfDingbats have 0 for the
  // first four of these, and those zeros are written like other values.
  int32_t Ascent, Descent, CapHeight, XHeight, StemV, StemH;
};

// Every Font named in kDescriptorAliases has a row here. A new alias needs one too, or
// CreateDictionary returns null for it.
constexpr TDescriptorValues kDescriptors[] = {
    {"Courier", "Courier", 131107, {-23, -250, 715, 805}, 0, 629, -157, 562, 426, 51, 51},
    {"Courier-Bold", "Courier", 393251, {-113, -250, 749, 801}, 0, 629, -157, 562, 439, 106, 84},
    {"Courier-Oblique", "Courier", 131171, {-27, -250, 849, 805}, -12, 629, -157, 562, 426, 51, 51},
    {"Courier-BoldOblique",
     "Courier",
     393315,
     {-57, -250, 869, 801},
     -12,
     629,
     -157,
     562,
     439,
     106,
     84},
    {"Helvetica", "Helvetica", 131104, {-166, -225, 1000, 931}, 0, 718, -207, 718, 523, 88, 76},
    {"Helvetica-Bold",
     "Helvetica",
     393248,
     {-170, -228, 1003, 962},
     0,
     718,
     -207,
     718,
     532,
     140,
     118},
    {"Helvetica-Oblique",
     "Helvetica",
     131168,
     {-170, -225, 1116, 931},
     -12,
     718,
     -207,
     718,
     523,
     88,
     76},
    {"Helvetica-BoldOblique",
     "Helvetica",
     393312,
     {-174, -228, 1114, 962},
     -12,
     718,
     -207,
     718,
     532,
     140,
     118},
    {"Times-Roman", "Times", 131106, {-168, -218, 1000, 898}, 0, 683, -217, 662, 450, 84, 28},
    {"Times-Bold", "Times", 393250, {-168, -218, 1000, 935}, 0, 683, -217, 676, 461, 139, 44},
    {"Times-Italic", "Times", 131170, {-169, -217, 1010, 883}, -15.5, 683, -217, 653, 441, 76, 32},
    {"Times-BoldItalic",
     "Times",
     393314,
     {-200, -218, 996, 921},
     -15,
     683,
     -217,
     669,
     462,
     121,
     42},
    {"Symbol", "Symbol", 4, {-180, -293, 1090, 1010}, 0, 0, 0, 0, 0, 85, 92},
    {"ZapfDingbats", "ZapfDingbats", 4, {-1, -143, 981, 820}, 0, 0, 0, 0, 0, 90, 28},
};

// A linear search in which the first match wins. With keepUnknown a name without a row comes back
// unchanged, otherwise as an empty view. "ArialMT" gives "Helvetica" either way. A name handed
// back is the caller's own view, so it lives no longer than the text behind it.
std::string_view Lookup(const TAlias* begin, const TAlias* end, std::string_view name,
                        bool keepUnknown) {
  // The whole name has to match, case included: neither "arial" nor "ABCDEF+Arial" finds the row
  // for "Arial", so a subset tag must be removed beforehand.
  auto it = std::find_if(begin, end, [&](const TAlias& a) { return a.Name == name; });
  if (it != end) return it->Font;
  return keepUnknown ? name : std::string_view();
}

}  // namespace

// A binary search, which requires Widths to be sorted by glyph name in ascending order; an entry
// out of place could be missed even though it is there.
bool TdxPDFStandardFontWidthTable::TryGetWidth(std::string_view glyphName, uint16_t& width) const {
  const TdxPDFStandardFontWidth* end = Widths + Count;
  const TdxPDFStandardFontWidth* it = std::lower_bound(
      Widths, end, glyphName, [](const TdxPDFStandardFontWidth& entry, std::string_view name) {
        // Compares character by character, so capitals sort before small letters: "Zcaron" comes
        // before "a". The table has to follow this same order.
        return std::string_view(entry.GlyphName) < name;
      });
  // lower_bound stops at the first name not below the one sought, which may be a different name or
  // the end. In a table of "A", "B" and "space", a search for "C" stops at "space". The end test
  // has to come first, since the end cannot be dereferenced.
  if (it != end && glyphName == it->GlyphName) {
    width = it->Width;
    return true;
  }
  // The width is cleared on a miss, so the result, not a zero width, tells whether the glyph is
  // listed.
  width = 0;
  return false;
}

// Created on the first call and shared by all callers; the language makes this initialisation
// thread-safe.
const TdxPDFSimpleFontDefaultWidths& TdxPDFSimpleFontDefaultWidths::Instance() {
  static const TdxPDFSimpleFontDefaultWidths instance;
  return instance;
}

// Goes from document name to standard font to table: "Arial,Bold" becomes "Helvetica-Bold", whose
// table is returned. The pointer refers to static data, so the caller must not free it. Null means
// that no standard widths are known for the name.
const TdxPDFStandardFontWidthTable* TdxPDFSimpleFontDefaultWidths::GetDefaultWidthsDictionary(
    std::string_view fontName) const {
  // Unknown names are not kept, so a standard font is found under its own name only because
  // kWidthAliases also lists it, as in "Courier" to "Courier".
  std::string_view font =
      Lookup(std::begin(kWidthAliases), std::end(kWidthAliases), fontName, false);
  if (font.empty()) return nullptr;
  for (const TdxPDFStandardFontWidthTable& table : kStandardFontWidthTables)
    if (font == table.FontName) return &table;
  // Reached when an alias leads to a font that has no width table.
  return nullptr;
}

// One shared instance, created on first use.
const TdxPDFStandardFontDescriptor& TdxPDFStandardFontDescriptor::Instance() {
  static const TdxPDFStandardFontDescriptor instance;
  return instance;
}

// Builds the entries of a font descriptor from the matching row, or returns null when the name
// leads to no standard font. Callers have to test for null before using the result.
RefPtr<TdxPDFDictionary> TdxPDFStandardFontDescriptor::CreateDictionary(
    TdxPDFDocumentRepository* repository, std::string_view fontName) const {
  // Unknown names are kept here because kDescriptorAliases has no rows for the standard names
  // themselves: "Helvetica" passes through unchanged and is then found in kDescriptors.
  std::string_view font =
      Lookup(std::begin(kDescriptorAliases), std::end(kDescriptorAliases), fontName, true);
  const TDescriptorValues* values =
      std::find_if(std::begin(kDescriptors), std::end(kDescriptors),
                   [&](const TDescriptorValues& v) { return v.Font == font; });
  // Tested before a dictionary is made and before values is read, as the end of the array is no
  // valid row.
  if (values == std::end(kDescriptors)) return nullptr;
  RefPtr<TdxPDFDictionary> dictionary;
  // Without a repository a plain dictionary serves, so a descriptor can also be made outside a
  // document.
  if (repository)
    dictionary = repository->CreateReaderDictionary();
  else
    dictionary = MakeRef<TdxPDFDictionary>();
  dictionary->Add("Type", MakeRef<TdxPDFName>("FontDescriptor"));
  // Keeps the name that was asked for, not the alias target: "ArialMT" gives FontName ArialMT
  // beside FontFamily Helvetica.
  dictionary->Add("FontName", MakeRef<TdxPDFName>(std::string(fontName)));
  // The family is a string object, while FontName and Type are name objects; PDF treats these as
  // different types.
  dictionary->Add("FontFamily", MakeRef<TdxPDFString>(std::string(values->Family)));
  dictionary->Add("Flags", MakeRef<TdxPDFInteger>(values->Flags));
  auto box = MakeRef<TdxPDFArray>();
  for (int32_t v : values->Box) box->Add(MakeRef<TdxPDFInteger>(v));
  dictionary->Add("FontBBox", box);
  // A whole angle is written as an integer and any other as a real number. Casting -12 gives -12,
  // which is equal, so an integer is added; -15.5 is cut to -15, which differs, so the fraction is
  // kept.
  if (values->ItalicAngle == static_cast<int32_t>(values->ItalicAngle))
    dictionary->Add("ItalicAngle",
                    MakeRef<TdxPDFInteger>(static_cast<int32_t>(values->ItalicAngle)));
  else
    dictionary->Add("ItalicAngle", MakeRef<TdxPDFNumericObject>(values->ItalicAngle));
  dictionary->Add("Ascent", MakeRef<TdxPDFInteger>(values->Ascent));
  dictionary->Add("Descent", MakeRef<TdxPDFInteger>(values->Descent));
  dictionary->Add("CapHeight", MakeRef<TdxPDFInteger>(values->CapHeight));
  dictionary->Add("XHeight", MakeRef<TdxPDFInteger>(values->XHeight));
  dictionary->Add("StemV", MakeRef<TdxPDFInteger>(values->StemV));
  dictionary->Add("StemH", MakeRef<TdxPDFInteger>(values->StemH));
  return dictionary;
}
