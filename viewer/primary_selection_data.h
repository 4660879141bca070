#pragma once

#include <QMimeData>
#include <QString>
#include <functional>
#include <optional>

// Selected text offered as the X11 primary selection (what a middle click
// pastes elsewhere). The text of a long selection costs the recognition of
// every page in it, so it is made only when an application asks for it, from
// the source, once.
class TdxPDFViewerPrimarySelectionData : public QMimeData {
 public:
  explicit TdxPDFViewerPrimarySelectionData(std::function<QString()> source)
      : FSource(std::move(source)) {}

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  std::function<QString()> FSource;
  mutable std::optional<QString> FText;
};
