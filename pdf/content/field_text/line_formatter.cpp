/*
 * Cuts paragraphs into words and sets them on a current line, which joins the finished lines when
 * the next word no longer fits. FormatLine finds the words and counts the tabs before them,
 * CreateWord makes glyphs, PlaceWord chooses between trimming, wrapping and splitting, and
 * FinishLine closes the line. Glyphs are placed through virtual methods, which the trimming
 * algorithm calls too, so the right-to-left kind reuses the whole flow by adding at the front.
 * Finished lines pile up over FormatLine calls until taken or cleared.
 */
#include "pdf/content/field_text/line_formatter.h"

#include <cmath>

#include "pdf/content/field_text/line_trimming.h"
#include "pdf/fonts/editable_font_data.h"

namespace {

constexpr char16_t kSoftHyphen = u'\u00AD';

// A space counts as opening, so the break falls before a run of spaces and not after it: "ab  cd"
// gives "ab" and "  cd".
bool IsOpening(char16_t c) {
  return c == u'(' || c == u'[' || c == u'{' || c == u' ';
}

bool IsClosing(char16_t c) {
  return c == u'!' || c == u')' || c == u'?' || c == u']' || c == u'}';
}

// A run of spaces belongs to the word after it; nothing breaks after an
// opening bracket or before a closing one.
bool IsWordBreak(char16_t a, char16_t b) {
  if (IsOpening(a) || IsClosing(b)) return false;
  // "a(b)c" gives "a", "(b)" and "c"; "50%" gives "50" and "%".
  return a == u'\t' || b == u'\t' || a == u'%' || b == u'%' || IsOpening(b) || IsClosing(a);
}

std::unique_ptr<TdxPDFGlyphRun> CopyRun(const TdxPDFGlyphRun& run) {
  std::unique_ptr<TdxPDFGlyphRun> copy = run.CreateCompatible();
  copy->Append(run);
  return copy;
}

}  // namespace

// The trimming algorithm keeps a reference to this object and calls its virtual methods only
// later, from ProcessWord, when a derived formatter is complete.
TdxPDFLineFormatter::TdxPDFLineFormatter(int layoutLineCount, double tabStopInterval,
                                         TdxPDFEditableFontData* fontData,
                                         const TdxPDFGlyphRun& ellipsis,
                                         const TdxPDFStringFormat& format, double layoutWidth)
    : FCurrentLine(fontData->CreateGlyphRun()),
      FEmTabStopInterval(tabStopInterval),
      FFontData(fontData),
      FHyphenRun(fontData->ProcessString(u"-", mfNone, true)),
      FLayoutLineCount(layoutLineCount),
      FLayoutWidth(layoutWidth),
      FNoWrap(format.HasFlag(TdxPDFStringFormat::NoWrap)),
      FTrimmingAlgorithm(
          TdxPDFLineTrimmingAlgorithm::CreateAlgorithm(format.FTrimming, *this, ellipsis)) {}

TdxPDFLineFormatter::~TdxPDFLineFormatter() = default;

void TdxPDFLineFormatter::RemoveLastGlyph() {
  FCurrentLine->RemoveLast();
}

void TdxPDFLineFormatter::AddGlyph(const TdxPDFGlyph& glyph) {
  FCurrentLine->Append(glyph);
}

void TdxPDFLineFormatter::AddWord(const TdxPDFGlyphRun& word) {
  FCurrentLine->Append(word);
}

std::unique_ptr<TdxPDFGlyphRun> TdxPDFLineFormatter::GetWordGlyphs(
    const TdxPDFGlyphRun& word) const {
  return CopyRun(word);
}

