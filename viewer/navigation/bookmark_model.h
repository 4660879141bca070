#pragma once

#include <QAbstractItemModel>

class TdxPDFDocumentOutlineItem;
class TdxPDFDocumentOutlineList;

// The bookmarks tree's rows over the outline list: a node's children are
// made when the view asks for more of them (a node opened, the list scrolled
// to its end), a batch at a time, so a million bookmarks cost what is shown.
class TdxPDFViewerBookmarkModel : public QAbstractItemModel {
 public:
  // Children made per request of the view.
  static constexpr int FetchCount = 256;

  ~TdxPDFViewerBookmarkModel() override;
  // Shows the list (null: nothing); the list must outlive the model's use of
  // it or be replaced first.
  void SetList(TdxPDFDocumentOutlineList* list);
  TdxPDFDocumentOutlineList* List() const { return FList; }
  // The item of an index; null for the root or another model's index.
  TdxPDFDocumentOutlineItem* ItemOf(const QModelIndex& index) const;
  QModelIndex IndexOf(TdxPDFDocumentOutlineItem* item) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  TdxPDFDocumentOutlineItem* NodeOf(const QModelIndex& parent) const;
  void Detach();

  TdxPDFDocumentOutlineList* FList = nullptr;
};
