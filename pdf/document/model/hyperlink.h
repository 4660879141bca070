#pragma once

#include <string>
#include <vector>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/document/model/action.h"
#include "pdf/document/model/destination.h"
#include "platform/geometry.h"

class TdxPDFCatalog;
class TdxPDFDictionary;
class TdxPDFPage;

// A link annotation of a page as the viewer uses it: where it is (for hit
// tests and the link cursor) and where it goes.
class TdxPDFHyperlink : public TdxPDFReferencedObject {
 public:
  // The page's link annotations in /Annots order; links without a numeric
  // rectangle are left out. Without a catalog, the page's own.
  static std::vector<RefPtr<TdxPDFHyperlink>> ReadPage(TdxPDFCatalog* catalog, TdxPDFPage* page);

  // /Rect in user space: Left, Top (the upper y), Right, Bottom.
  const TdxRectF& Rect() const { return FRect; }
  // /Contents, shown as the link's hint.
  const std::string& Hint() const { return FHint; }
  TdxPDFDictionary* Annotation() const { return FAnnotation.get(); }
  TdxPDFCustomAction* Action() const { return FAction.get(); }
  TdxPDFDestinationInfo* DestinationInfo() const { return FDestinationInfo.get(); }
  // The link's own /Dest.
  TdxPDFCustomDestination* Destination();
  // The destination to show and the action to perform.
  TdxPDFInteractiveOperation GetInteractiveOperation();

 private:
  TdxPDFCatalog* FCatalog = nullptr;
  RefPtr<TdxPDFDictionary> FAnnotation;
  RefPtr<TdxPDFCustomAction> FAction;
  RefPtr<TdxPDFDestinationInfo> FDestinationInfo;
  TdxRectF FRect;
  std::string FHint;
};
