#pragma once

#include <vector>

class TdxPDFDictionary;
class TdxPDFCustomViewer;

// Tab and Shift+Tab from annotation to annotation in page order, wrapping at
// the document's ends. A page's tab order is its focusable cells in the
// page's /Annots order.
class TdxPDFViewerTabNavigationController {
 public:
  struct TTarget {
    int PageIndex = -1;
    // The annotation's dictionary.
    const TdxPDFDictionary* Annotation = nullptr;
    bool IsValid() const { return Annotation != nullptr; }
  };

  explicit TdxPDFViewerTabNavigationController(TdxPDFCustomViewer* viewer) : FViewer(viewer) {}
  // The next or previous annotation after the focused one (or from LastPageIndex).
  TTarget TabForward() { return GetTabNext(+1); }
  TTarget TabBackward() { return GetTabNext(-1); }
  int LastPageIndex() const { return FLastPageIndex; }
  void SetLastPageIndex(int value) { FLastPageIndex = value; }
  void Clear() { FLastPageIndex = 0; }

 private:
  TTarget GetTabNext(int step) const;
  std::vector<const TdxPDFDictionary*> PageAnnotations(int pageIndex) const;
  // The edge annotation of the first page with any, visited from the page.
  TTarget EdgeOfPageFrom(int pageIndex, int step, bool includeStart) const;

  TdxPDFCustomViewer* FViewer;
  int FLastPageIndex = 0;
};
