#include "pdf/content/text_recognition.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <span>

#include "pdf/content/bidi_text.h"
#include "pdf/content/content_limits.h"
#include "pdf/content/graphics_state.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/fonts/font_data.h"
#include "pdf/fonts/type3_font.h"

namespace {

using TMatrix = TdxPDFTransformationMatrix;

// Upright text, nearly all of it, is neither turned nor called out for.
TdxPointF RotateForRecognition(TdxPointF point, double angle) {
  return angle == 0 ? point : TdxPDFBaseTextUtils::RotatePoint(point, angle);
}

TdxPointF UnrotateForRecognition(TdxPointF point, double angle) {
  return angle == 0 ? point : TdxPDFBaseTextUtils::RotatePoint(point, -angle);
}

// In single precision, as the library's distance gives it.
float OrientedDistance(TdxPointF first, TdxPointF second, double angle) {
  return angle == 0 ? static_cast<float>(static_cast<double>(second.X) - first.X)
                    : TdxPDFBaseTextUtils::GetOrientedDistance(first, second, angle);
}

bool IsFinite(TdxPointF p) {
  return std::isfinite(p.X) && std::isfinite(p.Y);
}

float PointDistance(TdxPointF a, TdxPointF b) {
  double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
  // Along an axis, as the sides of upright glyphs lie, hypot is the other
  // difference's magnitude exactly.
  if (dy == 0) return static_cast<float>(std::fabs(dx));
  if (dx == 0) return static_cast<float>(std::fabs(dy));
  return static_cast<float>(std::hypot(dx, dy));
}

bool SameAngle(double a, double b) {
  double tolerance = std::max(1E-4 * std::min(std::fabs(a), std::fabs(b)), 1E-4);
  return std::fabs(a - b) <= tolerance;
}

bool Intersects(const TdxRectF& a, const TdxRectF& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Latin ligatures read as their letters, so that searching for "find"
// finds a word drawn with the fi ligature. Line and page breaks read as a
// space, other control characters (codes that map to nothing better) as the
// replacement character: a form feed or line break kept in a word would
// break the page's text where the page has no break.
std::u16string ReadableText(std::u16string text) {
  static const char16_t* const kLetters[] = {u"ff",  u"fi",      u"fl", u"ffi",
                                             u"ffl", u"\u017Ft", u"st"};
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x20 && c != u'\t') text[i] = c >= 10 && c <= 13 ? u' ' : char16_t(0xFFFD);
    if (c < 0xFB00 || c > 0xFB06) continue;
    std::u16string letters = kLetters[c - 0xFB00];
    text.replace(i, 1, letters);
    i += letters.size() - 1;
  }
  return text;
}

}  // namespace

// Blocks

