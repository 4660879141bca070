#pragma once

#include "pdf/base/objects/referenced_object.h"
#include "pdf/document/model/hyperlink.h"
#include "viewer/view_info_registry.h"

// A link's cell: the engine draws the link annotation with the page; the cell
// hit-tests it, shows its hint and runs its operation when clicked.
class TdxPDFViewerHyperlinkViewInfo : public TdxPDFViewerDocumentObjectViewInfo {
 public:
  TdxPDFViewerHyperlinkViewInfo(TdxPDFHyperlink* link, int pageIndex)
      : FLink(link), FPageIndex(pageIndex) {}
  int PageIndex() const override { return FPageIndex; }
  QRectF PageRect() const override;
  bool IsInteractive() const override { return true; }
  // Tab reaches a link as it does a field; Enter follows it.
  bool CanFocus() const override { return true; }
  TdxPDFDictionary* AnnotationKey() const override { return FLink->Annotation(); }
  void Click(TdxPDFCustomViewer& viewer) override;
  // The URI of a URI action, else none.
  std::string Hint() const override;
  int64_t HitCode() const override;
  bool GetCursor(const TdxPDFCustomViewer& viewer, QCursor& cursor) const override;
  TdxPDFHyperlink* Link() const { return FLink.get(); }

 private:
  RefPtr<TdxPDFHyperlink> FLink;
  int FPageIndex;
};

// The viewer's own cells into the registry; once, however many viewers start.
void RegisterViewerViewInfoClasses();
