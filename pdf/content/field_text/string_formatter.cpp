/*
 * Turns a string into glyph runs, one per line, inside a rectangle or from a point. The rectangle
 * path derives a line count from the height and a line width from the font size, feeds the
 * paragraphs to a line formatter and cuts surplus lines. The point path neither wraps nor trims
 * and gives each paragraph to the tabbed formatter. Both overwrite the flag behind
 * ShowWithGlyphOffsets, so it must be read before the next layout.
 */
#include "pdf/content/field_text/string_formatter.h"

#include <algorithm>
#include <cmath>

#include "pdf/content/bidi_text.h"
#include "pdf/content/content_limits.h"
#include "pdf/fonts/editable_font_data.h"

namespace {

// Splits at every "\n" and every "\r"; empty pieces stay.
std::vector<std::u16string> SplitLines(const std::u16string& text) {
  // Starting with one piece makes an empty text one empty line; "a\n\nb" gives "a", "" and "b".
  std::vector<std::u16string> result(1);
  for (char16_t c : text) {
    if (c == u'\n' || c == u'\r')
      result.emplace_back();
    else
      result.back() += c;
  }
  return result;
}

}  // namespace

TdxPDFStringFormatter::TdxPDFStringFormatter(const TdxPDFFontInfo& fontInfo)
    : TdxPDFStringFormatter(fontInfo, TdxPDFLineSpacing(fontInfo.FFontData->Metrics())) {
  // The delegated constructor stored the address of a temporary that is gone by now, so the
  // pointer has to be moved to an owned object before anything reads it.
  FOwnLineSpacing = std::make_unique<TdxPDFLineSpacing>(fontInfo.FFontData->Metrics());
  FLineSpacing = FOwnLineSpacing.get();
}

TdxPDFStringFormatter::TdxPDFStringFormatter(const TdxPDFFontInfo& fontInfo,
                                             const TdxPDFCustomSpacing& lineSpacing)
    : FEllipsis(fontInfo.FFontData->ProcessString(u"...", mfNone, true)),
      FFontData(fontInfo.FFontData),
      FFontSize(fontInfo.FFontSize),
      FLineSpacing(&lineSpacing) {
  std::unique_ptr<TdxPDFGlyphRun> space = FFontData->ProcessString(u" ", mfNone, false);
  if (!space->Empty() && space->Glyphs().front().FIndex != 0)
    FSpaceGlyphIndex = space->Glyphs().front().FIndex;
}

TdxPDFStringFormatter::~TdxPDFStringFormatter() = default;

std::u16string TdxPDFStringFormatter::ProcessHotkeyPrefixes(const std::u16string& text) {
  std::u16string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') {
      result += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == u'&') {
      result += u'&';
      // Skipping the second sign keeps it from starting a new prefix: "&&&x" gives "&x". A single
      // sign at the end is dropped.
      ++i;
    }
  }
  return result;
}

int TdxPDFStringFormatter::CalculateLineCount(double height, bool limited) const {
  const TdxFontFileFontMetrics metrics = FFontData->Metrics();
  const double ascentAndDescent = metrics.GetAscent(FFontSize) + metrics.GetDescent(FFontSize);
  const double spacing = FLineSpacing->GetValue(FFontSize);
  // Too low for one full line: none when limited, otherwise one if at least a quarter of the
  // spacing is there. The negated test also catches a NaN.
  if (!(ascentAndDescent <= height)) return !limited && height >= FLineAppearanceFactor * spacing;
  // No spacing (a zero size, a font without metrics): one line stands.
  if (!(spacing > 0) || !std::isfinite(height)) return 1;
  const double lines = (height - ascentAndDescent) / spacing;
  // With ascent and descent of 10, a spacing of 12 and a height of 37, lines is 2.25: three lines
  // when limited, and four otherwise, as the remaining quarter is enough to show a part of one.
  double count = std::floor(lines) + 1;
  if (!limited && lines - std::floor(lines) >= FLineAppearanceFactor) count += 1;
  // The cap comes before the cast because converting a double outside the range of int is
  // undefined.
  return static_cast<int>(std::min<double>(count, TdxPDFContentLimits::MaxFieldTextLines));
}

