#pragma once

#include <QColor>
#include <QString>
#include <memory>
#include <vector>

#include "pdf/document/model/action.h"

class TdxPDFCatalog;
class TdxPDFOutline;

// One bookmark of the flat outline list: identifiers from 1 in depth-first
// order, the parent's identifier (0 at the top), and what it shows.
class TdxPDFDocumentOutlineItem {
 public:
  TdxPDFDocumentOutlineItem(TdxPDFOutline* outline, int parentID, int id, int depth);

  int ID() const { return FID; }
  int ParentID() const { return FParentID; }
  int Depth() const { return FDepth; }
  const QString& Title() const { return FTitle; }
  // Invalid without a colour of its own.
  const QColor& Color() const { return FColor; }
  bool HasChildren() const { return FHasChildren; }
  bool IsBold() const { return FIsBold; }
  bool IsItalic() const { return FIsItalic; }
  TdxPDFOutline* Outline() const { return FOutline; }
  // The action and destination, taken on first use.
  TdxPDFInteractiveOperation GetInteractiveOperation();

 private:
  // Not owned: the catalog keeps its outline tree while the list lives.
  TdxPDFOutline* FOutline;
  int FParentID;
  int FID;
  int FDepth;
  QString FTitle;
  QColor FColor;
  bool FHasChildren = false;
  bool FIsBold = false;
  bool FIsItalic = false;
  bool FOperationRead = false;
  TdxPDFInteractiveOperation FOperation;
};

// The document's outline as a flat list in document order, built once per
// loaded document; it also gives the pages a set of bookmarks covers.
class TdxPDFDocumentOutlineList {
 public:
  // Empties the list and reads the catalog's outline tree. The walk has its
  // own depth limit (the model's tree comes guarded against cycles); an
  // engine error while reading keeps the items read before it.
  void Populate(TdxPDFCatalog* catalog);
  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  TdxPDFDocumentOutlineItem* Item(int index) const { return FItems.at(index).get(); }
  // The item's place in the list, -1 when it is not one of them.
  int IndexOf(const TdxPDFDocumentOutlineItem* item) const;
  // The page (from 1) the item goes to; 0 for none or one outside the document.
  int PageNumber(int index) const;
  // Sorted page numbers (from 1) of the items and, for each, the first child
  // at every level below; with includeRange, each item's section up to the
  // page before the next bookmark. Pages outside the document never appear.
  std::vector<int> GetPageNumbers(const std::vector<const TdxPDFDocumentOutlineItem*>& items,
                                  bool includeRange) const;

 private:
  // The page of the next bookmark after the item's subtree; page count + 1
  // when none follows.
  int NextPageNumber(int index) const;

  std::vector<std::unique_ptr<TdxPDFDocumentOutlineItem>> FItems;
  TdxPDFCatalog* FCatalog = nullptr;
  int FPageCount = 0;
};
