#pragma once

#include <QFont>
#include <QSize>
#include <QString>

// The size of a field font given as 0 (auto): the largest size at which the
// text fits the editor, within 4 and 148 points scaled by the zoom, at most
// 12 for multi-line text.
class TdxPDFAdjustFontSizeHelper {
 public:
  TdxPDFAdjustFontSizeHelper(double viewerZoomScaleFactor, bool multiLine)
      : FViewerZoomScaleFactor(viewerZoomScaleFactor), FMultiLine(multiLine) {}
  // Sets the font's size (points at 96 pixels per inch, as pixels).
  static void Execute(QSize bounds, const QString& text, double zoom, bool multiLine, QFont& font);
  // The size in points.
  int Calculate(QSize bounds, const QString& text, const QFont& font) const;

 private:
  bool Fits(QSize bounds, const QString& text, QFont font, int size) const;

  double FViewerZoomScaleFactor = 1;
  bool FMultiLine = false;
};
