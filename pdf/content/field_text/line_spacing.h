#pragma once

#include "fontfile/sfnt/font_file_font_metrics.h"

class TdxPDFCustomFont;

// The distance between the baselines of generated lines at a size.
class TdxPDFCustomSpacing {
 public:
  virtual ~TdxPDFCustomSpacing() = default;
  virtual double GetValue(double fontSize) const = 0;
};

// The font file's own line spacing.
class TdxPDFLineSpacing : public TdxPDFCustomSpacing {
 public:
  explicit TdxPDFLineSpacing(const TdxFontFileFontMetrics& metrics) : FMetrics(metrics) {}
  double GetValue(double fontSize) const override { return FMetrics.GetLineSpacing(fontSize); }

 private:
  TdxFontFileFontMetrics FMetrics;
};

// A multi-line field's lines: the line spacing of the PDF font its /DA
// names, which is what other readers space such fields by.
class TdxPDFMultiLineWidgetLineSpacing : public TdxPDFCustomSpacing {
 public:
  // fallback: the em-fraction spacing used when the font tells none.
  TdxPDFMultiLineWidgetLineSpacing(const TdxPDFCustomFont* font, double fallback);
  double GetValue(double fontSize) const override { return FActualSpacing * fontSize; }

 private:
  double FActualSpacing;
};
