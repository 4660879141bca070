#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QSize>
#include <memory>

#include "platform/gui/change_type.h"

class QVariantAnimation;

// A scrolling area whose content is laid out by the descendant: the content
// and visible sizes feed the scroll bars; scroll positions (LeftPos, TopPos)
// change by the bars, keys, the wheel or animated scrolling; layout requests
// of a kind are merged and held while updates are locked, then calculated
// once. The descendant paints the viewport in client coordinates.
class TcxScrollingControl : public QAbstractScrollArea {
 public:
  explicit TcxScrollingControl(QWidget* parent = nullptr);
  ~TcxScrollingControl() override;

  int LeftPos() const { return FLeftPos; }
  int TopPos() const { return FTopPos; }
  void SetLeftPos(int value);
  void SetTopPos(int value);
  // Clamped to the content; animated moves glide there over a short time.
  void ScrollContentTo(int left, int top, bool animated);
  void StopAnimatedScroll();
  bool IsAnimatedScrolling() const;
  bool IsSmoothScrolling() const { return FSmoothScrolling; }
  void SetSmoothScrolling(bool value) { FSmoothScrolling = value; }

  // Merges the request into the pending one and calculates it unless held.
  void LayoutChanged(TdxChangeType type = ctHard);
  virtual bool IsUpdateLocked() const { return false; }
  // The client (viewport) rectangle.
  QRect ClientBounds() const;
  // Device pixels per logical pixel of the screen the control is on.
  virtual double DevicePixelRatio() const;

 protected:
  virtual QSize GetContentSize() const = 0;
  virtual QSize GetClientSize() const;
  virtual int GetScrollStep() const { return 30; }
  virtual void CalculateLayout(TdxChangeType type) = 0;
  virtual void Paint(QPainter& painter, const QRect& updateRect) = 0;
  // After a position changed (by any means) and the light layout ran.
  virtual void Scrolled() {}
  // An animated scroll reached its end (not when stopped).
  virtual void AnimatedScrollFinished() {}
  virtual void BoundsChanged() {}
  // A scroll-bar action on the vertical bar (thumb drag, release) for hints.
  virtual void ScrollBarSliderMoved(Qt::Orientation, int) {}
  virtual void ScrollBarReleased(Qt::Orientation) {}
  // Ends a held period: calculates the pending request when there is one.
  void CheckPendingLayout();
  bool IsScrollBarAction() const { return FScrollBarAction; }

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateScrollBars();
  void ApplyPosition(int left, int top);

  int FLeftPos = 0;
  int FTopPos = 0;
  bool FHasPendingChange = false;
  TdxChangeType FPendingChange = ctLight;
  bool FCalculating = false;
  bool FUpdatingBars = false;
  bool FScrollBarAction = false;
  bool FSmoothScrolling = true;
  std::unique_ptr<QVariantAnimation> FAnimation;
};
