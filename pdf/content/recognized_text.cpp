/*
 * Turns runs of recognised glyphs into word parts, words and lines, and answers questions about
 * them: the text of a range, the position under a point, the boxes a range covers. A word passes
 * its number on to its parts, and lines build and match positions from those numbers, so words
 * have to be numbered before a line is searched. Point search and range boxes work in a frame
 * turned back by the text's angle, where a line runs along x. Text of a range goes through
 * AppendPart, which cuts one part to the range and feeds the BiDi builder. A line's own text and
 * box are made on first use and then kept.
 */
#include "pdf/content/recognized_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pdf/content/bidi_text.h"
#include "pdf/document/resources/xobject.h"

namespace {

// The text of a word part none of whose characters starts right-to-left: the
// joined texts, as the BiDi builder gives them, without its runs and their
// allocations (most parts of most pages). False when one does start so.
bool JoinPlainText(std::span<const TdxPDFTextCharacter> characters, std::u16string& text) {
  const TdxBiDiCharacterClasses& classes = TdxBiDiCharacterClasses::Instance();
  size_t length = 0;
  for (const TdxPDFTextCharacter& character : characters) {
    const std::u16string& piece = character.Text;
    // The builder reads a lone null as a space.
    bool loneNull = piece.size() == 1 && piece[0] == 0;
    // Only the first unit of each piece is tested. Returning before anything is appended leaves
    // text untouched, so JoinText can still fill it through the builder.
    if (!piece.empty() && !loneNull && classes.GetCharacterClass(piece[0]) == bccRTL) return false;
    length += piece.size();
  }
  text.reserve(length);
  for (const TdxPDFTextCharacter& character : characters) {
    const std::u16string& piece = character.Text;
    if (piece.size() == 1 && piece[0] == 0)
      text += u' ';
    else
      text += piece;
  }
  return true;
}

// Turns a point back by the text's angle, so that places along a line compare by X alone;
// RotatePoint with the angle itself is the way back.
TdxPointF Unrotate(TdxPointF point, double angle) {
  return TdxPDFBaseTextUtils::RotatePoint(point, -angle);
}

// The box of axis-aligned bounding rectangles around the parts' boxes, as
// an oriented box of angle 0 (top-left at the largest y).
TdxPDFOrientedRect BoundingBox(std::span<const TdxPDFTextWordPartPtr> parts) {
  if (parts.empty()) return TdxPDFOrientedRect::Empty();
  TdxRectF r = parts[0]->Bounds().GetBoundingRectF();
  for (const TdxPDFTextWordPartPtr& part : parts.subspan(1)) {
    TdxRectF b = part->Bounds().GetBoundingRectF();
    // Top holds the smaller y here and Bottom the larger: boxes over y 80..90 and 100..112 give a
    // top-left corner at y 112 and a height of 32.
    r.Left = std::min(r.Left, b.Left);
    r.Top = std::min(r.Top, b.Top);
    r.Right = std::max(r.Right, b.Right);
    r.Bottom = std::max(r.Bottom, b.Bottom);
  }
  return TdxPDFOrientedRect::Create(TdxPointF(r.Left, r.Bottom), r.Right - r.Left, r.Bottom - r.Top,
                                    0);
}

}  // namespace

TdxPDFImage::TdxPDFImage(TdxPDFDocumentImage* image, const TdxRectF& bounds)
    : FBounds(bounds), FDocumentImage(image) {}

// Defined here because the header only forward-declares TdxPDFDocumentImage, and releasing the
// reference needs the complete type.
TdxPDFImage::~TdxPDFImage() = default;

// Word parts and words

TdxPDFTextWordPart::TdxPDFTextWordPart(const TdxPDFOrientedRect& bounds,
                                       RefPtr<TdxPDFTextGlyphs> glyphs, size_t first, size_t count,
                                       bool wordEnded, int wrapOffset)
    : FGlyphs(std::move(glyphs)),
      FFirst(first),
      FCount(count),
      FWordEnded(wordEnded),
      FWrapOffset(wrapOffset) {
  // FBounds belongs to the base class, so it cannot stand in the initializer list.
  FBounds = bounds;
  // The text is joined once, now, so the glyphs of the run must already be in the store; changing
  // them later would not change FText.
  JoinText();
}

