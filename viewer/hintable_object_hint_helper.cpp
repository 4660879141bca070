/*
 * Delays and shows the tooltip for the object under the mouse. Pointer reports start a one-shot
 * timer, and when it fires the hit test is run again at the last point before anything is shown.
 */
#include "viewer/hintable_object_hint_helper.h"

#include <QToolTip>

#include "viewer/document_hit_test.h"
#include "viewer/pdf_viewer.h"
#include "viewer/plain_text_display.h"
#include "viewer/viewer_controller.h"

TdxPDFViewerHintableObjectHintHelper::TdxPDFViewerHintableObjectHintHelper(
    TdxPDFCustomViewer* viewer)
    : FViewer(viewer) {
  FShowingTimer.setInterval(ShowingInterval);
  FShowingTimer.setSingleShot(true);
  QObject::connect(&FShowingTimer, &QTimer::timeout, this, [this] { ShowObjectHint(); });
}

bool TdxPDFViewerHintableObjectHintHelper::CanShowHint() const {
  if (!FViewer->OptionsBehavior()->ShowHints()) return false;
  // Moves the controller's shared hit test to FPoint; ShowObjectHint relies on this when it reads
  // the bounds and text.
  TdxPDFViewerDocumentHitTest& hitTest = FViewer->Controller()->HitTest();
  hitTest.Recalculate(FPoint);
  return !hitTest.GetHintText().empty();
}

void TdxPDFViewerHintableObjectHintHelper::StartHintTimer(QPoint point) {
  FPoint = point;
  // A running timer is not restarted: reports at 0 and 600 ms show the hint at 1000 ms, at the
  // later point.
  if (!FShowingTimer.isActive()) FShowingTimer.start();
}

void TdxPDFViewerHintableObjectHintHelper::MouseDown() {
  FShowingTimer.stop();
  HideHint();
}

void TdxPDFViewerHintableObjectHintHelper::HideHint() {
  FShowingTimer.stop();
  // The timer is stopped first, so a pending hint is cancelled too; with none shown, other
  // tooltips are left alone.
  if (FShownHint.isEmpty()) return;
  FShownHint.clear();
  FShownBounds = QRect();
  QToolTip::hideText();
}

void TdxPDFViewerHintableObjectHintHelper::ShowObjectHint() {
  if (!CanShowHint()) return;
  TdxPDFViewerDocumentHitTest& hitTest = FViewer->Controller()->HitTest();
  QRect bounds = hitTest.GetHintBounds();
  if (bounds.isEmpty()) return;
  FShownHint = QString::fromStdString(hitTest.GetHintText());
  FShownBounds = bounds;
  QToolTip::showText(FViewer->viewport()->mapToGlobal(FPoint), PlainTextToolTip(FShownHint),
                     FViewer->viewport(), bounds);
}
