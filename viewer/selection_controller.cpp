/*
 * Turns mouse, key and command input into the viewer's single selection, of text or of an image,
 * and a text caret. The mouse handlers read the hit test and keep a start point; each move
 * rebuilds the selection from there to the pointer. SetSelection replaces the selection, raises
 * FSelectionSerial and publishes what the painter needs, with text rectangles added page by page
 * as pages are drawn. SelectionChanged is a separate step that offers the primary selection and
 * tells the listener. Long texts are gathered by a worker, whose results count only while their
 * serial is the current one.
 */
#include "viewer/selection_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QTransform>
#include <cmath>
#include <utility>

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "viewer/document_hit_test.h"
#include "viewer/page_text_space.h"
#include "viewer/pdf_viewer.h"
#include "viewer/primary_selection_data.h"
#include "viewer/selection_text_copy.h"
#include "viewer/viewer_controller.h"
#include "viewer/viewer_custom_document.h"
#include "viewer/viewer_highlights.h"

namespace {

// The pack's "default colour": the painter puts its own selection colours in.
QColor DefaultColor() {
  return QColor::fromRgb(dxDefaultViewerColor);
}

// Strict reading order within a page: the word decides first, then the offset, so word 3 at offset
// 9 comes before word 4 at offset 0. Equal positions are not earlier than each other.
bool Earlier(const TdxPDFPageTextPosition& a, const TdxPDFPageTextPosition& b) {
  return a.WordIndex < b.WordIndex || (a.WordIndex == b.WordIndex && a.Offset < b.Offset);
}

// The page decides first; word and offset matter only between positions on the same page.
bool Earlier(const TdxPDFTextPosition& a, const TdxPDFTextPosition& b) {
  return a.PageIndex < b.PageIndex ||
         (a.PageIndex == b.PageIndex && Earlier(a.Position, b.Position));
}

qint64 NowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

// Click counting

TdxPDFViewerClickController::TdxPDFViewerClickController()
    : FDoubleClickTime(QGuiApplication::styleHints()->mouseDoubleClickInterval()),
      FLastClickTime(NowMs()) {}

// Returns how many clicks the current run has, from 1 to 4. A pause longer than the double-click
// time, another button or a jump of more than 4 pixels on either axis starts again at 1, and so
// does a fifth click.
int TdxPDFViewerClickController::Click(Qt::MouseButton button, QPoint point) {
  qint64 now = NowMs();
  // Zero, not 1, because the same button adds one just below.
  if (now - FLastClickTime > FDoubleClickTime) FClickCount = 0;
  FLastClickTime = now;
  FClickCount = button != FLastButton ? 1 : FClickCount + 1;
  // Measured from the previous click, not from the first of the run: with the last click at x =
  // 10, x = 14 still continues the run and x = 15 restarts it.
  if (std::abs(point.x() - FLastClickPoint.x()) > 4 ||
      std::abs(point.y() - FLastClickPoint.y()) > 4 || FClickCount == 5)
    FClickCount = 1;
  FLastButton = button;
  FLastClickPoint = point;
  return FClickCount;
}

// Selection controller

TdxPDFViewerSelectionController::TdxPDFViewerSelectionController(TdxPDFCustomViewer* viewer)
    : FViewer(viewer), FTextCopy(std::make_unique<TdxPDFSelectionTextCopy>()) {
  // Both callbacks bring back the serial the gathering started with, so a result for a selection
  // replaced meanwhile can be told apart.
  FTextCopy->OnGathered = [this](uint64_t serial, const QString& plain) {
    TextGathered(serial, plain);
  };
  // What failed on the worker fails here as it always did: the copy and the
  // primary selection make the text on this thread.
  FTextCopy->OnFailed = [this](uint64_t serial) {
    if (serial != FSelectionSerial) return;
    // Set before the offer below: GathersText is false from here on, so the text is offered
    // directly and the worker is not started again for the same selection.
    FGatherFailed = true;
    // The request is cleared as it is read, so one Copy fills the clipboard once.
    if (std::exchange(FCopyAsked, false)) QGuiApplication::clipboard()->setText(PlainText());
    OfferPrimarySelection();
  };
  FViewer->Selection().PreparePage = [this](int pageIndex) { PreparePage(pageIndex); };
  FViewer->Selection().DrawCaret = [this](QPainter& painter, int pageIndex) {
    DrawCaret(painter, pageIndex);
  };
}

// The viewer's selection info holds callbacks that capture this object. Left in place, a later
// paint would call into a destroyed controller, and the viewer must still exist here for them to
// be removed.
TdxPDFViewerSelectionController::~TdxPDFViewerSelectionController() {
  FViewer->Selection().PreparePage = nullptr;
  FViewer->Selection().DrawCaret = nullptr;
}

// A line across the text at the caret, from its top along its height.
void TdxPDFViewerSelectionController::DrawCaret(QPainter& painter, int pageIndex) {
  // The hand tool only hides the caret: FCaret is kept and drawn again once the tool is off.
  if (!FCaret.IsValid() || FCaret.Position.PageIndex != pageIndex || FViewer->HandTool()) return;
  const TdxPDFDocumentCaretViewData& v = FCaret.ViewData;
  TdxPointF end = v.BottomPoint();
  painter.save();
  painter.setPen(QPen(FViewer->palette().color(QPalette::Text), 1));
  painter.drawLine(TextToClientPoint(*FViewer, pageIndex, v.TopLeft),
                   TextToClientPoint(*FViewer, pageIndex, end));
  painter.restore();
}

// The mouse handlers take the pointer's place on the page from here and not from their own point
// argument, so the hit test must be up to date before they are called.
TdxPDFViewerDocumentHitTest& TdxPDFViewerSelectionController::HitTest() const {
  return FViewer->Controller()->HitTest();
}

TdxPDFPageList* TdxPDFViewerSelectionController::Pages() const {
  if (!FViewer->IsDocumentLoaded()) return nullptr;
  return FViewer->Document()->Catalog()->Pages();
}

// The slack given to the text searches around a point; a default point when there is no document
// state.
TdxPointF TdxPDFViewerSelectionController::Tolerance() const {
  auto* state = static_cast<TdxPDFViewerCustomDocumentState*>(FViewer->DocumentState());
  return state ? state->TextExpansionFactor() : TdxPointF();
}

// The primary selection is brought up to date in any case, while the listener is not told with the
// hand tool on or the pointer over the background.
void TdxPDFViewerSelectionController::SelectionChanged() {
  OfferPrimarySelection();
  if (FViewer->HandTool() || HitTest().HitAtBackground()) return;
  if (OnSelectionChanged) OnSelectionChanged();
}

// Also false when the viewer does not allow copying, so AsText, AsBitmap and the primary selection
// then yield nothing although the selection is still painted.
bool TdxPDFViewerSelectionController::HasSelection(int hitCode) const {
  return FViewer->CanCopy() && FSelection && FSelection->HitCode() == hitCode;
}

// A selection still being dragged does not count, as it changes under the pointer.
bool TdxPDFViewerSelectionController::IsPointInSelection() const {
  return !FTextInProgress && !FImageInProgress && FSelection &&
         FSelection->Contains(HitTest().Position());
}

void TdxPDFViewerSelectionController::SetSelection(
    std::unique_ptr<TdxPDFCustomSelection> selection) {
  // An equal selection changes nothing: a drag that stays on the same character keeps the serial,
  // the text already gathered and a worker still busy with it. Setting null where nothing was
  // selected does go on and raises the serial.
  if (FSelection && FSelection->IsEqual(selection.get())) return;
  FSelection = std::move(selection);
  ++FSelectionSerial;
  // Should a result still arrive after this, it carries the old serial and TextGathered turns it
  // away.
  FTextCopy->Drop(false);
  // A null string means not gathered yet; GathersText and PlainText both test for it.
  FCopiedText = QString();
  FCopyAsked = false;
  FGatherFailed = false;
  Publish();
  FViewer->viewport()->update();
}

// Returns true if the caret was already there and false if it changed; only a change repaints.
bool TdxPDFViewerSelectionController::SetCaret(const TdxPDFDocumentCaret& caret) {
  if (caret == FCaret) return true;
  FCaret = caret;
  FViewer->viewport()->update();
  return false;
}

// The painter's view of the selection: text rectangles per page, made when
// the page is drawn, so selecting a long document costs nothing up front.
void TdxPDFViewerSelectionController::Publish() {
  TdxPDFViewerSelectionInfo& info = FViewer->Selection();
  info.Clear();
  // Emptied together with the rectangles: a page left in this set would be taken as done by
  // PreparePage, and the new selection would not be painted on it.
  FPublishedPages.clear();
  if (!FSelection) return;
  info.HitCode = FSelection->HitCode();
  // An image has one rectangle, so it is published at once; text waits for PreparePage.
  if (auto* image = dynamic_cast<const TdxPDFImageSelection*>(FSelection.get())) {
    TdxPDFViewerPageRects item;
    item.PageIndex = image->PageIndex();
    item.Rects.push_back(TextToUserRect(DocumentPage(*FViewer, item.PageIndex), image->Bounds()));
    item.BackColor = FSelection->BackColor();
    item.FrameColor = FSelection->FrameColor();
    info.Items.push_back(std::move(item));
  }
}

// Adds a page's text rectangles once per selection, as the insert succeeds only the first time.
// The page is marked before its rectangles are looked up, so one without any is not asked again on
// each paint. Without a selection the cast gives null and nothing happens.
void TdxPDFViewerSelectionController::PreparePage(int pageIndex) {
  auto* text = dynamic_cast<const TdxPDFTextSelection*>(FSelection.get());
  if (!text || !FPublishedPages.insert(pageIndex).second) return;
  const std::vector<TdxRectF>* rects = text->GetPageRects(pageIndex);
  if (!rects || rects->empty()) return;
  TdxPDFPage* page = DocumentPage(*FViewer, pageIndex);
  TdxPDFViewerPageRects item;
  item.PageIndex = pageIndex;
  for (const TdxRectF& r : *rects) item.Rects.push_back(TextToUserRect(page, r));
  item.BackColor = text->BackColor();
  item.FrameColor = text->FrameColor();
  FViewer->Selection().Items.push_back(std::move(item));
}

// Ends drags and drops the selection, the unit and the caret, without a word to the listener.
// FStartTextPosition stays, so a later Shift click can still extend from it; Clear drops that too.
void TdxPDFViewerSelectionController::ResetSelection() {
  SetSelection(nullptr);
  FUnitStart = FUnitEnd = TdxPDFTextPosition::Invalid();
  if (FCaret.IsValid()) FViewer->viewport()->update();
  FCaret = TdxPDFDocumentCaret::Invalid();
  FTextInProgress = false;
  FImageInProgress = false;
}

void TdxPDFViewerSelectionController::Clear() {
  ResetSelection();
  // The document may go next: no worker may read its pages then.
  FTextCopy->Drop(true);
  FStartTextPosition = TdxPDFTextPosition::Invalid();
  // Comes last, when nothing is selected any more, so that the offer of the primary selection is
  // withdrawn.
  SelectionChanged();
}

// Mouse

void TdxPDFViewerSelectionController::MouseDown(Qt::MouseButton button,
                                                Qt::KeyboardModifiers modifiers, QPoint point) {
  if (!FViewer->IsDocumentLoaded()) return;
  // Counted before the hit is looked at, since StartSelection chooses by the length of the run.
  FClickController.Click(button, point);
  const TdxPDFViewerDocumentHitTest& hit = HitTest();
  // A left press on a plain part of the page starts a selection, or does nothing with the hand
  // tool. Other presses clear the selection unless they land on it, so a right click on selected
  // text leaves it in place.
  if (button == Qt::LeftButton && hit.HitAtPage() && !hit.IsInteractive()) {
    if (!FViewer->HandTool()) StartSelection(modifiers);
  } else if (!hit.HitAtSelection()) {
    ResetSelection();
  }
}

// Two clicks take the word, three the line and four the page. A single click starts anew, or with
// Shift extends from the old anchor. An image counts here only where no text lies over it, and the
// click count then plays no part.
void TdxPDFViewerSelectionController::StartSelection(Qt::KeyboardModifiers modifiers) {
  const TdxPDFViewerDocumentHitTest& hit = HitTest();
  TdxPDFPagePoint p = hit.Position();
  if (!hit.HitAtImage() || hit.HitAtText()) {
    switch (FClickController.ClickCount()) {
      case 2:
        SelectWord(p);
        return;
      case 3:
        SelectLine(p);
        return;
      case 4:
        SelectPage(p);
        return;
      default:
        break;
    }
    if (!hit.HitAtSelection()) {
      if (modifiers & Qt::ShiftModifier) {
        FStartSelectionPosition = p;
        // Needed before the call: TextExtendSelection does nothing outside a text drag.
        FTextInProgress = true;
        TextExtendSelection(p);
      } else {
        BeginNewSelection(p);
      }
      return;
    }
  } else if (!hit.HitAtSelection()) {
    BeginNewSelection(p);
    return;
  }
  // A press on the selection itself changes nothing yet. If the release shows it was only a click,
  // MouseUp starts a new selection from it.
  FStartSelectionPosition = p;
}

// Text has the first try, and an image is started only where no text position is found. The reset
// has to come before both, since it clears the progress flags they set. An invalid point just
// clears the selection.
void TdxPDFViewerSelectionController::BeginNewSelection(const TdxPDFPagePoint& point) {
  FStartSelectionPosition = point;
  ResetSelection();
  if (point.IsValid() && !TextStartSelection(point)) ImageStartSelection(point);
}

void TdxPDFViewerSelectionController::MouseMove(Qt::MouseButtons buttons, QPoint) {
  if (!FViewer->IsDocumentLoaded() || !(buttons & Qt::LeftButton)) return;
  // From the second click of a run on, small moves must leave the word, line or page just selected
  // alone, so they count only over an image or while one is being dragged.
  if (FClickController.ClickCount() < 2 || HitTest().HitAtImage() || FImageInProgress)
    UpdateSelection();
}

// An image once started has precedence: ImageUpdateSelection returns false only without valid
// image bounds, and then the text follows the pointer.
void TdxPDFViewerSelectionController::UpdateSelection() {
  if (!ImageUpdateSelection()) TextExtendSelection(HitTest().Position());
}

// A release on the same page and at most 3 units from the press on both axes is a click, otherwise
// the end of a drag. A click at X = 100 released at 103 is still a click if Y agrees as well. A
// press that set no start point is neither, and keeps what it selected.
void TdxPDFViewerSelectionController::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers modifiers,
                                              QPoint) {
  const TdxPDFViewerDocumentHitTest& hit = HitTest();
  TdxPDFPagePoint p = hit.Position();
  const TdxPDFPagePoint& s = FStartSelectionPosition;
  if (s.IsValid() && s.FPageIndex == p.FPageIndex && std::fabs(s.FPoint.X - p.FPoint.X) <= 3 &&
      std::fabs(s.FPoint.Y - p.FPoint.Y) <= 3) {
    // A click: over an image the update below selects the whole image.
    if (hit.HitAtImage() && !hit.HitAtText()) {
      ResetSelection();
    } else if (modifiers & Qt::ShiftModifier) {
      FTextInProgress = true;
      TextExtendSelection(p);
    } else {
      BeginNewSelection(p);
    }
  }
  // With this cleared first, the update below can finish only an image; text stays as the last
  // move or the click above left it. It also lets OfferPrimarySelection gather a long text, which
  // waits for the drag to end.
  FTextInProgress = false;
  UpdateSelection();
  SelectionChanged();
  // Only after the last update, which needs the image's bounds. Left valid, they would make the
  // next text drag go to the image.
  ImageFinish();
  // A double click's press returns without setting a start point. Were the old one still here, its
  // release would pass for a plain click and drop the word just selected.
  FStartSelectionPosition = TdxPDFPagePoint::Invalid();
}

