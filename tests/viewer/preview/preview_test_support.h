#pragma once

#include <QScrollBar>
#include <QTest>

#include "viewer/preview/custom_preview.h"

// A preview of a known client size: no frame, no scroll bars taking room.
inline void ShowPreview(TdxCustomPreview& preview, int width, int height) {
  preview.setFrameShape(QFrame::NoFrame);
  preview.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  preview.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  preview.resize(width, height);
  preview.show();
  QCoreApplication::processEvents();
}
