#pragma once

#include <memory>
#include <vector>

#include "pdf/content/field_text/line_formatter.h"
#include "pdf/content/field_text/line_spacing.h"
#include "pdf/content/field_text/string_format.h"
#include "pdf/content/field_text/string_measurer.h"
#include "pdf/content/field_text/string_painting_strategy.h"
#include "pdf/fonts/font_info.h"

class TdxPDFCommandConstructor;
struct TdxPDFFieldTextState;

// Emits laid-out lines as text operators: the font, each line's position
// by its strategy, emulated bold and italic, underline and strike-out.
class TdxPDFStringPainter {
 public:
  explicit TdxPDFStringPainter(TdxPDFCommandConstructor& constructor) : FConstructor(constructor) {}
  virtual ~TdxPDFStringPainter() = default;

  void DrawLines(const TdxPDFGlyphRunList& lines, const TdxPDFFontInfo& fontInfo, bool useOffsets,
                 const TdxPDFStringFormat& format, const TdxPDFRectangle& rect);
  void DrawLines(const TdxPDFGlyphRunList& lines, const TdxPDFFontInfo& fontInfo, bool useOffsets,
                 const TdxPDFStringFormat& format, TdxPointF point);
  void DrawLines(const TdxPDFGlyphRunList& lines, const TdxPDFFontInfo& fontInfo, bool useOffsets,
                 TdxPDFStringPaintingStrategy& strategy);

 protected:
  virtual std::unique_ptr<TdxPDFStringMeasurer> CreateMeasurer(const TdxPDFFontInfo& fontInfo,
                                                               const TdxPDFStringFormat& format);
  virtual const TdxPDFCustomSpacing& GetLineSpacing(const TdxFontFileFontMetrics& metrics);
  virtual void BeginPaint();
  virtual void EndPaint();

  TdxPDFCommandConstructor& FConstructor;

 private:
  std::unique_ptr<TdxPDFLineSpacing> FOwnLineSpacing;
};

// A field's text: no save around it (the builder's frame has one), its own
// line spacing, and the /DA spacings in the measure.
class TdxPDFWidgetStringPainter : public TdxPDFStringPainter {
 public:
  // The spacing is not owned; the space run is copied.
  TdxPDFWidgetStringPainter(TdxPDFCommandConstructor& constructor,
                            const TdxPDFCustomSpacing& lineSpacing,
                            const TdxPDFGlyphRun& spaceGlyphRun);
  // Not owned; null for none.
  void UpdateSpacing(const TdxPDFFieldTextState* state) { FState = state; }

 protected:
  std::unique_ptr<TdxPDFStringMeasurer> CreateMeasurer(const TdxPDFFontInfo& fontInfo,
                                                       const TdxPDFStringFormat& format) override;
  const TdxPDFCustomSpacing& GetLineSpacing(const TdxFontFileFontMetrics&) override {
    return FLineSpacing;
  }
  void BeginPaint() override {}
  void EndPaint() override {}

 private:
  const TdxPDFCustomSpacing& FLineSpacing;
  std::unique_ptr<TdxPDFGlyphRun> FSpaceGlyphRun;
  const TdxPDFFieldTextState* FState = nullptr;
};