TdxPDFFormatterWord TdxPDFLineFormatter::CreateWord(const std::u16string& text,
                                                    int tabCount) const {
  TdxPDFFormatterWord word;
  word.FText = text;
  if (!word.FText.empty() && word.FText.back() == kSoftHyphen) {
    word.FEndsWithSoftHyphen = true;
    word.FText.pop_back();
  }
  word.FGlyphs = FFontData->ProcessString(word.FText, FFlags, true);
  if (FEmTabStopInterval != 0 && tabCount > 0 && !word.FGlyphs->Empty()) {
    // The first tab goes to the first stop at or after the line's end, each
    // further one an interval on; offsets count leftwards, as in TJ.
    const double width = CurrentLineWidth();
    const double stops = tabCount + std::ceil(width / FEmTabStopInterval) - 1;
    std::unique_ptr<TdxPDFGlyphRun> moved = word.FGlyphs->CreateCompatible();
    TdxPDFGlyph first = word.FGlyphs->Glyphs().front();
    first.FOffset = width - stops * FEmTabStopInterval;
    moved->Append(first);
    for (size_t i = 1; i < word.FGlyphs->Glyphs().size(); ++i)
      moved->Append(word.FGlyphs->Glyphs()[i]);
    word.FGlyphs = std::move(moved);
  }
  return word;
}

bool TdxPDFLineFormatter::PlaceWord(const std::u16string& text, int tabCount) {
  TdxPDFFormatterWord word = CreateWord(text, tabCount);
  // Each pass either places the word or finishes a line first; a line is
  // finished at most once per word before it lands on an empty line.
  for (;;) {
    if (!FLines.empty() && IsCurrentLineEmpty()) {
      // A wrapped line starts without the spaces that led the word.
      const size_t start = word.FText.find_first_not_of(u' ');
      if (start != 0) {
        std::u16string trimmed = start == std::u16string::npos ? u"" : word.FText.substr(start);
        // CreateWord cut the soft hyphen off the text, so it goes back on for the second call to
        // set the flag again.
        if (word.FEndsWithSoftHyphen) trimmed += kSoftHyphen;
        word = CreateWord(trimmed, tabCount);
      }
    }
    std::unique_ptr<TdxPDFGlyphRun> glyphs = GetWordGlyphs(*word.FGlyphs);
    // The hyphen is due when the line ends after this word, not after the
    // word that no longer fits.
    if (FTrimmingAlgorithm &&
        (FNoWrap || FLayoutLineCount == static_cast<int64_t>(FLines.size()) + 1)) {
      FShouldAppendHyphen = word.FEndsWithSoftHyphen;
      return FTrimmingAlgorithm->ProcessWord(*glyphs);
    }
    if (FNoWrap) {
      AddWord(*glyphs);
      FShouldAppendHyphen = word.FEndsWithSoftHyphen;
      return false;
    }
    double needed = glyphs->Width();
    // Room for the hyphen is reserved now because FinishLine adds it without measuring: at a width
    // of 1000, a line of 600 refuses a word of 350 with a hyphen of 100.
    if (word.FEndsWithSoftHyphen) needed += FHyphenRun->Width();
    if (CurrentLineWidth() + needed <= FLayoutWidth) {
      AddWord(*glyphs);
      FShouldAppendHyphen = word.FEndsWithSoftHyphen;
      return false;
    }
    if (IsCurrentLineEmpty()) {
      FShouldAppendHyphen = false;
      // A word too wide for an empty line is split between glyphs, without hyphens: at a width of
      // 1000, four glyphs of 400 fill two lines. The line count is not checked here, so surplus
      // lines are left for the string formatter to cut.
      for (const TdxPDFGlyph& glyph : glyphs->Glyphs()) {
        if (CurrentLineWidth() + glyph.ActualWidth() <= FLayoutWidth) {
          AddGlyph(glyph);
        } else if (IsCurrentLineEmpty()) {
          // Wider than the whole line: alone on one.
          AddGlyph(glyph);
          FinishLine(false);
        } else {
          FinishLine(false);
          AddGlyph(glyph);
        }
      }
      FShouldAppendHyphen = word.FEndsWithSoftHyphen;
      return false;
    }
    FinishLine(false);
  }
}