// Text selector

TdxPDFTextPosition TdxPDFViewerSelectionController::TextPositionAt(
    const TdxPDFPagePoint& point) const {
  if (!point.IsValid()) return TdxPDFTextPosition::Invalid();
  RefPtr<TdxPDFRecognizedContent> content = PageContent(*FViewer, point.FPageIndex);
  return content->TextLines.FindStartTextPosition(point.FPoint, point.FPageIndex, Tolerance());
}

// Anchors a text drag at the point and says whether there was text to anchor it. The unit is
// forgotten, so the drag goes by position and not from a word or line selected earlier.
bool TdxPDFViewerSelectionController::TextStartSelection(const TdxPDFPagePoint& point) {
  TdxPDFTextPosition position = TextPositionAt(point);
  FTextInProgress = position.IsValid();
  FUnitStart = FUnitEnd = TdxPDFTextPosition::Invalid();
  if (FTextInProgress) {
    FStartPageIndex = point.FPageIndex;
    FStartPoint = point.FPoint;
    FStartTextPosition = position;
    PlaceCaret(position, false, false);
    if (FSelection) {
      SetSelection(nullptr);
      SelectionChanged();
    }
  } else {
    FStartPageIndex = -1;
    FStartPoint = TdxPointF();
    if (FCaret.IsValid()) SetCaret(TdxPDFDocumentCaret::Invalid());
  }
  return FTextInProgress;
}

