#pragma once

#include <vector>

#include "pdf/document/model/interactive_form.h"
#include "pdf/document/model/interactive_form_field.h"

class TdxPDFWidgetAnnotation;

// A widget's field read on its own, from the widget's dictionary and its
// /Parent chain, with a form that holds only the form dictionary's own
// entries: what a thread drawing the page may read without the document's
// field model, which belongs to the thread that edits. Changes made to it
// reach nothing.
class TdxPDFWidgetField {
 public:
  // Empty (no field) when the document has no form or the chain breaks.
  static TdxPDFWidgetField Read(TdxPDFWidgetAnnotation& widget);

  // The widget's own field; null for none.
  TdxPDFInteractiveFormField* Field() const {
    return FChain.empty() ? nullptr : FChain.back().get();
  }

 private:
  RefPtr<TdxPDFInteractiveForm> FForm;
  // Top first: a field holds its parent and form by plain pointer.
  std::vector<RefPtr<TdxPDFInteractiveFormField>> FChain;
};
