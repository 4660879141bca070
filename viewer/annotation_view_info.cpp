/*
 * Gives the viewer its cells for page annotations: where they lie, what a click, hint or cursor
 * does, and which cell class serves which annotation. AnnotationClassChain names an annotation's
 * classes, and the factories registered under two of those names build the cells. The names are
 * plain strings, so both places must spell them alike.
 */
#include "viewer/annotation_view_info.h"

#include "pdf/document/model/markup_annotation.h"
#include "platform/gui/cursors.h"
#include "viewer/document_hit_test.h"
#include "viewer/pdf_viewer.h"
#include "viewer/viewer_controller.h"

// The y axis keeps pointing up as in PDF, so the QRectF's top() is the lower edge: 10, 20, 110, 50
// (left, bottom, right, top) becomes x 10, y 20, width 100, height 30.
QRectF TdxPDFViewerCustomAnnotationViewInfo::PageRect() const {
  TdxPDFRectangle r = FAnnotation->Rect();
  return QRectF(r.FLeft, r.FBottom, r.FRight - r.FLeft, r.FTop - r.FBottom);
}

void TdxPDFViewerCustomAnnotationViewInfo::Click(TdxPDFCustomViewer& viewer) {
  viewer.Controller()->SetFocusedCell(this);
}

std::string TdxPDFViewerMarkupAnnotationViewInfo::Hint() const {
  auto* markup = dynamic_cast<TdxPDFMarkupAnnotation*>(Annotation());
  return markup ? markup->Hint() : std::string();
}

int64_t TdxPDFViewerFileAttachmentViewInfo::HitCode() const {
  return TdxPDFViewerDocumentHitTest::HitAttachment;
}

bool TdxPDFViewerFileAttachmentViewInfo::GetCursor(const TdxPDFCustomViewer&,
                                                   QCursor& cursor) const {
  // The :: is needed because the member of the same name hides the global function.
  cursor = ::GetCursor(crDxPDFViewerContext);
  return true;
}

TdxPDFFileAttachment* TdxPDFViewerFileAttachmentViewInfo::Attachment() const {
  auto* annotation = dynamic_cast<TdxPDFFileAttachmentAnnotation*>(Annotation());
  return annotation ? annotation->Attachment() : nullptr;
}

// A derived class must be tested before its base: with the markup name ahead of the file
// attachment's, an attachment would get the plain markup cell.
std::vector<std::string> AnnotationClassChain(TdxPDFCustomAnnotation* annotation) {
  std::vector<std::string> chain;
  if (dynamic_cast<TdxPDFWidgetAnnotation*>(annotation)) chain.push_back("TdxPDFWidgetAnnotation");
  if (dynamic_cast<TdxPDFLinkAnnotation*>(annotation)) chain.push_back("TdxPDFLinkAnnotation");
  if (dynamic_cast<TdxPDFFileAttachmentAnnotation*>(annotation))
    chain.push_back("TdxPDFFileAttachmentAnnotation");
  if (dynamic_cast<TdxPDFMarkupAnnotation*>(annotation)) chain.push_back("TdxPDFMarkupAnnotation");
  if (dynamic_cast<TdxPDFActionAnnotation*>(annotation)) chain.push_back("TdxPDFActionAnnotation");
  chain.push_back("TdxPDFCustomAnnotation");
  return chain;
}

void RegisterAnnotationViewInfoClasses() {
  // The void pointer must have been made from a TdxPDFCustomAnnotation*, since the cast back
  // cannot adjust a pointer to another base.
  RegisterViewInfoClass("TdxPDFFileAttachmentAnnotation", [](void* object, int pageIndex) {
    return std::make_unique<TdxPDFViewerFileAttachmentViewInfo>(
        static_cast<TdxPDFCustomAnnotation*>(object), pageIndex);
  });
  RegisterViewInfoClass("TdxPDFMarkupAnnotation", [](void* object, int pageIndex) {
    return std::make_unique<TdxPDFViewerMarkupAnnotationViewInfo>(
        static_cast<TdxPDFCustomAnnotation*>(object), pageIndex);
  });
}
