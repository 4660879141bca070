/*
 * Gives page links their cells: hit area, hint, cursor and click action. The registration function
 * at the end ties the link class name to a factory, through which a cell is made from a link and
 * its page index.
 */
#include "viewer/hyperlink_view_info.h"

#include <algorithm>
#include <mutex>

#include "viewer/annotation_view_info.h"
#include "viewer/document_hit_test.h"
#include "viewer/field_widget_view_infos.h"
#include "viewer/pdf_viewer.h"
#include "viewer/viewer_controller.h"

// The corners may come in any order. Page y grows upwards, so the QRectF starts at the lower edge:
// Left 200, Right 100, Top 700, Bottom 720 give x 100, y 700, width 100, height 20.
QRectF TdxPDFViewerHyperlinkViewInfo::PageRect() const {
  const TdxRectF& r = FLink->Rect();
  float left = std::min(r.Left, r.Right), right = std::max(r.Left, r.Right);
  float bottom = std::min(r.Top, r.Bottom), top = std::max(r.Top, r.Bottom);
  return QRectF(left, bottom, right - left, top - bottom);
}

void TdxPDFViewerHyperlinkViewInfo::Click(TdxPDFCustomViewer& viewer) {
  // The cell may go with the pages the operation rebuilds: hold the link.
  RefPtr<TdxPDFHyperlink> link = FLink;
  viewer.Controller()->ExecuteOperation(link->GetInteractiveOperation());
}

std::string TdxPDFViewerHyperlinkViewInfo::Hint() const {
  // The cast also yields null for a link without an action.
  auto* uri = dynamic_cast<TdxPDFURIAction*>(FLink->Action());
  return uri ? uri->URI() : std::string();
}

int64_t TdxPDFViewerHyperlinkViewInfo::HitCode() const {
  return TdxPDFViewerDocumentHitTest::HitHyperlink;
}

bool TdxPDFViewerHyperlinkViewInfo::GetCursor(const TdxPDFCustomViewer&, QCursor& cursor) const {
  cursor = Qt::PointingHandCursor;
  return true;
}

void RegisterViewerViewInfoClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The factory casts from void* unchecked, so objects passed under this name must be
    // TdxPDFHyperlink pointers.
    RegisterViewInfoClass("TdxPDFLinkAnnotation", [](void* object, int pageIndex) {
      return std::make_unique<TdxPDFViewerHyperlinkViewInfo>(static_cast<TdxPDFHyperlink*>(object),
                                                             pageIndex);
    });
    RegisterAnnotationViewInfoClasses();
    RegisterWidgetViewInfoClasses();
  });
}
