/*
 * Describes a system font to the code that writes generated text: its PDF name, descriptor values,
 * glyph widths and a subset of its program. The base class derives the name from family and style
 * alone; the file-backed class reads the rest from the font's tables. Its constructor settles the
 * file-based name and the emulated styles, and the later calls go to the font file, which the
 * object owns.
 */
#include "pdf/fonts/font_data_facade.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// PANOSE values (numbering of the format's first version).
constexpr uint8_t kFamilyLatinHandWritten = 3;
constexpr uint8_t kSerifNormalSans = 11, kSerifObtuseSans = 12, kSerifPerpendicularSans = 13;
constexpr uint8_t kProportionMonospaced = 9;

// Runs while the base class is being built, before the file is moved into its member. A null file
// gives default metrics.
TdxFontFileFontMetrics MetricsOf(const TdxFontFile* fontFile) {
  return fontFile ? TdxFontFileFontMetrics(*fontFile) : TdxFontFileFontMetrics();
}

}  // namespace

TdxPDFFontDataFacade::TdxPDFFontDataFacade(std::string fontFamily,
                                           const TdxFontFileFontMetrics& metrics,
                                           TdxPDFFontStyles style)
    : FFontFamily(std::move(fontFamily)),
      FFontMetrics(metrics),
      FFontName(MakeFontName(FFontFamily, style)),
      FFontStyle(style) {}

std::string TdxPDFFontDataFacade::MakeFontName(const std::string& fontFamily,
                                               TdxPDFFontStyles style) {
  std::string name = fontFamily;
  name.erase(std::remove_if(name.begin(), name.end(),
                            [](char c) { return c == ' ' || c == '\r' || c == '\n'; }),
             name.end());
  // Only bold and italic enter the name: "Times New Roman" with both becomes
  // "TimesNewRoman,BoldItalic", and underline or strikeout changes nothing.
  std::string suffix = std::string((style & pfsBold) ? "Bold" : "") +
                       std::string((style & pfsItalic) ? "Italic" : "");
  return suffix.empty() ? name : name + "," + suffix;
}

bool TdxPDFFontDataFacade::IsSymbolFont() const {
  // The name is virtual, so a PostScript name taken from the file can decide here.
  std::string name = FontFileBasedName();
  return name == "Symbol" || name == "SymbolMT";
}

// A null file is replaced by an empty one, so the other methods can use FFontFile unchecked.
// Without a post table italic is not emulated.
TdxPDFFontFileDataFacade::TdxPDFFontFileDataFacade(std::string fontFamily, bool emulateBold,
                                                   std::unique_ptr<TdxFontFile> fontFile,
                                                   TdxPDFFontStyles style)
    : TdxPDFFontDataFacade(std::move(fontFamily), MetricsOf(fontFile.get()), style),
      FFontFile(fontFile ? std::move(fontFile) : std::make_unique<TdxFontFile>()),
      FFontFileBasedName(FontName()),
      FEmulateBold(emulateBold) {
  // An upright face asked for in italic is slanted when drawn.
  if (const auto* post = FFontFile->PostTable())
    FEmulateItalic =
        Italic() && std::fabs(post->ItalicAngle()) < std::numeric_limits<double>::min();
  // The PostScript name replaces the built one only when the Mac family name is present and
  // differs from the family name.
  if (auto* names = FFontFile->NameTable()) {
    std::string macFamily = names->MacFamilyName(), postScript = names->PostScriptName();
    if (!macFamily.empty() && macFamily != names->FamilyName() && !postScript.empty())
      FFontFileBasedName = postScript;
  }
}

TdxPDFFontDescriptorData TdxPDFFontFileDataFacade::CreateFontDescriptorData() {
  TdxPDFFontDescriptorData data;
  // Font descriptor flags of the PDF format: exactly one of symbolic (4) and nonsymbolic (32) is
  // set, and the others are added. A monospaced sans face in italic gives 32 + 1 + 64 = 97.
  int32_t flags = IsSymbolFont() ? 4 : 32;
  // Without an OS/2 table nothing is known of pitch, serifs or script.
  if (const auto* os2 = FFontFile->OS2Table()) {
    const TdxFontFilePanose& panose = os2->Panose();
    if (panose.Proportion == kProportionMonospaced) flags |= 1;
    // Serif is found by exclusion, so a SerifStyle of 0 counts as serif.
    if (panose.SerifStyle != kSerifNormalSans && panose.SerifStyle != kSerifObtuseSans &&
        panose.SerifStyle != kSerifPerpendicularSans)
      flags |= 2;
    if (panose.FamilyKind == kFamilyLatinHandWritten) flags |= 8;
  }
  if (Italic()) flags |= 64;
  data.FFontFlags = flags;
  data.FAscent = Metrics().GetAscentInGlyphSpace();
  data.FDescent = Metrics().GetDescentInGlyphSpace();
  const TdxRectF& box = Metrics().FEmBBox;
  // The casts cut toward zero: -12.7 becomes -12.
  data.FBBox[0] = static_cast<int32_t>(box.Left);
  data.FBBox[1] = static_cast<int32_t>(box.Top);
  data.FBBox[2] = static_cast<int32_t>(box.Right);
  data.FBBox[3] = static_cast<int32_t>(box.Bottom);
  data.FBold = Bold();
  // Without maxp the loca table tells the count, as it holds one offset more than there are
  // glyphs: 101 offsets mean 100 glyphs. An empty table would give -1 and is held at 0.
  if (const auto* maxp = FFontFile->MaxpTable())
    data.FNumGlyphs = maxp->NumGlyphs();
  else if (const auto* loca = FFontFile->LocaTable())
    data.FNumGlyphs = std::max<int32_t>(static_cast<int32_t>(loca->GlyphOffsets().size()) - 1, 0);
  // Without a post table the face counts as upright.
  if (const auto* post = FFontFile->PostTable()) data.FItalicAngle = post->ItalicAngle();
  return data;
}

TdxFontFileSubset TdxPDFFontFileDataFacade::CreateFontFileSubset(
    const TdxPDFIntegerStringDictionary& glyphs) {
  return FFontFile->CreateSubset(glyphs);
}

// Takes a glyph index, not a character code. UpdateFontProgram passes the keys it also gives to
// CreateFontFileSubset, so widths and program cover the same glyphs.
double TdxPDFFontFileDataFacade::GetGlyphWidth(int32_t glyphIndex) {
  return FFontFile->GetCharacterWidth(glyphIndex);
}
