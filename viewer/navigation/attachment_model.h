#pragma once

#include <QAbstractListModel>
#include <vector>

class TdxPDFFileAttachment;
class TdxPDFViewerAttachments;

// The attachments page's rows over its sorted list: a row's caption, icon and
// hint are made when the view asks for them, so a long list costs what is
// shown.
class TdxPDFViewerAttachmentModel : public QAbstractListModel {
 public:
  explicit TdxPDFViewerAttachmentModel(TdxPDFViewerAttachments* page) : FPage(page) {}

  // Shows the attachments in this order (not owned; empty: nothing).
  void SetItems(std::vector<TdxPDFFileAttachment*> items);
  const std::vector<TdxPDFFileAttachment*>& Items() const { return FItems; }
  // Null for an index of no row.
  TdxPDFFileAttachment* AttachmentOf(const QModelIndex& index) const;
  // Rows whose caption, icon or hint was asked for.
  int RowsAsked() const { return FRowsAsked; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  TdxPDFViewerAttachments* FPage;
  std::vector<TdxPDFFileAttachment*> FItems;
  // Per row, whether any of its data was asked for: the count is for tests.
  mutable std::vector<bool> FAsked;
  mutable int FRowsAsked = 0;
};
