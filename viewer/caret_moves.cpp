// The text caret: where it is drawn, and its ten moves over the pages'
// recognised lines (horizontal or turned).

#include <cmath>
#include <numbers>

#include "pdf/document/model/page_tree.h"
#include "viewer/page_text_space.h"
#include "viewer/pdf_viewer.h"
#include "viewer/selection_controller.h"

namespace {

using TLines = std::vector<TdxPDFTextLinePtr>;

// The line holding a position: a word running over a line end belongs to
// the line where it goes on.
int LineIndexHolding(const TLines& lines, TdxPDFPageTextPosition p) {
  // When two neighbouring lines both contain the position, as at the break of a wrapped word, the
  // earlier one is passed over and the next iteration returns the later. The result is -1 when no
  // line holds it.
  for (size_t i = 0; i < lines.size(); ++i) {
    const TdxPDFTextLine& line = *lines[i];
    if (line.Parts().empty() || !line.Contains(p.WordIndex, p.Offset)) continue;
    bool lastWord = line.Parts().back()->WordIndex() == p.WordIndex;
    bool nextHolds = i + 1 < lines.size() && lines[i + 1]->Contains(p.WordIndex, p.Offset);
    if (!lastWord || !nextHolds) return static_cast<int>(i);
  }
  return -1;
}

// The pointer belongs to the line and lasts no longer than it does.
const TdxPDFTextWordPart* PartHolding(const TdxPDFTextLine& line, TdxPDFPageTextPosition p) {
  for (const TdxPDFTextWordPartPtr& part : line.Parts())
    if (part->Same(p.WordIndex, p.Offset)) return part.get();
  return nullptr;
}

// Angles are in radians, and computed ones seldom equal a multiple of pi / 2 exactly, so a small
// difference is allowed.
bool NearAngle(double a, double b) {
  return std::fabs(a - b) < 1e-3;
}

}  // namespace

// Page coordinates have y pointing up. From a top of (100, 700) and height 12, angle 0 gives (100,
// 688) and angle pi / 2 gives (112, 700).
TdxPointF TdxPDFDocumentCaretViewData::BottomPoint() const {
  return {TopLeft.X + Height * std::sin(Angle), TopLeft.Y - Height * std::cos(Angle)};
}

// Turns an arrow key as seen on the rotated view into the move along the unrotated page. The move
// is the index into kDirAngle, so the table depends on the arrow moves being the enum's first four
// values, with cmUp the last of them. Other moves follow the text and pass unchanged.
TdxPDFCaretMove TdxPDFViewerSelectionController::RotateMove(TdxPDFCaretMove move) const {
  if (move > cmUp) return move;
  static const int kDirAngle[] = {0, 90, 180, 270};
  int rotation = 0;
  switch (FViewer->RotationAngle()) {
    case raPlus90:
      rotation = 270;
      break;
    case raMinus90:
      rotation = 90;
      break;
    case ra180:
      rotation = 180;
      break;
    default:
      break;
  }
  // The remainder brings the sum back to one turn: 90 + 270 = 360 becomes 0, which is cmLeft.
  int angle = (kDirAngle[move] + rotation) % 360;
  return angle == 0 ? cmLeft : angle == 90 ? cmDown : angle == 180 ? cmRight : cmUp;
}

