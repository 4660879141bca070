/*
 * Writes a list of glyph runs as one text object and then draws underline and strike-out lines
 * over it. The rectangle and point overloads build a measurer and a matching strategy, then hand
 * both to the overload that does the work. That one asks the strategy for positions, clipping and
 * glyph output, and the font for which effects to emulate. The widget painter changes the result
 * only through the virtual hooks for measuring, line spacing and state saving.
 */
#include "pdf/content/field_text/string_painter.h"

#include "pdf/content/command_constructor.h"
#include "pdf/fonts/editable_font_data.h"

namespace {

struct TSegment {
  TdxPointF From, To;
};

}  // namespace

std::unique_ptr<TdxPDFStringMeasurer> TdxPDFStringPainter::CreateMeasurer(
    const TdxPDFFontInfo& fontInfo, const TdxPDFStringFormat& format) {
  return std::make_unique<TdxPDFStringMeasurer>(fontInfo, format);
}

const TdxPDFCustomSpacing& TdxPDFStringPainter::GetLineSpacing(
    const TdxFontFileFontMetrics& metrics) {
  // The painter keeps the object so that the returned reference stays valid; the next call
  // replaces it and ends the earlier reference.
  FOwnLineSpacing = std::make_unique<TdxPDFLineSpacing>(metrics);
  return *FOwnLineSpacing;
}

void TdxPDFStringPainter::BeginPaint() {
  FConstructor.SaveGraphicsState();
}

void TdxPDFStringPainter::EndPaint() {
  FConstructor.RestoreGraphicsState();
}

void TdxPDFStringPainter::DrawLines(const TdxPDFGlyphRunList& lines, const TdxPDFFontInfo& fontInfo,
                                    bool useOffsets, const TdxPDFStringFormat& format,
                                    const TdxPDFRectangle& rect) {
  // The strategy keeps only a reference to the measurer, so the measurer is declared first and is
  // destroyed last.
  std::unique_ptr<TdxPDFStringMeasurer> measurer = CreateMeasurer(fontInfo, format);
  TdxPDFStringPaintingInsideRectStrategy strategy(FConstructor, rect, *measurer);
  DrawLines(lines, fontInfo, useOffsets, strategy);
}

void TdxPDFStringPainter::DrawLines(const TdxPDFGlyphRunList& lines, const TdxPDFFontInfo& fontInfo,
                                    bool useOffsets, const TdxPDFStringFormat& format,
                                    TdxPointF point) {
  std::unique_ptr<TdxPDFStringMeasurer> measurer = CreateMeasurer(fontInfo, format);
  TdxPDFStringPaintingAtPointStrategy strategy(FConstructor, point, *measurer);
  DrawLines(lines, fontInfo, useOffsets, strategy);
}

void TdxPDFStringPainter::DrawLines(const TdxPDFGlyphRunList& lines, const TdxPDFFontInfo& fontInfo,
                                    bool useOffsets, TdxPDFStringPaintingStrategy& strategy) {
  // Leaving before BeginPaint means an empty list emits no operators, not even a save and restore
  // pair.
  if (lines.empty()) return;
  TdxPDFEditableFontData& fontData = *fontInfo.FFontData;
  const double size = fontInfo.FFontSize;
  const TdxFontFileFontMetrics metrics = fontData.Metrics();
  BeginPaint();
  const double spacing = GetLineSpacing(metrics).GetValue(size);
  const double ascent = metrics.GetAscent(size), descent = metrics.GetDescent(size);
  // The strategy returns the top of the text, and subtracting the ascent moves down to the
  // baseline. With top 100, ascent 9 and spacing 12, the baselines are 91, 79, 67.
  const double firstBaseline =
      strategy.GetFirstLineVerticalPosition(static_cast<int>(lines.size())) - ascent;
  // PDF does not allow clipping path operators inside a text object, so this has to come before
  // BeginText.
  strategy.Clip();
  FConstructor.BeginText();
  FConstructor.SetTextFont(fontData.Font(), size);
  if (fontData.NeedEmulateBold()) {
    // Bold is imitated by stroking the outlines as well as filling them; size 12 gives a 0.4 wide
    // stroke.
    FConstructor.SetLineWidth(size / 30);
    FConstructor.SetTextRenderingMode(trmFillAndStroke);
  }
  // Lines cannot be drawn inside a text object either, so they are collected here and drawn after
  // EndText.
  std::vector<TSegment> segments;
  double previousX = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TdxPDFGlyphRun& line = *lines[i];
    const double x = strategy.GetHorizontalPosition(line);
    const double baseline = firstBaseline - static_cast<double>(i) * spacing;
    // The oblique matrix takes absolute coordinates for each line, while the other branch moves
    // relative to the previous line start. Lines at x 10 and 25 therefore use offsets 10 and 15,
    // and previousX has to be updated on every pass.
    if (fontData.NeedEmulateItalic())
      FConstructor.SetObliqueTextMatrix(x, baseline);
    else
      FConstructor.StartTextLineWithOffsets(x - previousX, i == 0 ? firstBaseline : -spacing);
    previousX = x;
    if (!line.Empty()) strategy.ShowText(line, useOffsets);
    const double right = x + strategy.Measurer().MeasureWidth(line);
    if (fontData.Underline()) {
      const float y = static_cast<float>(baseline - descent / 2);
      segments.push_back({{static_cast<float>(x), y}, {static_cast<float>(right), y}});
    }
    if (fontData.Strikeout()) {
      // With ascent 9 and descent 2 the strike-out lies 2.5 above the baseline.
      const float y = static_cast<float>(baseline + ascent / 2 - descent);
      segments.push_back({{static_cast<float>(x), y}, {static_cast<float>(right), y}});
    }
  }
  FConstructor.EndText();
  if (!segments.empty()) {
    FConstructor.SetLineWidth(size / 14);
    for (const TSegment& segment : segments) FConstructor.DrawLine(segment.From, segment.To);
  }
  EndPaint();
}

TdxPDFWidgetStringPainter::TdxPDFWidgetStringPainter(TdxPDFCommandConstructor& constructor,
                                                     const TdxPDFCustomSpacing& lineSpacing,
                                                     const TdxPDFGlyphRun& spaceGlyphRun)
    : TdxPDFStringPainter(constructor),
      FLineSpacing(lineSpacing),
      FSpaceGlyphRun(spaceGlyphRun.CreateCompatible()) {
  FSpaceGlyphRun->Append(spaceGlyphRun);
}

std::unique_ptr<TdxPDFStringMeasurer> TdxPDFWidgetStringPainter::CreateMeasurer(
    const TdxPDFFontInfo& fontInfo, const TdxPDFStringFormat& format) {
  // FState is read on each call, so UpdateSpacing has to run before DrawLines to affect it, and
  // the state must still be alive then.
  return std::make_unique<TdxPDFWidgetStringMeasurer>(fontInfo, FLineSpacing, *FSpaceGlyphRun,
                                                      FState, format);
}
