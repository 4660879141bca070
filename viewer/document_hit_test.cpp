/*
 * Works out what lies under a point of the viewer and answers later questions about it from the
 * stored result. Recalculate clears the old result and, unless a text search is running, Calculate
 * finds the page, then the cell on it, then the recognised images and text, gathering bits in one
 * hit code. The cursor and hint getters only read that result, so they describe the last point
 * calculated, not the mouse's present place.
 */
#include "viewer/document_hit_test.h"

#include <algorithm>
#include <cstdint>

#include "pdf/document/model/custom_annotation.h"
#include "pdf/document/model/page_tree.h"
#include "platform/gui/cursors.h"
#include "viewer/find_panel.h"
#include "viewer/page_text_space.h"
#include "viewer/pdf_viewer.h"
#include "viewer/selection_controller.h"
#include "viewer/viewer_controller.h"
#include "viewer/viewer_custom_document.h"
#include "viewer/viewer_page.h"
#include "viewer/viewer_text_search.h"

namespace {

// Compares squared distances, in 64 bits so that the squares cannot overflow an int. An axis on
// which the point lies within the page adds 0: for a page spanning x 10 to 109, x = 120 gives
// max(-110, 0, 11) = 11, and x = 50 gives 0. On a tie the lower index stays.
int NearestPageIndex(const TdxPDFCustomViewer& viewer, QPoint point) {
  int64_t best = -1;
  int result = 0;
  for (int i = 0; i < viewer.PageCount(); ++i) {
    const QRect bounds = viewer.Page(i)->FBounds;
    const int64_t dx = std::max({bounds.left() - point.x(), 0, point.x() - bounds.right()});
    const int64_t dy = std::max({bounds.top() - point.y(), 0, point.y() - bounds.bottom()});
    const int64_t distance = dx * dx + dy * dy;
    if (best < 0 || distance < best) best = distance, result = i;
  }
  return result;
}

}  // namespace

TdxPDFViewerDocumentHitTest::TdxPDFViewerDocumentHitTest(TdxPDFCustomViewer* viewer)
    : FViewer(viewer) {}

TdxPDFViewerDocumentHitTest::~TdxPDFViewerDocumentHitTest() {
  Reset();
}

bool TdxPDFViewerDocumentHitTest::CanCalculate() const {
  return !(FViewer->TextSearch() && FViewer->TextSearch()->IsSearching());
}

// FCellsGeneration can keep its value: with a null content object, HitContentObject() returns null
// whatever the generation.
void TdxPDFViewerDocumentHitTest::Reset() {
  FHitPoint = QPoint(-1, -1);
  FHitCode = 0;
  FHitContentObject = nullptr;
  FPosition = TdxPDFPagePoint::Invalid();
  FImageIndex = -1;
  FImageBounds = TdxPDFPageRect::Invalid();
  FAttachment = nullptr;
}

// Resetting first means that during a search the result is empty, rather than that of the previous
// point.
void TdxPDFViewerDocumentHitTest::Recalculate(QPoint point, bool waitForPage) {
  Reset();
  if (CanCalculate()) Calculate(point, waitForPage);
}

void TdxPDFViewerDocumentHitTest::Calculate(QPoint point, bool waitForPage) {
  FHitPoint = point;
  FHitCode = 0;
  FHitContentObject = nullptr;
  // Tested before the document, so the panel is hit even when no document is loaded.
  if (FViewer->FindPanel() && FViewer->FindPanel()->IsMouseOver(point)) FHitCode |= HitFindPanel;
  if (!FViewer->IsDocumentLoaded() || FViewer->PageCount() == 0) return;
  int pageIndex = -1;
  for (int i = 0; i < FViewer->PageCount(); ++i)
    if (FViewer->Page(i)->FBounds.contains(point)) {
      pageIndex = i;
      break;
    }
  if (pageIndex < 0) {
    FHitCode |= HitBackground;
    pageIndex = FViewer->GetNearestPageIndex(
        point, [this](int index) { return QRectF(FViewer->Page(index)->FBounds); });
    // No page wholly in view (pages taller than the view): the nearest of
    // all, not the first, or a drag over a gap would select from page 1.
    if (pageIndex < 0) pageIndex = NearestPageIndex(*FViewer, point);
  }
  // Set for the background too, so a drag through a gap between pages still has a page and a point
  // to work with.
  FPosition = TdxPDFPagePoint::Create(pageIndex, ClientToTextPoint(*FViewer, pageIndex, point));
  if (HitAtBackground() || Has(HitFindPanel)) return;
  FHitCode |= HitPage;
  auto* page = static_cast<TdxPDFViewerPage*>(FViewer->Page(pageIndex));
  if (!FViewer->IsZooming()) {
    FHitContentObject = page->CellAt(point);
    // The cell is a plain pointer, valid only for this generation of cells; HitContentObject()
    // compares the two before handing it out.
    FCellsGeneration = FViewer->CellsGeneration();
    if (FHitContentObject) {
      FHitCode |= FHitContentObject->HitCode();
      if (FHitContentObject->HitCode() & HitAttachment)
        FAttachment = FHitContentObject->Annotation();
    }
  }
  // The page's text is read once; a move does not stall on a page being drawn.
  TdxPDFPage* documentPage = DocumentPage(*FViewer, pageIndex);
  if (waitForPage || !documentPage || !documentPage->Locked()) CalculateContent(pageIndex);
  TdxPDFViewerSelectionController* selection = FViewer->Controller()->SelectionController();
  if (selection && selection->IsPointInSelection()) FHitCode |= HitSelection;
}

