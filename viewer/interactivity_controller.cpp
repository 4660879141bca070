/*
 * Turns one request from a link or a bookmark into viewer calls: the target is shown first, then
 * the actions of the chain run in order. Each static Execute makes a controller that lives for
 * that one request, so the pending page is state shared by the actions of one chain and by nothing
 * later. Page-turning actions only record where to go; the move itself is made at the end of
 * ExecuteOperation, or earlier by OpenUri and ShowDocumentPosition, which flush it before their
 * own work.
 */
#include "viewer/interactivity_controller.h"

#include <QMessageBox>
#include <cmath>

#include "pdf/document/model/hyperlink.h"
#include "pdf/document/model/outline.h"
#include "platform/scope_exit.h"
#include "viewer/pdf_viewer.h"
#include "viewer/uri_policy.h"
#include "viewer/viewer_controller.h"

void TdxPDFViewerInteractivityController::Execute(TdxPDFCustomViewer* viewer,
                                                  TdxPDFHyperlink* link) {
  if (!viewer || !link) return;
  TdxPDFViewerInteractivityController controller(viewer);
  controller.ExecuteOperation(link->GetInteractiveOperation());
}

void TdxPDFViewerInteractivityController::Execute(TdxPDFCustomViewer* viewer, TdxPDFOutline* item) {
  if (!viewer || !item) return;
  TdxPDFViewerInteractivityController controller(viewer);
  // A bookmark may carry an action, a destination or both; joined in one operation, they take the
  // same path as a link's.
  controller.ExecuteOperation(
      TdxPDFInteractiveOperation::Create(item->Action(), item->Destination()));
}

void TdxPDFViewerInteractivityController::ExecuteOperation(
    const TdxPDFInteractiveOperation& operation) {
  if (!operation.IsValid() || !FViewer->IsDocumentLoaded()) return;
  FPendingPage = -1;
  // Runs on every way out below, so a move recorded by the last action is still made.
  TdxScopeExit flush([this] { FlushPageMove(); });
  TdxPDFTarget target = operation.GetTarget();
  if (target.IsValid()) ShowDocumentPosition(target);
  if (!operation.FAction) return;
  // The chain comes bounded and without repeats; URI actions take this
  // viewer's rules rather than the model's, which opens only safe ones.
  for (TdxPDFCustomAction* action : operation.FAction->GetActionChain()) {
    // Only the operation's own go-to action is skipped, as the target was dealt with above; a
    // go-to action later in the chain still runs.
    if (action == operation.FAction && dynamic_cast<TdxPDFGoToAction*>(action)) continue;
    if (auto* uri = dynamic_cast<TdxPDFURIAction*>(action))
      OpenUri(uri->URI());
    else
      action->ExecuteAction(*this);
  }
}

void TdxPDFViewerInteractivityController::MovePage(int index) {
  // Without pages the range would be 0 to -1, which std::clamp does not allow. Otherwise the index
  // is held in range: with 10 pages, 10 becomes 9 and -1 becomes 0.
  int count = FViewer->PageCount();
  if (count == 0) return;
  FPendingPage = std::clamp(index, 0, count - 1);
}

void TdxPDFViewerInteractivityController::FlushPageMove() {
  if (FPendingPage < 0) return;
  int page = FPendingPage;
  // Cleared before the viewer is called, so one recorded move is made once and a second flush does
  // nothing.
  FPendingPage = -1;
  if (page == FViewer->TargetOrCurrentPageIndex()) return;
  FViewer->GoToPage(page, false);
}

namespace {

// Lets moves in one chain add up although the viewer has not moved yet: from page index 3, two
// next-page actions record 4, then 5, and the viewer gets a single GoToPage(5).
int CurrentOrPending(int pending, TdxPDFCustomViewer* viewer) {
  return pending >= 0 ? pending : viewer->TargetOrCurrentPageIndex();
}

}  // namespace

void TdxPDFViewerInteractivityController::GoToFirstPage() {
  MovePage(0);
}

void TdxPDFViewerInteractivityController::GoToLastPage() {
  MovePage(FViewer->PageCount() - 1);
}

