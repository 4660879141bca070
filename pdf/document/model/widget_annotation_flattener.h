#pragma once

#include <string>
#include <vector>

#include "pdf/base/objects/pdf_base.h"
#include "pdf/document/model/widget_annotation_remover.h"
#include "platform/bytes.h"

class TdxPDFPage;
class TdxPDFPageData;

// Removes widgets from a page after drawing their appearances into its
// content: the old content kept in its own graphics state ("q" ... "Q"),
// then each drawn widget's normal appearance mapped onto its rectangle.
// Hidden widgets and those without a rectangle or an appearance are only
// removed. Finish writes the new content and resources.
class TdxPDFWidgetAnnotationFlattener : public TdxPDFWidgetAnnotationRemover {
 public:
  explicit TdxPDFWidgetAnnotationFlattener(TdxPDFPage* page);
  // Puts the drawing into the page when something was drawn.
  void Finish();
  bool Drawn() const { return !FDrawing.empty(); }

 protected:
  bool RemoveAnnotation(const TdxPDFDictionary* annotation) override;

 private:
  // Draws the widget's appearance; false when there is nothing to draw.
  bool Draw(const TdxPDFDictionary* annotation);

  TdxPDFPage* FTargetPage;
  // Held while the widgets go: the page may drop its own.
  RefPtr<TdxPDFPageData> FData;
  std::string FDrawing;
  // The appearance streams by the names they get in the page's resources.
  std::vector<std::pair<std::string, int32_t>> FForms;
};
