/*
 * Holds the editable bookmark tree built from a document's outline. Each list owns its bookmarks
 * and each bookmark owns the list of its children, while parent pointers lead back up without
 * owning. An edit travels up that chain through BookmarksChanged until it reaches the topmost
 * parent, and GetCatalog climbs the same way. A bookmark that has not been added to a list has no
 * parent, so its edits are reported to nobody.
 */
#include "pdf/document/model/bookmark.h"

#include <exception>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/outline.h"
#include "pdf/document/model/page_tree.h"

// TdxPDFBookmarkList

TdxPDFBookmarkList::TdxPDFBookmarkList(IdxPDFBookmarkParent* parent, TdxPDFOutlineItem* item)
    : FParent(parent) {
  // A null item, as for a document without outlines, gives an empty list.
  if (!item) return;
  // Outline depth is bounded when read, so building the bookmarks recurses no deeper.
  for (const auto& child : item->Children())
    FItems.push_back(std::make_unique<TdxPDFBookmark>(parent, child.get()));
}

TdxPDFBookmarkList::~TdxPDFBookmarkList() = default;

// The page check comes before any change, so a refused bookmark leaves the list as it was and no
// change is reported. The pointer returned stays owned by the list.
TdxPDFBookmark* TdxPDFBookmarkList::Add(std::unique_ptr<TdxPDFBookmark> bookmark) {
  TdxPDFCatalog* catalog = FParent ? FParent->GetCatalog() : nullptr;
  if (TdxPDFCustomDestination* destination = bookmark->Destination())
    if (TdxPDFPage* page = destination->Page())
      if (catalog && catalog->Pages()->IndexOf(page) < 0)
        TdxPDFUtils::RaiseException(
            "The bookmark destination can't be linked to the page in a different document.");
  bookmark->FParent = FParent;
  FItems.push_back(std::move(bookmark));
  if (FParent) FParent->BookmarksChanged();
  return FItems.back().get();
}

// The index must name an existing item, from 0 to Count() - 1. The children go with the bookmark.
void TdxPDFBookmarkList::Delete(int index) {
  FItems.erase(FItems.begin() + index);
  if (FParent) FParent->BookmarksChanged();
}

void TdxPDFBookmarkList::Clear() {
  FItems.clear();
  if (FParent) FParent->BookmarksChanged();
}

bool TdxPDFBookmarkList::RemovePageReferences(TdxPDFPage* page) {
  bool removed = false;
  // The index moves on only when the item stays. With items A, B, C and B going to the page, B is
  // erased at 1, C slides to 1 and is looked at next.
  for (size_t i = 0; i < FItems.size();) {
    TdxPDFBookmark* bookmark = FItems[i].get();
    // The bookmark's own destination counts first. Only without one is the destination of a go-to
    // action used.
    TdxPDFInteractiveOperation operation = bookmark->Operation();
    TdxPDFCustomDestination* destination = operation.FDestination;
    if (!destination)
      if (auto* goTo = dynamic_cast<TdxPDFGoToAction*>(operation.FAction))
        destination = goTo->Destination();
    if (destination && destination->Page() == page) {
      FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
      continue;
    }
    // The recursive call stands left of the || on purpose: the other way round, one removal would
    // short-circuit the search through the children of the bookmarks after it.
    removed = bookmark->Children().RemovePageReferences(page) || removed;
    ++i;
  }
  return removed;
}

// TdxPDFBookmark

TdxPDFBookmark::TdxPDFBookmark() : FChildren(std::make_unique<TdxPDFBookmarkList>(this)) {}

TdxPDFBookmark::TdxPDFBookmark(RefPtr<TdxPDFDestinationInfo> destinationInfo) : TdxPDFBookmark() {
  FDestinationInfo = std::move(destinationInfo);
}

// Copies the outline item's state, turning IsClosed into its opposite. The destination as read is
// held a second time, because SetDestinationInfo replaces just FDestinationInfo.
TdxPDFBookmark::TdxPDFBookmark(IdxPDFBookmarkParent* parent, TdxPDFOutline* outline)
    : FAction(outline->Action()),
      FDestinationInfo(outline->DestinationInfo()),
      FReadDestinationInfo(outline->ReadDestinationInfo()),
      FSource(outline->Dictionary()),
      FColor(outline->Color()),
      FTitle(outline->Title()),
      FIsBold(outline->IsBold()),
      FIsItalic(outline->IsItalic()),
      FIsOpen(!outline->IsClosed()),
      FParent(parent) {
  // The children get this bookmark as parent, so their changes pass through it. The list
  // constructor calls back here for each child, which builds the whole subtree.
  FChildren = std::make_unique<TdxPDFBookmarkList>(this, outline);
}

// Setting the same title again is not an edit and leaves the document unreported; the setters of
// bold, italic and open work alike, while those of colour, action and destination report on every
// call.
void TdxPDFBookmark::SetTitle(std::string title) {
  if (title == FTitle) return;
  FTitle = std::move(title);
  BookmarksChanged();
}

void TdxPDFBookmark::SetColor(const TdxPDFColor& color) {
  FColor = color;
  BookmarksChanged();
}

void TdxPDFBookmark::SetBold(bool value) {
  if (value == FIsBold) return;
  FIsBold = value;
  BookmarksChanged();
}

void TdxPDFBookmark::SetItalic(bool value) {
  if (value == FIsItalic) return;
  FIsItalic = value;
  BookmarksChanged();
}

void TdxPDFBookmark::SetOpen(bool value) {
  if (value == FIsOpen) return;
  FIsOpen = value;
  BookmarksChanged();
}

void TdxPDFBookmark::SetAction(RefPtr<TdxPDFCustomAction> action) {
  FAction = std::move(action);
  BookmarksChanged();
}

void TdxPDFBookmark::SetDestinationInfo(RefPtr<TdxPDFDestinationInfo> info) {
  FDestinationInfo = std::move(info);
  BookmarksChanged();
}

// Null without destination info. The catalog is found through the parents, so it is null too while
// the bookmark stands outside a document's tree.
TdxPDFCustomDestination* TdxPDFBookmark::Destination() {
  return FDestinationInfo ? FDestinationInfo->GetDestination(GetCatalog(), true) : nullptr;
}

TdxPDFInteractiveOperation TdxPDFBookmark::Operation() {
  return TdxPDFInteractiveOperation::Create(FAction.get(), Destination());
}
