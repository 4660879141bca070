#pragma once
// Ascent, descent, line spacing (fractions of the em) and the font box in
// glyph space, from the head, OS/2 and hhea tables.
#include "platform/geometry.h"

class TdxFontFile;

struct TdxFontFileFontMetrics {
  double FAscent = 0;
  double FDescent = 0;
  double FLineSpacing = 0;
  TdxRectF FEmBBox{};

  TdxFontFileFontMetrics() = default;
  explicit TdxFontFileFontMetrics(const TdxFontFile& fontFile);
  TdxFontFileFontMetrics(double ascent, double descent, double lineSpacing, double unitsPerEm);

  double GetAscent(double fontSize) const { return FAscent * fontSize; }
  double GetDescent(double fontSize) const { return FDescent * fontSize; }
  double GetLineSpacing(double fontSize) const { return FLineSpacing * fontSize; }
  double GetAscentInGlyphSpace() const { return FAscent * 1000; }
  double GetDescentInGlyphSpace() const { return FDescent * 1000; }
};