TdxPDFTextWordPart::TdxPDFTextWordPart(const TdxPDFOrientedRect& bounds,
                                       TdxPDFTextCharacters characters, bool wordEnded,
                                       int wrapOffset)
    : FGlyphs(MakeRef<TdxPDFTextGlyphs>()),
      FFirst(0),
      FCount(characters.size()),
      FWordEnded(wordEnded),
      FWrapOffset(wrapOffset) {
  // Moved only here, after the initializer list has read the size for FCount.
  FGlyphs->Characters = std::move(characters);
  FBounds = bounds;
  JoinText();
}

// Reads the glyphs through Characters(), so the store, first index and count must be set before
// the call. Parts with a right-to-left start go through the builder, and their text may then stand
// in another order than their glyphs.
void TdxPDFTextWordPart::JoinText() {
  if (JoinPlainText(Characters(), FText)) return;
  TdxBiDiStringBuilder builder;
  for (const TdxPDFTextCharacter& character : Characters()) builder.Append(character.Text);
  FText = builder.EndCurrentLineAndGetString();
}

// True also for a part without glyphs. A glyph whose text is a lone null is not empty: it counts
// as a space.
bool TdxPDFTextWordPart::IsEmpty() const {
  auto characters = Characters();
  return std::all_of(characters.begin(), characters.end(),
                     [](const TdxPDFTextCharacter& c) { return c.Text.empty(); });
}

// A null part leaves a word with no parts, no text and the empty box, since Parts() then falls
// back to the empty list.
TdxPDFTextWord::TdxPDFTextWord(TdxPDFTextWordPartPtr part) : FPart(std::move(part)) {
  FBounds = BoundingBox(Parts());
}

TdxPDFTextWord::TdxPDFTextWord(TdxPDFTextWordPartList parts) {
  // A single part goes to FPart, where Text() reads the part's own string, and FText stays empty.
  if (parts.size() == 1)
    FPart = std::move(parts.front());
  else
    FWordPartList = std::move(parts);
  // Parts "recog-" and "nition" give "recognition": 11 units, although the parts hold 12 between
  // them. Offsets into a word count across the parts, so they are not indexes into this text.
  if (FWordPartList.size() > 1) {
    for (size_t i = 0; i < FWordPartList.size(); ++i) {
      const std::u16string& text = FWordPartList[i]->Text();
      // The hyphen at a line end is not part of the word.
      if (i + 1 < FWordPartList.size())
        FText.append(text, 0, text.empty() ? 0 : text.size() - 1);
      else
        FText += text;
    }
  }
  FBounds = BoundingBox(Parts());
}

void TdxPDFTextWord::SetIndex(int value) {
  FIndex = value;
  // Every part of a wrapped word gets the same number; what tells the parts apart afterwards is
  // their wrap offset.
  for (const TdxPDFTextWordPartPtr& part : Parts()) part->SetWordIndex(value);
}

// Parts are compared pairwise in order, so the same text wrapped differently does not overlap. Two
// words without parts do.
bool TdxPDFTextWord::Overlap(const TdxPDFTextWord& other) const {
  auto parts = Parts(), others = other.Parts();
  if (parts.size() != others.size()) return false;
  for (size_t i = 0; i < parts.size(); ++i) {
    const TdxPDFTextWordPart& a = *parts[i];
    const TdxPDFTextWordPart& b = *others[i];
    // The boxes first: they tell most words of a line apart at once.
    if (a.CharacterCount() != b.CharacterCount() ||
        !TdxPDFOrientedRect::IsEqual(a.Bounds(), b.Bounds()) ||
        a.Bounds().Angle != b.Bounds().Angle)
      return false;
    // The glyphs' own boxes are not compared: equal part boxes, angles and texts are enough.
    for (int k = 0; k < a.CharacterCount(); ++k)
      if (a.Characters()[k].Text != b.Characters()[k].Text) return false;
  }
  return true;
}

// Lines

TdxPDFTextLine::TdxPDFTextLine(TdxPDFTextWordList words, TdxPDFTextWordPartList parts)
    : FWordList(std::move(words)), FWordPartList(std::move(parts)) {}

