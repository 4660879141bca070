/*
 * Computes how wide and how tall laid-out text will be at a given font size. Glyph widths are
 * scaled by an em factor fixed at construction, while heights come from the font metrics and a
 * line spacing object. The string painter and its positioning strategies rely on these figures for
 * alignment and for line ends. The widget variant overrides the plain width, so the margin-aware
 * width built on it picks up field spacing and scaling too.
 */
#include "pdf/content/field_text/string_measurer.h"

#include "pdf/content/field_text/field_text_state.h"
#include "pdf/fonts/editable_font_data.h"

TdxPDFStringMeasurer::TdxPDFStringMeasurer(const TdxPDFFontInfo& fontInfo,
                                           const TdxPDFStringFormat& format)
    : TdxPDFStringMeasurer(fontInfo, TdxPDFLineSpacing(fontInfo.FFontData->Metrics()), format) {
  // The delegated constructor stored the address of a temporary spacing that is destroyed once
  // delegation ends. These two lines point FLineSpacing at an object the measurer owns, and must
  // run before anything calls LineSpacing().
  FOwnLineSpacing = std::make_unique<TdxPDFLineSpacing>(FMetrics);
  FLineSpacing = FOwnLineSpacing.get();
}

TdxPDFStringMeasurer::TdxPDFStringMeasurer(const TdxPDFFontInfo& fontInfo,
                                           const TdxPDFCustomSpacing& lineSpacing,
                                           const TdxPDFStringFormat& format)
    : FEmFactor(fontInfo.FFontSize / 1000),
      FFontSize(fontInfo.FFontSize),
      FFormat(format),
      FLeadingOffset(format.FLeadingMarginFactor * fontInfo.FFontSize),
      FLineSpacing(&lineSpacing),
      FMetrics(fontInfo.FFontData->Metrics()),
      FTrailingOffset(format.FTrailingMarginFactor * fontInfo.FFontSize) {}

TdxPDFStringMeasurer::~TdxPDFStringMeasurer() = default;

double TdxPDFStringMeasurer::MeasureWidth(const TdxPDFGlyphRun& line) const {
  // A run width of 500 at font size 12 gives 500 * 0.012 = 6.
  return line.Width() * FEmFactor;
}

double TdxPDFStringMeasurer::MeasureStringWidth(const TdxPDFGlyphRun& line) const {
  const double width = MeasureWidth(line);
  if (FLeadingOffset == 0 && FTrailingOffset == 0) return width;
  // With offsets of 2 each and a width of 100 this gives 2 + 2 + 103 = 107.
  return FTrailingOffset + FLeadingOffset + 1.03 * width;
}

double TdxPDFStringMeasurer::MeasureStringHeight(int lineCount) const {
  if (lineCount <= 0) return 0;
  // A single line needs no distance to a next one, so only ascent and descent count.
  double height = lineCount == 1 ? FMetrics.GetAscent(FFontSize) + FMetrics.GetDescent(FFontSize)
                                 : lineCount * LineSpacing();
  if (height > 0) height += 0.75 * FTrailingOffset;
  return height;
}

TdxPDFWidgetStringMeasurer::TdxPDFWidgetStringMeasurer(const TdxPDFFontInfo& fontInfo,
                                                       const TdxPDFCustomSpacing& lineSpacing,
                                                       const TdxPDFGlyphRun& spaceGlyphRun,
                                                       const TdxPDFFieldTextState* textState,
                                                       const TdxPDFStringFormat& format)
    : TdxPDFStringMeasurer(fontInfo, lineSpacing, format),
      FSpaceGlyph(spaceGlyphRun.Empty() ? TdxPDFGlyph{} : spaceGlyphRun.Glyphs().front()) {
  if (!textState) return;
  FCharSpacing = textState->FCharacterSpacing;
  // The state holds a percentage: 80 becomes a factor of 0.8.
  FHorizontalScaling = textState->FHorizontalScaling / 100;
  FWordSpacing = textState->FWordSpacing;
}

double TdxPDFWidgetStringMeasurer::MeasureWidth(const TdxPDFGlyphRun& line) const {
  double result = 0;
  for (const TdxPDFGlyph& glyph : line.Glyphs()) {
    const double width = glyph.FWidth * FEmFactor * FHorizontalScaling;
    // Zero-width glyphs add no character spacing, but the last visible glyph does. At size 10 with
    // character spacing 1, word spacing 2 and no scaling, widths 500 and 250 (the space) give 6 +
    // 5.5 = 11.5.
    if (width > 0) result += width + FCharSpacing;
    if (glyph.FIndex == FSpaceGlyph.FIndex) result += FWordSpacing;
  }
  return result;
}
