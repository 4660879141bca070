/*
 * Defines the positioning interface the string painter draws through, with one implementation for
 * rectangles and one for points. The painter asks once for the top of the text, lets the strategy
 * clip, then for each line asks for x and has the glyphs shown. Measuring is left to the shared
 * measurer, which also carries the alignment and margins.
 */
#pragma once

#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/fonts/glyph_run.h"
#include "platform/geometry.h"

class TdxPDFCommandConstructor;
class TdxPDFStringMeasurer;

// Where laid-out lines go: inside a rectangle or from a point.
class TdxPDFStringPaintingStrategy {
 public:
  // Neither is owned.
  TdxPDFStringPaintingStrategy(TdxPDFCommandConstructor& constructor,
                               const TdxPDFStringMeasurer& measurer)
      : FConstructor(constructor), FMeasurer(measurer) {}
  virtual ~TdxPDFStringPaintingStrategy() = default;

  // The top of the first line.
  virtual double GetFirstLineVerticalPosition(int lineCount) const = 0;
  // The x where the line's first glyph starts, with the margin already applied for near and far
  // alignment.
  virtual double GetHorizontalPosition(const TdxPDFGlyphRun& line) const = 0;
  // Does nothing by default, so text placed at a point is not clipped.
  virtual void Clip() {}
  // The line's glyphs, with their offsets when asked.
  void ShowText(const TdxPDFGlyphRun& line, bool useOffsets);

  const TdxPDFStringMeasurer& Measurer() const { return FMeasurer; }

 protected:
  TdxPDFCommandConstructor& FConstructor;
  // Held by reference, so the measurer has to outlive the strategy.
  const TdxPDFStringMeasurer& FMeasurer;
};

class TdxPDFStringPaintingInsideRectStrategy : public TdxPDFStringPaintingStrategy {
 public:
  TdxPDFStringPaintingInsideRectStrategy(TdxPDFCommandConstructor& constructor,
                                         const TdxPDFRectangle& rect,
                                         const TdxPDFStringMeasurer& measurer);
  double GetFirstLineVerticalPosition(int lineCount) const override;
  double GetHorizontalPosition(const TdxPDFGlyphRun& line) const override;
  void Clip() override;

 private:
  // Read from the format's NoClip flag once, at construction.
  bool FClip;
  TdxPDFRectangle FRect;
};

class TdxPDFStringPaintingAtPointStrategy : public TdxPDFStringPaintingStrategy {
 public:
  TdxPDFStringPaintingAtPointStrategy(TdxPDFCommandConstructor& constructor, TdxPointF location,
                                      const TdxPDFStringMeasurer& measurer)
      : TdxPDFStringPaintingStrategy(constructor, measurer), FLocation(location) {}
  double GetFirstLineVerticalPosition(int lineCount) const override;
  double GetHorizontalPosition(const TdxPDFGlyphRun& line) const override;

 private:
  // The anchor: alignment decides which side or middle of the text falls on it.
  TdxPointF FLocation;
};