TdxPDFTextBlock::TdxPDFTextBlock(const TdxPDFStringData& data, TdxPDFGraphicsState& state,
                                 const TdxPDFFontData& fontData, TdxPDFCodeTextCache* cache) {
  TdxPDFTextState& text = state.TextState();
  TMatrix t = TMatrix::Multiply(text.FTextMatrix, state.TransformMatrix());
  FFontSize = std::hypot(t.C(), t.D()) * text.AbsoluteFontSize();
  double h = std::hypot(t.A(), t.B()) * text.FHorizontalScaling / 100;
  FCharacterSpacing = static_cast<float>(text.FCharacterSpacing * h);
  FMinSpaceWidth = std::fabs(text.FFontSize * h) / 6;
  FMaxSpaceWidth = std::fabs(text.FFontSize * h) / 5.5;
  TdxPDFCustomFont* font = text.Font();
  auto* type3 = dynamic_cast<TdxPDFType3Font*>(font);
  TMatrix fontMatrix = type3 ? type3->Matrix() : TMatrix::Create(0.001, 0, 0, 0.001, 0, 0);
  TMatrix g = TMatrix::Multiply(fontMatrix, text.TextSpaceMatrix());
  TMatrix f = TMatrix::Multiply(g, t);
  FAngle = static_cast<float>(std::atan2(f.B(), f.A()));
  if (!std::isfinite(FAngle)) FAngle = 0;
  int corner = (f.A() < 0) == (f.D() < 0) ? 0 : (f.D() < 0 ? 2 : 1);
  bool vertical = font && font->IsVertical();
  double ascent = fontData.Metrics().FAscent < 0 ? 1 : fontData.Metrics().FAscent;
  double descent = fontData.Metrics().FDescent;
  const TdxPDFBytesDynArray& codes = data.GetCharCodes();
  const std::vector<uint16_t>& values = data.GetStr();
  size_t count = std::min({codes.size(), values.size(), data.FAdvances.size()});
  FCharacters.reserve(count);
  // Held for the string: a generated font's mapping may be replaced meanwhile.
  const std::shared_ptr<const TdxPDFCharacterMapping> mapping = fontData.CMap();
  bool composite = !type3 && font && font->GetSubTypeName() == "Type0";
  double penX = 0, penY = 0;
  // G, then the move to the glyph origin, then T: the move only shifts G's
  // offset, so a glyph's matrix differs from the block's in e and f alone.
  // Its products are those of TMatrix::Multiply and Transform, term for term
  // and rounded to single precision where they round, in place of a matrix
  // product and four calls per glyph.
  const double ta = t.A(), tb = t.B(), tc = t.C(), td = t.D(), te = t.E(), tf = t.F();
  const double ga = g.A(), gb = g.B(), gc = g.C(), gd = g.D();
  const double a = static_cast<float>(ga * ta + gb * tc), b = static_cast<float>(ga * tb + gb * td);
  const double c = static_cast<float>(gc * ta + gd * tc), d = static_cast<float>(gc * tb + gd * td);
  const float ge = g.E(), gf = g.F();
  const double up = static_cast<float>(ascent), down = static_cast<float>(descent);
  for (size_t i = 0; i < count; ++i) {
    double w = fontData.GetWidth(values[i]);
    if (composite) {
      w = font->GetCharacterWidth(values[i]);
      if (w <= 0) w = fontData.MissingWidth();
    }
    const double e1 = static_cast<float>(ge + penX), f1 = static_cast<float>(gf + penY);
    const double e = static_cast<float>(e1 * ta + f1 * tc + te);
    const double f = static_cast<float>(e1 * tb + f1 * td + tf);
    if (vertical)
      penY -= data.FAdvances[i];
    else
      penX += data.FAdvances[i];
    auto transform = [&](double x, double y) {
      return TdxPointF(static_cast<float>(x * a + y * c + e),
                       static_cast<float>(x * b + y * d + f));
    };
    TdxPointF points[3] = {transform(0, up), transform(static_cast<float>(w), up),
                           transform(0, down)};
    TdxPointF origin = transform(0, 0);
    // Hostile matrices give NaN or infinite boxes: such glyphs are left out.
    if (!IsFinite(points[0]) || !IsFinite(points[1]) || !IsFinite(points[2]) || !IsFinite(origin))
      continue;
    TdxPDFTextCharacter character;
    character.Bounds =
        TdxPDFOrientedRect::Create(points[corner], PointDistance(points[0], points[1]),
                                   PointDistance(points[0], points[2]), FAngle);
    character.BaseLineLocation = origin;
    character.FontSizeF = static_cast<float>(FFontSize);
    if (cache && codes[i].size() == 1) {
      uint8_t code = codes[i][0];
      if (!cache->Known[code]) {
        cache->Texts[code] = ReadableText(fontData.GetText(codes[i], values[i], mapping.get()));
        cache->Known[code] = true;
      }
      character.Text = cache->Texts[code];
    } else {
      character.Text = ReadableText(fontData.GetText(codes[i], values[i], mapping.get()));
    }
    FCharacters.push_back(std::move(character));
  }
}

// Parser state

