#pragma once

#include "pdf/base/objects/referenced_object.h"
#include "pdf/document/model/custom_annotation.h"
#include "viewer/view_info_registry.h"

class TdxPDFFileAttachment;

// The cell of an annotation the viewer reacts to: its rectangle, the page
// bit, and a click that makes it the focused annotation.
class TdxPDFViewerCustomAnnotationViewInfo : public TdxPDFViewerDocumentObjectViewInfo {
 public:
  TdxPDFViewerCustomAnnotationViewInfo(TdxPDFCustomAnnotation* annotation, int pageIndex)
      : FAnnotation(annotation), FPageIndex(pageIndex) {}
  int PageIndex() const override { return FPageIndex; }
  QRectF PageRect() const override;
  void Click(TdxPDFCustomViewer& viewer) override;
  TdxPDFCustomAnnotation* Annotation() const override { return FAnnotation.get(); }

 private:
  RefPtr<TdxPDFCustomAnnotation> FAnnotation;
  int FPageIndex;
};

// Annotations with a hint (title and contents) that take the focus; the
// page's text under them stays selectable.
class TdxPDFViewerMarkupAnnotationViewInfo : public TdxPDFViewerCustomAnnotationViewInfo {
 public:
  using TdxPDFViewerCustomAnnotationViewInfo::TdxPDFViewerCustomAnnotationViewInfo;
  bool CanFocus() const override { return true; }
  std::string Hint() const override;
};

// A file attached to the page: the context cursor, the attachment bit; its
// menu opens or saves exactly this attachment.
class TdxPDFViewerFileAttachmentViewInfo : public TdxPDFViewerMarkupAnnotationViewInfo {
 public:
  using TdxPDFViewerMarkupAnnotationViewInfo::TdxPDFViewerMarkupAnnotationViewInfo;
  int64_t HitCode() const override;
  bool GetCursor(const TdxPDFCustomViewer& viewer, QCursor& cursor) const override;
  // Null when the annotation's /FS holds no file.
  TdxPDFFileAttachment* Attachment() const;
};

// The class names of an annotation, most derived first, as the view-info
// registry looks them up.
std::vector<std::string> AnnotationClassChain(TdxPDFCustomAnnotation* annotation);

// The annotation cells into the registry.
void RegisterAnnotationViewInfoClasses();
