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
  TdxPDFDocumentRepository* repository = catalog ? catalog->GetRepository() : nullptr;
  RefPtr<TdxPDFPageData> data = page->GetPageData();
  if (!data) return result;
  for (const auto& annotation : data->Annotations()) {
    try {
      if (TdxPDFUtils::ConvertToStr(
              TdxPDFNavigationUtils::GetEntry(repository, annotation.get(), "Subtype")) != "Link")
        continue;
      TdxPDFArray* rect =
          TdxPDFNavigationUtils::ResolveArray(repository, annotation->GetValue("Rect"));
      if (!rect || rect->Count() < 4) continue;
      double values[4];
      bool numbers = true;
      for (int i = 0; i < 4; ++i) {
        TdxPDFBase* value = TdxPDFNavigationUtils::Resolve(repository, rect->GetElement(i));
        numbers = numbers && value &&
                  (value->ObjectType() == otInteger || value->ObjectType() == otDouble);
        values[i] = numbers ? TdxPDFUtils::ConvertToDouble(value) : 0;
      }
      if (!numbers) continue;
      RefPtr<TdxPDFHyperlink> link = MakeRef<TdxPDFHyperlink>();
      link->FCatalog = catalog;
      link->FAnnotation = annotation;
      link->FRect = TdxRectF(static_cast<float>(std::min(values[0], values[2])),
                             static_cast<float>(std::max(values[1], values[3])),
                             static_cast<float>(std::max(values[0], values[2])),
                             static_cast<float>(std::min(values[1], values[3])));
      link->FHint = TdxPDFNavigationUtils::GetText(repository, annotation.get(), "Contents");
      link->FAction = TdxPDFCustomAction::CreateFromValue(catalog, annotation->GetValue("A"));
      link->FDestinationInfo = TdxPDFDestinationInfo::Create(catalog, annotation->GetValue("Dest"));
      result.push_back(link);
    } catch (const std::exception&) {
      // One link that cannot be read leaves the others.
      if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    }
  }
  return result;
}

TdxPDFCustomDestination* TdxPDFHyperlink::Destination() {
  return FDestinationInfo ? FDestinationInfo->GetDestination(FCatalog, true) : nullptr;
}

TdxPDFInteractiveOperation TdxPDFHyperlink::GetInteractiveOperation() {
  return TdxPDFInteractiveOperation::Create(FAction.get(), Destination());
}