TdxPDFTextParserState::TdxPDFTextParserState(const TdxPDFTextBlocks& blocks,
                                             const TdxRectF& pageCropBox)
    : FBlocks(blocks),
      FPageCropBox(pageCropBox),
      FPreviousCharacterBlock(blocks.front().get()),
      FPreviousCharacter(&blocks.front()->Characters().front()),
      FCurrentCharacter(FPreviousCharacter) {}

bool TdxPDFTextParserState::MoveToNextCharacter() {
  FPreviousCharacter = FCurrentCharacter;
  if (++FCharacterIndex >= CurrentBlock().Characters().size()) return false;
  FPreviousCharacterBlock = &CurrentBlock();
  FCurrentCharacter = &CurrentBlock().Characters()[FCharacterIndex];
  return true;
}

bool TdxPDFTextParserState::MoveToNextBlock() {
  if (FBlockIndex + 1 >= FBlocks.size()) return false;
  FPreviousCharacterBlock = &CurrentBlock();
  ++FBlockIndex;
  FCharacterIndex = 0;
  FCurrentCharacter = &CurrentBlock().Characters().front();
  return true;
}

void TdxPDFTextParserState::MoveNext() {
  if (!MoveToNextCharacter() && !MoveToNextBlock()) {
    FIsFinished = true;
    return;
  }
  const std::u16string& current = FCurrentCharacter->Text;
  const std::u16string& previous = FPreviousCharacter->Text;
  FIsRTL =
      TdxPDFBaseTextUtils::HasRTLMarker(current) || TdxPDFBaseTextUtils::HasRTLMarker(previous);
  FIsCJKWord = TdxPDFBaseTextUtils::HasCJKMarker(current);
  FIsLineStart =
      !SameAngle(FPreviousCharacterBlock->Angle(), CurrentBlock().Angle()) || IsNewLine();
  FIsSpace = FIsLineStart || TdxPDFBaseTextUtils::IsWhiteSpace(current) || IsWordBreak();
  FLastGapBroke = FIsSpace;
  FIsSeparator = TdxPDFBaseTextUtils::IsSeparator(previous);
  FIsWrap = FIsLineStart &&
            TdxPDFBaseTextUtils::IsWrapSymbol(FPreviousCharacterBlock->Characters().back().Text) &&
            CurrentBlock().Characters().front().BaseLineLocation.Y <=
                FPreviousCharacterBlock->Characters().front().BaseLineLocation.Y;
}

bool TdxPDFTextParserState::IsNewLine() const {
  if (FPreviousCharacterBlock == &CurrentBlock()) return false;
  const TdxPDFTextCharacter& previous = FPreviousCharacterBlock->Characters().front();
  const TdxPDFTextCharacter& current = CurrentBlock().Characters().front();
  double dy =
      UnrotateForRecognition(previous.BaseLineLocation, FPreviousCharacterBlock->Angle()).Y -
      UnrotateForRecognition(current.BaseLineLocation, CurrentBlock().Angle()).Y;
  return std::fabs(dy) > 0.3 * std::min(previous.Bounds.Height, current.Bounds.Height) &&
         !IsSubscriptOrSuperscript(previous, current);
}

bool TdxPDFTextParserState::IsSubscriptOrSuperscript(const TdxPDFTextCharacter& previous,
                                                     const TdxPDFTextCharacter& current) const {
  // Browsers set superscripts a size step (1.2) smaller: reference marks
  // printed from a web page stay beside their words.
  float h1 = previous.Bounds.Height, h2 = current.Bounds.Height;
  if (!(h1 < h2 / 1.2f) && !(h2 < h1 / 1.2f)) return false;
  float top1 = UnrotateForRecognition(previous.Bounds.TopLeft(), previous.Bounds.Angle).Y;
  float top2 = UnrotateForRecognition(current.Bounds.TopLeft(), current.Bounds.Angle).Y;
  float overlap = std::min(top1, top2) - std::max(top1 - h1, top2 - h2);
  return overlap >= 0.35f * std::min(h1, h2);
}

