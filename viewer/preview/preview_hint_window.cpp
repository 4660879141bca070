/*
 * Presents a short text in a frameless label that never takes the focus. FFirstPos anchors the
 * window horizontally for one showing, while its vertical place follows each new point.
 */
#include "viewer/preview/preview_hint_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>

TdxPreviewHintWindow::TdxPreviewHintWindow()
    : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setMargin(2);
  setPalette(QToolTip::palette());
  setAutoFillBackground(true);
}

void TdxPreviewHintWindow::ActivateHint(QPoint screenPoint, const QString& text,
                                        int scrollBarWidth) {
  setText(text);
  QSize size = sizeHint() + QSize(6, 6);
  // While visible the window only grows, so changing texts do not make its edge jump. A hidden
  // window takes a new anchor instead.
  if (isVisible())
    size = size.expandedTo(this->size());
  else
    FFirstPos = screenPoint;
  QRect rect(QPoint(FFirstPos.x() - size.width() - scrollBarWidth, screenPoint.y()), size);
  if (QScreen* screen = QGuiApplication::screenAt(screenPoint)) {
    QRect available = screen->geometry();
    // The inner max keeps the bounds in order when the window is wider than the screen, as
    // std::clamp requires.
    rect.moveLeft(std::clamp(rect.left(), available.left(),
                             std::max(available.left(), available.right() - rect.width())));
    rect.moveTop(std::clamp(rect.top(), available.top(),
                            std::max(available.top(), available.bottom() - rect.height())));
  }
  setGeometry(rect);
  if (!isVisible()) show();
  update();
}
