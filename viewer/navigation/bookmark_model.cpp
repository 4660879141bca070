/*
 * Presents the outline list to a Qt tree view, each index carrying a pointer to its outline item.
 * SetList hooks two callbacks into the list, so that children made by fetchMore, or by other code
 * reading the outline, are announced as inserted rows. NodeOf maps the invalid index to the root,
 * which lets the row methods treat top level and nested levels alike.
 */
#include "viewer/navigation/bookmark_model.h"

#include <QFont>

#include "viewer/navigation/document_outline_list.h"

TdxPDFViewerBookmarkModel::~TdxPDFViewerBookmarkModel() {
  Detach();
}

// The callbacks capture this model, so they must be taken off the list before the model goes or
// changes lists. The list has to be alive at that moment.
void TdxPDFViewerBookmarkModel::Detach() {
  if (!FList) return;
  FList->OnChildrenAdding = nullptr;
  FList->OnChildrenAdded = nullptr;
  FList = nullptr;
}

void TdxPDFViewerBookmarkModel::SetList(TdxPDFDocumentOutlineList* list) {
  beginResetModel();
  Detach();
  FList = list;
  if (FList) {
    FList->OnChildrenAdding = [this](TdxPDFDocumentOutlineItem* parent, int first, int last) {
      // Qt wants this call before the row count changes and endInsertRows after it; the list calls
      // the two callbacks in that order.
      beginInsertRows(IndexOf(parent), first, last);
    };
    FList->OnChildrenAdded = [this] { endInsertRows(); };
  }
  endResetModel();
}

TdxPDFDocumentOutlineItem* TdxPDFViewerBookmarkModel::ItemOf(const QModelIndex& index) const {
  if (!FList || !index.isValid() || index.model() != this) return nullptr;
  return static_cast<TdxPDFDocumentOutlineItem*>(index.internalPointer());
}

QModelIndex TdxPDFViewerBookmarkModel::IndexOf(TdxPDFDocumentOutlineItem* item) const {
  // The root has no parent and maps to the invalid index, which is Qt's own notion of the tree's
  // root.
  if (!item || !item->Parent()) return {};
  return createIndex(item->Row(), 0, item);
}

TdxPDFDocumentOutlineItem* TdxPDFViewerBookmarkModel::NodeOf(const QModelIndex& parent) const {
  if (!FList) return nullptr;
  return parent.isValid() ? ItemOf(parent) : FList->Root();
}

QModelIndex TdxPDFViewerBookmarkModel::index(int row, int column, const QModelIndex& parent) const {
  TdxPDFDocumentOutlineItem* node = NodeOf(parent);
  if (!node || column != 0 || row < 0 || row >= node->ChildCount()) return {};
  // The item's address travels in the index, and ItemOf reads it back. Only children already made
  // get an index.
  return createIndex(row, 0, node->Child(row));
}

QModelIndex TdxPDFViewerBookmarkModel::parent(const QModelIndex& index) const {
  TdxPDFDocumentOutlineItem* item = ItemOf(index);
  return item ? IndexOf(item->Parent()) : QModelIndex();
}

int TdxPDFViewerBookmarkModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children, by Qt's convention for tree models.
  TdxPDFDocumentOutlineItem* node = parent.column() > 0 ? nullptr : NodeOf(parent);
  return node ? node->ChildCount() : 0;
}

int TdxPDFViewerBookmarkModel::columnCount(const QModelIndex&) const {
  return 1;
}

bool TdxPDFViewerBookmarkModel::hasChildren(const QModelIndex& parent) const {
  TdxPDFDocumentOutlineItem* node = parent.column() > 0 ? nullptr : NodeOf(parent);
  // May be true while rowCount is still 0: the view can offer to expand a node whose children have
  // not been made.
  return node && node->HasChildren();
}

bool TdxPDFViewerBookmarkModel::canFetchMore(const QModelIndex& parent) const {
  TdxPDFDocumentOutlineItem* node = NodeOf(parent);
  return node && node->CanReadChildren();
}

void TdxPDFViewerBookmarkModel::fetchMore(const QModelIndex& parent) {
  // Raises the total by one batch: 0 children made become up to 256, then up to 512. The rows are
  // announced through the list's callbacks, not here.
  if (TdxPDFDocumentOutlineItem* node = NodeOf(parent))
    node->ReadChildren(node->ChildCount() + FetchCount);
}

QVariant TdxPDFViewerBookmarkModel::data(const QModelIndex& index, int role) const {
  TdxPDFDocumentOutlineItem* item = ItemOf(index);
  if (!item) return {};
  switch (role) {
    case Qt::DisplayRole:
      return item->Title();
    case Qt::ForegroundRole:
      return item->Color().isValid() ? QVariant(item->Color()) : QVariant();
    case Qt::FontRole: {
      if (!item->IsBold() && !item->IsItalic()) return {};
      // Only the style: the rest comes from the tree's font.
      QFont font;
      if (item->IsBold()) font.setBold(true);
      if (item->IsItalic()) font.setItalic(true);
      return font;
    }
    default:
      return {};
  }
}

Qt::ItemFlags TdxPDFViewerBookmarkModel::flags(const QModelIndex& index) const {
  return ItemOf(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
