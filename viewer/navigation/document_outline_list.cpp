/*
 * Builds the bookmark tree step by step from the engine's outline and works out which pages
 * bookmarks cover. Populate makes the root only; ReadChildren extends a node's children and
 * reports the new rows through the list's callbacks. Navigation through NextSibling uses the same
 * path, so even a query for page numbers can make items and notify a view.
 */
#include "viewer/navigation/document_outline_list.h"

#include <algorithm>
#include <set>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/outline.h"
#include "pdf/document/model/page_tree.h"

TdxPDFDocumentOutlineItem::TdxPDFDocumentOutlineItem(TdxPDFDocumentOutlineList* list,
                                                     TdxPDFOutlineItem* node,
                                                     TdxPDFDocumentOutlineItem* parent, int row)
    : FList(list),
      FNode(node),
      FParent(parent),
      FRow(row),
      FDepth(parent ? parent->Depth() + 1 : -1) {
  // The root stops here: it has no outline, title or colour, and its depth is -1 so that its
  // children get 0.
  if (!parent || !node) return;
  FOutline = static_cast<TdxPDFOutline*>(node);
  FTitle = QString::fromStdString(FOutline->Title());
  FIsBold = FOutline->IsBold();
  FIsItalic = FOutline->IsItalic();
  const TdxPDFColor& color = FOutline->Color();
  // Components are scaled from 0..1 to 0..255, so 1.0 gives 255. With fewer than three, FColor
  // stays invalid and reads as no colour.
  if (!color.IsNull() && color.FComponents.size() >= 3)
    FColor = QColor(TdxPDFUtils::ConvertToByte(color.FComponents[0] * 255),
                    TdxPDFUtils::ConvertToByte(color.FComponents[1] * 255),
                    TdxPDFUtils::ConvertToByte(color.FComponents[2] * 255));
}

bool TdxPDFDocumentOutlineItem::HasChildren() const {
  return !FChildren.empty() || (FNode && FNode->HasChildren());
}

bool TdxPDFDocumentOutlineItem::CanReadChildren() const {
  // True if the engine has more to read, or has already read more children than there are items
  // for.
  return FNode && (!FNode->AllChildrenRead() || FNode->ChildrenRead().size() > FChildren.size());
}

int TdxPDFDocumentOutlineItem::ReadChildren(int count) {
  if (!FNode || count <= ChildCount()) return ChildCount();
  FNode->ReadChildren(size_t(count));
  const auto& read = FNode->ChildrenRead();
  // The engine may deliver fewer than asked: count 256 with 10 children read gives last = 9.
  const int last = std::min(count, static_cast<int>(read.size())) - 1;
  if (last < ChildCount()) return ChildCount();
  // Sent only once it is certain that rows will be added, since listeners expect exactly the rows
  // from first to last.
  if (FList->OnChildrenAdding) FList->OnChildrenAdding(this, ChildCount(), last);
  while (ChildCount() <= last) {
    // Items and engine children share their order, so the number of items made is the index of the
    // next child.
    TdxPDFOutline* child = read[FChildren.size()].get();
    FChildren.push_back(
        std::make_unique<TdxPDFDocumentOutlineItem>(FList, child, this, ChildCount()));
    ++FList->FItemsMade;
  }
  if (FList->OnChildrenAdded) FList->OnChildrenAdded();
  return ChildCount();
}

TdxPDFDocumentOutlineItem* TdxPDFDocumentOutlineItem::NextSibling() {
  if (!FParent) return nullptr;
  const int next = FRow + 1;
  // Asks the parent for one child more than the next row: for row 4, next is 5 and six children
  // are needed.
  return FParent->ReadChildren(next + 1) > next ? FParent->Child(next) : nullptr;
}

TdxPDFInteractiveOperation TdxPDFDocumentOutlineItem::GetInteractiveOperation() {
  if (!FOperationRead && FOutline) {
    // Set before the call, so the operation is created at most once, even if Create throws.
    FOperationRead = true;
    FOperation = TdxPDFInteractiveOperation::Create(FOutline->Action(), FOutline->Destination());
  }
  return FOperation;
}

void TdxPDFDocumentOutlineList::Populate(TdxPDFCatalog* catalog) {
  // Destroys the old items, so pointers to them held elsewhere end here.
  FRoot.reset();
  FPageCount = 0;
  FItemsMade = 0;
  if (!catalog) return;
  FPageCount = catalog->Pages() ? catalog->Pages()->Count() : 0;
  try {
    if (TdxPDFOutlines* root = catalog->GetOutlines())
      FRoot = std::make_unique<TdxPDFDocumentOutlineItem>(this, root, nullptr, 0);
  } catch (const EdxPDFException&) {
    // A damaged outline: none.
  } catch (const EdxPDFAbortException&) {
  }
}

int TdxPDFDocumentOutlineList::PageNumber(const TdxPDFDocumentOutlineItem* item) const {
  TdxPDFOutline* outline = item ? item->Outline() : nullptr;
  if (!outline) return 0;
  int page = 0;
  TdxPDFUtils::RunOptional([&] {
    if (TdxPDFCustomDestination* destination = outline->ActualDestination())
      page = destination->GetPageIndex() + 1;
  });
  // A bookmark to a page the document does not have goes nowhere.
  return page >= 1 && page <= FPageCount ? page : 0;
}

int TdxPDFDocumentOutlineList::NextPageNumber(TdxPDFDocumentOutlineItem* item) const {
  // The next sibling, else the nearest ancestor's next sibling.
  for (TdxPDFDocumentOutlineItem* level = item; level && level->Outline(); level = level->Parent())
    if (TdxPDFDocumentOutlineItem* next = level->NextSibling()) return PageNumber(next);
  return FPageCount + 1;
}

std::vector<int> TdxPDFDocumentOutlineList::GetPageNumbers(
    const std::vector<TdxPDFDocumentOutlineItem*>& items, bool includeRange) const {
  // The set sorts the pages and drops duplicates from overlapping bookmarks.
  std::set<int> pages;
  for (TdxPDFDocumentOutlineItem* item : items) {
    // The item, then its first child, that child's first child, and so on.
    for (TdxPDFDocumentOutlineItem* level = item; level;
         level = level->ReadChildren(1) > 0 ? level->Child(0) : nullptr) {
      const int page = PageNumber(level);
      // A level without a page is skipped, but the loop still goes on to its first child.
      if (page == 0) continue;
      pages.insert(page);
      const int next = includeRange ? NextPageNumber(level) : 0;
      if (next != 0) {
        // From page 3 with the next bookmark on 7, pages 4 to 6 are added. The second loop serves
        // a next bookmark that lies earlier: from 7 with next 3, it adds 6, 5 and 4.
        for (int p = page + 1; p < next; ++p) pages.insert(p);
        for (int p = page - 1; p > next; --p) pages.insert(p);
      }
    }
  }
  std::vector<int> result;
  for (int page : pages)
    if (page >= 1 && page <= FPageCount) result.push_back(page);
  return result;
}