void TdxPDFLineFormatter::FinishLine(bool paragraphEnd) {
  if (FShouldAppendHyphen && !paragraphEnd) AddWord(*FHyphenRun);
  FShouldAppendHyphen = false;
  // The move leaves the current line null, and the other methods dereference it unchecked, so a
  // new run must follow at once.
  FLines.push_back(std::move(FCurrentLine));
  FCurrentLine = FFontData->CreateGlyphRun();
  if (FTrimmingAlgorithm) FTrimmingAlgorithm->ResetLine();
}

void TdxPDFLineFormatter::FormatLine(const std::u16string& paragraph,
                                     TdxPDFGlyphMappingFlags flags) {
  FFlags = flags;
  size_t start = 0;
  int tabCount = 0;
  for (size_t i = 0; i + 1 < paragraph.size(); ++i) {
    if (!IsWordBreak(paragraph[i], paragraph[i + 1])) continue;
    // Tabs never become part of a word; they are counted and handed to the next word placed, whose
    // first glyph carries the shift.
    if (paragraph[i] == u'\t') {
      ++tabCount;
      start = i + 1;
      continue;
    }
    const bool stop = PlaceWord(paragraph.substr(start, i + 1 - start), tabCount);
    tabCount = 0;
    start = i + 1;
    if (stop) {
      FinishLine(true);
      return;
    }
  }
  std::u16string rest = paragraph.substr(std::min(start, paragraph.size()));
  // For a text of spaces alone the search gives npos, and npos + 1 wraps to 0, so everything is
  // erased.
  rest.erase(rest.find_last_not_of(u' ') + 1);
  if (!rest.empty() && PlaceWord(rest, tabCount)) {
    FinishLine(true);
    return;
  }
  // Reached with nothing placed as well, so an empty paragraph still takes up one line.
  FinishLine(true);
}

TdxPDFRTLLineFormatter::TdxPDFRTLLineFormatter(int layoutLineCount, double tabStopInterval,
                                               TdxPDFEditableFontData* fontData,
                                               const TdxPDFGlyphRun& ellipsis,
                                               const TdxPDFStringFormat& format, double layoutWidth)
    : TdxPDFLineFormatter(layoutLineCount, tabStopInterval, fontData, ellipsis, format,
                          layoutWidth) {
  std::unique_ptr<TdxPDFGlyphRun> space = fontData->ProcessString(u" ", mfNone, false);
  FSpaceGlyphIndex = space->Empty() ? 0 : space->Glyphs().front().FIndex;
}

void TdxPDFRTLLineFormatter::RemoveLastGlyph() {
  // The glyph placed last stands first.
  TdxPDFGlyphRun& line = CurrentLine();
  if (line.Empty()) return;
  std::unique_ptr<TdxPDFGlyphRun> rest = line.CreateCompatible();
  for (size_t i = 1; i < line.Glyphs().size(); ++i) rest->Append(line.Glyphs()[i]);
  while (!line.Empty()) line.RemoveLast();
  line.Append(*rest);
}

void TdxPDFRTLLineFormatter::AddGlyph(const TdxPDFGlyph& glyph) {
  CurrentLine().Prepend(glyph);
}

void TdxPDFRTLLineFormatter::AddWord(const TdxPDFGlyphRun& word) {
  CurrentLine().Prepend(word, FSpaceGlyphIndex);
}

// Callers place these glyphs one by one, each in front of the last, so the reversal cancels out: A
// B C is handed over as C B A and stands as A B C again.
std::unique_ptr<TdxPDFGlyphRun> TdxPDFRTLLineFormatter::GetWordGlyphs(
    const TdxPDFGlyphRun& word) const {
  std::unique_ptr<TdxPDFGlyphRun> reversed = word.CreateCompatible();
  for (auto it = word.Glyphs().rbegin(); it != word.Glyphs().rend(); ++it) reversed->Append(*it);
  return reversed;
}