// Rebuilds the whole selection from the anchor to the pointer on each call, so dragging back
// shrinks it. It finds a line, then the position on it, then the ranges between, and leaves the
// selection alone when no line is found.
void TdxPDFViewerSelectionController::TextExtendSelection(const TdxPDFPagePoint& point) {
  if (!FTextInProgress || !point.IsValid()) return;
  // A pointer still on the press point selects nothing.
  if (point.FPageIndex == FStartPageIndex && point.FPoint == FStartPoint) return;
  // With nothing selected the caret is the anchor, so a Shift click after the caret was moved
  // extends from where it stands now.
  if (!FSelection && FCaret.IsValid()) FStartTextPosition = FCaret.Position;
  if (!FStartTextPosition.IsValid()) return;
  // The line under the point, else the nearest one; on a page without
  // lines, the anchor's own line.
  int pageIndex = point.FPageIndex;
  RefPtr<TdxPDFRecognizedContent> content = PageContent(*FViewer, pageIndex);
  const TdxPDFTextLine* line = nullptr;
  TdxPointF p = point.FPoint;
  // The line's bounds alone are not enough: a point in a gap between its parts is left to the
  // distance search below.
  for (const TdxPDFTextLinePtr& l : content->TextLines.Lines)
    if (l->Bounds().Contains(p) &&
        std::any_of(l->Parts().begin(), l->Parts().end(), [&](const TdxPDFTextWordPartPtr& part) {
          return part->Bounds().Contains(p);
        })) {
      line = l.get();
      break;
    }
  if (!line) {
    double best = 0;
    for (const TdxPDFTextLinePtr& l : content->TextLines.Lines) {
      if (l->Parts().empty()) continue;
      TdxRectF r = l->Bounds().GetBoundingRectF();
      // The distance to the line's box, 0 on an axis where the point lies within it: for a box
      // from 10 to 50, x = 60 gives 10 and x = 30 gives 0. Squares compare the same as distances,
      // and on a tie the earlier line stays.
      double dx = std::max({double(r.Left) - p.X, 0.0, double(p.X) - r.Right});
      double dy = std::max({double(r.Top) - p.Y, 0.0, double(p.Y) - r.Bottom});
      double d = dx * dx + dy * dy;
      if (!line || d < best) line = l.get(), best = d;
    }
  }
  if (!line) {
    // The page changes along with the line, because the position found below must carry the page
    // its line is on.
    pageIndex = FStartTextPosition.PageIndex;
    content = PageContent(*FViewer, pageIndex);
    for (const TdxPDFTextLinePtr& l : content->TextLines.Lines)
      if (!l->Parts().empty() &&
          l->Parts().front()->WordIndex() <= FStartTextPosition.Position.WordIndex &&
          FStartTextPosition.Position.WordIndex <= l->Parts().back()->WordIndex()) {
        line = l.get();
        break;
      }
  }
  if (!line || line->Parts().empty()) return;
  TdxPDFTextPosition end = line->FindTextPosition(pageIndex, p);
  // Extending after a word, line or page was selected keeps that unit whole: an end before it
  // anchors at its end, any other at its start. With word 5 as the unit, going back to word 3
  // selects from word 3 through the end of word 5.
  if (FUnitStart.IsValid() && end.IsValid())
    FStartTextPosition = Earlier(end, FUnitStart) ? FUnitEnd : FUnitStart;
  TdxPDFPageTextRanges ranges = RangesBetween(FStartTextPosition, end);
  if (ranges.empty()) return;
  const TdxPDFPageTextRange& last = ranges.back();
  // The caret belongs at the moving end. The ranges are in reading order, so going forwards that
  // is the end of the last one; going backwards it is the position found under the pointer.
  TdxPDFTextPosition caret{last.PageIndex, last.EndPosition};
  if (caret.Same(FStartTextPosition)) caret = {last.PageIndex, last.StartPosition};
  if (ranges.size() > 1 && end.PageIndex < FStartTextPosition.PageIndex)
    caret = end;
  else if (ranges.size() == 1 && Earlier(end.Position, FStartTextPosition.Position))
    caret = end;
  PlaceCaret(caret, false, false);
  SetSelection(CreateTextSelection(ranges));
}

