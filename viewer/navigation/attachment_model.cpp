/*
 * Serves a flat list of attachments to a Qt view, with captions, icons and hints computed in data
 * on request. SetItems replaces the list inside a model reset, and the other methods turn an index
 * into an attachment through AttachmentOf.
 */
#include "viewer/navigation/attachment_model.h"

#include "pdf/document/model/file_attachment.h"
#include "viewer/navigation/navigation_pane.h"
#include "viewer/navigation/navigation_pane_pages.h"
#include "viewer/plain_text_display.h"

void TdxPDFViewerAttachmentModel::SetItems(std::vector<TdxPDFFileAttachment*> items) {
  beginResetModel();
  FItems = std::move(items);
  // Must stay as long as FItems: data indexes it by row without a further check.
  FAsked.assign(FItems.size(), false);
  FRowsAsked = 0;
  endResetModel();
}

TdxPDFFileAttachment* TdxPDFViewerAttachmentModel::AttachmentOf(const QModelIndex& index) const {
  // Rejects indexes of another model and rows past the end, so callers need only test for null.
  if (!index.isValid() || index.model() != this || index.row() < 0 ||
      size_t(index.row()) >= FItems.size())
    return nullptr;
  return FItems[size_t(index.row())];
}

int TdxPDFViewerAttachmentModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FItems.size());
}

QVariant TdxPDFViewerAttachmentModel::data(const QModelIndex& index, int role) const {
  TdxPDFFileAttachment* attachment = AttachmentOf(index);
  if (!attachment) return {};
  if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::ToolTipRole) return {};
  // A row counts once, whichever role is asked first and however often.
  if (!FAsked[size_t(index.row())]) {
    FAsked[size_t(index.row())] = true;
    ++FRowsAsked;
  }
  const QString name = QString::fromStdString(attachment->FileName());
  switch (role) {
    case Qt::DisplayRole:
      return name;
    case Qt::DecorationRole:
      return FPage->IconFor(name);
    default:
      if (!FPage->Pane()->ShowHints()) return {};
      return PlainTextToolTip(TdxPDFViewerAttachments::HintText(*attachment));
  }
}

Qt::ItemFlags TdxPDFViewerAttachmentModel::flags(const QModelIndex& index) const {
  return AttachmentOf(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