void TdxPDFViewerSelectionController::PlaceCaret(const TdxPDFTextPosition& position,
                                                 bool keepColumn, bool makeVisible) {
  TdxPDFDocumentCaret caret;
  caret.Position = position;
  // These zeros remain when no line holds the position, for example on a page without text: the
  // caret then has a position but no height.
  caret.ViewData = {0, 0, TdxPointF()};
  // The local reference keeps the content alive while lines and part point into it.
  RefPtr<TdxPDFRecognizedContent> content = PageContent(*FViewer, position.PageIndex);
  const TLines& lines = content->TextLines.Lines;
  int index = LineIndexHolding(lines, position.Position);
  if (index >= 0) {
    const TdxPDFTextLine& line = *lines[static_cast<size_t>(index)];
    caret.ViewData.Angle = line.Bounds().Angle;
    if (const TdxPDFTextWordPart* part = PartHolding(line, position.Position)) {
      // Offsets count from the start of the word, and k from the start of this part. With wrap
      // offset 5 and 3 characters, offset 7 gives k = 2, the left corner of the third character;
      // offset 8 gives k = 3, past the end, so the right corner of the last character is used.
      int k = position.Position.Offset - part->WrapOffset();
      int count = part->CharacterCount();
      TdxPointF corner;
      if (count > 0) {
        const TdxPDFOrientedRect& c = part->Characters()[static_cast<size_t>(std::clamp(
                                                             k == count ? k - 1 : k, 0, count - 1))]
                                          .Bounds;
        corner = k == count ? c.TopRight() : c.TopLeft();
      }
      // On lines at right angles, the coordinate across the line comes from the whole part, so the
      // caret keeps one level beside characters of different heights; the coordinate along the
      // line comes from the character. At other angles the two cannot be separated, and the
      // character's corner is taken whole.
      const TdxPDFOrientedRect& b = part->Bounds();
      double a = b.Angle;
      if (NearAngle(a, 0) || NearAngle(a, std::numbers::pi))
        caret.ViewData.TopLeft = {corner.X, b.Top};
      else if (NearAngle(a, std::numbers::pi / 2) || NearAngle(a, 3 * std::numbers::pi / 2))
        caret.ViewData.TopLeft = {b.Left, corner.Y};
      else
        caret.ViewData.TopLeft = corner;
      caret.ViewData.Height = b.Height;
    }
  }
  // A vertical move keeps the column of the caret it started from; a caret
  // placed otherwise starts its own column.
  caret.StartCoordinates =
      keepColumn && FCaret.IsValid() ? FCaret.StartCoordinates : caret.ViewData.TopLeft;
  // The kept column was read from FCaret just above, so the old caret may be replaced only now.
  SetCaret(caret);
  if (makeVisible && caret.IsValid() && OnMakeRectVisible) {
    const TdxPDFDocumentCaretViewData& v = caret.ViewData;
    // On a turned line the end may lie on either side of the start, so the rectangle is built from
    // minima and maxima. The extra 1 gives width to an upright caret, whose two ends share the
    // same x.
    TdxPointF end = v.BottomPoint();
    OnMakeRectVisible(position.PageIndex,
                      TdxRectF(std::min(v.TopLeft.X, end.X), std::min(v.TopLeft.Y, end.Y),
                               std::max(v.TopLeft.X, end.X) + 1, std::max(v.TopLeft.Y, end.Y)),
                      vtFully);
  }
}

