#pragma once

#include <QPoint>
#include <functional>

#include "platform/gui/gui_timer.h"

class TdxPDFCustomViewer;

// While a selection drag holds the pointer beyond the view's edge, the view
// scrolls towards it on a timer, the further out the faster, and the
// selection follows the pointer after each step. It stops when the pointer
// comes back or the button is released.
class TdxPDFViewerSelectionAutoScroll {
 public:
  static constexpr int IntervalMs = 25;

  explicit TdxPDFViewerSelectionAutoScroll(TdxPDFCustomViewer* viewer);
  // The drag's pointer in viewport coordinates: outside the view it scrolls,
  // inside it stops.
  void Track(QPoint point);
  void Stop();
  bool Active() const { return FTimer.Enabled(); }
  // Pixels a step scrolls for a pointer this many pixels beyond an edge.
  static int Step(int distance);
  // The pointer's offset beyond the view, per axis (0 inside).
  static QPoint Overshoot(QPoint point, QSize view);

  // After a step moved the view: the selection goes on to the pointer.
  std::function<void(QPoint)> OnScrolled;

 private:
  void Tick();

  TdxPDFCustomViewer* FViewer;
  TcxTimer FTimer;
  QPoint FPoint;
};
