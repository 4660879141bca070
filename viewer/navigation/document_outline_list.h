#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pdf/document/model/action.h"

class TdxPDFCatalog;
class TdxPDFDocumentOutlineList;
class TdxPDFOutline;
class TdxPDFOutlineItem;

// One bookmark of the outline, or the root above the top level. Its children
// are made when asked for, a part of the chain at a time, from the outline
// the engine reads on demand too: only what is shown is ever read.
class TdxPDFDocumentOutlineItem {
 public:
  TdxPDFDocumentOutlineItem(TdxPDFDocumentOutlineList* list, TdxPDFOutlineItem* node,
                            TdxPDFDocumentOutlineItem* parent, int row);

  // Null for the root; the root for a top-level bookmark.
  TdxPDFDocumentOutlineItem* Parent() const { return FParent; }
  // The place among the parent's children.
  int Row() const { return FRow; }
  // 0 at the top level (-1 for the root).
  int Depth() const { return FDepth; }
  const QString& Title() const { return FTitle; }
  // Invalid without a colour of its own.
  const QColor& Color() const { return FColor; }
  bool HasChildren() const;
  bool IsBold() const { return FIsBold; }
  bool IsItalic() const { return FIsItalic; }
  // Null for the root.
  TdxPDFOutline* Outline() const { return FOutline; }
  // The action and destination, taken on first use.
  TdxPDFInteractiveOperation GetInteractiveOperation();

  // The children made so far.
  int ChildCount() const { return static_cast<int>(FChildren.size()); }
  TdxPDFDocumentOutlineItem* Child(int row) const { return FChildren.at(size_t(row)).get(); }
  // The outline has children not made yet.
  bool CanReadChildren() const;
  // Makes children until there are `count` or the outline has no more; the
  // number made in all.
  int ReadChildren(int count);
  // The next item of the same parent, made when needed; null after the last.
  TdxPDFDocumentOutlineItem* NextSibling();

 private:
  TdxPDFDocumentOutlineList* FList;
  TdxPDFOutlineItem* FNode;
  TdxPDFOutline* FOutline = nullptr;
  TdxPDFDocumentOutlineItem* FParent;
  int FRow;
  int FDepth;
  QString FTitle;
  QColor FColor;
  bool FIsBold = false;
  bool FIsItalic = false;
  bool FOperationRead = false;
  TdxPDFInteractiveOperation FOperation;
  std::vector<std::unique_ptr<TdxPDFDocumentOutlineItem>> FChildren;
};

// The document's outline, made once per loaded document and read as it is
// looked at; it also gives the pages a set of bookmarks covers.
class TdxPDFDocumentOutlineList {
 public:
  // Starts over on the catalog's outline (null: none). Nothing below the
  // root is read here. The outline's depth and size are bounded and cycles
  // end a chain where the engine reads it; an engine error while reading
  // keeps the items read before it.
  void Populate(TdxPDFCatalog* catalog);
  bool IsEmpty() const { return !FRoot || !FRoot->HasChildren(); }
  // Null without an outline.
  TdxPDFDocumentOutlineItem* Root() const { return FRoot.get(); }
  // The page (from 1) the item goes to; 0 for none or one outside the document.
  int PageNumber(const TdxPDFDocumentOutlineItem* item) const;
  // Sorted page numbers (from 1) of the items and, for each, the first child
  // at every level below; with includeRange, each item's section up to the
  // page before the next bookmark. Pages outside the document never appear.
  std::vector<int> GetPageNumbers(const std::vector<TdxPDFDocumentOutlineItem*>& items,
                                  bool includeRange) const;
  // Items made since Populate, the root left out.
  int64_t ItemsMade() const { return FItemsMade; }

  // Around each making of children (rows first to last of the parent), for
  // whoever shows them: a view hears of every row before it exists.
  std::function<void(TdxPDFDocumentOutlineItem* parent, int first, int last)> OnChildrenAdding;
  std::function<void()> OnChildrenAdded;

 private:
  // The page of the next bookmark after the item's subtree; page count + 1
  // when none follows.
  int NextPageNumber(TdxPDFDocumentOutlineItem* item) const;

  friend class TdxPDFDocumentOutlineItem;
  std::unique_ptr<TdxPDFDocumentOutlineItem> FRoot;
  int FPageCount = 0;
  int64_t FItemsMade = 0;
};