TdxPDFPageTextRanges TdxPDFViewerSelectionController::RangesBetween(
    const TdxPDFTextPosition& a, const TdxPDFTextPosition& b) const {
  // The result is in page order whichever end comes first, and empty if either is invalid. From
  // page 2 to page 5 it holds page 2 from its position on, pages 3 and 4 whole, and page 5 up to
  // its position.
  TdxPDFPageTextRanges ranges;
  if (!a.IsValid() || !b.IsValid()) return ranges;
  if (a.PageIndex == b.PageIndex) {
    // Equal positions keep their order and give a range that starts and ends at the same place.
    bool aFirst = !Earlier(b.Position, a.Position);
    ranges.push_back(TdxPDFPageTextRange::Create(a.PageIndex, aFirst ? a.Position : b.Position,
                                                 aFirst ? b.Position : a.Position));
    return ranges;
  }
  const TdxPDFTextPosition& f = a.PageIndex < b.PageIndex ? a : b;
  const TdxPDFTextPosition& l = a.PageIndex < b.PageIndex ? b : a;
  ranges.push_back(TdxPDFPageTextRange::Create(f.PageIndex, f.Position, {0, -1}));
  for (int page = f.PageIndex + 1; page < l.PageIndex; ++page)
    ranges.push_back(TdxPDFPageTextRange::Create(page));
  ranges.push_back(TdxPDFPageTextRange::Create(l.PageIndex, {0, 0}, l.Position));
  return ranges;
}

