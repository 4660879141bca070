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
  // The link of one annotation dictionary; null for one that is no link or
  // has no numeric rectangle. Its action is read when first asked for.
  static RefPtr<TdxPDFHyperlink> Read(TdxPDFCatalog* catalog, TdxPDFDictionary* annotation);

  // /Rect in user space: Left, Top (the upper y), Right, Bottom.
  const TdxRectF& Rect() const { return FRect; }
  // /Contents, shown as the link's hint.
  const std::string& Hint() const { return FHint; }
  TdxPDFDictionary* Annotation() const { return FAnnotation.get(); }
  TdxPDFCustomAction* Action() const;
  TdxPDFDestinationInfo* DestinationInfo() const { return FDestinationInfo.get(); }
  // The link's own /Dest.
  TdxPDFCustomDestination* Destination();
  // The destination to show and the action to perform.
  TdxPDFInteractiveOperation GetInteractiveOperation();

 private:
  TdxPDFCatalog* FCatalog = nullptr;
  RefPtr<TdxPDFDictionary> FAnnotation;
  // A page may hold a million links: each action is made when asked for.
  mutable RefPtr<TdxPDFCustomAction> FAction;
  mutable bool FActionRead = false;
  RefPtr<TdxPDFDestinationInfo> FDestinationInfo;
  TdxRectF FRect;
  std::string FHint;
};