TdxPDFGlyphRunList TdxPDFStringFormatter::FormatString(const std::u16string& text,
                                                       const TdxPDFRectangle& rect,
                                                       double tabStopInterval, bool useKerning,
                                                       const TdxPDFStringFormat& format) {
  FShowWithGlyphOffsets = tabStopInterval != 0 || useKerning;
  bool limited = format.HasFlag(TdxPDFStringFormat::LineLimit);
  const int lineCount = CalculateLineCount(rect.Height(), limited);
  // Widened only after the count is taken: trimming alone still counts a partly visible line, but
  // layout must stop at that count.
  limited = limited || format.FTrimming != stNone;
  double layoutWidth = 0;
  if (FFontSize > 0) {
    const double margins = (format.FLeadingMarginFactor + format.FTrailingMarginFactor) * FFontSize;
    // Glyph space is a thousandth of the size: a width of 100 at size 12 with both default margins
    // gives (100 - 4) * 1000 / 12 = 8000.
    layoutWidth = std::max((rect.Width() - margins) * 1000 / FFontSize, 0.0);
    if (!std::isfinite(layoutWidth)) layoutWidth = 0;
  }
  std::unique_ptr<TdxPDFLineFormatter> formatter;
  // The text's own marker picks the formatter; the format's direction only reaches the glyph
  // mapping flags.
  if (TdxPDFBaseTextUtils::HasRTLMarker(text))
    formatter = std::make_unique<TdxPDFRTLLineFormatter>(lineCount, tabStopInterval, FFontData,
                                                         *FEllipsis, format, layoutWidth);
  else
    formatter = std::make_unique<TdxPDFLineFormatter>(lineCount, tabStopInterval, FFontData,
                                                      *FEllipsis, format, layoutWidth);
  std::u16string prepared = text;
  // Leaves one "\n" for each pair, since SplitLines would otherwise see two breaks and add an
  // empty line.
  for (size_t at = prepared.find(u"\r\n"); at != std::u16string::npos;
       at = prepared.find(u"\r\n", at))
    prepared.erase(at, 1);
  if (format.FHotkeyPrefix == hpHide) prepared = ProcessHotkeyPrefixes(prepared);
  return FormatString(SplitLines(prepared), *formatter, useKerning, format, lineCount, limited);
}

TdxPDFGlyphRunList TdxPDFStringFormatter::FormatString(
    const std::vector<std::u16string>& paragraphs, TdxPDFLineFormatter& formatter, bool useKerning,
    const TdxPDFStringFormat& format, int lineCount, bool limited) {
  TdxPDFGlyphMappingFlags flags = mfNone;
  if (useKerning) flags |= mfUseKerning;
  if (format.FDirectionRightToLeft) flags |= mfDirectionRightToLeft;
  for (const std::u16string& paragraph : paragraphs) {
    formatter.FormatLine(paragraph, flags);
    // Tested between paragraphs only, so a long one can overshoot the count; the resize below cuts
    // the excess.
    if (limited && static_cast<int64_t>(formatter.GetLines().size()) >= lineCount) break;
  }
  TdxPDFGlyphRunList lines = formatter.TakeLines();
  if (limited && static_cast<int64_t>(lines.size()) > lineCount)
    lines.resize(static_cast<size_t>(std::max(lineCount, 0)));
  return lines;
}

// The point only selects this overload; its value is not read.
TdxPDFGlyphRunList TdxPDFStringFormatter::FormatString(const std::u16string& text, TdxPointF,
                                                       double tabStopInterval, bool useKerning,
                                                       const TdxPDFStringFormat& format) {
  FShowWithGlyphOffsets = tabStopInterval != 0 || useKerning;
  std::u16string prepared = format.FHotkeyPrefix == hpHide ? ProcessHotkeyPrefixes(text) : text;
  TdxPDFTabbedStringFormatter tabbed(FFontData, useKerning, tabStopInterval,
                                     format.FDirectionRightToLeft);
  TdxPDFGlyphRunList lines;
  for (const std::u16string& line : SplitLines(prepared))
    lines.push_back(tabbed.FormatString(line));
  return lines;
}

TdxPDFTabbedStringFormatter::TdxPDFTabbedStringFormatter(TdxPDFEditableFontData* fontData,
                                                         bool useKerning, double tabStopInterval,
                                                         bool rightToLeft)
    : FFontData(fontData),
      FEmTabStop(tabStopInterval),
      FShouldUseKerning(useKerning),
      FRightToLeft(rightToLeft) {}

std::unique_ptr<TdxPDFGlyphRun> TdxPDFTabbedStringFormatter::FormatString(
    const std::u16string& line) {
  TdxPDFGlyphMappingFlags flags = mfNone;
  if (FShouldUseKerning) flags |= mfUseKerning;
  if (FRightToLeft) flags |= mfDirectionRightToLeft;
  if (line.find(u'\t') == std::u16string::npos) return FFontData->ProcessString(line, flags, true);
  std::unique_ptr<TdxPDFGlyphRun> run = FFontData->CreateGlyphRun();
  int tabs = 0;
  size_t start = 0;
  // Runs one step past the end so that the last piece is flushed like those before a tab.
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] != u'\t') continue;
    if (i > start) {
      std::unique_ptr<TdxPDFGlyphRun> part =
          FFontData->ProcessString(line.substr(start, i - start), flags, true);
      for (size_t g = 0; g < part->Glyphs().size(); ++g) {
        TdxPDFGlyph glyph = part->Glyphs()[g];
        if (g == 0 && FEmTabStop != 0) {
          const double width = run->Width();
          // At a width of 1400 with stops every 1000, one tab gives 1 + 1 = 2 stops and an offset
          // of -600. A piece that opens the line has no tabs and no width before it, so its offset
          // is zero.
          const double stops = std::nearbyint(width / FEmTabStop) + tabs;
          glyph.FOffset = -(stops * FEmTabStop - width);
        }
        run->Append(glyph);
      }
      tabs = 0;
    }
    // Tabs in a row add up because an empty piece does not reset the count; tabs at the end add no
    // glyphs.
    if (i < line.size()) ++tabs;
    start = i + 1;
  }
  return run;
}