std::unique_ptr<TdxPDFTextSelection> TdxPDFViewerSelectionController::CreateTextSelection(
    const TdxPDFPageTextRanges& ranges) const {
  // Null stands for no selection, so passing the result to SetSelection clears what was there. One
  // invalid range rejects the whole list; it is not trimmed to the valid ones.
  if (!FViewer->OptionsSelection()->Text() || ranges.empty()) return nullptr;
  for (const TdxPDFPageTextRange& range : ranges)
    if (!range.IsValid()) return nullptr;
  return std::make_unique<TdxPDFTextSelection>(DefaultColor(), ranges, Pages(), DefaultColor());
}

std::unique_ptr<TdxPDFTextHighlight> TdxPDFViewerSelectionController::CreateHighlight(
    const TdxPDFPageTextRanges& ranges, QColor backColor, QColor frameColor) const {
  // The same checks as for a selection, except that the option for selecting text does not matter
  // to a highlight.
  if (ranges.empty()) return nullptr;
  for (const TdxPDFPageTextRange& range : ranges)
    if (!range.IsValid()) return nullptr;
  return std::make_unique<TdxPDFTextHighlight>(backColor, ranges, Pages(), frameColor);
}

// Takes the word from offset 0 to the largest end offset among its parts, as a word wrapped over
// lines has several: parts ending at 4 and 9 give 0 to 9. The lock is held only while the range is
// gathered, and the selection changes after it.
void TdxPDFViewerSelectionController::SelectWord(const TdxPDFPagePoint& point) {
  TdxPDFPage* page = DocumentPage(*FViewer, point.FPageIndex);
  if (!page) return;
  TdxPDFPageTextRanges ranges;
  // Waits while a background render holds the page.
  page->ExecuteLocked([&] {
    TdxPDFTextPosition position = TextPositionAt(point);
    if (!position.IsValid()) return;
    int word = position.Position.WordIndex, maxOffset = 0;
    RefPtr<TdxPDFRecognizedContent> content = PageContent(*FViewer, point.FPageIndex);
    for (const TdxPDFTextLinePtr& line : content->TextLines.Lines)
      for (const TdxPDFTextWordPartPtr& part : line->Parts())
        if (part->WordIndex() == word) maxOffset = std::max(maxOffset, part->GetEndOffset());
    ranges.push_back(TdxPDFPageTextRange::Create(point.FPageIndex, word, 0, word, maxOffset));
  });
  if (ranges.empty()) return;
  SetSelection(CreateTextSelection(ranges));
  SelectUnit({point.FPageIndex, ranges[0].StartPosition},
             {point.FPageIndex, ranges[0].EndPosition});
}

void TdxPDFViewerSelectionController::SelectLine(const TdxPDFPagePoint& point) {
  TdxPDFPage* page = DocumentPage(*FViewer, point.FPageIndex);
  if (!page) return;
  // Tells two cases apart once the lock is gone: a line without parts clears the selection, while
  // no line at the point leaves it as it was.
  bool clear = false;
  TdxPDFPageTextRanges ranges;
  page->ExecuteLocked([&] {
    RefPtr<TdxPDFRecognizedContent> content = PageContent(*FViewer, point.FPageIndex);
    TdxPDFTextLine* line = nullptr;
    if (!content->TextLines.Find(point.FPoint, point.FPageIndex, Tolerance(), line)) return;
    if (line->Parts().empty()) {
      clear = true;
      return;
    }
    const TdxPDFTextWordPart& first = *line->Parts().front();
    const TdxPDFTextWordPart& last = *line->Parts().back();
    ranges.push_back(TdxPDFPageTextRange::Create(point.FPageIndex, first.WordIndex(), 0,
                                                 last.WordIndex(), last.GetEndOffset()));
  });
  if (clear) {
    SetSelection(nullptr);
    FUnitStart = FUnitEnd = TdxPDFTextPosition::Invalid();
  }
  if (ranges.empty()) return;
  SetSelection(CreateTextSelection(ranges));
  SelectUnit({point.FPageIndex, ranges[0].StartPosition},
             {point.FPageIndex, ranges[0].EndPosition});
}

