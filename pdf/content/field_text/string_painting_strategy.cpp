/*
 * Turns the format's alignment settings into coordinates for a block of lines and emits each
 * line's glyphs. Both strategies take the block height and line width from the measurer, then
 * place the text against rectangle edges or around a single point. Y grows upwards, so the
 * returned vertical position is the top and the text extends below it.
 */
#include "pdf/content/field_text/string_painting_strategy.h"

#include "pdf/content/command_constructor.h"
#include "pdf/content/field_text/string_measurer.h"

void TdxPDFStringPaintingStrategy::ShowText(const TdxPDFGlyphRun& line, bool useOffsets) {
  TBytes data = line.TextData();
  // The view only points into data, which therefore has to stay alive until ShowText returns.
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  if (useOffsets)
    FConstructor.ShowText(text, line.GlyphOffsets());
  else
    FConstructor.ShowText(text);
}

TdxPDFStringPaintingInsideRectStrategy::TdxPDFStringPaintingInsideRectStrategy(
    TdxPDFCommandConstructor& constructor, const TdxPDFRectangle& rect,
    const TdxPDFStringMeasurer& measurer)
    : TdxPDFStringPaintingStrategy(constructor, measurer),
      FClip(!measurer.Format().HasFlag(TdxPDFStringFormat::NoClip)),
      FRect(rect) {}

double TdxPDFStringPaintingInsideRectStrategy::GetFirstLineVerticalPosition(int lineCount) const {
  const double height = FMeasurer.MeasureStringHeight(lineCount);
  switch (FMeasurer.Format().FLineAlignment) {
    case saCenter:
      // For top 100, rectangle height 40 and text height 20 the text starts at 90. Text 60 high
      // starts at 110, overflowing equally above and below.
      return FRect.FTop - (FRect.Height() - height) / 2;
    case saFar:
      // The last line ends at the rectangle's bottom: with the same numbers the text starts at 80.
      return FRect.FTop - (FRect.Height() - height);
    case saNear:
      break;
  }
  return FRect.FTop;
}

double TdxPDFStringPaintingInsideRectStrategy::GetHorizontalPosition(
    const TdxPDFGlyphRun& line) const {
  const double width = FMeasurer.MeasureWidth(line);
  switch (FMeasurer.Format().FAlignment) {
    case saCenter:
      // Centring uses the bare width and leaves both margins out.
      return FRect.FLeft + (FRect.Width() - width) / 2;
    case saFar:
      return FRect.FRight - width - FMeasurer.TrailingOffset();
    case saNear:
      break;
  }
  return FRect.FLeft + FMeasurer.LeadingOffset();
}

void TdxPDFStringPaintingInsideRectStrategy::Clip() {
  if (FClip) FConstructor.IntersectClip(FRect);
}

double TdxPDFStringPaintingAtPointStrategy::GetFirstLineVerticalPosition(int lineCount) const {
  const double height = FMeasurer.MeasureStringHeight(lineCount);
  switch (FMeasurer.Format().FLineAlignment) {
    case saCenter:
      // The point is the middle of the block: Y 50 and height 20 give a top of 60.
      return FLocation.Y + height / 2;
    case saFar:
      // Here the point marks the bottom of the block, so its top is one full height above.
      return FLocation.Y + height;
    case saNear:
      break;
  }
  return FLocation.Y;
}

double TdxPDFStringPaintingAtPointStrategy::GetHorizontalPosition(
    const TdxPDFGlyphRun& line) const {
  const double width = FMeasurer.MeasureWidth(line);
  switch (FMeasurer.Format().FAlignment) {
    case saCenter:
      return FLocation.X - width / 2;
    case saFar:
      return FLocation.X - width - FMeasurer.TrailingOffset();
    case saNear:
      break;
  }
  return FLocation.X + FMeasurer.LeadingOffset();
}