const std::u16string& TdxPDFTextLine::Text() const {
  // The once-flag lets several threads ask for the text at the same time. This conversion adds no
  // line break, unlike the one for a line list.
  std::call_once(FTextOnce, [this] {
    TdxPDFPageTextRange range = GetTextRange();
    FLineText =
        TdxPDFRecognizedTextUtils::ConvertToString(range.StartPosition, range.EndPosition, *this);
  });
  return FLineText;
}

const TdxPDFOrientedRect& TdxPDFTextLine::Bounds() const {
  std::call_once(FBoundsOnce, [this] {
    if (FWordPartList.empty()) return;
    // Without split the result is at most one box, tilted like the line's first glyph. If the
    // first part has no glyphs there is no box, and the bounds stay empty.
    TdxPDFOrientedRectList boxes = GetRangeBoundsToEnd(0, 0, false);
    if (!boxes.empty()) FLineBounds = boxes[0];
  });
  return FLineBounds;
}

TdxPDFPageTextRange TdxPDFTextLine::GetTextRange() const {
  if (FWordPartList.empty()) return TdxPDFPageTextRange::Invalid();
  const TdxPDFTextWordPart& last = *FWordPartList.back();
  // The page is -1, as a line does not know its page, so IsValid() is false until a caller sets
  // one. The start offset is 0 even if the first part continues a word from an earlier line;
  // AppendPart clamps it to the part. A last part with wrap offset 6 and 5 glyphs ends at offset
  // 11.
  return TdxPDFPageTextRange::Create(-1, FWordPartList.front()->WordIndex(), 0, last.WordIndex(),
                                     last.WrapOffset() + last.CharacterCount());
}

TdxPDFTextPosition TdxPDFTextLine::FindTextPosition(int pageIndex, TdxPointF point) const {
  if (FWordPartList.empty()) return TdxPDFTextPosition::Invalid();
  double angle = FWordPartList.front()->Bounds().Angle;
  float px = Unrotate(point, angle).X;
  auto left = [&](const TdxPDFTextWordPart* part) {
    return Unrotate(part->Bounds().TopLeft(), angle).X;
  };
  const TdxPDFTextWordPart* previous = nullptr;
  for (const TdxPDFTextWordPartPtr& partPtr : FWordPartList) {
    const TdxPDFTextWordPart* chosen = partPtr.get();
    // Takes the first part whose right edge reaches the point. In a gap the nearer edge wins: with
    // parts over 0..10 and 16..26, x = 12 is 2 from the first and 4 from the second, so the first
    // is chosen, while x = 15 goes to the second.
    if (px <= left(chosen) + chosen->Bounds().Width) {
      if (previous && !chosen->Bounds().Contains(point) &&
          std::fabs(left(chosen) - px) > std::fabs(left(previous) + previous->Bounds().Width - px))
        chosen = previous;
      for (int k = 0; k < chosen->CharacterCount(); ++k) {
        const TdxPDFTextCharacter& c = chosen->Characters()[k];
        // The position falls before the first glyph whose middle is at or past the point: for a
        // glyph at 20 with width 10, x = 24 gives the place before it, and x = 26 moves on to the
        // next.
        if (Unrotate(c.Bounds.TopLeft(), angle).X + c.Bounds.Width / 2 >= px)
          return TdxPDFTextPosition::Create(pageIndex, chosen->WordIndex(),
                                            k + chosen->WrapOffset());
      }
    }
    // When no middle was reached, the chosen part is carried on, even if it was already the
    // previous one. Later parts are then measured against it, and if none is nearer, the return
    // below gives the place after its last glyph.
    previous = chosen;
  }
  return TdxPDFTextPosition::Create(pageIndex, previous->WordIndex(),
                                    previous->WrapOffset() + previous->CharacterCount());
}