// Works out the target of a move without changing the controller. Words count from 1 on each page
// and offsets from 0 in each word. A move with nowhere to go returns the current position.
TdxPDFTextPosition TdxPDFViewerSelectionController::MovedPosition(TdxPDFCaretMove move) const {
  const TdxPDFTextPosition& caret = FCaret.Position;
  const int n = caret.PageIndex, W = caret.Position.WordIndex, O = caret.Position.Offset;
  // Returns a copy of the vector, since the reference to the page's content is dropped when the
  // expression ends.
  auto linesOf = [this](int page) { return PageContent(*FViewer, page)->TextLines.Lines; };
  // Skips pages without text in the direction of step. A start outside the document, such as -1
  // before the first page, gives -1 at once.
  auto pageWithLines = [&](int from, int step) {
    for (int i = from; i >= 0 && i < FViewer->PageCount(); i += step)
      if (!linesOf(i).empty()) return i;
    return -1;
  };
  auto endOf = [](const TdxPDFTextWordPart& part) {
    return part.WrapOffset() + part.CharacterCount();
  };
  TLines lines = linesOf(n);
  // Must come before lastPart, which takes the last element of lines.
  if (lines.empty()) return caret;
  int li = LineIndexHolding(lines, caret.Position);
  const TdxPDFTextWordPart& lastPart = *lines.back()->Parts().back();
  // Aims at the column where the run of vertical moves began, so passing a short line does not
  // pull the caret inwards for the lines after it.
  auto vertical = [&](const TdxPDFTextLine& target, int page) {
    return target.Parts().empty() ? caret : target.FindTextPosition(page, FCaret.StartCoordinates);
  };
  switch (move) {
    case cmLeft: {
      if (O > 0) return TdxPDFTextPosition::Create(n, W, O - 1);
      if (W >= 2) {
        // A wrapped word has parts on more than one line, so its end is the greatest offset found
        // among them.
        int maxOffset = 0;
        for (const TdxPDFTextLinePtr& line : lines)
          for (const TdxPDFTextWordPartPtr& part : line->Parts())
            if (part->WordIndex() == W - 1) maxOffset = std::max(maxOffset, part->GetMaxOffset());
        return TdxPDFTextPosition::Create(n, W - 1, maxOffset);
      }
      int page = pageWithLines(n - 1, -1);
      if (page < 0) return caret;
      const TdxPDFTextWordPart& part = *linesOf(page).back()->Parts().back();
      return TdxPDFTextPosition::Create(page, part.WordIndex(), endOf(part));
    }
    case cmRight: {
      if (li < 0) return caret;
      const TdxPDFTextWordPart* part = PartHolding(*lines[static_cast<size_t>(li)], caret.Position);
      if (!part) return caret;
      // At the end of a part whose word goes on, the offset still grows: if the part ends at 5,
      // the caret goes from 5 to 6, inside the word's next part. The page's last word is excepted
      // there and leads to the next page instead.
      if (O < endOf(*part) || !part->WordEnded()) {
        if (O < endOf(*part) || W != lastPart.WordIndex())
          return TdxPDFTextPosition::Create(n, W, O + 1);
      }
      if (W != lastPart.WordIndex()) return TdxPDFTextPosition::Create(n, W + 1, 0);
      int page = pageWithLines(n + 1, 1);
      return page < 0 ? caret : TdxPDFTextPosition::Create(page, 1, 0);
    }
    case cmDown: {
      if (li < 0) return caret;
      if (li + 1 < static_cast<int>(lines.size()))
        return vertical(*lines[static_cast<size_t>(li + 1)], n);
      int page = pageWithLines(n + 1, 1);
      return page < 0 ? caret : vertical(*linesOf(page).front(), page);
    }
    case cmUp: {
      if (li > 0) return vertical(*lines[static_cast<size_t>(li - 1)], n);
      int page = pageWithLines(n - 1, -1);
      return page < 0 ? caret : vertical(*linesOf(page).back(), page);
    }
    case cmNextWord: {
      if (W == lastPart.WordIndex()) {
        int page = pageWithLines(n + 1, 1);
        if (page >= 0) return TdxPDFTextPosition::Create(page, 1, 0);
        // With no later page to go to, the caret moves to the end of its last word; end starts as
        // O so that it stays put if no part is found.
        int end = O;
        for (const TdxPDFTextLinePtr& line : lines)
          if (line->Contains(W, O))
            for (const TdxPDFTextWordPartPtr& part : line->Parts())
              if (part->WordIndex() == W) end = endOf(*part);
        return TdxPDFTextPosition::Create(n, W, end);
      }
      return TdxPDFTextPosition::Create(n, W + 1, 0);
    }
    case cmPreviousWord: {
      // Inside a word the first step goes to that word's own start, and the next one to the word
      // before.
      if (O > 0) return TdxPDFTextPosition::Create(n, W, 0);
      if (W > 1) return TdxPDFTextPosition::Create(n, W - 1, 0);
      int page = pageWithLines(n - 1, -1);
      if (page < 0) return caret;
      return TdxPDFTextPosition::Create(page, linesOf(page).back()->Parts().back()->WordIndex(), 0);
    }
    case cmLineStart:
    case cmLineEnd: {
      if (li < 0) return caret;
      const TdxPDFTextLine& line = *lines[static_cast<size_t>(li)];
      // A line may begin with the rest of a word from the line above, so its start is the part's
      // wrap offset and not always 0.
      if (move == cmLineStart)
        return TdxPDFTextPosition::Create(n, line.Parts().front()->WordIndex(),
                                          line.Parts().front()->WrapOffset());
      return TdxPDFTextPosition::Create(n, line.Parts().back()->WordIndex(),
                                        endOf(*line.Parts().back()));
    }
    case cmDocumentStart: {
      int page = pageWithLines(0, 1);
      return page < 0 ? caret : TdxPDFTextPosition::Create(page, 1, 0);
    }
    case cmDocumentEnd: {
      int page = pageWithLines(FViewer->PageCount() - 1, -1);
      if (page < 0) return caret;
      const TdxPDFTextWordPart& part = *linesOf(page).back()->Parts().back();
      return TdxPDFTextPosition::Create(page, part.WordIndex(), endOf(part));
    }
  }
  return caret;
}

