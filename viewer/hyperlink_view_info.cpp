#include "viewer/hyperlink_view_info.h"

#include <algorithm>
#include <mutex>

#include "viewer/pdf_viewer.h"
#include "viewer/viewer_controller.h"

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

void RegisterViewerViewInfoClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterViewInfoClass("TdxPDFLinkAnnotation", [](void* object, int pageIndex) {
      return std::make_unique<TdxPDFViewerHyperlinkViewInfo>(static_cast<TdxPDFHyperlink*>(object),
                                                             pageIndex);
    });
  });
}
