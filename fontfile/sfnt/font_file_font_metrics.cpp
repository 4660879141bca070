/*
 * Turns a font's vertical metrics into fractions of the em, with descenders stored as negative
 * numbers changing sign. OS/2 is preferred and hhea is the fallback; with neither, the three
 * values stay 0. The box is scaled to 1000 units per em instead and keeps its default without a
 * usable head table.
 */
#include "fontfile/sfnt/font_file_font_metrics.h"

#include <algorithm>
#include <cmath>

#include "fontfile/sfnt/font_file.h"

TdxFontFileFontMetrics::TdxFontFileFontMetrics(const TdxFontFile& fontFile) {
  // A unitsPerEm of 0 or less counts as no head table.
  const auto* head = fontFile.HeadTable();
  if (head && head->FUnitsPerEm <= 0) head = nullptr;
  const double upm = head ? head->FUnitsPerEm : 2048;
  if (head) {
    const double factor = 1000 / upm;
    auto round = [&](int16_t v) { return static_cast<float>(std::nearbyint(v * factor)); };
    FEmBBox =
        TdxRectF(round(head->FXMin), round(head->FYMin), round(head->FXMax), round(head->FYMax));
  }
  const auto* hhea = fontFile.HheaTable();
  if (const auto* os2 = fontFile.OS2Table()) {
    if (os2->UseTypoMetrics()) {
      FAscent = os2->TypoAscender() / upm;
      FDescent = -os2->TypoDescender() / upm;
      FLineSpacing = FAscent + FDescent + os2->TypoLineGap() / upm;
    } else {
      FAscent = os2->WinAscent() / upm;
      FDescent = os2->WinDescent() / upm;
      FLineSpacing = FAscent + FDescent;
      // The part of the hhea line height that exceeds the Windows height is added as leading: gap
      // 100, ascender 1600 and descender -400 against 1500 + 400 add 200 units. A negative
      // difference adds nothing.
      if (hhea)
        FLineSpacing += std::max(0.0, double(hhea->FLineGap) + hhea->FAscender - hhea->FDescender -
                                          os2->WinAscent() - os2->WinDescent()) /
                        upm;
    }
  } else if (hhea) {
    FAscent = hhea->FAscender / upm;
    FDescent = -hhea->FDescender / upm;
    FLineSpacing = FAscent + FDescent + hhea->FLineGap / upm;
  }
}

TdxFontFileFontMetrics::TdxFontFileFontMetrics(double ascent, double descent, double lineSpacing,
                                               double unitsPerEm)
    : FAscent(ascent / unitsPerEm),
      FDescent(descent / unitsPerEm),
      FLineSpacing(lineSpacing / unitsPerEm) {}
