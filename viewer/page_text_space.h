#pragma once

#include <QPointF>
#include <QRectF>

#include "pdf/content/recognized_content.h"
#include "platform/geometry.h"

class TdxPDFCustomViewer;
class TdxPDFPage;

// Recognised content is measured from the crop box's lower-left corner;
// the viewer's page space is the page's user space. These convert.
TdxPointF TextOrigin(const TdxPDFPage* page);
TdxPointF ClientToTextPoint(const TdxPDFCustomViewer& viewer, int pageIndex, QPointF point);
QPointF TextToClientPoint(const TdxPDFCustomViewer& viewer, int pageIndex, TdxPointF point);
QRectF TextToClientRect(const TdxPDFCustomViewer& viewer, int pageIndex, const TdxRectF& rect);
// User-space rectangle of a recognised-content rectangle.
TdxRectF TextToUserRect(const TdxPDFPage* page, const TdxRectF& rect);
// The page's recognised content (made on first use); empty for a bad index.
RefPtr<TdxPDFRecognizedContent> PageContent(const TdxPDFCustomViewer& viewer, int pageIndex);
TdxPDFPage* DocumentPage(const TdxPDFCustomViewer& viewer, int pageIndex);