TdxPDFPageTextRange TdxPDFTextLine::FindTextRange(int pageIndex, const TdxRectF& rect) const {
  TdxPDFPageTextPosition start = TdxPDFPageTextPosition::Invalid(), end = start;
  // Touching edges count as a hit. Top and Bottom are sorted first, so either may be the larger;
  // Left must not exceed Right.
  auto intersects = [](const TdxRectF& a, const TdxRectF& b) {
    return a.Left <= b.Right && b.Left <= a.Right &&
           std::min(a.Top, a.Bottom) <= std::max(b.Top, b.Bottom) &&
           std::min(b.Top, b.Bottom) <= std::max(a.Top, a.Bottom);
  };
  for (const TdxPDFTextWordPartPtr& part : FWordPartList) {
    for (int k = 0; k < part->CharacterCount(); ++k) {
      if (!intersects(part->Characters()[k].Bounds.GetBoundingRectF(), rect)) continue;
      // The start stays at the first glyph hit and the end moves to just after the latest one, so
      // glyphs between two hits are in the range even if they lie outside the rectangle.
      if (!start.IsValid()) start = {part->WordIndex(), part->WrapOffset() + k};
      end = {part->WordIndex(), part->WrapOffset() + k + 1};
    }
  }
  if (!start.IsValid() || !end.IsValid()) return TdxPDFPageTextRange::Invalid();
  return TdxPDFPageTextRange::Create(pageIndex, start, end);
}

TdxPDFOrientedRectList TdxPDFTextLine::GetRangeBounds(int startPartIndex, int startOffset,
                                                      bool split, int endOffset,
                                                      int endPartIndex) const {
  TdxPDFOrientedRectList result;
  if (startPartIndex == -1) startPartIndex = 0;
  if (startPartIndex < 0 || startPartIndex >= static_cast<int>(FWordPartList.size())) return result;
  endPartIndex = std::min(endPartIndex, static_cast<int>(FWordPartList.size()) - 1);
  const TdxPDFTextWordPart& startPart = *FWordPartList[startPartIndex];
  int count = startPart.CharacterCount();
  // startOffset counts glyphs inside the part, not from the start of the word as text positions
  // do. It may equal the count, which means the place after the last glyph.
  if (count < startOffset || count == 0 || startOffset < 0) return result;
  bool atEnd = startOffset == count;
  const TdxPDFTextCharacter& first = startPart.Characters()[atEnd ? count - 1 : startOffset];
  double angle = first.Bounds.Angle;
  TdxPointF corner = Unrotate(first.Bounds.TopLeft(), angle);
  // At the end of a part the box starts with no width at the last glyph's right edge: a glyph at
  // 90 with width 10 gives left = right = 100. Later parts can widen it.
  float left = corner.X + (atEnd ? first.Bounds.Width : 0), right = left;
  // y grows upwards, so the bottom is the top less the height.
  float top = corner.Y, bottom = corner.Y - first.Bounds.Height;
  auto emit = [&] {
    result.push_back(
        TdxPDFOrientedRect::Create(TdxPDFBaseTextUtils::RotatePoint(TdxPointF(left, top), angle),
                                   right - left, top - bottom, static_cast<float>(angle)));
  };
  for (int j = startPartIndex; j <= endPartIndex; ++j) {
    const TdxPDFTextWordPart& part = *FWordPartList[j];
    int from = j == startPartIndex ? startOffset : 0;
    int to = (j == endPartIndex && endOffset != -1) ? std::min(endOffset, part.CharacterCount())
                                                    : part.CharacterCount();
    if (part.CharacterCount() == 0) continue;
    // Gaps are tested only before a part's first glyph in the range, never inside a part. The
    // limit is twice that glyph's width: with right at 100 and a glyph 5 wide, a part at 109 joins
    // the box and one at 111 starts a new one.
    if (split && from < part.CharacterCount() && (from == 0 || from < to)) {
      const TdxPDFTextCharacter& c = part.Characters()[from];
      TdxPointF p = Unrotate(c.Bounds.TopLeft(), angle);
      if (p.X - right > 2 * c.Bounds.Width) {
        emit();
        left = right = p.X;
        top = p.Y;
        bottom = p.Y - c.Bounds.Height;
      }
    }
    // The range stops before this part's first glyph, so the box is only stretched to that glyph's
    // left edge, which takes in the space between the words.
    if (to == 0) {
      right = std::max(right, Unrotate(part.Characters()[0].Bounds.TopLeft(), angle).X);
      continue;
    }
    for (int k = from; k < to; ++k) {
      const TdxPDFTextCharacter& c = part.Characters()[k];
      TdxPointF p = Unrotate(c.Bounds.TopLeft(), angle);
      left = std::min(left, p.X);
      top = std::max(top, p.Y);
      right = std::max(right, p.X + c.Bounds.Width);
      bottom = std::min(bottom, p.Y - c.Bounds.Height);
    }
  }
  // The box in hand is still open after the loop, so a start that passed the checks above gives at
  // least one box.
  emit();
  return result;
}

