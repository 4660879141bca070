/*
 * Turns link annotation dictionaries into hyperlink objects and answers what a click on one does.
 * ReadPage walks the annotations of a page and passes each to Read, which checks the type and
 * rectangle, then copies out the hint and the destination info. The action is left in the
 * annotation dictionary until Action() asks for it. GetInteractiveOperation joins that action with
 * the destination, using the catalog pointer kept from Read, so the catalog has to outlive the
 * link.
 */
#include "pdf/document/model/hyperlink.h"

#include <algorithm>
#include <exception>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/model/page_tree.h"

std::vector<RefPtr<TdxPDFHyperlink>> TdxPDFHyperlink::ReadPage(TdxPDFCatalog* catalog,
                                                               TdxPDFPage* page) {
  std::vector<RefPtr<TdxPDFHyperlink>> result;
  if (!page) return result;
  // The catalog above the page's list.
  for (TdxPDFObject* parent = page->Parent(); parent && !catalog; parent = parent->Parent())
    catalog = dynamic_cast<TdxPDFCatalog*>(parent);
  RefPtr<TdxPDFPageData> data = page->GetPageData();
  if (!data) return result;
  for (const auto& annotation : data->Annotations())
    if (RefPtr<TdxPDFHyperlink> link = Read(catalog, annotation.get()))
      result.push_back(std::move(link));
  return result;
}

RefPtr<TdxPDFHyperlink> TdxPDFHyperlink::Read(TdxPDFCatalog* catalog,
                                              TdxPDFDictionary* annotation) {
  if (!annotation) return nullptr;
  TdxPDFDocumentRepository* repository = catalog ? catalog->GetRepository() : nullptr;
  try {
    if (TdxPDFUtils::ConvertToStr(
            TdxPDFNavigationUtils::GetEntry(repository, annotation, "Subtype")) != "Link")
      return nullptr;
    TdxPDFArray* rect =
        TdxPDFNavigationUtils::ResolveArray(repository, annotation->GetValue("Rect"));
    // More than four elements are accepted; the loop below uses the first four.
    if (!rect || rect->Count() < 4) return nullptr;
    double values[4];
    for (int i = 0; i < 4; ++i) {
      TdxPDFBase* value = TdxPDFNavigationUtils::Resolve(repository, rect->GetElement(i));
      // One element that is not a number rejects the whole link, since a partly read rectangle
      // would put the click area in the wrong place.
      if (!value || (value->ObjectType() != otInteger && value->ObjectType() != otDouble))
        return nullptr;
      values[i] = TdxPDFUtils::ConvertToDouble(value);
    }
    RefPtr<TdxPDFHyperlink> link = MakeRef<TdxPDFHyperlink>();
    link->FCatalog = catalog;
    link->FAnnotation.reset(annotation);
    // The corners may come in either order, so they are sorted here: [100 700 50 720] gives Left
    // 50, Top 720, Right 100, Bottom 700.
    link->FRect = TdxRectF(static_cast<float>(std::min(values[0], values[2])),
                           static_cast<float>(std::max(values[1], values[3])),
                           static_cast<float>(std::max(values[0], values[2])),
                           static_cast<float>(std::min(values[1], values[3])));
    link->FHint = TdxPDFNavigationUtils::GetText(repository, annotation, "Contents");
    link->FDestinationInfo = TdxPDFDestinationInfo::Create(catalog, annotation->GetValue("Dest"));
    return link;
  } catch (const std::exception&) {
    // One link that cannot be read leaves the others.
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    return nullptr;
  }
}

TdxPDFCustomAction* TdxPDFHyperlink::Action() const {
  if (!FActionRead) {
    // Set before the read, so an action that fails to read is not tried again on each call;
    // FAction then stays null.
    FActionRead = true;
    // An action that cannot be read is none; the link keeps its destination.
    TdxPDFUtils::RunOptional([&] {
      FAction = TdxPDFCustomAction::CreateFromValue(FCatalog, FAnnotation->GetValue("A"));
    });
  }
  return FAction.get();
}

TdxPDFCustomDestination* TdxPDFHyperlink::Destination() {
  return FDestinationInfo ? FDestinationInfo->GetDestination(FCatalog, true) : nullptr;
}

TdxPDFInteractiveOperation TdxPDFHyperlink::GetInteractiveOperation() {
  // Either argument can be null, as a link may carry only /A or only /Dest.
  return TdxPDFInteractiveOperation::Create(Action(), Destination());
}
