/*
 * Builds a private copy of a widget's field and its ancestors. Read first walks up the /Parent
 * links from the widget, then turns the chain round and creates the fields from the top down,
 * since each one needs its parent and may inherit its type. The result owns the form and all the
 * fields.
 */
#include "pdf/interactive/widget_field_reader.h"

#include <algorithm>
#include <unordered_set>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/interactive_form_field_factory.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/objects/document_limits.h"

TdxPDFWidgetField TdxPDFWidgetField::Read(TdxPDFWidgetAnnotation& widget) {
  TdxPDFWidgetField result;
  TdxPDFCatalog* catalog = widget.Catalog();
  TdxPDFDictionary* acroForm = catalog ? catalog->AcroForm() : nullptr;
  TdxPDFDictionary* dictionary = widget.Dictionary();
  if (!acroForm || !dictionary) return result;
  TdxPDFDocumentRepository* repository = widget.GetRepository();
  // The widget and the fields above it, nearest first; a /Parent loop or a
  // chain deeper than the form reads ends it.
  std::vector<TdxPDFDictionary*> chain{dictionary};
  std::unordered_set<const TdxPDFDictionary*> seen{dictionary};
  for (TdxPDFDictionary* node = dictionary;;) {
    TdxPDFDictionary* parent =
        TdxPDFNavigationUtils::ResolveDictionary(repository, node->GetValue("Parent"));
    // A dictionary met twice ends the walk but keeps the chain collected so far.
    if (!parent || !seen.insert(parent).second) break;
    // Too deep a chain gives an empty result instead: with a limit of 3, the widget and three
    // ancestors are read, a fourth ancestor is refused.
    if (static_cast<int>(chain.size()) > TdxPDFDocumentLimits::MaxFieldDepth) return result;
    chain.push_back(parent);
    node = parent;
  }
  std::reverse(chain.begin(), chain.end());
  result.FForm = TdxPDFObject::Create<TdxPDFInteractiveForm>(&widget);
  // What the reading reports goes nowhere: the document is not changed.
  result.FForm->LockChangeNotifications();
  result.FForm->ReadDefaults(acroForm);
  std::string type;
  TdxPDFInteractiveFormField* parent = nullptr;
  for (TdxPDFDictionary* node : chain) {
    // A field without /FT keeps the type of the one above. If only the child has /FT, the parent
    // becomes a plain field and the child gets its own class.
    const std::string own =
        TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(repository, node, "FT"));
    if (!own.empty()) type = own;
    RefPtr<TdxPDFInteractiveFormField> field;
    if (auto create = TdxPDFInteractiveFormFieldFactory::Instance().Find(type))
      field = create(result.FForm.get());
    else
      field = TdxPDFObject::Create<TdxPDFInteractiveFormField>(result.FForm.get());
    field->AttachToForm(result.FForm.get(), parent);
    field->ReadField(node);
    // Keeps the field alive, because the next one refers to it by plain pointer.
    result.FChain.push_back(field);
    parent = field.get();
  }
  return result;
}
