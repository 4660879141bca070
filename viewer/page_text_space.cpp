/*
 * Shifts points and rectangles between recognised-content coordinates and a page's user space by
 * the page box's lower corner, and leaves rotation, scale and scroll position to the viewer's own
 * conversions.
 */
#include "viewer/page_text_space.h"

#include <algorithm>

#include "pdf/document/model/page_tree.h"
#include "viewer/pdf_viewer.h"

TdxPointF TextOrigin(const TdxPDFPage* page) {
  if (!page) return {};
  TdxRectF box = page->Bounds();
  // The box may store its corners in either order, so the smaller value of each pair is taken:
  // Left 612 and Right 0 give 0.
  return {std::min(box.Left, box.Right), std::min(box.Top, box.Bottom)};
}

TdxPDFPage* DocumentPage(const TdxPDFCustomViewer& viewer, int pageIndex) {
  // A bad index or an empty viewer gives null, which TextOrigin turns into a zero shift, so the
  // conversions below need no check of their own.
  if (!viewer.IsDocumentLoaded() || pageIndex < 0 || pageIndex >= viewer.PageCount())
    return nullptr;
  return viewer.ViewerPage(pageIndex)->DocumentPage();
}

TdxPointF ClientToTextPoint(const TdxPDFCustomViewer& viewer, int pageIndex, QPointF point) {
  TdxPointF user = viewer.ToDocumentPoint(pageIndex, point);
  TdxPointF origin = TextOrigin(DocumentPage(viewer, pageIndex));
  return {user.X - origin.X, user.Y - origin.Y};
}

QPointF TextToClientPoint(const TdxPDFCustomViewer& viewer, int pageIndex, TdxPointF point) {
  TdxPointF origin = TextOrigin(DocumentPage(viewer, pageIndex));
  return viewer.ToViewerPoint(pageIndex, {point.X + origin.X, point.Y + origin.Y});
}

TdxRectF TextToUserRect(const TdxPDFPage* page, const TdxRectF& rect) {
  TdxPointF origin = TextOrigin(page);
  return TdxRectF(rect.Left + origin.X, rect.Top + origin.Y, rect.Right + origin.X,
                  rect.Bottom + origin.Y);
}

QRectF TextToClientRect(const TdxPDFCustomViewer& viewer, int pageIndex, const TdxRectF& rect) {
  return viewer.ToViewerRect(pageIndex, TextToUserRect(DocumentPage(viewer, pageIndex), rect));
}

RefPtr<TdxPDFRecognizedContent> PageContent(const TdxPDFCustomViewer& viewer, int pageIndex) {
  return TdxPDFRecognizedContent::ForPage(DocumentPage(viewer, pageIndex));
}
