#pragma once

#include <vector>

class TdxPDFDictionary;
class TdxPDFPageData;

// Removes widget annotations from a page's annotation list (form fields taken
// off the page). Drawing their appearances into the page first is the
// flattener's job.
class TdxPDFWidgetAnnotationRemover {
 public:
  explicit TdxPDFWidgetAnnotationRemover(TdxPDFPageData* page) : FPage(page) {}
  virtual ~TdxPDFWidgetAnnotationRemover() = default;

  // Removes every widget of the page that is among the given ones; true when
  // at least one was removed.
  bool Remove(const std::vector<const TdxPDFDictionary*>& widgets);

 protected:
  virtual bool RemoveAnnotation(const TdxPDFDictionary* annotation);

  TdxPDFPageData* FPage;
};
