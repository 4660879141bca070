#pragma once

#include <QLabel>

// A small tool-tip-like window shown at a screen point without taking the
// focus: the page number while the vertical thumb is dragged.
class TdxPreviewHintWindow : public QLabel {
 public:
  TdxPreviewHintWindow();
  // Shows the text with the window's right edge a scroll bar's width left of
  // the point; the first point is kept while the window stays visible.
  void ActivateHint(QPoint screenPoint, const QString& text, int scrollBarWidth);

 private:
  QPoint FFirstPos;
};
