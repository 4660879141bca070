#include "viewer/selection_auto_scroll.h"

#include <algorithm>
#include <cstdlib>

#include "viewer/pdf_viewer.h"

TdxPDFViewerSelectionAutoScroll::TdxPDFViewerSelectionAutoScroll(TdxPDFCustomViewer* viewer)
    : FViewer(viewer) {
  FTimer.SetInterval(IntervalMs);
  FTimer.OnTimer = [this] { Tick(); };
}

QPoint TdxPDFViewerSelectionAutoScroll::Overshoot(QPoint point, QSize view) {
  auto axis = [](int value, int size) {
    if (value < 0) return value;
    if (value >= size) return value - size + 1;
    return 0;
  };
  return {axis(point.x(), view.width()), axis(point.y(), view.height())};
}

int TdxPDFViewerSelectionAutoScroll::Step(int distance) {
  // A few pixels at the edge (about 200 a second), some pages a second far out.
  const int step = 4 + std::abs(distance) / 2;
  return std::min(step, 240);
}

void TdxPDFViewerSelectionAutoScroll::Track(QPoint point) {
  FPoint = point;
  const QPoint out = Overshoot(point, FViewer->ClientBounds().size());
  if (out.isNull()) {
    Stop();
    return;
  }
  // The first step waits its interval: a quick pass over the edge scrolls nothing.
  FTimer.SetEnabled(true);
}

void TdxPDFViewerSelectionAutoScroll::Stop() {
  FTimer.SetEnabled(false);
}

void TdxPDFViewerSelectionAutoScroll::Tick() {
  if (!FViewer->IsDocumentLoaded() || !FViewer->isVisible()) {
    Stop();
    return;
  }
  const QPoint out = Overshoot(FPoint, FViewer->ClientBounds().size());
  if (out.isNull()) {
    Stop();
    return;
  }
  auto step = [](int overshoot) {
    if (overshoot == 0) return 0;
    return overshoot < 0 ? -Step(overshoot) : Step(overshoot);
  };
  const int left = FViewer->LeftPos(), top = FViewer->TopPos();
  FViewer->ScrollContentTo(left + step(out.x()), top + step(out.y()), false);
  // At the document's end nothing moves and nothing more is selected.
  if (FViewer->LeftPos() == left && FViewer->TopPos() == top) return;
  if (OnScrolled) OnScrolled(FPoint);
}