TdxPDFOrientedRectList TdxPDFTextLine::GetRangeBoundsToEnd(int startPartIndex, int startOffset,
                                                           bool split) const {
  return GetRangeBounds(startPartIndex, startOffset, split, -1,
                        static_cast<int>(FWordPartList.size()) - 1);
}

bool TdxPDFTextLine::Contains(int wordIndex, int offset) const {
  for (size_t i = 0; i < FWordPartList.size(); ++i) {
    const TdxPDFTextWordPart& part = *FWordPartList[i];
    if (part.WordIndex() != wordIndex) continue;
    // Only the first part of a line can continue a word from an earlier line, so only it needs the
    // lower limit. For a word split at offset 6, offset 3 lies on the first line, 8 on the second,
    // and 6 belongs to both.
    if (i == 0)
      return part.WrapOffset() <= offset && offset <= part.WrapOffset() + part.CharacterCount();
    return offset <= part.CharacterCount();
  }
  return false;
}

// Line lists

TdxPDFTextWordList TdxPDFTextLineList::GetWordList() const {
  // A line lists only the words that start on it, so a wrapped word comes up once.
  TdxPDFTextWordList words;
  for (const TdxPDFTextLinePtr& line : Lines)
    words.insert(words.end(), line->Words().begin(), line->Words().end());
  return words;
}

bool TdxPDFTextLineList::Find(TdxPointF point, int pageIndex, TdxPointF expansion,
                              TdxPDFTextLine*& line) const {
  line = nullptr;
  if (pageIndex < 0) return false;
  // The line's box alone is not enough: a point in a wide gap between parts, further from them
  // than the expansion, misses the line.
  auto partContains = [&](const TdxPDFTextLine& l, float dy) {
    return std::any_of(l.Parts().begin(), l.Parts().end(), [&](const TdxPDFTextWordPartPtr& p) {
      return p->Bounds().Contains(point, expansion.X, dy);
    });
  };
  for (const TdxPDFTextLinePtr& l : Lines) {
    // A hit without vertical widening ends the search at once. One that needs it is only
    // remembered, so a later exact hit replaces it, and among several of them the last line wins.
    if (l->Bounds().Contains(point, expansion.X, 0) && partContains(*l, 0)) {
      line = l.get();
      return true;
    }
    if (l->Bounds().Contains(point, expansion.X, expansion.Y) && partContains(*l, expansion.Y))
      line = l.get();
  }
  return line != nullptr;
}

TdxPDFTextPosition TdxPDFTextLineList::FindStartTextPosition(TdxPointF point, int pageIndex,
                                                             TdxPointF expansion) const {
  TdxPDFTextLine* line = nullptr;
  if (!Find(point, pageIndex, expansion, line)) return TdxPDFTextPosition::Invalid();
  return line->FindTextPosition(pageIndex, point);
}

// Conversion to text

