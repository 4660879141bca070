#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>

class TdxPDFCustomViewer;

// The hint of a link or an attachment under the resting mouse: shown a
// second after the pointer comes to it, when the behaviour options allow
// hints; a press hides it and forgets it, so the same object hints again.
class TdxPDFViewerHintableObjectHintHelper : public QObject {
 public:
  static constexpr int ShowingInterval = 1000;
  explicit TdxPDFViewerHintableObjectHintHelper(TdxPDFCustomViewer* viewer);
  bool CanShowHint() const;
  // The pointer rests at the client point over a hintable object.
  void StartHintTimer(QPoint point);
  void MouseDown();
  void HideHint();
  bool IsTimerActive() const { return FShowingTimer.isActive(); }
  // The text and client bounds of the hint shown last; empty when none shows.
  const QString& ShownHint() const { return FShownHint; }
  const QRect& ShownBounds() const { return FShownBounds; }

 private:
  void ShowObjectHint();

  TdxPDFCustomViewer* FViewer;
  QTimer FShowingTimer;
  QPoint FPoint;
  QString FShownHint;
  QRect FShownBounds;
};