// A gap that is the string's character spacing is the letters' tracking, not
// a space, where the gap before it inside the word or the one after it is
// the spacing too: ps2pdf sets single word gaps as character spacing,
// between two glyphs of a string whose other gaps its offsets close. A gap
// of a space's width after letters that touch is a space: there the spacing
// sets a one-letter word apart ("invoke" "d[2.5]a" "s[2.5]a[2.5]l").
bool TdxPDFTextParserState::IsTrackingGap(double gap, double before, double spacing,
                                          double space) const {
  auto isSpacing = [spacing](double g) {
    return std::isfinite(g) && std::fabs(g) > 1E-12 && std::fabs(1 - spacing / g) < 0.3;
  };
  if (std::fabs(spacing) <= 1E-4 || !isSpacing(gap)) return false;
  if (std::isfinite(before) && std::fabs(before) < 0.25 * std::fabs(spacing) && gap > space)
    return false;
  return isSpacing(before) || isSpacing(GapAfterCurrent());
}

// From the current character to the next: of its string, or the first of
// the next string set with the same character spacing (tracked letters may
// be shown a few at a time); NaN at the end.
double TdxPDFTextParserState::GapAfterCurrent() const {
  const TdxPDFTextCharacters& characters = CurrentBlock().Characters();
  const TdxPDFTextCharacter* next = nullptr;
  if (FCharacterIndex + 1 < characters.size()) {
    next = &characters[FCharacterIndex + 1];
  } else if (FBlockIndex + 1 < FBlocks.size()) {
    const TdxPDFTextBlock& block = *FBlocks[FBlockIndex + 1];
    if (!block.Characters().empty() &&
        std::fabs(block.CharacterSpacing() - CurrentBlock().CharacterSpacing()) <= 1E-4)
      next = &block.Characters().front();
  }
  if (!next) return std::numeric_limits<double>::quiet_NaN();
  return OrientedDistance(FCurrentCharacter->BaseLineLocation, next->BaseLineLocation,
                          CurrentBlock().Angle()) -
         FCurrentCharacter->Bounds.Width;
}

bool TdxPDFTextParserState::IsWordBreak() {
  const TdxPDFTextCharacter& current = *FCurrentCharacter;
  const TdxPDFTextCharacter& previous = *FPreviousCharacter;
  double m = 0.3 * (current.Bounds.Width + previous.Bounds.Width) / 2;
  if (FIsRTL) {
    double angle = current.Bounds.Angle;
    double d1 = TdxPDFBaseTextUtils::GetOrientedDistance(current.Bounds.TopRight(),
                                                         FCurrentWordLeftBoundary, angle);
    double d2 = TdxPDFBaseTextUtils::GetOrientedDistance(FCurrentWordRightBoundary,
                                                         current.Bounds.TopLeft(), angle);
    return d1 > m || d2 > m;
  }
  double gap = OrientedDistance(previous.BaseLineLocation, current.BaseLineLocation,
                                FPreviousCharacterBlock->Angle()) -
               previous.Bounds.Width;
  if (!std::isfinite(gap)) return true;
  // The gap before counts where it stayed inside a word.
  double before = FLastGapEnd == &previous && !FLastGapBroke
                      ? FLastGap
                      : std::numeric_limits<double>::quiet_NaN();
  FLastGap = gap, FLastGapEnd = &current;
  bool sameBlock = FPreviousCharacterBlock == &CurrentBlock();
  double s = sameBlock
                 ? CurrentBlock().MaxSpaceWidth()
                 : (FPreviousCharacterBlock->MinSpaceWidth() + CurrentBlock().MinSpaceWidth()) / 2;
  // Whatever the letters' widths, a gap of 0.15 em is a space (other
  // readers break words there too): wide letters must not raise it.
  double em = 3 * (FPreviousCharacterBlock->MinSpaceWidth() + CurrentBlock().MinSpaceWidth());
  double t = std::min((m + s) / 2, 0.165 * em);
  if (IsTrackingGap(gap, before, FPreviousCharacterBlock->CharacterSpacing(),
                    FPreviousCharacterBlock->MaxSpaceWidth()))
    return false;
  bool wide = gap < -0.1 ? t + previous.Bounds.Width < std::fabs(gap) : t <= 1.1 * gap;
  // Letters the word set apart evenly (tracking) break only at a gap half a
  // space wider than theirs; kerning's small gaps barely raise the threshold.
  if (wide)
    return !(FCurrentDistancesCount > 0 &&
             FCurrentDistancesSum / FCurrentDistancesCount + t / 2 > std::fabs(gap));
  if (gap > 0.1 * m) {
    FCurrentDistancesSum += gap;
    ++FCurrentDistancesCount;
  }
  return false;
}

