/*
 * Takes the widgets a caller has listed off a page. Remove selects them and passes each one to the
 * virtual RemoveAnnotation, which a subclass can override to act before the annotation goes.
 */
#include "pdf/document/model/widget_annotation_remover.h"

#include <algorithm>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/page_tree.h"

namespace {

bool IsWidget(const TdxPDFDictionary* annotation) {
  return annotation->GetString("Subtype") == "Widget";
}

}  // namespace

bool TdxPDFWidgetAnnotationRemover::Remove(const std::vector<const TdxPDFDictionary*>& widgets) {
  if (!FPage) return false;
  bool removed = false;
  // A copy: removing changes the page's list while it is walked.
  std::vector<RefPtr<TdxPDFDictionary>> annotations = FPage->Annotations();
  for (const auto& annotation : annotations) {
    if (!IsWidget(annotation.get())) continue;
    // Compared by address: an equal dictionary that is another object does not match.
    if (std::find(widgets.begin(), widgets.end(), annotation.get()) == widgets.end()) continue;
    // The call stands left of the ||, so it runs for each widget; the other way round, the first
    // success would skip the rest.
    removed = RemoveAnnotation(annotation.get()) || removed;
  }
  return removed;
}

bool TdxPDFWidgetAnnotationRemover::RemoveAnnotation(const TdxPDFDictionary* annotation) {
  // Out of the page's /Annots too, so that the page data read again agrees.
  const int32_t number = annotation->Number();
  const bool numbered = TdxPDFUtils::IsIntegerValid(number) && number > 0;
  bool removed = false;
  // An item is either the dictionary itself or a reference with its number. A dictionary without a
  // valid number can be found only by address.
  FPage->RemoveAnnotations([&](TdxPDFBase* item) {
    const bool match =
        item == annotation ||
        (numbered && item->ObjectType() == otIndirectReference && item->Number() == number);
    removed = removed || match;
    return match;
  });
  return removed;
}