void TdxPDFViewerInteractivityController::GoToNextPage() {
  MovePage(CurrentOrPending(FPendingPage, FViewer) + 1);
}

void TdxPDFViewerInteractivityController::GoToPrevPage() {
  MovePage(CurrentOrPending(FPendingPage, FViewer) - 1);
}

void TdxPDFViewerInteractivityController::OpenUri(const std::string& uri) {
  // Moves asked for earlier in the chain are made before any handler or question can come up.
  FlushPageMove();
  // The click handler comes first and can end the matter by returning false; only then is the URI
  // classified, confirmed if the verdict is Ask, and opened in the form the decision gives.
  if (uri.empty() || !FViewer->DoHyperlinkClick(uri)) return;
  TdxPDFUriDecision decision = ClassifyUri(uri, FViewer->Document()->LoadInfo().FileName);
  if (decision.Verdict == TdxPDFUriVerdict::Refuse) return;
  if (decision.Verdict == TdxPDFUriVerdict::Ask &&
      !FViewer->DoConfirmOpenUri(QString::fromUtf8(uri.data(), qsizetype(uri.size()))))
    return;
  FViewer->DoOpenUrl(decision.Url);
}

void TdxPDFViewerInteractivityController::ShowDocumentPosition(const TdxPDFTarget& target) {
  // An earlier page move must land before the destination is shown, or the flush at the end would
  // turn away from it.
  FlushPageMove();
  if (!target.IsValid(FViewer->PageCount())) return;
  const int pageIndex = target.FPageIndex;
  // Zoom and scrolling both change the view; with the history locked they leave no entries of
  // their own, and the one state added after the block stands for the whole jump.
  FViewer->ExecuteWithHistoryLocked([&] {
    const float zoom = target.FZoom;
    // Zero, a missing value, a value beyond the viewer's range or not a number: unchanged.
    if (std::isfinite(zoom) && zoom >= TdxPDFTarget::MinZoom && zoom <= TdxPDFTarget::MaxZoom) {
      FViewer->BeginUpdate();
      // The update ends with this block, before the rectangle is converted below, so the
      // conversion comes after the zoom change is complete.
      TdxScopeExit end([this] { FViewer->EndUpdate(); });
      // The factor is in whole percent, cut and not rounded: 1.256 gives 125.
      FViewer->OptionsZoom()->SetZoomFactor(static_cast<int>(std::trunc(zoom * 100)));
    }
    TdxPDFPage* page = FViewer->ViewerPage(pageIndex)->DocumentPage();
    if (!page) return;
    TdxRectF crop = page->GetCropBox();
    // A crop box may have its corners swapped. Page coordinates grow upwards, so the top is the
    // larger y: left 612 and right 0 become 0 and 612.
    TdxRectF rect(std::min(crop.Left, crop.Right), std::max(crop.Top, crop.Bottom),
                  std::max(crop.Left, crop.Right), std::min(crop.Top, crop.Bottom));
    const bool hasX = target.FX != TdxPDFTarget::MissingCoordinate && std::isfinite(target.FX);
    const bool hasY = target.FY != TdxPDFTarget::MissingCoordinate && std::isfinite(target.FY);
    // A point of the page: with one coordinate missing, the page's edge on that side.
    if ((target.FMode == tmXYZ || target.FMode == tmFitHorizontally ||
         target.FMode == tmFitBBoxHorizontally) &&
        (hasX || hasY)) {
      // Only tmXYZ uses the target's x; the two horizontal fits start at the left edge. With
      // tmXYZ, x 100, no y and a crop top of 792, the rectangle is (100, 792, 101, 791). In other
      // modes, or with neither coordinate, the whole crop box is shown.
      float x = hasX && target.FMode == tmXYZ ? target.FX : rect.Left;
      float y = hasY ? target.FY : rect.Top;
      rect = TdxRectF(x, y, x + 1, y - 1);
    }
    FViewer->Controller()->MakeRectVisible(FViewer->ToViewerRect(pageIndex, rect), vtFully, true);
  });
  FViewer->Controller()->HistoryController().AddViewState(vsctScrolling);
}