// Words

TdxPDFPageWordBuilder::TdxPDFPageWordBuilder(TdxPDFTextParserState& state)
    : FParserState(state), FGlyphs(MakeRef<TdxPDFTextGlyphs>()) {
  // Room for every glyph of the page: the parts take no more.
  size_t count = 0;
  for (const auto& block : state.Blocks()) count += block->Characters().size();
  FGlyphs->Characters.reserve(count);
}

void TdxPDFPageWordBuilder::Reset() {
  FPartStart = FGlyphs->Characters.size();
  FWordMinX = FWordMaxX = FWordMinY = FWordMaxY = FWordAngle = 0;
}

void TdxPDFPageWordBuilder::AddCurrentCharacter() {
  const TdxPDFTextCharacter& c = FParserState.CurrentCharacter();
  if (c.Text == u"\u00A0" || c.Text == u" " || c.Text == u"\t") {
    FFollowedWhiteSpace = true;
    return;
  }
  float angle = FParserState.CurrentBlock().Angle();
  TdxPointF origin = UnrotateForRecognition(c.BaseLineLocation, angle);
  float y0 = UnrotateForRecognition(c.Bounds.GetBottomLeft(), angle).Y;
  float y1 = y0 + c.Bounds.Height;
  TdxPDFTextCharacters& glyphs = FGlyphs->Characters;
  bool empty = glyphs.size() == FPartStart;
  if (empty) {
    FWordMinX = origin.X;
    FWordMinY = y0;
    FWordMaxY = y1;
    FWordAngle = angle;
  } else {
    FWordMinY = std::min(FWordMinY, y0);
    FWordMaxY = std::max(FWordMaxY, y1);
  }
  TdxRectF box = c.Bounds.GetBoundingRectF();
  // The glyph's own width along its baseline: the axis-aligned box would
  // give the height for text turned a quarter.
  float width = c.Bounds.Width;
  if (box.Width() > 0 && box.Height() >= 0 && width > 0 &&
      Intersects(box, FParserState.PageCropBox())) {
    FWordMaxX = empty ? origin.X + width : std::max(FWordMaxX, origin.X + width);
    FWordMinX = std::min(FWordMinX, origin.X);
    glyphs.push_back(c);
  }
  FParserState.SetWordBoundaries(RotateForRecognition(TdxPointF(FWordMinX, FWordMaxY), FWordAngle),
                                 RotateForRecognition(TdxPointF(FWordMaxX, FWordMaxY), FWordAngle));
}

