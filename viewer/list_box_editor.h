#pragma once

#include <QListWidget>
#include <QVariant>

// The list-box field's editor: a flat list whose value is the list of the
// top item's index followed by the selected items' indexes (the current item
// last when it is selected).
class TdxPDFListBox : public QListWidget {
 public:
  explicit TdxPDFListBox(QWidget* parent = nullptr);
  void SetItems(const QStringList& items, bool multiSelect);
  QVariant EditValue() const;
  // Indexes outside the items are skipped; the first element is the top item.
  void SetEditValue(const QVariant& value);
  // The press that opened the editor, on one of its items, picks it as a
  // click in the list does: that item alone, or with Ctrl toggled among the
  // selected ones, or with Shift the items from the current one to it.
  void PickByPress(QListWidgetItem* item, Qt::KeyboardModifiers modifiers);
};
