/*
 * Offers the selection as text/plain alone, calling the source at the first retrieval of that
 * format and answering later ones from the kept text.
 */
#include "viewer/primary_selection_data.h"

namespace {

const QString PlainTextType = QStringLiteral("text/plain");

}  // namespace

QStringList TdxPDFViewerPrimarySelectionData::formats() const {
  return {PlainTextType};
}

bool TdxPDFViewerPrimarySelectionData::hasFormat(const QString& mimeType) const {
  return mimeType == PlainTextType;
}

QVariant TdxPDFViewerPrimarySelectionData::retrieveData(const QString& mimeType,
                                                        QMetaType type) const {
  if (mimeType != PlainTextType) return {};
  // An empty text is kept too, so the source is not called again.
  if (!FText) FText = FSource ? FSource() : QString();
  if (type.id() == QMetaType::QByteArray) return FText->toUtf8();
  return *FText;
}