void TdxPDFViewerDocumentHitTest::CalculateContent(int pageIndex) {
  TdxPDFPage* documentPage = DocumentPage(*FViewer, pageIndex);
  if (!documentPage) return;
  RefPtr<TdxPDFRecognizedContent> content = PageContent(*FViewer, pageIndex);
  TdxPointF p = FPosition.FPoint;
  // Images are listed topmost first.
  for (size_t i = 0; i < content->Images.size(); ++i) {
    TdxRectF r = content->Images[i]->Bounds();
    // Right and bottom edges are excluded: of two images meeting at x = 50, a point at 50 hits
    // only the one that starts there.
    if (r.Left <= p.X && p.X < r.Right && r.Top <= p.Y && p.Y < r.Bottom) {
      FHitCode |= HitImage;
      FImageIndex = static_cast<int>(i);
      FImageBounds = TdxPDFPageRect::Create(pageIndex, r);
      break;
    }
  }
  TdxPointF tolerance =
      FViewer->DocumentState()
          ? static_cast<TdxPDFViewerCustomDocumentState*>(FViewer->DocumentState())
                ->TextExpansionFactor()
          : TdxPointF();
  // Independent of the image test, so text over an image sets both bits.
  if (content->TextLines.FindStartTextPosition(p, pageIndex, tolerance).IsValid())
    FHitCode |= HitText;
}

TdxPDFViewerDocumentObjectViewInfo* TdxPDFViewerDocumentHitTest::HitContentObject() const {
  return FCellsGeneration == FViewer->CellsGeneration() ? FHitContentObject : nullptr;
}

bool TdxPDFViewerDocumentHitTest::IsInteractive() const {
  return HitContentObject() && HitContentObject()->IsInteractive();
}

// The order decides where bits overlap: text over an image gets the I-beam, and selected text the
// selection's cursor. The cross also shows off an image while one is being selected.
QCursor TdxPDFViewerDocumentHitTest::GetCursor() const {
  QCursor cursor;
  if (HitContentObject() && HitContentObject()->GetCursor(*FViewer, cursor)) return cursor;
  if (HitAtSelection()) return ::GetCursor(crDxPDFViewerContext);
  if (HitAtText()) return Qt::IBeamCursor;
  TdxPDFViewerController* controller = FViewer->Controller();
  if (HitAtImage() || (controller->IsSelecting() && controller->SelectionController() &&
                       controller->SelectionController()->IsImageSelected()))
    return ::GetCursor(crDxPDFViewerCross);
  return Qt::ArrowCursor;
}

std::string TdxPDFViewerDocumentHitTest::GetHintText() const {
  return HitContentObject() ? HitContentObject()->Hint() : std::string();
}

// A hint that isn't empty implies a current content object, so the dereference below needs no
// check of its own. The rectangle's larger y is passed as the top: y 100 with height 20 gives top
// 120 and bottom 100.
QRect TdxPDFViewerDocumentHitTest::GetHintBounds() const {
  if (!FPosition.IsValid() || GetHintText().empty()) return {};
  int pageIndex = FPosition.FPageIndex;
  QRectF r = HitContentObject()->PageRect();
  return FViewer->ToViewerRect(pageIndex, TdxRectF(r.left(), r.bottom(), r.right(), r.top()))
      .toAlignedRect();
}
