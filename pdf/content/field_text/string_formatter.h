#pragma once

#include <memory>
#include <string>

#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/content/field_text/line_formatter.h"
#include "pdf/content/field_text/line_spacing.h"
#include "pdf/content/field_text/string_format.h"
#include "pdf/fonts/font_info.h"
#include "platform/geometry.h"

// Lays a string out in lines of glyphs: in a rectangle (wrapped, trimmed,
// as many lines as fit) or from a point (one line per paragraph).
class TdxPDFStringFormatter {
 public:
  // With the font file's own line spacing.
  explicit TdxPDFStringFormatter(const TdxPDFFontInfo& fontInfo);
  // The spacing is not owned and must outlive the formatter.
  TdxPDFStringFormatter(const TdxPDFFontInfo& fontInfo, const TdxPDFCustomSpacing& lineSpacing);
  ~TdxPDFStringFormatter();
  TdxPDFStringFormatter(const TdxPDFStringFormatter&) = delete;
  TdxPDFStringFormatter& operator=(const TdxPDFStringFormatter&) = delete;

  TdxPDFGlyphRunList FormatString(const std::u16string& text, TdxPointF point,
                                  double tabStopInterval, bool useKerning,
                                  const TdxPDFStringFormat& format);
  TdxPDFGlyphRunList FormatString(const std::u16string& text, const TdxPDFRectangle& rect,
                                  double tabStopInterval, bool useKerning,
                                  const TdxPDFStringFormat& format);
  // Set by the last layout: tab stops or kerning moved glyphs.
  bool ShowWithGlyphOffsets() const { return FShowWithGlyphOffsets; }
  // The lines a rectangle of that height holds (the line-limit rule).
  int CalculateLineCount(double height, bool limited) const;
  // "&x" shows "x", "&&" one "&".
  static std::u16string ProcessHotkeyPrefixes(const std::u16string& text);

 private:
  TdxPDFGlyphRunList FormatString(const std::vector<std::u16string>& paragraphs,
                                  TdxPDFLineFormatter& formatter, bool useKerning,
                                  const TdxPDFStringFormat& format, int lineCount, bool limited);

  std::unique_ptr<TdxPDFGlyphRun> FEllipsis;
  TdxPDFEditableFontData* FFontData;
  double FFontSize;
  double FLineAppearanceFactor = 0.25;
  std::unique_ptr<TdxPDFCustomSpacing> FOwnLineSpacing;
  const TdxPDFCustomSpacing* FLineSpacing;
  bool FShowWithGlyphOffsets = false;
  int32_t FSpaceGlyphIndex = 32;
};

// One line from a point: tabs move the text after them to the next stops.
class TdxPDFTabbedStringFormatter {
 public:
  TdxPDFTabbedStringFormatter(TdxPDFEditableFontData* fontData, bool useKerning,
                              double tabStopInterval, bool rightToLeft);
  std::unique_ptr<TdxPDFGlyphRun> FormatString(const std::u16string& line);

 private:
  TdxPDFEditableFontData* FFontData;
  double FEmTabStop;
  bool FShouldUseKerning;
  bool FRightToLeft;
};
