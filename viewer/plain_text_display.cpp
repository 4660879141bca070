#include "viewer/plain_text_display.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

QString PlainTextToolTip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  // As a plain tool tip shows: every space kept, lines broken only where the
  // text breaks them.
  QString escaped = text.toHtmlEscaped();
  escaped.replace(' ', "&nbsp;");
  escaped.replace('\n', "<br>");
  return "<p style='white-space:nowrap'>" + escaped + "</p>";
}

void SetPlainInformativeText(QMessageBox& box, const QString& text) {
  box.setInformativeText(text);
  // The box's own text format does not reach its informative label.
  if (auto* label = box.findChild<QLabel*>("qt_msgbox_informativelabel")) {
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    return;
  }
  if (Qt::mightBeRichText(text))
    box.setInformativeText(Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
}
