#pragma once

#include <QString>

class QMessageBox;

// Text that comes from a document (a link's URI, a note, a file name) shown in
// Qt's tool tips and message boxes, which take text that looks like markup for
// rich text: a document could draw its own pictures and links there, or show a
// target other than the one that opens. These show it as it is written.

// A tool tip's text: text with markup in it is escaped and keeps its lines and
// spaces; other text is returned as it is.
QString PlainTextToolTip(const QString& text);

// The box's informative text, shown as plain text.
void SetPlainInformativeText(QMessageBox& box, const QString& text);