// Selects the whole page, but only if there is text at the point clicked. The page's first and
// last positions are looked up only to serve as the unit for extending later.
void TdxPDFViewerSelectionController::SelectPage(const TdxPDFPagePoint& point) {
  TdxPDFPage* page = DocumentPage(*FViewer, point.FPageIndex);
  if (!page) return;
  bool text = false;
  TdxPDFTextPosition start, end;
  page->ExecuteLocked([&] {
    text = TextPositionAt(point).IsValid();
    const auto& lines = PageContent(*FViewer, point.FPageIndex)->TextLines.Lines;
    auto first =
        std::find_if(lines.begin(), lines.end(), [](auto& l) { return !l->Parts().empty(); });
    auto last =
        std::find_if(lines.rbegin(), lines.rend(), [](auto& l) { return !l->Parts().empty(); });
    // One check does for both searches: if some line has parts from the front, one is found from
    // the back too.
    if (first == lines.end()) return;
    start = TdxPDFTextPosition::Create(point.FPageIndex, (*first)->Parts().front()->WordIndex(), 0);
    const TdxPDFTextWordPart& part = *(*last)->Parts().back();
    // The offset counts within the word, so the part's own start is added to its length: a part
    // that starts at 5 and has 4 characters ends at 9.
    end = TdxPDFTextPosition::Create(point.FPageIndex, part.WordIndex(),
                                     part.WrapOffset() + part.CharacterCount());
  });
  if (!text) return;
  SetSelection(CreateTextSelection({TdxPDFPageTextRange::Create(point.FPageIndex)}));
  if (start.IsValid()) SelectUnit(start, end);
}

// Remembers what a multiple click selected, anchored at its start with the caret at its end, for
// TextExtendSelection to keep whole. It must follow SetSelection: when that left no selection, as
// with text selection switched off, nothing is remembered.
void TdxPDFViewerSelectionController::SelectUnit(const TdxPDFTextPosition& start,
                                                 const TdxPDFTextPosition& end) {
  if (!FSelection) return;
  FUnitStart = FStartTextPosition = start;
  FUnitEnd = end;
  PlaceCaret(end, false, false);
}

// Image selector

bool TdxPDFViewerSelectionController::ImageStartSelection(const TdxPDFPagePoint& point) {
  const TdxPDFViewerDocumentHitTest& hit = HitTest();
  FImageStartPosition = point;
  FImageInProgress = hit.HitAtImage() && FViewer->OptionsSelection()->Images();
  // Bounds and index are taken at the press, so the drag stays with this image when the pointer
  // leaves it. Invalid bounds are how ImageUpdateSelection knows that no image was started.
  if (FImageInProgress) {
    FImageBounds = hit.ImageBounds();
    FImageID = hit.ImageIndex();
  } else {
    FImageBounds = TdxPDFPageRect::Invalid();
  }
  return FImageInProgress;
}

bool TdxPDFViewerSelectionController::ImageUpdateSelection() {
  // From here on the result is true even if nothing changes, which keeps UpdateSelection from
  // turning to text.
  if (!FImageBounds.IsValid()) return false;
  TdxPDFPagePoint p = HitTest().Position();
  const TdxPDFPagePoint& s = FImageStartPosition;
  // Both axes must differ, as a clip needs width and height. A pointer on another page counts as
  // not moved, so during a drag the clip stays as it last was on the starting page.
  bool moved = p.FPageIndex == s.FPageIndex && std::fabs(p.FPoint.X - s.FPoint.X) >= 0.001f &&
               std::fabs(p.FPoint.Y - s.FPoint.Y) >= 0.001f;
  if (!moved) {
    // With the button still down, nothing is selected before the pointer moves. After a click
    // MouseUp has cleared the flag, and the empty clip then takes the whole image.
    if (FImageInProgress) return true;
    SetSelection(std::make_unique<TdxPDFImageSelection>(FViewer, TdxRectF(), FImageBounds, FImageID,
                                                        DefaultColor(), DefaultColor()));
    return true;
  }
  if (!FImageInProgress) return true;
  // The rectangle is spanned in client coordinates, where the pointer is, and its corners are then
  // taken back to the page.
  QPointF a = TextToClientPoint(*FViewer, s.FPageIndex, s.FPoint);
  QRectF client = QRectF(a, QPointF(HitTest().HitPoint())).normalized();
  TdxPointF p1 = ClientToTextPoint(*FViewer, s.FPageIndex, client.topLeft());
  TdxPointF p2 = ClientToTextPoint(*FViewer, s.FPageIndex, client.bottomRight());
  // On a turned page the converted corners can change sides, so the edges are sorted again.
  TdxRectF clip(std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), std::max(p1.X, p2.X),
                std::max(p1.Y, p2.Y));
  SetSelection(std::make_unique<TdxPDFImageSelection>(FViewer, clip, FImageBounds, FImageID,
                                                      DefaultColor(), DefaultColor()));
  return true;
}

void TdxPDFViewerSelectionController::ImageFinish() {
  FImageInProgress = false;
  FImageBounds = TdxPDFPageRect::Invalid();
  FImageStartPosition = TdxPDFPagePoint::Invalid();
}

// Commands