void TdxPDFRecognizedTextUtils::AppendPart(TdxBiDiStringBuilder& builder,
                                           TdxPDFPageTextPosition start,
                                           const TdxPDFTextWordPart& part,
                                           TdxPDFPageTextPosition end) {
  // Word numbers s and e bound the range, with 0 for an open end. Offsets count from the start of
  // the word, so the wrap offset is taken off to place them in this part. For a word split at 6
  // and a start offset of 8, b is 8 in the first part, past its 6 units, and 2 in the second.
  int s = start.WordIndex, e = end.WordIndex, i = part.WordIndex();
  int length = static_cast<int>(part.Text().size());
  int b = std::max(start.Offset - part.WrapOffset(), 0);
  // Turns negative when the range ends before this part begins; nothing is then appended.
  int c = std::min(end.Offset - part.WrapOffset(), length);
  std::span<const TdxPDFTextCharacter> characters = part.Characters();
  auto append = [&](int from, int to) {  // characters from..to-1, inside the part
    // The limits come from the text's length, which exceeds the number of glyphs when one glyph
    // stands for several units, so they are cut to the span.
    to = std::min(to, static_cast<int>(characters.size()));
    for (int k = std::max(from, 0); k < to; ++k) builder.Append(characters[k].Text);
  };
  int all = static_cast<int>(characters.size());
  // The whole part lies inside the range. With start {3, 2} and end {5, 4}, word 3 is cut at its
  // front, word 4 is taken here, and word 5 gives its first 4 glyphs.
  if ((s == 0 && e == 0) || (s == 0 && i < e) || (e == 0 && i > s) || (s < i && i < e)) {
    append(0, all);
    if (part.WordEnded()) builder.Append(u" ");
  } else if (i == e) {
    // Start and end are in the same word. A negative end offset means up to the word's end, and no
    // space follows, as the range stops inside or right after this word.
    if (i == s) {
      if (start.Offset == 0 && end.Offset < 0)
        append(0, all);
      else if (length >= b && c >= 0)
        append(b, c);
    } else if (s == 0 || s < i) {
      if (end.Offset < 0)
        append(0, all);
      else if (c >= 0)
        append(0, c);
    }
  } else if ((e == 0 || i < e) && i == s && length >= b) {
    // The range starts in this word and goes on past it, so the space after the word belongs to
    // it.
    append(b, all);
    if (part.WordEnded()) builder.Append(u" ");
  }
}

void TdxPDFRecognizedTextUtils::AppendLine(TdxBiDiStringBuilder& builder,
                                           TdxPDFPageTextPosition start, const TdxPDFTextLine& line,
                                           TdxPDFPageTextPosition end) {
  for (const TdxPDFTextWordPartPtr& part : line.Parts()) AppendPart(builder, start, *part, end);
  // While the builder is empty no line break is added, so a range that starts further down the
  // page does not open with blank lines.
  if (builder.Empty() || line.Parts().empty()) return;
  const TdxPDFTextWordPart& last = *line.Parts().back();
  int word = last.WordIndex();
  if (word < start.WordIndex) return;
  // The break is added only if the range reaches the end of this line. If the last part is word 7
  // with 5 glyphs and wrap offset 0, an end of {7, 5} or {7, -1} adds it and {7, 3} does not.
  if (word < end.WordIndex || end.WordIndex == 0 ||
      (word == end.WordIndex &&
       (end.Offset == last.WrapOffset() + last.CharacterCount() || end.Offset < 0)))
    builder.AppendLine();
}

void TdxPDFRecognizedTextUtils::AppendLines(TdxBiDiStringBuilder& builder,
                                            TdxPDFPageTextPosition start,
                                            const TdxPDFTextLineList& lines,
                                            TdxPDFPageTextPosition end) {
  for (const TdxPDFTextLinePtr& line : lines.Lines) AppendLine(builder, start, *line, end);
}

std::u16string TdxPDFRecognizedTextUtils::ConvertToString(TdxPDFPageTextPosition start,
                                                          TdxPDFPageTextPosition end,
                                                          const TdxPDFTextWordPart& part) {
  TdxBiDiStringBuilder builder;
  AppendPart(builder, start, part, end);
  return builder.EndCurrentLineAndGetString();
}

std::u16string TdxPDFRecognizedTextUtils::ConvertToString(TdxPDFPageTextPosition start,
                                                          TdxPDFPageTextPosition end,
                                                          const TdxPDFTextLine& line) {
  TdxBiDiStringBuilder builder;
  // Goes to AppendPart directly, not through AppendLine, so the string carries no line break at
  // its end.
  for (const TdxPDFTextWordPartPtr& part : line.Parts()) AppendPart(builder, start, *part, end);
  return builder.EndCurrentLineAndGetString();
}

std::u16string TdxPDFRecognizedTextUtils::ConvertToString(TdxPDFPageTextPosition start,
                                                          TdxPDFPageTextPosition end,
                                                          const TdxPDFTextLineList& lines) {
  TdxBiDiStringBuilder builder;
  AppendLines(builder, start, lines, end);
  return builder.EndCurrentLineAndGetString();
}
