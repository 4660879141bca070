#pragma once

#include <map>
#include <memory>
#include <vector>

#include "pdf/content/recognized_content.h"
#include "pdf/document/model/custom_annotation.h"
#include "viewer/viewer_custom_document.h"

class TdxPDFCustomViewer;

// The viewer's document state: per page, what selection, hit tests and
// search work on (text lines, images, annotations), recognised on first
// request with the flags the viewer's options give and kept until the
// document changes or the options do.
class TdxPDFViewerDocumentState : public TdxPDFViewerCustomDocumentState {
 public:
  struct TPageContent {
    TdxPDFTextLineList TextLines;
    std::vector<RefPtr<TdxPDFImage>> Images;
    std::vector<RefPtr<TdxPDFCustomAnnotation>> Annotations;
    // Images, then annotations: what hit tests and selection walk.
    std::vector<TdxPDFReferencedObject*> ContentList;
  };

  TdxPDFViewerDocumentState(TdxPDFDocument* document, TdxPDFCustomViewer* viewer);
  // Images and text, annotations when selectable, no fields while they are edited.
  TdxPDFRecognitionObjects GetRecognitionObjects() const;
  // Null for a page index out of range.
  TPageContent* GetPageContent(int pageIndex);
  void ClearPageContents() { FPageContentCache.clear(); }
  int CachedPageCount() const { return static_cast<int>(FPageContentCache.size()); }
  void Update(TdxPDFDocumentChanges changes) override;

 private:
  TdxPDFCustomViewer* FViewer;
  std::map<int, std::unique_ptr<TPageContent>> FPageContentCache;
};
