/*
 * A scroll area that holds its own scroll position and keeps Qt's bars in step with it. Position
 * changes pass through ApplyPosition, which clamps, moves the bars and asks for a light layout;
 * layout changes are merged by LayoutChanged and worked off by CheckPendingLayout, which
 * alternates CalculateLayout with UpdateScrollBars. FUpdatingBars marks bar changes made by the
 * code itself, so that scrollContentsBy reacts only to the others.
 */
#include "platform/gui/scrolling_control.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>
#include <algorithm>

namespace {

// Showing a scroll bar narrows the client, which may hide the bar again: a
// few rounds settle it, and more would be a loop.
constexpr int MaxLayoutRounds = 4;
constexpr int AnimatedScrollMilliseconds = 150;

}  // namespace

TcxScrollingControl::TcxScrollingControl(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt then does not clear the viewport before painting, so Paint must cover the whole rectangle
  // it is given.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    Qt::Orientation orientation = bar->orientation();
    connect(bar, &QScrollBar::sliderPressed, this, [this] { FScrollBarAction = true; });
    connect(bar, &QScrollBar::sliderMoved, this,
            [this, orientation](int value) { ScrollBarSliderMoved(orientation, value); });
    connect(bar, &QScrollBar::sliderReleased, this, [this, orientation] {
      // Cleared first, so the release handler already sees the drag as ended.
      FScrollBarAction = false;
      ScrollBarReleased(orientation);
    });
  }
}

TcxScrollingControl::~TcxScrollingControl() = default;

QSize TcxScrollingControl::GetClientSize() const {
  return viewport()->size();
}

QRect TcxScrollingControl::ClientBounds() const {
  return QRect(QPoint(0, 0), viewport()->size());
}

double TcxScrollingControl::DevicePixelRatio() const {
  return viewport()->devicePixelRatioF();
}

void TcxScrollingControl::SetLeftPos(int value) {
  ApplyPosition(value, FTopPos);
}

void TcxScrollingControl::SetTopPos(int value) {
  ApplyPosition(FLeftPos, value);
}

void TcxScrollingControl::ApplyPosition(int left, int top) {
  QSize content = GetContentSize(), client = GetClientSize();
  // Content of 1000 in a client of 400 allows 0 to 600; content that fits allows only 0.
  left = std::clamp(left, 0, std::max(0, content.width() - client.width()));
  top = std::clamp(top, 0, std::max(0, content.height() - client.height()));
  if (left == FLeftPos && top == FTopPos) return;
  FLeftPos = left;
  FTopPos = top;
  // Setting the first bar would otherwise re-enter through scrollContentsBy while the second still
  // shows its old value, and undo the new top.
  FUpdatingBars = true;
  horizontalScrollBar()->setValue(left);
  verticalScrollBar()->setValue(top);
  FUpdatingBars = false;
  if (!IsUpdateLocked()) CalculateLayout(ctLight);
  Scrolled();
  viewport()->update();
}

void TcxScrollingControl::ScrollContentTo(int left, int top, bool animated) {
  StopAnimatedScroll();
  if (!animated || !FSmoothScrolling) {
    ApplyPosition(left, top);
    return;
  }
  QSize content = GetContentSize(), client = GetClientSize();
  // Clamped beforehand so the animation ends where the content can really go, rather than idling
  // at the limit for its remaining time.
  left = std::clamp(left, 0, std::max(0, content.width() - client.width()));
  top = std::clamp(top, 0, std::max(0, content.height() - client.height()));
  FAnimation = std::make_unique<QVariantAnimation>();
  FAnimation->setStartValue(QPoint(FLeftPos, FTopPos));
  FAnimation->setEndValue(QPoint(left, top));
  FAnimation->setDuration(AnimatedScrollMilliseconds);
  FAnimation->setEasingCurve(QEasingCurve::OutCubic);
  connect(FAnimation.get(), &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    QPoint point = value.toPoint();
    ApplyPosition(point.x(), point.y());
  });
  // Qt emits this only when the animation runs to its end, so a scroll cut short by
  // StopAnimatedScroll does not report itself finished.
  connect(FAnimation.get(), &QVariantAnimation::finished, this, [this] {
    Scrolled();
    AnimatedScrollFinished();
  });
  FAnimation->start();
}

void TcxScrollingControl::StopAnimatedScroll() {
  if (FAnimation) FAnimation->stop();
}

bool TcxScrollingControl::IsAnimatedScrolling() const {
  return FAnimation && FAnimation->state() == QAbstractAnimation::Running;
}

void TcxScrollingControl::LayoutChanged(TdxChangeType type) {
  // Keeps the strongest change waiting; this relies on TdxChangeType being declared from light to
  // hard.
  FPendingChange = FHasPendingChange ? std::max(FPendingChange, type) : type;
  FHasPendingChange = true;
  CheckPendingLayout();
}

void TcxScrollingControl::CheckPendingLayout() {
  // A change arriving during a calculation, or while updates are locked, just stays pending: the
  // running loop takes the former up in its next round, the latter needs another call after
  // unlocking.
  if (FCalculating || !FHasPendingChange || IsUpdateLocked()) return;
  FCalculating = true;
  for (int round = 0; round < MaxLayoutRounds && FHasPendingChange; ++round) {
    TdxChangeType type = FPendingChange;
    // Cleared before calculating, so that a change raised by the calculation or by the bars counts
    // as new and brings another round.
    FHasPendingChange = false;
    CalculateLayout(type);
    UpdateScrollBars();
  }
  // Whatever is still pending after the last round is dropped, which ends a layout that keeps
  // switching a bar on and off.
  FHasPendingChange = false;
  FCalculating = false;
  Scrolled();
  viewport()->update();
}

void TcxScrollingControl::UpdateScrollBars() {
  QSize content = GetContentSize(), client = GetClientSize();
  int step = GetScrollStep();
  // Shrinking a range can make Qt move the bar's value, which must not come back as a scroll.
  FUpdatingBars = true;
  QScrollBar* bars[] = {horizontalScrollBar(), verticalScrollBar()};
  int contents[] = {content.width(), content.height()};
  int visibles[] = {client.width(), client.height()};
  for (int i = 0; i < 2; ++i) {
    bars[i]->setRange(0, std::max(0, contents[i] - visibles[i]));
    bars[i]->setPageStep(std::max(1, visibles[i]));
    bars[i]->setSingleStep(step);
  }
  FUpdatingBars = false;
  // Pulls the position back when the range has shrunk: at 500, with content now 700 and a client
  // of 400, it becomes 300, and the light layout below moves the content there.
  int left = std::min(FLeftPos, horizontalScrollBar()->maximum());
  int top = std::min(FTopPos, verticalScrollBar()->maximum());
  FUpdatingBars = true;
  horizontalScrollBar()->setValue(left);
  verticalScrollBar()->setValue(top);
  FUpdatingBars = false;
  if (left != FLeftPos || top != FTopPos) {
    FLeftPos = left;
    FTopPos = top;
    CalculateLayout(ctLight);
  }
}

void TcxScrollingControl::scrollContentsBy(int, int) {
  if (FUpdatingBars) return;
  ApplyPosition(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TcxScrollingControl::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  Paint(painter, event->rect());
}

void TcxScrollingControl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // When showing or hiding a bar resizes the viewport in the middle of a calculation, this only
  // records the change for the next round.
  LayoutChanged(ctMedium);
  BoundsChanged();
}