void TdxPDFViewerSelectionController::MoveCaret(TdxPDFCaretMove move) {
  move = RotateMove(move);
  auto* text = dynamic_cast<const TdxPDFTextSelection*>(FSelection.get());
  // An arrow key first collapses a selection to one of its edges. Left and right stop there; up
  // and down go on below and move one line from that edge.
  if (text && !text->Ranges().empty()) {
    const TdxPDFPageTextRange& first = text->Ranges().front();
    const TdxPDFPageTextRange& last = text->Ranges().back();
    auto start = [](const TdxPDFPageTextRange& r) {
      // A word index of 0 marks an open end: the range then starts at the page's first word, or
      // for the end position runs to the last part of its last line.
      if (r.StartPosition.WordIndex > 0) return TdxPDFTextPosition{r.PageIndex, r.StartPosition};
      return TdxPDFTextPosition::Create(r.PageIndex, 1, 0);
    };
    auto end = [this](const TdxPDFPageTextRange& r) {
      if (r.EndPosition.WordIndex > 0) return TdxPDFTextPosition{r.PageIndex, r.EndPosition};
      const TLines& lines = PageContent(*FViewer, r.PageIndex)->TextLines.Lines;
      if (lines.empty() || lines.back()->Parts().empty()) return TdxPDFTextPosition::Invalid();
      const TdxPDFTextWordPart& part = *lines.back()->Parts().back();
      return TdxPDFTextPosition::Create(r.PageIndex, part.WordIndex(),
                                        part.WrapOffset() + part.CharacterCount());
    };
    if (move == cmLeft || move == cmRight || move == cmUp || move == cmDown) {
      bool toStart = move == cmLeft || move == cmUp;
      // The caret is placed before the selection is cleared because first and last refer to ranges
      // inside it.
      PlaceCaret(toStart ? start(first) : end(last), false);
      SetSelection(nullptr);
      if (move == cmLeft || move == cmRight) {
        SelectionChanged();
        return;
      }
    }
  }
  // Also stops a vertical move whose collapse found no text to place the caret in.
  if (!FCaret.IsValid()) return;
  bool vertical = move == cmUp || move == cmDown;
  PlaceCaret(MovedPosition(move), vertical);
  if (FCaret.IsValid()) {
    SetSelection(nullptr);
    SelectionChanged();
  }
}

void TdxPDFViewerSelectionController::ExtendSelectionByCaret(TdxPDFCaretMove move) {
  move = RotateMove(move);
  // The anchor is set just when no selection exists yet, so repeated moves stretch the same
  // selection from one fixed end while the caret is the other.
  if (!FSelection && FCaret.IsValid()) FStartTextPosition = FCaret.Position;
  if (!FCaret.IsValid()) return;
  PlaceCaret(MovedPosition(move), move == cmUp || move == cmDown);
  if (FCaret.IsValid())
    SetSelection(CreateTextSelection(RangesBetween(FStartTextPosition, FCaret.Position)));
}
