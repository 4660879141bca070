#pragma once

#include <memory>

#include "fontfile/sfnt/font_file_font_metrics.h"
#include "pdf/content/field_text/line_spacing.h"
#include "pdf/content/field_text/string_format.h"
#include "pdf/fonts/font_info.h"
#include "pdf/fonts/glyph_run.h"

struct TdxPDFFieldTextState;

// Turns glyph runs (glyph space) into user-space widths and heights at the
// font size, with the format's margins.
class TdxPDFStringMeasurer {
 public:
  // With the font file's own line spacing.
  TdxPDFStringMeasurer(const TdxPDFFontInfo& fontInfo, const TdxPDFStringFormat& format);
  // The spacing is not owned and must outlive the measurer.
  TdxPDFStringMeasurer(const TdxPDFFontInfo& fontInfo, const TdxPDFCustomSpacing& lineSpacing,
                       const TdxPDFStringFormat& format);
  virtual ~TdxPDFStringMeasurer();
  TdxPDFStringMeasurer(const TdxPDFStringMeasurer&) = delete;
  TdxPDFStringMeasurer& operator=(const TdxPDFStringMeasurer&) = delete;

  virtual double MeasureWidth(const TdxPDFGlyphRun& line) const;
  // With the margins, when there are any.
  double MeasureStringWidth(const TdxPDFGlyphRun& line) const;
  double MeasureStringHeight(int lineCount) const;

  double FontSize() const { return FFontSize; }
  const TdxFontFileFontMetrics& Metrics() const { return FMetrics; }
  const TdxPDFStringFormat& Format() const { return FFormat; }
  double LineSpacing() const { return FLineSpacing->GetValue(FFontSize); }
  double LeadingOffset() const { return FLeadingOffset; }
  double TrailingOffset() const { return FTrailingOffset; }

 protected:
  double FEmFactor;
  double FFontSize;
  TdxPDFStringFormat FFormat;
  double FLeadingOffset;
  const TdxPDFCustomSpacing* FLineSpacing;
  TdxFontFileFontMetrics FMetrics;
  double FTrailingOffset;

 private:
  std::unique_ptr<TdxPDFCustomSpacing> FOwnLineSpacing;
};

// A field's text: with its /DA character and word spacing and scaling.
class TdxPDFWidgetStringMeasurer : public TdxPDFStringMeasurer {
 public:
  // textState may be null (no spacing, no scaling).
  TdxPDFWidgetStringMeasurer(const TdxPDFFontInfo& fontInfo, const TdxPDFCustomSpacing& lineSpacing,
                             const TdxPDFGlyphRun& spaceGlyphRun,
                             const TdxPDFFieldTextState* textState,
                             const TdxPDFStringFormat& format);

  double MeasureWidth(const TdxPDFGlyphRun& line) const override;

 private:
  double FCharSpacing = 0;
  double FHorizontalScaling = 1;
  TdxPDFGlyph FSpaceGlyph;
  double FWordSpacing = 0;
};
