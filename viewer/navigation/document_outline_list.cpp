#include "viewer/navigation/document_outline_list.h"

#include <algorithm>
#include <set>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/outline.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/objects/document_limits.h"

TdxPDFDocumentOutlineItem::TdxPDFDocumentOutlineItem(TdxPDFOutline* outline, int parentID, int id,
                                                     int depth)
    : FOutline(outline), FParentID(parentID), FID(id), FDepth(depth) {
  if (!outline) return;
  FTitle = QString::fromStdString(outline->Title());
  FHasChildren = outline->HasChildren();
  FIsBold = outline->IsBold();
  FIsItalic = outline->IsItalic();
  const TdxPDFColor& color = outline->Color();
  if (!color.IsNull() && color.FComponents.size() >= 3)
    FColor = QColor(TdxPDFUtils::ConvertToByte(color.FComponents[0] * 255),
                    TdxPDFUtils::ConvertToByte(color.FComponents[1] * 255),
                    TdxPDFUtils::ConvertToByte(color.FComponents[2] * 255));
}

TdxPDFInteractiveOperation TdxPDFDocumentOutlineItem::GetInteractiveOperation() {
  if (!FOperationRead && FOutline) {
    FOperationRead = true;
    FOperation = TdxPDFInteractiveOperation::Create(FOutline->Action(), FOutline->Destination());
  }
  return FOperation;
}

void TdxPDFDocumentOutlineList::Populate(TdxPDFCatalog* catalog) {
  FItems.clear();
  FCatalog = catalog;
  FPageCount = 0;
  if (!catalog) return;
  FPageCount = catalog->Pages() ? catalog->Pages()->Count() : 0;
  struct TLevel {
    const std::vector<RefPtr<TdxPDFOutline>>* Children;
    size_t Next;
    int ParentID;
  };
  try {
    TdxPDFOutlines* root = catalog->GetOutlines();
    if (!root) return;
    // Depth first without native recursion, no deeper than the limit.
    std::vector<TLevel> stack{{&root->Children(), 0, 0}};
    int id = 0;
    while (!stack.empty() && FItems.size() < size_t(TdxPDFDocumentLimits::MaxOutlineItems)) {
      TLevel& level = stack.back();
      if (level.Next >= level.Children->size()) {
        stack.pop_back();
        continue;
      }
      TdxPDFOutline* outline = (*level.Children)[level.Next++].get();
      if (!outline) continue;
      const int depth = static_cast<int>(stack.size()) - 1;
      FItems.push_back(
          std::make_unique<TdxPDFDocumentOutlineItem>(outline, level.ParentID, ++id, depth));
      if (outline->HasChildren() && int(stack.size()) < TdxPDFDocumentLimits::MaxOutlineDepth)
        stack.push_back({&outline->Children(), 0, id});
    }
  } catch (const EdxPDFException&) {
    // A damaged outline: what was read stays.
  } catch (const EdxPDFAbortException&) {
  }
}

int TdxPDFDocumentOutlineList::IndexOf(const TdxPDFDocumentOutlineItem* item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == item) return static_cast<int>(i);
  return -1;
}

int TdxPDFDocumentOutlineList::PageNumber(int index) const {
  if (index < 0 || index >= Count()) return 0;
  TdxPDFOutline* outline = FItems[index]->Outline();
  if (!outline) return 0;
  int page = 0;
  TdxPDFUtils::RunOptional([&] {
    if (TdxPDFCustomDestination* destination = outline->ActualDestination())
      page = destination->GetPageIndex() + 1;
  });
  // A bookmark to a page the document does not have goes nowhere.
  return page >= 1 && page <= FPageCount ? page : 0;
}

int TdxPDFDocumentOutlineList::NextPageNumber(int index) const {
  // In document order the next sibling, or an ancestor's next sibling, is the
  // first later item no deeper than this one.
  const int depth = FItems[index]->Depth();
  for (int i = index + 1; i < Count(); ++i)
    if (FItems[i]->Depth() <= depth) return PageNumber(i);
  return FPageCount + 1;
}

std::vector<int> TdxPDFDocumentOutlineList::GetPageNumbers(
    const std::vector<const TdxPDFDocumentOutlineItem*>& items, bool includeRange) const {
  std::set<int> pages;
  for (const TdxPDFDocumentOutlineItem* item : items) {
    int index = IndexOf(item);
    // The item, then its first child, that child's first child, and so on.
    while (index >= 0) {
      const int page = PageNumber(index);
      if (page != 0) {
        pages.insert(page);
        const int next = includeRange ? NextPageNumber(index) : 0;
        if (next != 0) {
          for (int p = page + 1; p < next; ++p) pages.insert(p);
          for (int p = page - 1; p > next; --p) pages.insert(p);
        }
      }
      const bool hasFirstChild =
          index + 1 < Count() && FItems[index + 1]->ParentID() == FItems[index]->ID();
      index = hasFirstChild ? index + 1 : -1;
    }
  }
  std::vector<int> result;
  for (int page : pages)
    if (page >= 1 && page <= FPageCount) result.push_back(page);
  return result;
}