void TdxPDFViewerSelectionController::Select(const QRect& rect) {
  if (!FViewer->IsDocumentLoaded()) return;
  // Text inside the rectangle is preferred; an image is looked for only if no text selection came
  // of it. The page rectangles are kept for that second search.
  TdxPDFPageTextRanges ranges;
  std::vector<TdxPDFPageRect> pageRects;
  for (int i = 0; i < FViewer->PageCount(); ++i) {
    QRect part = FViewer->Page(i)->FBounds.intersected(rect);
    // Pages the rectangle does not meet are skipped before their content is asked for.
    if (part.isEmpty()) continue;
    TdxPointF a = ClientToTextPoint(*FViewer, i, part.topLeft());
    TdxPointF b = ClientToTextPoint(*FViewer, i, part.bottomRight());
    TdxRectF r(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
    pageRects.push_back(TdxPDFPageRect::Create(i, r));
    // Every page's ranges count, in page order.
    RefPtr<TdxPDFRecognizedContent> content = PageContent(*FViewer, i);
    for (const TdxPDFTextLinePtr& line : content->TextLines.Lines) {
      TdxPDFPageTextRange range = line->FindTextRange(i, r);
      if (range.IsValid()) ranges.push_back(range);
    }
  }
  // Also drops the caret, the unit and a drag in progress, which belong to the selection being
  // replaced.
  ResetSelection();
  SetSelection(CreateTextSelection(ranges));
  SelectionChanged();
  if (FSelection || !FViewer->OptionsSelection()->Images()) return;
  for (const TdxPDFPageRect& pageRect : pageRects) {
    RefPtr<TdxPDFRecognizedContent> content = PageContent(*FViewer, pageRect.FPageIndex);
    const TdxRectF& r = pageRect.FRect;
    // Goes from the last image to the first, so where several overlap the rectangle the highest
    // index wins. The signed counter lets an empty list, starting at -1, skip the loop.
    for (int k = static_cast<int>(content->Images.size()) - 1; k >= 0; --k) {
      TdxRectF b = content->Images[static_cast<size_t>(k)]->Bounds();
      // The comparisons are strict, so touching is enough: an image ending at 20 meets a rectangle
      // starting at 20.
      if (b.Left > r.Right || r.Left > b.Right || b.Top > r.Bottom || r.Top > b.Bottom) continue;
      SetSelection(std::make_unique<TdxPDFImageSelection>(
          FViewer, b, TdxPDFPageRect::Create(pageRect.FPageIndex, b), k, DefaultColor(),
          DefaultColor()));
      break;
    }
    SelectionChanged();
    // One image in all: the first page in order that has one ends the search.
    if (FSelection) return;
  }
}

void TdxPDFViewerSelectionController::SelectText(const TdxPDFPageTextRange& range) {
  if (!FViewer->IsDocumentLoaded()) return;
  // A word or line selected by clicks earlier must not be kept whole when this selection is
  // extended.
  FUnitStart = FUnitEnd = TdxPDFTextPosition::Invalid();
  SetSelection(CreateTextSelection({range}));
  SelectionChanged();
}

void TdxPDFViewerSelectionController::SelectAll() {
  if (!FViewer->IsDocumentLoaded()) return;
  FUnitStart = FUnitEnd = TdxPDFTextPosition::Invalid();
  TdxPDFPageTextRanges ranges;
  // One range for each whole page, made without reading its text, so the list is quick to build
  // even for a long document.
  for (int i = 0; i < FViewer->PageCount(); ++i) ranges.push_back(TdxPDFPageTextRange::Create(i));
  SetSelection(CreateTextSelection(ranges));
  SelectionChanged();
}

std::u16string TdxPDFViewerSelectionController::AsText() const {
  if (!HasSelection(TdxPDFTextSelection::Code)) return {};
  // HasSelection has compared the hit code, which is what makes the static cast valid.
  return static_cast<const TdxPDFTextSelection*>(FSelection.get())->Text();
}

QImage TdxPDFViewerSelectionController::AsBitmap() const {
  if (!HasSelection(TdxPDFImageSelection::Code)) return {};
  auto* selection = static_cast<const TdxPDFImageSelection*>(FSelection.get());
  QImage image = selection->CreateBitmap();
  TdxPDFPage* page = DocumentPage(*FViewer, selection->PageIndex());
  if (image.isNull() || !page) return image;
  // The bitmap is turned by the angle the page works out from the view's rotation; at 0 it is
  // returned as it is.
  int angle = page->CalculateRotationAngle(FViewer->RotationAngle());
  if (angle == 0) return image;
  return image.transformed(QTransform().rotate(angle));
}

// An image or a short text goes to the clipboard at once, and a missing bitmap leaves the
// clipboard alone. A long text not made yet is only asked for here, and TextGathered puts it there
// when the worker is done.
void TdxPDFViewerSelectionController::CopyToClipboard() {
  if (!FViewer->CanCopy() || !FSelection) return;
  if (IsImageSelected()) {
    QImage image = AsBitmap();
    if (!image.isNull()) QGuiApplication::clipboard()->setImage(image);
  } else if (GathersText()) {
    // A gathering already under way for this selection, perhaps begun for the primary selection,
    // is used and not started over.
    if (!FTextCopy->Active() || FTextCopy->Serial() != FSelectionSerial) StartTextCopy();
    FCopyAsked = true;
    FTextCopy->ShowBusy();
  } else {
    QGuiApplication::clipboard()->setText(PlainText());
  }
}

// False while the worker runs for the primary selection alone, when no Copy is waiting for it.
bool TdxPDFViewerSelectionController::IsCopying() const {
  return FCopyAsked && FTextCopy->Active();
}

// True while a long text still has to come from the worker. Once the text is kept or the worker
// has failed it turns false, and PlainText serves the text on the calling thread.
bool TdxPDFViewerSelectionController::GathersText() const {
  return HasSelection(TdxPDFTextSelection::Code) && FCopiedText.isNull() && !FGatherFailed &&
         TdxPDFSelectionTextCopy::IsLong(
             *static_cast<const TdxPDFTextSelection*>(FSelection.get()));
}

// The worker's snapshot: the ranges and the page of each, held.
void TdxPDFViewerSelectionController::StartTextCopy() {
  // The cast relies on the callers having checked GathersText, which is true only for a text
  // selection.
  auto* selection = static_cast<const TdxPDFTextSelection*>(FSelection.get());
  TdxPDFPageList* pages = Pages();
  std::vector<RefPtr<TdxPDFPage>> snapshot;
  snapshot.reserve(selection->Ranges().size());
  for (const TdxPDFPageTextRange& range : selection->Ranges()) {
    // A range without a valid page still gets an entry, a null one, so that each page stays at the
    // same index as its range.
    const bool valid = pages && range.PageIndex >= 0 && range.PageIndex < pages->Count();
    snapshot.emplace_back(valid ? pages->GetPage(range.PageIndex) : nullptr);
  }
  FTextCopy->Start(*selection, std::move(snapshot), FSelectionSerial);
}

void TdxPDFViewerSelectionController::TextGathered(uint64_t serial, const QString& plain) {
  // While the worker ran, the selection may have been replaced or copying disallowed; the text is
  // then dropped.
  if (serial != FSelectionSerial || !HasSelection(TdxPDFTextSelection::Code)) return;
  // Kept (shared with the clipboard's copy) while the selection stays: the
  // primary selection and the next copy need not make it again.
  FCopiedText = plain;
  if (std::exchange(FCopyAsked, false)) QGuiApplication::clipboard()->setText(plain);
  // With the text kept, GathersText no longer holds it back, so this call offers what the earlier
  // one could not.
  OfferPrimarySelection();
}

QString TdxPDFViewerSelectionController::PlainText() const {
  // The gathered text is returned as it is. Otherwise the text is made now, with each CR LF pair
  // turned into a single LF.
  if (!FCopiedText.isNull()) return FCopiedText;
  QString text = QString::fromStdU16String(AsText());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::unique_ptr<QMimeData> TdxPDFViewerSelectionController::CreatePrimarySelectionData() const {
  // Nothing selected (or an image): what another application offers stays.
  if (!HasSelection(TdxPDFTextSelection::Code) || GathersText()) return nullptr;
  // Asked for later, perhaps after the viewer or its selection is gone.
  QPointer<TdxPDFCustomViewer> viewer(FViewer);
  // Ties the offer to this selection: once another has replaced it, a late request gets an empty
  // string and not the new selection's text.
  const uint64_t serial = FSelectionSerial;
  return std::make_unique<TdxPDFViewerPrimarySelectionData>([viewer, serial] {
    if (!viewer || !viewer->Controller()) return QString();
    const TdxPDFViewerSelectionController* controller = viewer->Controller()->SelectionController();
    return controller->FSelectionSerial == serial ? controller->PlainText() : QString();
  });
}

// Linux readers offer what the user selected to a middle click elsewhere;
// Copy still fills the clipboard. A selection that goes takes its offer along.
// A long selection's text is gathered on the worker first and offered once
// made: a middle click or a clipboard manager asks for it on this thread, and
// making it here froze the window (half a second for a 364-page book).
void TdxPDFViewerSelectionController::OfferPrimarySelection() {
  // During a drag each move may replace the selection, so gathering waits until MouseUp has
  // cleared the flag. This stands before the platform check, so a later Copy finds the text under
  // way even where there is no primary selection.
  if (GathersText() && !FTextCopy->Active() && !FTextInProgress) StartTextCopy();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard->supportsSelection()) return;
  std::unique_ptr<QMimeData> data = CreatePrimarySelectionData();
  // The clipboard takes ownership of the data. With nothing to offer, which includes a long text
  // still being gathered, only an offer of this application is withdrawn.
  if (data)
    clipboard->setMimeData(data.release(), QClipboard::Selection);
  else if (clipboard->ownsSelection())
    clipboard->clear(QClipboard::Selection);
}

// Aims at the image, or at the first text rectangle on the first selected page. The index stays -1
// when nothing is selected, and text without rectangles on that page leaves the view where it is.
void TdxPDFViewerSelectionController::MakeSelectionVisible() {
  int pageIndex = -1;
  TdxRectF rect;
  if (auto* image = dynamic_cast<const TdxPDFImageSelection*>(FSelection.get())) {
    pageIndex = image->PageIndex();
    rect = image->Bounds();
  } else if (auto* text = dynamic_cast<const TdxPDFTextSelection*>(FSelection.get())) {
    if (text->Ranges().empty()) return;
    pageIndex = text->Ranges().front().PageIndex;
    const std::vector<TdxRectF>* rects = text->GetPageRects(pageIndex);
    if (!rects || rects->empty()) return;
    rect = rects->front();
  }
  if (pageIndex >= 0 && OnMakeRectVisible) OnMakeRectVisible(pageIndex, rect, vtCentered);
}

// Keys

bool TdxPDFViewerSelectionController::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // Ctrl widens Left and Right to words, and Home and End to the whole document; Up and Down
  // ignore it. For other keys the result is false and nothing is touched.
  const bool ctrl = modifiers & Qt::ControlModifier, shift = modifiers & Qt::ShiftModifier;
  TdxPDFCaretMove move;
  switch (key) {
    case Qt::Key_Left:
      move = ctrl ? cmPreviousWord : cmLeft;
      break;
    case Qt::Key_Right:
      move = ctrl ? cmNextWord : cmRight;
      break;
    case Qt::Key_Up:
      move = cmUp;
      break;
    case Qt::Key_Down:
      move = cmDown;
      break;
    case Qt::Key_Home:
      move = ctrl ? cmDocumentStart : cmLineStart;
      break;
    case Qt::Key_End:
      move = ctrl ? cmDocumentEnd : cmLineEnd;
      break;
    default:
      return false;
  }
  // With Shift the selection follows the caret and the change is announced here; without it the
  // key is passed on as a plain caret move.
  if (shift) {
    ExtendSelectionByCaret(move);
    SelectionChanged();
  } else {
    MoveCaret(move);
  }
  return true;
}