TdxPDFTextWordPtr TdxPDFPageWordBuilder::BuildNextWord(float lineXOffset) {
  Reset();
  FFollowedWhiteSpace = false;
  FParserState.ClearDistancesCounter();
  int wrapOffset = 0;
  // The first part, and the list only for a word wrapped onto further lines.
  TdxPDFTextWordPartPtr first;
  TdxPDFTextWordPartList parts;
  while (true) {
    do {
      AddCurrentCharacter();
      FParserState.MoveNext();
    } while (!FParserState.FIsSpace && !FParserState.FIsSeparator && !FParserState.FIsCJKWord &&
             !FParserState.FIsFinished);
    FParserState.ClearDistancesCounter();
    TdxPDFOrientedRect bounds = TdxPDFOrientedRect::Create(
        RotateForRecognition(TdxPointF(FWordMinX, FWordMaxY), FWordAngle), FWordMaxX - FWordMinX,
        FWordMaxY - FWordMinY, FWordAngle);
    bool wrap = FParserState.FIsWrap && bounds.Left >= lineXOffset;
    bool ended = !(wrap || (!FParserState.FIsSpace && !FParserState.FIsFinished));
    TdxPDFTextCharacters& glyphs = FGlyphs->Characters;
    auto part = MakeRef<TdxPDFTextWordPart>(bounds, FGlyphs, FPartStart, glyphs.size() - FPartStart,
                                            ended, wrapOffset);
    if (part->IsEmpty()) {
      glyphs.resize(FPartStart);
      return nullptr;
    }
    size_t length = part->Text().size();
    if (!first && parts.empty()) {
      first = std::move(part);
    } else {
      if (first) parts.push_back(std::move(first));
      parts.push_back(std::move(part));
    }
    if (wrap && length > 1 && !FParserState.FIsFinished) {
      wrapOffset += static_cast<int>(length);
      // The continuation starts its line: nothing on it lies further left.
      lineXOffset = 1.1754944E-38f;
      Reset();
      continue;
    }
    if (parts.empty()) return MakeRef<TdxPDFTextWord>(std::move(first));
    return MakeRef<TdxPDFTextWord>(std::move(parts));
  }
}

// Lines

// A line made only of single letters drawn apart (a comb field's cells,
// letter-spaced titles) reads as pdftotext reads it: a gap below 1.3 times
// the line's smallest one and below 0.4 em joins two letters into a word. A
// space character or a word of two letters on the line keeps its words.
void TdxPDFPageTextLineBuilder::JoinSpacedLetters() {
  // Parts carried from a word wrapped onto this line are not letters of it.
  if (FLineHasWhiteSpace || FWordList.size() < 2 || !FWordPartList.empty()) return;
  float angle = FWordList.front()->Bounds().Angle;
  float fontSize = 0, minGap = 0;
  std::vector<float> lefts, rights, gaps;
  for (size_t i = 0; i < FWordList.size(); ++i) {
    const TdxPDFTextWord& word = *FWordList[i];
    if (word.Parts().size() != 1) return;
    const TdxPDFTextWordPart& part = *word.Parts().front();
    if (part.Characters().size() != 1 || part.Text().size() != 1) return;
    const TdxPDFTextCharacter& c = part.Characters().front();
    if (TdxPDFBaseTextUtils::HasCJKMarker(c.Text) || TdxPDFBaseTextUtils::HasRTLMarker(c.Text))
      return;
    const TdxPDFOrientedRect& b = part.Bounds();
    if (!SameAngle(b.Angle, angle)) return;
    if (i == 0) fontSize = c.FontSizeF;
    if (std::fabs(c.FontSizeF - fontSize) > 0.05f * fontSize) return;
    float left = UnrotateForRecognition(b.TopLeft(), angle).X;
    if (i > 0) {
      float gap = left - rights.back();
      // Letters drawn out of order or over each other are not spaced text.
      if (!(gap > 0)) return;
      minGap = i == 1 ? gap : std::min(minGap, gap);
      gaps.push_back(gap);
    }
    lefts.push_back(left);
    rights.push_back(left + b.Width);
  }
  float threshold = std::min(1.3f * minGap, 0.4f * fontSize);
  TdxPDFTextWordList words;
  for (size_t first = 0; first < FWordList.size();) {
    size_t last = first;
    while (last + 1 < FWordList.size() && gaps[last] < threshold) ++last;
    if (last == first) {
      words.push_back(FWordList[first++]);
      continue;
    }
    TdxPDFTextCharacters characters;
    float top = -std::numeric_limits<float>::infinity(), bottom = -top;
    for (size_t i = first; i <= last; ++i) {
      const TdxPDFTextWordPart& part = *FWordList[i]->Parts().front();
      float y = UnrotateForRecognition(part.Bounds().TopLeft(), angle).Y;
      top = std::max(top, y);
      bottom = std::min(bottom, y - part.Bounds().Height);
      characters.push_back(part.Characters().front());
    }
    auto part = MakeRef<TdxPDFTextWordPart>(
        TdxPDFOrientedRect::Create(
            TdxPDFBaseTextUtils::RotatePoint(TdxPointF(lefts[first], top), angle),
            rights[last] - lefts[first], top - bottom, angle),
        std::move(characters), true, 0);
    words.push_back(MakeRef<TdxPDFTextWord>(std::move(part)));
    first = last + 1;
  }
  FWordList = std::move(words);
}

void TdxPDFPageTextLineBuilder::AddLine(TdxPDFTextLineList& lines) {
  auto x = [](const TdxPDFTextWordPtr& word) {
    const TdxPDFOrientedRect& b = word->Parts().front()->Bounds();
    return UnrotateForRecognition(b.TopLeft(), b.Angle).X;
  };
  // In the order drawn: letters drawn out of order are not one word.
  JoinSpacedLetters();
  FLineHasWhiteSpace = false;
  std::stable_sort(
      FWordList.begin(), FWordList.end(),
      [&](const TdxPDFTextWordPtr& a, const TdxPDFTextWordPtr& b) { return x(a) < x(b); });
  for (const TdxPDFTextWordPtr& word : FWordList) {
    word->SetIndex(FWordIndex++);
    FWordPartList.push_back(word->Parts().front());
  }
  // The line takes the words and parts, in lists of their size, without
  // counting each one up and down again; the builder's lists keep their room.
  lines.Lines.push_back(MakeRef<TdxPDFTextLine>(
      TdxPDFTextWordList(std::make_move_iterator(FWordList.begin()),
                         std::make_move_iterator(FWordList.end())),
      TdxPDFTextWordPartList(std::make_move_iterator(FWordPartList.begin()),
                             std::make_move_iterator(FWordPartList.end()))));
  FWordList.clear();
  FWordPartList.clear();
}

void TdxPDFPageTextLineBuilder::Populate(TdxPDFTextLineList& lines) {
  constexpr float minOffset = 1.1754944E-38f;
  while (true) {
    TdxPDFTextWordPtr word = FWordBuilder.BuildNextWord(FLineXOffset);
    if (word) {
      if (FWordBuilder.FollowedWhiteSpace() && !FWordList.empty()) FLineHasWhiteSpace = true;
      float left = word->Parts().front()->Bounds().Left;
      bool duplicate = false;
      for (size_t i = 0; i < FWordList.size() && !duplicate; ++i)
        duplicate = std::fabs(FWordLefts[i] - left) < 1 && FWordList[i]->Overlap(*word);
      if (!duplicate &&
          static_cast<int64_t>(FWordList.size()) < TdxPDFContentLimits::RecognizedWordsPerLine) {
        FWordList.push_back(word);
        FWordLefts.push_back(left);
        FLineXOffset = std::max(FLineXOffset, word->Parts().front()->Bounds().GetRight());
        std::span<const TdxPDFTextWordPartPtr> parts = word->Parts();
        if (parts.size() > 1) {
          AddLine(lines);
          for (size_t i = 1; i + 1 < parts.size(); ++i)
            lines.Lines.push_back(
                MakeRef<TdxPDFTextLine>(TdxPDFTextWordList(), TdxPDFTextWordPartList{parts[i]}));
          FWordList.clear();
          FWordLefts.clear();
          FWordPartList.clear();
          FWordPartList.push_back(parts.back());
          FLineXOffset = minOffset;
        }
      }
    }
    if (!FParserState.FIsLineStart && !FParserState.FIsFinished) continue;
    if (!FWordList.empty() || !FWordPartList.empty()) {
      AddLine(lines);
      if (FParserState.FIsFinished) return;
      FWordList.clear();
      FWordLefts.clear();
      FWordPartList.clear();
    } else if (FParserState.FIsFinished) {
      return;
    }
    // Each line measures its own right end for the hyphen-wrap test.
    FLineXOffset = minOffset;
  }
}
